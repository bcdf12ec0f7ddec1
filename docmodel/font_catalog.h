#pragma once
// The program's one list of the installed fonts, measured on the device
// the labels are measured on: one entry per face and kind, with the
// character sets it offers and, for faces that do not scale, its sizes.
// Rebuilt at start-up and whenever the system's fonts change. Indexes are
// positions in the sorted list and change with every rebuild.
#include "host/draw_types.h"
#include "host/font_list.h"
#include "platform/font_descriptor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FontCharsetItem {
    uint8_t charset = 0;
    std::string script;
};

struct FontCatalogEntry {
    int32_t typeFlags = 0;  // exactly one of 1 raster, 2 device, 4 TrueType
    uint8_t pitchAndFamily = 0;
    int32_t emSize = 0;  // TrueType em square, else 0
    char face[32] = {};
    // Null for an entry made without lists; sizes also for TrueType faces.
    std::unique_ptr<std::vector<FontCharsetItem>> charsets;
    std::unique_ptr<std::vector<int32_t>> sizes;  // points, ascending
};

class CFontCatalog {
public:
    CFontCatalog();
    ~CFontCatalog();
    CFontCatalog(const CFontCatalog&) = delete;
    CFontCatalog& operator=(const CFontCatalog&) = delete;

    // Refills the catalogue from the installed fonts. False, with the
    // catalogue empty, when the enumeration was stopped.
    bool Rebuild(const host::FontSpec& request);
    void Clear();
    // Returns the new index, or -1 when memory ran out.
    int32_t AddFont(const char* face, uint8_t pitchAndFamily, int32_t emSize, uint32_t fontType,
                    bool makeLists);
    // The first entry of the kind whose face is `face` (any face when empty).
    int32_t FindFont(const char* face, int32_t typeFlags) const;
    // The lookups below treat an index outside the catalogue as a caller's
    // mistake and answer with nothing.
    void GetFaceName(int32_t index, std::string& out) const;
    bool GetSizes(int32_t index, std::vector<int32_t>& out) const;
    // Charset (the wanted one when the face offers it, else its first),
    // precisions, quality and pitch and family; the face name is the
    // caller's. An index outside the catalogue selects entry 0.
    bool FillLogFont(int32_t index, uint8_t wantedCharset, host::FontSpec& font) const;
    bool GetDescriptor(int32_t index, uint8_t wantedCharset, FontDescriptor& out) const;

    bool AddCharsetAndSize(int32_t index, const host::EnumeratedFont* reported, int32_t logPixelsY);
    void SortSizes(int32_t index);
    void SwapEntries(int32_t i, int32_t j);
    // By face bytes; faces that compare equal keep their order.
    void Sort(bool ascending);

    int32_t GetCount() const { return int32_t(entries_.size()); }
    const FontCatalogEntry& GetAt(int32_t index) const { return entries_[size_t(index)]; }
    const host::FontSpec& Request() const { return request_; }
    bool MeasuredOnPrinter() const { return measuredOnPrinter_; }

private:
    bool ValidIndex(int32_t index) const { return index >= 0 && index < GetCount(); }
    uint8_t ChosenCharset(const FontCatalogEntry& entry, uint8_t wanted) const;

    std::vector<FontCatalogEntry> entries_;
    host::FontSpec request_;
    bool measuredOnPrinter_ = true;
};

// The process-wide catalogue.
CFontCatalog& GlobalFontCatalog();

// The sizes offered for every TrueType face.
extern const int32_t kTrueTypeSizes[16];
