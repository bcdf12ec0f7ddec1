#pragma once
// Vector pictures: Windows metafiles (placeable or plain) and enhanced
// metafiles read from files, Windows metafiles converted to enhanced ones,
// the natural size of a metafile, playing stored bits into a rectangle and
// rendering them into DIBs. Inside the program every vector picture is an
// enhanced metafile, kept as its bits under the kind 'WMF '.
#include "host/draw_context.h"
#include "host/enh_metafile.h"
#include "host/wmf_converter.h"
#include "platform/dib_handle.h"
#include "platform/mem_handle.h"
#include "platform/path_record.h"

#include <QRect>
#include <QSize>
#include <cstdint>
#include <memory>

using EnhMetafileHandle = std::unique_ptr<host::EnhMetafile>;

// The enhanced metafile converted from a Windows metafile file, or null
// when it cannot be opened or read, a header fails its check, a stated size
// runs past the file or the placeable header's units per inch is 0. On
// success and when asked, the metafile's 18-byte header is copied out.
EnhMetafileHandle ReadWmfAsEmf(const char* fileName, host::WmfHeader* header);
// ".WMF" (any case) through ReadWmfAsEmf, ".EMF" read as an enhanced
// metafile; null for other extensions and unreadable files.
EnhMetafileHandle ReadMetafileByName(const char* fileName);
// ReadMetafileByName: 0, or 1 when no metafile results.
int32_t OpenMetafileFile(EnhMetafileHandle* metafile, const char* fileName);
int32_t OpenMetafilePath(const PathRecord& path, EnhMetafileHandle* metafile);

// The file's metafile as enhanced-metafile bits in the handle: 0, 1, or the
// handle's resize error.
int32_t ReadMetafileBits(const PathRecord& path, MemHandle bits);
// The file's metafile rendered at its natural size limited to the maximum.
int32_t ReadMetafileDib(const PathRecord& path, host::DrawContext& reference, DibHandle dib, int32_t maximum);

// The metafile's bits into the handle (resized to fit): 0 or the resize
// error.
int32_t EmfToBits(const host::EnhMetafile& metafile, MemHandle bits);
// A metafile from the handle's bytes; 1 when they are not a valid
// enhanced metafile.
int32_t BitsToEmf(EnhMetafileHandle* metafile, MemHandle bits);

// The frame (0.01 mm) times 72/254 and truncated: tenths of a point. With a
// maximum above 0 and a side above it, both sides shrink by the same factor.
void GetEmfNaturalSize(const host::EnhMetafile& metafile, int32_t* width, int32_t* height, int32_t maximum);

// Plays the bits into the rectangle; with `fit`, the natural size centred
// when it fits, else the largest rectangle of its proportions. 1 when the
// bits are not a metafile.
int32_t DrawEmfBits(host::DrawContext& dc, MemHandle bits, const Rect& rect, bool fit);
// Renders the metafile into a new DIB of (width + 1) x (height + 1) pixels
// (fewer when that is too large) on the near-white 0xFEFFFF, so its own
// white stays distinguishable; 0, or 1 with the handle empty.
int32_t PlayEmfIntoDib(const host::EnhMetafile& metafile, host::DrawContext& reference, int32_t width,
                       int32_t height, DibHandle dib);
// The size of the DIB PlayEmfIntoDib makes for the width and height.
QSize EmfDibSize(int32_t width, int32_t height);
// Only the piece (in the pixels of the DIB PlayEmfIntoDib makes for the
// width and height) of what it makes, pixel for pixel; `origin` receives
// where in that DIB the piece made starts. 0, or 1 with the handle empty.
int32_t PlayEmfPieceIntoDib(const host::EnhMetafile& metafile, host::DrawContext& reference, int32_t width,
                            int32_t height, const QRect& piece, DibHandle dib, Point* origin);
// The stored bits rendered at their natural size limited to the maximum,
// or at the size of the inclusive rectangle; 1 for bits that are not a
// metafile.
int32_t EmfBitsToDib(host::DrawContext& reference, MemHandle bits, DibHandle dib, int32_t maximum);
int32_t EmfBitsToDibRect(host::DrawContext& reference, MemHandle bits, DibHandle dib, const Rect& rect);

// What the label editor gathers from a picture pasted from the clipboard.
struct PictureParts {
    DibHandle image = nullptr;
    DibHandle mask = nullptr;
    double factor = 0;
    uint8_t flag = 0;
    Rect rect;
    EnhMetafileHandle metafile;

    void Clear();
    // Frees both DIB handles and the metafile.
    void Free();
};
