#pragma once
// Picture file formats as the imaging calls report them, and how a file's
// format is recognised: by its first bytes where the format has a
// signature, by its extension where it has none.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace host {

// Format numbers of the file-information call. 10, 15, 16, 63 and 64 are
// the numbers the picture code tests; the others only need to differ.
namespace imageformat {
constexpr int32_t None = 0;
constexpr int32_t Jpeg = 10;
constexpr int32_t WindowsMetafile = 15;
constexpr int32_t Eps = 16;             // PostScript text
constexpr int32_t EpsWithTiff = 63;     // binary header and a TIFF preview
constexpr int32_t EpsWithoutTiff = 64;  // binary header, no TIFF preview
constexpr int32_t Bmp = 100;
constexpr int32_t Gif = 101;
constexpr int32_t Png = 102;
constexpr int32_t Tiff = 103;
constexpr int32_t Tga = 104;
constexpr int32_t Ico = 105;
constexpr int32_t WebP = 106;
constexpr int32_t Pnm = 107;
constexpr int32_t Pcx = 120;
constexpr int32_t Pict = 121;
constexpr int32_t MacPaint = 122;
constexpr int32_t PhotoCd = 123;
constexpr int32_t SunRaster = 124;
constexpr int32_t Cals = 125;
constexpr int32_t Wpg = 126;
constexpr int32_t Fax = 127;
}  // namespace imageformat

// Bytes enough to recognise every format (Photo CD's mark lies at 2048).
constexpr int kImageSignatureBytes = 4096;

// The format of a file from its first bytes and its extension (with or
// without the dot, any case); None for what no reader here takes.
int32_t DetectImageFormat(const QByteArray& head, const QString& extension);

// A little-endian value in a file's first bytes; bytes past the end read as 0.
uint32_t HeadLe32(const QByteArray& head, int at);

// True for the formats read through Qt's image plugins, and the plugin's
// name for them.
bool IsQtImageFormat(int32_t format);
QByteArray QtFormatName(int32_t format);

// True for the formats read through GraphicsMagick, and its coder's name.
bool IsLegacyImageFormat(int32_t format);
const char* LegacyCoderName(int32_t format);

}  // namespace host
