#include "platform/metafiles.h"

#include "host/emf_player.h"
#include "host/metafile_records.h"
#include "platform/dib_storage.h"
#include "platform/file_functions.h"
#include "platform/offscreen_dib.h"
#include "platform/rect_utils.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Metafile files larger than this are not read.
constexpr int32_t kMaxMetafileBytes = 256 << 20;
constexpr double kTenthsOfPointPerHundredthMm = 0.28346456692913385;
constexpr ColorRef kNearWhite = 0xFEFFFF;

// An open file closed on every path.
class OpenFile {
public:
    explicit OpenFile(const char* name) {
        PathRecord path;
        if (name && PathFromString(name, &path) == 0)
            FileOpenExisting(path, FileAccessRead, &handle_);
    }
    explicit OpenFile(const PathRecord& path) { FileOpenExisting(path, FileAccessRead, &handle_); }
    ~OpenFile() {
        if (handle_ != kInvalidFileHandle)
            FileClose(handle_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool ok() const { return handle_ != kInvalidFileHandle; }
    int32_t length() const {
        int32_t n = 0;
        return FileGetLength(handle_, &n) == 0 ? n : -1;
    }
    // Exactly count bytes at the offset.
    bool readAt(int32_t offset, void* buffer, int32_t count) const {
        return FileSeek(handle_, SeekFromStart, offset) == 0 && FileRead(handle_, buffer, count) == 0;
    }

private:
    FileHandle handle_ = kInvalidFileHandle;
};

std::string UpperExtension(const char* name) {
    PathRecord path;
    if (!name || PathFromString(name, &path) != 0)
        return {};
    std::string ext = path.extension;
    for (char& c : ext)
        c = char(std::toupper(uint8_t(c)));
    return ext;
}

EnhMetafileHandle ReadEmfFile(const char* name) {
    OpenFile file(name);
    const int32_t length = file.ok() ? file.length() : -1;
    if (length <= 0 || length > kMaxMetafileBytes)
        return nullptr;
    std::vector<uint8_t> bytes(size_t(length), 0);
    if (!file.readAt(0, bytes.data(), length))
        return nullptr;
    return host::EnhMetafile::fromBits(bytes.data(), bytes.size());
}

EnhMetafileHandle MetafileOfBits(MemHandle bits) {
    const uint32_t size = MemHandleSize(bits);
    if (size == 0)
        return nullptr;
    return host::EnhMetafile::fromBits(static_cast<const uint8_t*>(bits->data), size);
}

}  // namespace

EnhMetafileHandle ReadWmfAsEmf(const char* fileName, host::WmfHeader* headerOut) {
    OpenFile file(fileName);
    if (!file.ok())
        return nullptr;
    const int32_t length = file.length();
    uint8_t head[host::kPlaceableHeaderSize];
    if (length < int32_t(host::kWmfHeaderSize) || !file.readAt(0, head, 4))
        return nullptr;
    const bool placeable = host::ByteView(head, 4).u32(0) == host::kPlaceableKey;
    const int32_t start = placeable ? int32_t(host::kPlaceableHeaderSize) : 0;
    int32_t extentX = 254000;
    int32_t extentY = 254000;
    Rect box;
    if (placeable) {
        if (!file.readAt(0, head, int32_t(sizeof head)))
            return nullptr;
        const auto p = host::ReadPlaceableHeader(head, sizeof head);
        // Units per inch divide the box: without them the picture has no size.
        if (!p || p->unitsPerInch == 0)
            return nullptr;
        box = Rect{p->left, p->top, p->right, p->bottom};
        extentX = int32_t(std::abs(2540.0 / p->unitsPerInch * (int32_t(p->right) - p->left)));
        extentY = int32_t(std::abs(2540.0 / p->unitsPerInch * (int32_t(p->bottom) - p->top)));
    }
    uint8_t metaHead[host::kWmfHeaderSize];
    if (!file.readAt(start, metaHead, int32_t(sizeof metaHead)))
        return nullptr;
    const auto header = host::ReadWmfHeader(metaHead, sizeof metaHead);
    if (!header || !host::IsWmfHeaderValid(*header))
        return nullptr;
    // The stated size must lie within the file.
    const uint64_t bytes = uint64_t(header->sizeWords) * 2;
    if (bytes < host::kWmfHeaderSize || bytes > uint64_t(length - start) ||
        bytes > uint64_t(kMaxMetafileBytes))
        return nullptr;
    std::vector<uint8_t> wmf(size_t(bytes), 0);
    if (!file.readAt(start, wmf.data(), int32_t(bytes)))
        return nullptr;
    if (extentX == 0 || extentY == 0)
        extentX = extentY = 200;
    auto emf = host::ConvertWmfToEmf(wmf.data(), wmf.size(), extentX, extentY, placeable ? &box : nullptr);
    if (!emf)
        return nullptr;
    auto metafile = host::EnhMetafile::fromBits(emf->data(), emf->size());
    if (metafile && headerOut)
        *headerOut = *header;
    return metafile;
}

EnhMetafileHandle ReadMetafileByName(const char* fileName) {
    const std::string ext = UpperExtension(fileName);
    if (ext == ".WMF")
        return ReadWmfAsEmf(fileName, nullptr);
    if (ext == ".EMF")
        return ReadEmfFile(fileName);
    return nullptr;
}

int32_t OpenMetafileFile(EnhMetafileHandle* metafile, const char* fileName) {
    *metafile = ReadMetafileByName(fileName);
    return *metafile ? 0 : 1;
}

int32_t OpenMetafilePath(const PathRecord& path, EnhMetafileHandle* metafile) {
    char name[kPathTextMax + 1];
    if (PathToString(path, name) != 0) {
        metafile->reset();
        return 1;
    }
    return OpenMetafileFile(metafile, name);
}

int32_t ReadMetafileBits(const PathRecord& path, MemHandle bits) {
    EnhMetafileHandle metafile;
    if (OpenMetafilePath(path, &metafile) != 0)
        return 1;
    return EmfToBits(*metafile, bits);
}

int32_t ReadMetafileDib(const PathRecord& path, host::DrawContext& reference, DibHandle dib,
                        int32_t maximum) {
    EnhMetafileHandle metafile;
    if (OpenMetafilePath(path, &metafile) != 0)
        return 1;
    int32_t width = 0, height = 0;
    GetEmfNaturalSize(*metafile, &width, &height, maximum);
    return PlayEmfIntoDib(*metafile, reference, width, height, dib);
}

int32_t EmfToBits(const host::EnhMetafile& metafile, MemHandle bits) {
    const std::vector<uint8_t>& data = metafile.bits();
    if (int32_t result = MemHandleResize(bits, int64_t(data.size())))
        return result;
    std::memcpy(bits->data, data.data(), data.size());
    return 0;
}

int32_t BitsToEmf(EnhMetafileHandle* metafile, MemHandle bits) {
    *metafile = MetafileOfBits(bits);
    return *metafile ? 0 : 1;
}

void GetEmfNaturalSize(const host::EnhMetafile& metafile, int32_t* width, int32_t* height, int32_t maximum) {
    const Rect& frame = metafile.header().frame;
    double w = std::trunc((double(frame.right) - frame.left) * kTenthsOfPointPerHundredthMm);
    double h = std::trunc((double(frame.bottom) - frame.top) * kTenthsOfPointPerHundredthMm);
    if (maximum > 0 && (w > maximum || h > maximum) && w > 0 && h > 0) {
        const double factor = std::min(maximum / w, maximum / h);
        w = std::trunc(w * factor);
        h = std::trunc(h * factor);
    }
    *width = int32_t(w);
    *height = int32_t(h);
}

int32_t DrawEmfBits(host::DrawContext& dc, MemHandle bits, const Rect& rect, bool fit) {
    EnhMetafileHandle metafile = MetafileOfBits(bits);
    if (!metafile)
        return 1;
    Rect target = rect;
    if (fit) {
        int32_t width = 0, height = 0;
        GetEmfNaturalSize(*metafile, &width, &height, 0);
        FitSizeInRect(rect, width, height, &target);
    }
    host::PlayEnhMetafile(dc, *metafile, target);
    return 0;
}

int32_t PlayEmfIntoDib(const host::EnhMetafile& metafile, host::DrawContext& reference, int32_t width,
                       int32_t height, DibHandle dib) {
    ClearDibHandle(dib);
    COffscreenDib renderer(reference);
    Rect area;
    if (renderer.Begin(0, 0, width, height, kNearWhite, &area, true) != 0)
        return 1;
    host::PlayEnhMetafile(*renderer.dc(), metafile, area);
    return renderer.End(dib);
}

QSize EmfDibSize(int32_t width, int32_t height) {
    return COffscreenDib::CoveredSize(int64_t(width) + 1, int64_t(height) + 1, true);
}

int32_t PlayEmfPieceIntoDib(const host::EnhMetafile& metafile, host::DrawContext& reference, int32_t width,
                            int32_t height, const QRect& piece, DibHandle dib, Point* origin) {
    ClearDibHandle(dib);
    const QSize whole = EmfDibSize(width, height);
    const QRect made = piece.intersected(QRect(QPoint(0, 0), whole));
    if (made.isEmpty())
        return 1;
    COffscreenDib renderer(reference);
    Rect covered;
    if (renderer.Begin(made.left(), made.top(), made.right(), made.bottom(), kNearWhite, &covered, true) != 0)
        return 1;
    // Played into the whole DIB's area; fill patterns keep the phase they
    // have on it.
    renderer.dc()->setBrushOrigin(Point{-covered.left, -covered.top});
    host::PlayEnhMetafile(*renderer.dc(), metafile, Rect{0, 0, whole.width() - 1, whole.height() - 1});
    *origin = Point{covered.left, covered.top};
    return renderer.End(dib);
}

int32_t EmfBitsToDib(host::DrawContext& reference, MemHandle bits, DibHandle dib, int32_t maximum) {
    EnhMetafileHandle metafile = MetafileOfBits(bits);
    if (!metafile)
        return 1;
    int32_t width = 0, height = 0;
    GetEmfNaturalSize(*metafile, &width, &height, maximum);
    return PlayEmfIntoDib(*metafile, reference, width, height, dib);
}

int32_t EmfBitsToDibRect(host::DrawContext& reference, MemHandle bits, DibHandle dib, const Rect& rect) {
    EnhMetafileHandle metafile = MetafileOfBits(bits);
    if (!metafile)
        return 1;
    return PlayEmfIntoDib(*metafile, reference, rect.right - rect.left + 1, rect.bottom - rect.top + 1, dib);
}

void PictureParts::Clear() {
    image = nullptr;
    mask = nullptr;
    factor = 0;
    flag = 0;
    rect = Rect{};
    metafile.reset();
}

void PictureParts::Free() {
    FreeDibHandle(&image);
    FreeDibHandle(&mask);
    metafile.reset();
}
