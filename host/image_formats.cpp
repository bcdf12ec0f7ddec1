#include "host/image_formats.h"

#include <cstring>

namespace host {

namespace {

bool StartsWith(const QByteArray& head, int at, const char* mark, int length) {
    return head.size() >= at + length && std::memcmp(head.constData() + at, mark, size_t(length)) == 0;
}

uint8_t Byte(const QByteArray& head, int at) { return at < head.size() ? uint8_t(head[at]) : 0; }
uint16_t Le16(const QByteArray& head, int at) { return uint16_t(Byte(head, at) | Byte(head, at + 1) << 8); }

bool IsWindowsMetafile(const QByteArray& head) {
    if (head.size() >= 22 && HeadLe32(head, 0) == 0x9AC6CDD7)
        return true;
    const uint16_t type = Le16(head, 0);
    const uint16_t version = Le16(head, 4);
    return head.size() >= 18 && (type == 1 || type == 2) && Le16(head, 2) == 9 &&
           (version == 0x0300 || version == 0x0100);
}

int32_t EpsFormat(const QByteArray& head) {
    if (head.size() >= 30 && HeadLe32(head, 0) == 0xC6D3D0C5)
        return HeadLe32(head, 20) != 0 && HeadLe32(head, 24) != 0 ? imageformat::EpsWithTiff
                                                                  : imageformat::EpsWithoutTiff;
    if (!head.startsWith("%!PS-Adobe"))
        return imageformat::None;
    const int lineEnd = [&] {
        for (int i = 0; i < head.size(); ++i)
            if (head[i] == '\r' || head[i] == '\n')
                return i;
        return int(head.size());
    }();
    return head.left(lineEnd).contains("EPSF") ? imageformat::Eps : imageformat::None;
}

int32_t QtSignature(const QByteArray& head) {
    if (StartsWith(head, 0, "BM", 2) && head.size() >= 26)
        return imageformat::Bmp;
    if (StartsWith(head, 0, "GIF87a", 6) || StartsWith(head, 0, "GIF89a", 6))
        return imageformat::Gif;
    if (StartsWith(head, 0, "\xFF\xD8\xFF", 3))
        return imageformat::Jpeg;
    if (StartsWith(head, 0, "\x89PNG\r\n\x1A\n", 8))
        return imageformat::Png;
    if (StartsWith(head, 0, "II*\0", 4) || StartsWith(head, 0, "MM\0*", 4))
        return imageformat::Tiff;
    if (StartsWith(head, 0, "RIFF", 4) && StartsWith(head, 8, "WEBP", 4))
        return imageformat::WebP;
    if (Le16(head, 0) == 0 && Le16(head, 2) == 1 && Le16(head, 4) > 0 && head.size() >= 22)
        return imageformat::Ico;
    if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' &&
        (head[2] == ' ' || head[2] == '\n' || head[2] == '\r' || head[2] == '\t'))
        return imageformat::Pnm;
    return imageformat::None;
}

int32_t LegacySignature(const QByteArray& head) {
    const uint8_t pcxVersion = Byte(head, 1);
    const uint8_t pcxBits = Byte(head, 3);
    if (head.size() >= 128 && Byte(head, 0) == 0x0A && pcxVersion <= 5 && pcxVersion != 1 &&
        Byte(head, 2) <= 1 && (pcxBits == 1 || pcxBits == 2 || pcxBits == 4 || pcxBits == 8))
        return imageformat::Pcx;
    if (StartsWith(head, 0, "\x59\xA6\x6A\x95", 4))
        return imageformat::SunRaster;
    if (StartsWith(head, 0, "\xFFWPC", 4))
        return imageformat::Wpg;
    if (StartsWith(head, 2048, "PCD_IPI", 7))
        return imageformat::PhotoCd;
    if (StartsWith(head, 0, "srcdocid:", 9) || StartsWith(head, 0, "rtype:", 6))
        return imageformat::Cals;
    return imageformat::None;
}

// Formats without a signature of their own.
int32_t ByExtension(const QString& extension) {
    QString ext = extension.toLower();
    if (ext.startsWith('.'))
        ext.remove(0, 1);
    if (ext == "tga")
        return imageformat::Tga;
    if (ext == "pct" || ext == "pict")
        return imageformat::Pict;
    if (ext == "mac")
        return imageformat::MacPaint;
    if (ext == "cal")
        return imageformat::Cals;
    if (ext == "fax" || ext == "g3")
        return imageformat::Fax;
    return imageformat::None;
}

}  // namespace

uint32_t HeadLe32(const QByteArray& head, int at) {
    return uint32_t(Le16(head, at)) | uint32_t(Le16(head, at + 2)) << 16;
}

int32_t DetectImageFormat(const QByteArray& head, const QString& extension) {
    if (head.isEmpty())
        return imageformat::None;
    if (IsWindowsMetafile(head))
        return imageformat::WindowsMetafile;
    if (int32_t eps = EpsFormat(head))
        return eps;
    if (int32_t qt = QtSignature(head))
        return qt;
    if (int32_t legacy = LegacySignature(head))
        return legacy;
    return ByExtension(extension);
}

bool IsQtImageFormat(int32_t format) { return !QtFormatName(format).isEmpty(); }

QByteArray QtFormatName(int32_t format) {
    switch (format) {
    case imageformat::Bmp: return "bmp";
    case imageformat::Gif: return "gif";
    case imageformat::Jpeg: return "jpeg";
    case imageformat::Png: return "png";
    case imageformat::Tiff:
    case imageformat::EpsWithTiff: return "tiff";
    case imageformat::Tga: return "tga";
    case imageformat::Ico: return "ico";
    case imageformat::WebP: return "webp";
    case imageformat::Pnm: return "ppm";
    default: return {};
    }
}

bool IsLegacyImageFormat(int32_t format) { return LegacyCoderName(format) != nullptr; }

const char* LegacyCoderName(int32_t format) {
    switch (format) {
    case imageformat::Pcx: return "PCX";
    case imageformat::Pict: return "PICT";
    case imageformat::MacPaint: return "MAC";
    case imageformat::PhotoCd: return "PCD";
    case imageformat::SunRaster: return "SUN";
    case imageformat::Cals: return "CALS";
    case imageformat::Wpg: return "WPG";
    case imageformat::Fax: return "FAX";
    default: return nullptr;
    }
}

}  // namespace host
