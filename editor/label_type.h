#pragma once
// One sheet of label stock: label size, sheet margins, gaps, pitches, the
// grid and the corner rounding in one unit, with the texts that name it.
#include "editor/file_record.h"
#include "editor/units.h"

#include <cstddef>
#include <cstdint>

// The payload behind the stored int32 length; nothing else is accepted.
constexpr int32_t kLabelTypePayloadSize = 313;

class CLabelType : public CFileRecord {
public:
    CLabelType();
    ~CLabelType() override = default;
    CLabelType(const CLabelType&) = default;
    CLabelType& operator=(const CLabelType&) = default;

    // Texts zeroed, every number 0 (so the unit is points).
    void Clear();
    // Every field except the stored length.
    void CopyFrom(const CLabelType& other);
    // Texts byte for byte over their whole size, doubles exactly, the four
    // integers equal.
    bool Equals(const CLabelType& other) const;

    // "5160 Address": item number before the first space when that part
    // holds a digit, else the whole text is the name. Returns the position
    // past the text's terminator.
    const char* ParseNumberAndName(const char* text);
    // Converts the nine measures and takes the unit; an unknown unit number
    // changes nothing.
    void ConvertUnits(int32_t newUnit);
    // Whether the measures are finite, the label size and the sheet offsets
    // fit the 16-bit point fields the editor derives from them, the label is
    // at least one point each way and the grid (16-bit too) is not empty.
    bool MeasuresFit() const;

    // A stored length other than 313, or an unknown unit, is refused with
    // the invalid-data code. Errors are shown once and returned.
    int32_t Load(CDataFile& file) override;
    int32_t Save(CDataFile& file) override;

    void EncodePayload(unsigned char* payload) const;
    // Every text field comes back terminated within its size.
    void DecodePayload(const unsigned char* payload);

    char itemNumber[16];
    char category[64];
    char name[129];
    char type[16];
    double width;
    double height;
    double topMargin;
    double leftMargin;
    double verticalGap;
    double horizontalGap;
    double verticalPitch;  // as stored; placement uses size + gap
    double horizontalPitch;
    double cornerRadius;
    int32_t across;
    int32_t down;
    int32_t unit;  // MeasureUnit of the nine measures
    int32_t recent;
};

// Item number, two spaces, name, within size bytes (terminator included).
void FormatLabelTypeName(const CLabelType& labelType, char* buffer, size_t size);

// The box of a failed read or write of label types: the message for the
// code, then the code. Returns the code.
int32_t ShowLabelTypeFileError(int32_t code);
