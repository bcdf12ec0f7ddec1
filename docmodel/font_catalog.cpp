#include "docmodel/font_catalog.h"

#include "host/draw_context.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>

const int32_t kTrueTypeSizes[16] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

namespace {

// a * b / c rounded half away from zero.
int32_t ScaleRounded(int32_t a, int32_t b, int32_t c) {
    if (c == 0)
        return -1;
    int64_t p = int64_t(a) * b;
    int64_t q = c;
    if (q < 0) {
        p = -p;
        q = -q;
    }
    return int32_t(p >= 0 ? (p + q / 2) / q : -((-p + q / 2) / q));
}

}  // namespace

CFontCatalog::CFontCatalog() = default;

CFontCatalog::~CFontCatalog() { Clear(); }

void CFontCatalog::Clear() { entries_.clear(); }

bool CFontCatalog::Rebuild(const host::FontSpec& request) {
    // The virtual measuring device stands for the printer.
    host::DrawContext dc;
    measuredOnPrinter_ = true;
    Clear();
    request_ = request;
    const int32_t logPixelsY = dc.caps().logPixelsY;
    std::set<std::string> keys;
    const int result = host::EnumerateFonts(dc, request, [&](const host::EnumeratedFont& family) {
        const std::string key = std::string(family.font.face) + " " + std::to_string(family.fontType);
        if (keys.count(key))
            return 1;
        const int32_t emSize = (family.fontType & host::kFontTypeTrueType) ? family.emSize : 0;
        const int32_t index =
            AddFont(family.font.face, family.font.pitchAndFamily, emSize, family.fontType, true);
        if (index < 0)
            return 0;
        keys.insert(key);
        host::FontSpec face;
        std::memcpy(face.face, family.font.face, sizeof face.face);
        face.charset = host::charset::Default;
        const int inner = host::EnumerateFonts(dc, face, [&](const host::EnumeratedFont& reported) {
            if (reported.fontType != family.fontType ||
                std::strncmp(reported.font.face, family.font.face, sizeof reported.font.face) != 0)
                return 1;
            return AddCharsetAndSize(index, &reported, logPixelsY) ? 1 : 0;
        });
        SortSizes(index);
        return inner;
    });
    if (result == 0)
        Clear();
    Sort(true);
    return result != 0;
}

int32_t CFontCatalog::AddFont(const char* face, uint8_t pitchAndFamily, int32_t emSize, uint32_t fontType,
                              bool makeLists) {
    try {
        FontCatalogEntry entry;
        if (fontType & host::kFontTypeTrueType)
            entry.typeFlags = host::kFontTypeTrueType;
        else if (fontType & host::kFontTypeDevice)
            entry.typeFlags = host::kFontTypeDevice;
        else
            entry.typeFlags = host::kFontTypeRaster;
        entry.pitchAndFamily = pitchAndFamily;
        entry.emSize = emSize;
        if (face)
            CopyToField(entry.face, face);
        if (makeLists) {
            entry.charsets = std::make_unique<std::vector<FontCharsetItem>>();
            if (entry.typeFlags != host::kFontTypeTrueType)
                entry.sizes = std::make_unique<std::vector<int32_t>>();
        }
        entries_.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return GetCount() - 1;
}

int32_t CFontCatalog::FindFont(const char* face, int32_t typeFlags) const {
    const bool anyFace = !face || face[0] == '\0';
    for (int32_t i = 0; i < GetCount(); ++i) {
        const FontCatalogEntry& entry = entries_[size_t(i)];
        if (entry.typeFlags == typeFlags &&
            (anyFace || std::strncmp(entry.face, face, sizeof entry.face) == 0))
            return i;
    }
    return -1;
}

void CFontCatalog::GetFaceName(int32_t index, std::string& out) const {
    out.clear();
    if (ValidIndex(index))
        out.assign(entries_[size_t(index)].face, strnlen(entries_[size_t(index)].face, 32));
}

bool CFontCatalog::GetSizes(int32_t index, std::vector<int32_t>& out) const {
    if (!ValidIndex(index))
        return false;
    const FontCatalogEntry& entry = entries_[size_t(index)];
    if (entry.typeFlags == host::kFontTypeTrueType) {
        out.insert(out.end(), std::begin(kTrueTypeSizes), std::end(kTrueTypeSizes));
        return true;
    }
    out.clear();
    if (entry.sizes)
        out = *entry.sizes;
    return true;
}

uint8_t CFontCatalog::ChosenCharset(const FontCatalogEntry& entry, uint8_t wanted) const {
    if (!entry.charsets || entry.charsets->empty())
        return wanted;
    for (const FontCharsetItem& item : *entry.charsets)
        if (item.charset == wanted)
            return wanted;
    return entry.charsets->front().charset;
}

bool CFontCatalog::FillLogFont(int32_t index, uint8_t wantedCharset, host::FontSpec& font) const {
    if (entries_.empty())
        return false;
    const FontCatalogEntry& entry = entries_[ValidIndex(index) ? size_t(index) : 0];
    font.charset = ChosenCharset(entry, wantedCharset);
    if (entry.typeFlags == host::kFontTypeTrueType)
        font.outPrecision = 7;
    else if (entry.typeFlags == host::kFontTypeDevice)
        font.outPrecision = 5;
    else
        font.outPrecision = 0;
    font.clipPrecision = 0;
    font.quality = 0;
    font.pitchAndFamily = entry.pitchAndFamily;
    return true;
}

bool CFontCatalog::GetDescriptor(int32_t index, uint8_t wantedCharset, FontDescriptor& out) const {
    if (entries_.empty())
        return false;
    const FontCatalogEntry& entry = entries_[ValidIndex(index) ? size_t(index) : 0];
    out = FontDescriptor{};
    out.typeFlags = entry.typeFlags;
    out.charset = ChosenCharset(entry, wantedCharset);
    out.pitchAndFamily = entry.pitchAndFamily;
    std::memcpy(out.face, entry.face, sizeof out.face);
    out.emSize = entry.emSize;
    return true;
}

bool CFontCatalog::AddCharsetAndSize(int32_t index, const host::EnumeratedFont* reported,
                                     int32_t logPixelsY) {
    if (!reported || !ValidIndex(index))
        return false;
    FontCatalogEntry& entry = entries_[size_t(index)];
    if (!entry.charsets)
        return false;
    try {
        const uint8_t charset = reported->font.charset;
        const bool known =
            std::any_of(entry.charsets->begin(), entry.charsets->end(),
                        [charset](const FontCharsetItem& item) { return item.charset == charset; });
        if (!known)
            entry.charsets->push_back(FontCharsetItem{charset, reported->script});
        if (entry.typeFlags != host::kFontTypeTrueType) {
            if (!entry.sizes)
                return false;
            const int32_t points =
                ScaleRounded(reported->metrics.height - reported->metrics.internalLeading, 72, logPixelsY);
            if (std::find(entry.sizes->begin(), entry.sizes->end(), points) == entry.sizes->end())
                entry.sizes->push_back(points);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CFontCatalog::SortSizes(int32_t index) {
    if (!ValidIndex(index) || !entries_[size_t(index)].sizes)
        return;
    std::vector<int32_t>& sizes = *entries_[size_t(index)].sizes;
    std::stable_sort(sizes.begin(), sizes.end());
}

void CFontCatalog::SwapEntries(int32_t i, int32_t j) {
    if (ValidIndex(i) && ValidIndex(j))
        std::swap(entries_[size_t(i)], entries_[size_t(j)]);
}

void CFontCatalog::Sort(bool ascending) {
    // Faces compare as unsigned bytes; a stable sort keeps equal faces in
    // the order they were reported.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [ascending](const FontCatalogEntry& a, const FontCatalogEntry& b) {
                         const int order = std::strncmp(a.face, b.face, sizeof a.face);
                         return ascending ? order < 0 : order > 0;
                     });
}

CFontCatalog& GlobalFontCatalog() {
    static CFontCatalog catalog;
    return catalog;
}
