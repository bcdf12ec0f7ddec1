#include "docmodel/doc_font_table.h"

#include "docmodel/font_catalog.h"
#include "platform/data_file.h"
#include "platform/little_endian.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kRecordSize = 4 + static_cast<int32_t>(kFontDescriptorSize);
// The free face with Arial's widths, installed in its place on most systems.
constexpr const char* kArialTwin = "Liberation Sans";

uint8_t OutPrecisionOf(int32_t typeFlags) {
    if (typeFlags == host::kFontTypeTrueType)
        return 7;
    if (typeFlags == host::kFontTypeDevice)
        return 5;
    return 0;
}

}  // namespace

void ClearDocFontEntry(DocFontEntry* entry) { *entry = DocFontEntry{}; }

CDocFontTable::CDocFontTable() = default;

int32_t CDocFontTable::Add(const FontDescriptor* d) {
    if (!d)
        return -1;
    const int32_t id = nextId_++;
    used_[id] = DocFontEntry{0, *d};
    return id;
}

int32_t CDocFontTable::FindId(const FontDescriptor* d, bool inUsedFonts) const {
    if (!d)
        return -1;
    for (const auto& [id, entry] : inUsedFonts ? used_ : substitutes_)
        if (SameFont(entry.descriptor, *d))
            return id;
    return -1;
}

int32_t CDocFontTable::FindOrAdd(const FontDescriptor* d) {
    if (!d)
        return -1;
    const int32_t id = FindId(d, true);
    return id != -1 ? id : Add(d);
}

bool CDocFontTable::DocFontDescriptor(int32_t id, FontDescriptor* out) const {
    auto used = used_.find(id);
    if (used == used_.end())
        return false;
    if (!used->second.substituted) {
        *out = used->second.descriptor;
        return true;
    }
    auto substitute = substitutes_.find(id);
    if (substitute == substitutes_.end())
        return false;
    *out = substitute->second.descriptor;
    return true;
}

bool CDocFontTable::FillLogFont(int32_t id, host::FontSpec* font) const {
    FontDescriptor d;
    if (!DocFontDescriptor(id, &d))
        return false;
    font->charset = d.charset;
    font->outPrecision = OutPrecisionOf(d.typeFlags);
    font->clipPrecision = 0;
    font->quality = 0;
    font->pitchAndFamily = d.pitchAndFamily;
    std::memcpy(font->face, d.face, sizeof font->face);
    return true;
}

bool CDocFontTable::GetEntry(int32_t id, FontDescriptor* out, bool fromUsedFonts) const {
    const auto& map = fromUsedFonts ? used_ : substitutes_;
    auto found = map.find(id);
    if (found == map.end())
        return false;
    *out = found->second.descriptor;
    return true;
}

bool CDocFontTable::SetSubstitute(int32_t id, const FontDescriptor* d) {
    auto found = substitutes_.find(id);
    if (!d || found == substitutes_.end())
        return false;
    found->second.descriptor = *d;
    return true;
}

bool CDocFontTable::MakePermanent(int32_t id) {
    auto used = used_.find(id);
    auto substitute = substitutes_.find(id);
    if (used == used_.end() || !used->second.substituted || substitute == substitutes_.end())
        return false;
    used->second.descriptor = substitute->second.descriptor;
    used->second.substituted = 0;
    substitutes_.erase(substitute);
    return true;
}

bool CDocFontTable::FindInCatalog(int32_t id, int32_t* index) const {
    FontDescriptor d;
    if (!DocFontDescriptor(id, &d))
        return false;
    const CFontCatalog& catalog = GlobalFontCatalog();
    for (int32_t i = 0; i < catalog.GetCount(); ++i) {
        const FontCatalogEntry& entry = catalog.GetAt(i);
        if (std::strncmp(entry.face, d.face, sizeof d.face) == 0 &&
            entry.pitchAndFamily == d.pitchAndFamily && entry.typeFlags == d.typeFlags) {
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

int32_t CDocFontTable::RealizeSubstitute(int32_t id, DocFontEntry* out, host::DrawContext& dc) const {
    host::FontSpec request;
    if (!FillLogFont(id, &request))
        return 0;
    request.height = -((12 * dc.caps().logPixelsY + 36) / 72);
    request.weight = 400;
    const host::FontSpec previous = dc.setFont(request);
    const host::TextMetrics tm = dc.textMetrics();
    const std::string face = dc.textFace();
    dc.setFont(previous);

    FontDescriptor realized;
    CopyToField(realized.face, face.c_str());
    realized.charset = tm.charset;
    if (tm.pitchAndFamily & host::kMetricsTrueType)
        realized.typeFlags = host::kFontTypeTrueType;
    else if (tm.pitchAndFamily & host::kMetricsDevice)
        realized.typeFlags = host::kFontTypeDevice;
    else
        realized.typeFlags = host::kFontTypeRaster;
    realized.pitchAndFamily = uint8_t(
        ((tm.pitchAndFamily & host::kMetricsVariablePitch) ? host::kVariablePitch : host::kFixedPitch) |
        (tm.pitchAndFamily & 0xF0));
    realized.emSize = 0;

    FontDescriptor requested;
    DocFontDescriptor(id, &requested);
    if (SameFont(realized, requested))
        return -1;
    out->substituted = 0;
    out->descriptor = realized;
    return 1;
}

bool CDocFontTable::CheckFonts() {
    substitutes_.clear();
    host::DrawContext dc;  // the measuring device stands for the printer
    measuredOnPrinter_ = true;
    for (auto& [id, entry] : used_) {
        entry.substituted = 0;
        if (FindInCatalog(id, nullptr))
            continue;
        DocFontEntry realized;
        if (RealizeSubstitute(id, &realized, dc) != 1)
            continue;
        substitutes_[id] = realized;
        entry.substituted = 1;
    }
    return true;
}

int32_t CDocFontTable::InitDefault() {
    const CFontCatalog& catalog = GlobalFontCatalog();
    int32_t index = catalog.FindFont("Arial", host::kFontTypeTrueType);
    if (index < 0)
        index = catalog.FindFont(kArialTwin, host::kFontTypeTrueType);
    if (index < 0)
        index = catalog.FindFont("", host::kFontTypeTrueType);
    FontDescriptor d;
    if (index < 0 || !catalog.GetDescriptor(index, host::charset::Default, d)) {
        d = FontDescriptor{};
        d.typeFlags = host::kFontTypeTrueType;
        d.charset = host::charset::Default;
        d.pitchAndFamily = host::kVariablePitch | host::kFamilySwiss;
        std::strcpy(d.face, "Arial");
    }
    Add(&d);
    CheckFonts();
    return 1;
}

int32_t CDocFontTable::CopyFrom(const CDocFontTable& other) {
    used_ = other.used_;
    substitutes_ = other.substitutes_;
    measuredOnPrinter_ = other.measuredOnPrinter_;
    nextId_ = used_.empty() ? 1 : used_.rbegin()->first + 1;
    return 0;
}

int32_t CDocFontTable::Write(FileHandle file, int32_t position) const {
    CDataFile out;
    out.AttachHandle(file);
    if (position != -1 && out.Seek(position, SeekFromStart) != 0)
        return 1;
    uint8_t count[4];
    PutLE32(count, uint32_t(used_.size()));
    if (out.Write(count, 4) != 0)
        return 1;
    size_t written = 0;
    for (const auto& [id, entry] : used_) {
        uint8_t record[kRecordSize];
        PutLE32(record, uint32_t(id));
        WriteFontDescriptor(entry.descriptor, record + 4);
        if (out.Write(record, kRecordSize) != 0)
            return 1;
        ++written;
    }
    return written == used_.size() ? 0 : 1;
}

int32_t CDocFontTable::Read(FileHandle file, int32_t position) {
    used_.clear();
    substitutes_.clear();
    nextId_ = 0;
    measuredOnPrinter_ = false;
    CDataFile in;
    in.AttachHandle(file);
    if (position != -1 && in.Seek(position, SeekFromStart) != 0)
        return 1;
    auto readExactly = [&in](uint8_t* buffer, int32_t size) {
        return in.Read(buffer, size) == 0 && in.LastReadCount() == size;
    };
    uint8_t countBytes[4];
    if (!readExactly(countBytes, 4))
        return 1;
    const int32_t count = int32_t(GetLE32(countBytes));
    int32_t highest = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t record[kRecordSize];
        if (!readExactly(record, kRecordSize))
            return 1;
        const int32_t id = int32_t(GetLE32(record));
        used_[id] = DocFontEntry{0, ReadFontDescriptor(record + 4)};
        highest = std::max(highest, id);
    }
    nextId_ = highest + 1;
    return 0;
}
