#pragma once
// The four-character code kept beside picture data in a handle: the
// characters read as a big-endian number.
#include <cstdint>

using PictureKind = int32_t;

constexpr PictureKind kPictureJpeg = 0x4A504547;  // 'JPEG': a JPEG file image
constexpr PictureKind kPictureWmf = 0x574D4620;   // 'WMF ': enhanced-metafile bits
constexpr PictureKind kPictureEmf = 0x454D4620;   // 'EMF ': an enhanced metafile file
constexpr PictureKind kPictureEps = 0x45505346;   // 'EPSF': an EPS file
constexpr PictureKind kPictureDib = 0x44494220;   // 'DIB ': a packed DIB
constexpr PictureKind kPicturePict =
    0x50494354;  // 'PICT': the creator of every picture; as data a packed DIB
