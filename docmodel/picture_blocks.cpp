#include "docmodel/picture_blocks.h"

#include "platform/little_endian.h"

#include <cmath>
#include <cstring>

static_assert(kStoredPathSize == offsetof(PathRecord, value1) + 3);

namespace {

void PutRect(uint8_t* out, const Rect& r) {
    PutLE32(out, uint32_t(r.left));
    PutLE32(out + 4, uint32_t(r.top));
    PutLE32(out + 8, uint32_t(r.right));
    PutLE32(out + 12, uint32_t(r.bottom));
}

Rect GetRect(const uint8_t* in) {
    return Rect{int32_t(GetLE32(in)), int32_t(GetLE32(in + 4)), int32_t(GetLE32(in + 8)),
                int32_t(GetLE32(in + 12))};
}

void PutPoint(uint8_t* out, const Point& p) {
    PutLE32(out, uint32_t(p.x));
    PutLE32(out + 4, uint32_t(p.y));
}

Point GetPoint(const uint8_t* in) { return Point{int32_t(GetLE32(in)), int32_t(GetLE32(in + 4))}; }

void PutPath(uint8_t* out, const PathRecord& path) {
    std::memcpy(out, path.drive, sizeof path.drive);
    std::memcpy(out + 3, path.folder, sizeof path.folder);
    std::memcpy(out + 259, path.name, sizeof path.name);
    std::memcpy(out + 515, path.extension, sizeof path.extension);
    PutLE16(out + 768, uint16_t(path.value1));
    out[770] = uint8_t(path.value2);
}

// The text fields are cut at their last byte so a damaged record still
// gives terminated strings.
PathRecord GetPath(const uint8_t* in) {
    PathRecord path;
    std::memcpy(path.drive, in, sizeof path.drive - 1);
    std::memcpy(path.folder, in + 3, sizeof path.folder - 1);
    std::memcpy(path.name, in + 259, sizeof path.name - 1);
    std::memcpy(path.extension, in + 515, sizeof path.extension - 1);
    path.value1 = int16_t(GetLE16(in + 768));
    path.value2 = int16_t(in[770]);
    return path;
}

}  // namespace

void WritePicturePlacement(const PicturePlacement& b, uint8_t* out) {
    std::memset(out, 0, kPicturePlacementSize);
    out[0] = b.type;
    PutLE32(out + 4, uint32_t(b.displayLength));
    PutRect(out + 8, b.pictureRect);
    PutPoint(out + 24, b.offset);
    out[32] = b.scaleWithBox;
    PutLEFloat(out + 36, b.scaleX);
    PutLEFloat(out + 40, b.scaleY);
    PutLE16(out + 44, uint16_t(b.angle));
    out[46] = b.embed;
    PutLE32(out + 48, uint32_t(b.kind));
    PutPath(out + 52, b.source);
    out[823] = b.fromFile;
    PutRect(out + 824, b.firstRect);
    out[840] = b.print;
    out[841] = b.show;
    out[842] = b.reserved;
}

PicturePlacement ReadPicturePlacement(const uint8_t* in) {
    PicturePlacement b;
    b.type = in[0];
    b.displayLength = int32_t(GetLE32(in + 4));
    b.pictureRect = GetRect(in + 8);
    b.offset = GetPoint(in + 24);
    b.scaleWithBox = in[32];
    b.scaleX = GetLEFloat(in + 36);
    b.scaleY = GetLEFloat(in + 40);
    b.angle = int16_t(GetLE16(in + 44));
    b.embed = in[46];
    b.kind = PictureKind(GetLE32(in + 48));
    b.source = GetPath(in + 52);
    b.fromFile = in[823];
    b.firstRect = GetRect(in + 824);
    b.print = in[840];
    b.show = in[841];
    b.reserved = in[842];
    return b;
}

void WritePictureState(const PictureState& b, uint8_t* out) {
    std::memset(out, 0, kPictureStateSize);
    PutRect(out, b.rotatedBounds);
    PutPoint(out + 16, b.rotatedOffset);
    for (int i = 0; i < 4; ++i)
        PutPoint(out + 24 + 8 * i, b.rotatedQuad.pt[i]);
    PutLEFloat(out + 56, b.rotatedQuad.angle);
    out[60] = b.sourceStored;
    PutLE32(out + 64, uint32_t(b.sourcePosition));
    PutLE32(out + 68, uint32_t(b.sourceLength));
    out[72] = b.displayStored;
    PutLE32(out + 76, uint32_t(b.displayPosition));
    out[80] = b.rotatedStored;
    PutLE16(out + 82, uint16_t(b.rotatedAngle));
    PutLE32(out + 84, uint32_t(b.rotatedLength));
    PutLE32(out + 88, uint32_t(b.rotatedPosition));
    PutLE16(out + 92, uint16_t(b.reserved));
    out[94] = b.rotatedStale;
}

PictureState ReadPictureState(const uint8_t* in) {
    PictureState b;
    b.rotatedBounds = GetRect(in);
    b.rotatedOffset = GetPoint(in + 16);
    for (int i = 0; i < 4; ++i)
        b.rotatedQuad.pt[i] = GetPoint(in + 24 + 8 * i);
    b.rotatedQuad.angle = GetLEFloat(in + 56);
    b.sourceStored = in[60];
    b.sourcePosition = int32_t(GetLE32(in + 64));
    b.sourceLength = int32_t(GetLE32(in + 68));
    b.displayStored = in[72];
    b.displayPosition = int32_t(GetLE32(in + 76));
    b.rotatedStored = in[80];
    b.rotatedAngle = int16_t(GetLE16(in + 82));
    b.rotatedLength = int32_t(GetLE32(in + 84));
    b.rotatedPosition = int32_t(GetLE32(in + 88));
    b.reserved = int16_t(GetLE16(in + 92));
    b.rotatedStale = in[94];
    return b;
}

bool IsSoundPlacement(const PicturePlacement& b) {
    const bool knownType = b.type == kPictureNone || b.type == kPictureRaster || b.type == kPictureEpsFile ||
                           b.type == kPictureMetafile;
    return knownType && std::isfinite(b.scaleX) && std::isfinite(b.scaleY) &&
           b.pictureRect.left <= b.pictureRect.right && b.pictureRect.top <= b.pictureRect.bottom;
}
