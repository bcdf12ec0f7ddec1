#include "platform/eps_output.h"

#include "host/eps_rasterizer.h"
#include "host/error_codes.h"
#include "host/image_blit.h"
#include "platform/file_functions.h"
#include "platform/little_endian.h"
#include "platform/strings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

const char kEpsBeginDocument[] = "%%BeginDocument:A\n";
const char kEpsEndDocument[] = "%%EndDocument\n";

namespace {

const char kProlog[] =
    " /b4_Inc_state save def  /dict_count countdictstack def  /op_count count 1 sub def  userdict begin  "
    "/showpage {} def  0 setgray 0 setlinecap  1 setlinewidth 0 setlinejoin  10 setmiterlimit [] 0 setdash "
    "newpath  /languagelevel where  {pop languagelevel  1 ne   {false setstrokeadjust false setoverprint   } "
    "if  "
    "} if ";
const char kEpilog[] =
    " count op_count sub {pop} repeat  countdictstack dict_count sub {end} repeat  b4_Inc_state restore ";
const char kBoxComment[] = "%%BoundingBox:";
constexpr int32_t kBoxCommentLength = 14;
constexpr int32_t kBoxChunk = 280;
constexpr int32_t kBoxLineBytes = 100;
// EPS files larger than this are not rasterised.
constexpr int32_t kMaxRasterisedBytes = 64 << 20;

class OpenFile {
public:
    explicit OpenFile(const PathRecord& path) { error_ = FileOpenExisting(path, FileAccessRead, &handle_); }
    ~OpenFile() {
        if (handle_ != kInvalidFileHandle)
            FileClose(handle_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int32_t error() const { return error_; }
    FileHandle handle() const { return handle_; }

private:
    FileHandle handle_ = kInvalidFileHandle;
    int32_t error_ = 0;
};

// The PostScript section: from the binary header when the file has one,
// else the whole file. 0, or 38 when the header's section runs past the
// file, or the file layer's error.
int32_t LocateSection(FileHandle file, int32_t* offset, int32_t* length) {
    int32_t size = 0;
    if (int32_t result = FileGetLength(file, &size))
        return result;
    uint8_t head[kEpsBinaryHeaderSize] = {};
    int32_t got = kEpsBinaryHeaderSize;
    if (int32_t result = FileReadSome(file, &got, head))
        return result;
    *offset = 0;
    *length = size;
    if (got == kEpsBinaryHeaderSize && GetLE32(head) == kEpsBinaryMagic) {
        const uint32_t start = GetLE32(head + 4);
        const uint32_t count = GetLE32(head + 8);
        if (uint64_t(start) + count > uint64_t(size))
            return host::err::HandleEof;
        *offset = int32_t(start);
        *length = int32_t(count);
    }
    return 0;
}

std::string Decimal(int64_t value) { return std::to_string(value); }

}  // namespace

int32_t AppendPsText(MemHandle text, const char* piece) {
    if (!piece || !*piece)
        return 0;
    const uint32_t size = MemHandleSize(text);
    const size_t current = size ? strnlen(static_cast<const char*>(text->data), size) : 0;
    const size_t added = std::strlen(piece);
    if (int32_t result = MemHandleResize(text, int64_t(current + added + 1)))
        return result;
    char* out = static_cast<char*>(text->data);
    std::memcpy(out + current, piece, added + 1);
    return 0;
}

int32_t AppendPsClipPath(const Point* points, int32_t count, MemHandle text) {
    std::string s = " newpath ";
    for (int32_t i = 0; i < count; ++i)
        s += Decimal(points[i].x) + " " + Decimal(points[i].y) + (i == 0 ? " moveto " : " lineto ");
    s += " closepath clip ";
    return AppendPsText(text, s.c_str());
}

int32_t AppendPsTranslate(int32_t x, int32_t y, MemHandle text) {
    const std::string s = " " + Decimal(int16_t(x)) + " " + Decimal(int16_t(y)) + " translate ";
    return AppendPsText(text, s.c_str());
}

int32_t AppendPsRotate(int32_t angle, MemHandle text) {
    const std::string s = " " + Decimal(int16_t(angle)) + " rotate ";
    return AppendPsText(text, s.c_str());
}

int32_t AppendPsScale(double sx, double sy, int16_t decimals, MemHandle text) {
    char x[32], y[32];
    RealToText(sx, x, decimals);
    RealToText(sy, y, decimals);
    const std::string s = std::string(" ") + x + " " + y + " scale ";
    return AppendPsText(text, s.c_str());
}

const char* GetEpsProlog() { return kProlog; }
const char* GetEpsEpilog() { return kEpilog; }

int32_t PassThroughData(host::DrawContext& dc, const uint8_t* bytes, int32_t count) {
    for (int32_t sent = 0; sent < count;) {
        const int32_t n = std::min(kPassThroughPacket, count - sent);
        if (dc.passThrough(bytes + sent, n) == 0)
            return 1;
        sent += n;
    }
    return 0;
}

int32_t PassThroughText(host::DrawContext& dc, const char* text) {
    if (!text)
        return 0;
    return PassThroughData(dc, reinterpret_cast<const uint8_t*>(text), int32_t(std::strlen(text)));
}

int32_t PassThroughGsave(host::DrawContext& dc) { return PassThroughText(dc, " gsave \n"); }
int32_t PassThroughGrestore(host::DrawContext& dc) { return PassThroughText(dc, " grestore \n"); }

int32_t PassThroughEpsFile(host::DrawContext& dc, const PathRecord& path) {
    OpenFile file(path);
    if (file.error())
        return file.error();
    int32_t offset = 0, length = 0;
    if (int32_t result = LocateSection(file.handle(), &offset, &length))
        return result;
    if (int32_t result = FileSeek(file.handle(), SeekFromStart, offset))
        return result;
    uint8_t buffer[kPassThroughPacket];
    for (int32_t left = length; left > 0;) {
        const int32_t n = std::min(kPassThroughPacket, left);
        if (int32_t result = FileRead(file.handle(), buffer, n))
            return result;
        // A device that refuses the data has not printed the picture.
        if (PassThroughData(dc, buffer, n) != 0)
            return 1;
        left -= n;
    }
    return 0;
}

bool ParseBoundingBoxLine(const char* text, Rect* box) {
    int32_t values[4] = {};
    int found = 0;
    const char* p = text;
    auto inRun = [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; };
    while (found < 4 && *p && *p != '\r' && *p != '\n') {
        if (!inRun(*p)) {
            ++p;
            continue;
        }
        const char* start = p;
        while (inRun(*p))
            ++p;
        std::string run(start, size_t(p - start));
        run = run.substr(0, run.find('.'));
        const long long v = std::strtoll(run.c_str(), nullptr, 10);
        values[found++] = int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    }
    if (found < 4)
        return false;
    *box = Rect{values[0], values[1], values[2], values[3]};
    return true;
}

int32_t ReadEpsBoundingBox(const PathRecord& path, Rect* box) {
    *box = Rect{};
    if (!FileExists(path, 0))
        return 1;
    OpenFile file(path);
    if (file.error())
        return file.error();
    int32_t offset = 0, length = 0;
    if (LocateSection(file.handle(), &offset, &length) != 0)
        return 2;
    const int64_t end = int64_t(offset) + length;
    int64_t position = offset;
    char chunk[kBoxChunk];
    while (position < end) {
        const auto n = int32_t(std::min<int64_t>(kBoxChunk, end - position));
        if (FileSeek(file.handle(), SeekFromStart, int32_t(position)) != 0 ||
            FileRead(file.handle(), chunk, n) != 0)
            return 2;
        int32_t match = -1;
        for (int32_t i = 0; i + kBoxCommentLength <= n; ++i)
            if (std::memcmp(chunk + i, kBoxComment, kBoxCommentLength) == 0) {
                match = i;
                break;
            }
        if (match >= 0) {
            char line[kBoxLineBytes + 1] = {};
            int32_t got = int32_t(std::min<int64_t>(kBoxLineBytes, end - (position + match)));
            if (FileSeek(file.handle(), SeekFromStart, int32_t(position + match)) != 0 ||
                FileReadSome(file.handle(), &got, line) != 0)
                return 2;
            line[got] = '\0';
            if (ParseBoundingBoxLine(line + kBoxCommentLength, box))
                return 0;
            // "(atend)" or a broken line: the box, if any, comes later.
            position += match + kBoxCommentLength;
            continue;
        }
        if (n < kBoxChunk)
            break;
        // The next chunk overlaps this one so that a comment split between
        // them is found whole.
        position += kBoxChunk - kBoxCommentLength;
    }
    return 2;
}

QByteArray ReadEpsPostScript(const PathRecord& path) {
    OpenFile file(path);
    int32_t offset = 0, length = 0;
    if (file.error() || LocateSection(file.handle(), &offset, &length) != 0 || length <= 0 ||
        length > kMaxRasterisedBytes)
        return {};
    QByteArray bytes(length, '\0');
    if (FileSeek(file.handle(), SeekFromStart, offset) != 0 ||
        FileRead(file.handle(), bytes.data(), length) != 0)
        return {};
    return bytes;
}

int32_t DrawEpsRasterized(host::DrawContext& dc, const PathRecord& path, const Rect& destination) {
    Rect box;
    if (ReadEpsBoundingBox(path, &box) != 0)
        return 1;
    const QByteArray postscript = ReadEpsPostScript(path);
    const Rect device = dc.toDevice(destination);
    const QImage image =
        host::RasterizeEps(postscript, box, std::abs(device.width()), std::abs(device.height()));
    if (image.isNull())
        return 1;
    host::StretchImageVisible(dc, destination.left, destination.top, destination.width(),
                              destination.height(), image, 0, 0, image.width(), image.height(), 0x00CC0020);
    return 0;
}
