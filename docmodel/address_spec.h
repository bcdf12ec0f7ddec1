#pragma once
// The address block's layout settings (92 bytes, little-endian): which of
// the nine address fields are shown, which start a new line, how hidden
// and empty fields count, and whether a POSTNET code of the ZIP goes above
// the address. Also the walk that places the fields on lines, shared by
// drawing and measuring.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kAddressSpecSize = 92;
constexpr int32_t kAddressFields = 9;
// Salutation, FirstName, LastName, Title, Company, Street, City, State, ZipCode.
constexpr std::array<int16_t, kAddressFields> kAddressFieldIds = {2, 3, 4, 5, 6, 7, 8, 9, 10};
// What the POSTNET code encodes while no data is shown.
extern const char kAddressZipPlaceholder[];

struct AddressSpec {
    int32_t keepHiddenWidths = 1;
    int32_t breaksOnlyOnFilledFields = 1;
    std::array<int32_t, kAddressFields> show{1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<int32_t, kAddressFields> lineBreak{1, 1, 0, 0, 1, 1, 1, 1, 1};
    std::array<int32_t, 2> unused{};
    int32_t postnet = 1;
    friend bool operator==(const AddressSpec&, const AddressSpec&) = default;
};

void WriteAddressSpec(const AddressSpec& spec, uint8_t* out);
AddressSpec ReadAddressSpec(const uint8_t* in);

// One field placed by the walk: x from the block's left text edge, line
// from 0.
struct AddressPlacement {
    int32_t field = 0;  // index into the nine
    int32_t x = 0;
    int32_t line = 0;
};

struct AddressWalk {
    std::vector<AddressPlacement> shown;
    int32_t lines = 0;
    int32_t widest = 0;  // the longest line's width
};

// The nine field texts (each with its trailing space when not empty) and
// their widths placed on lines.
AddressWalk WalkAddress(const AddressSpec& spec, const std::array<std::string, kAddressFields>& texts,
                        const std::array<int32_t, kAddressFields>& widths);

// Only data of 5, 9 or 11 characters makes a POSTNET code.
bool IsPostnetLength(size_t length);
