#pragma once
// The two stored blocks of a picture frame, written after the base frame
// record: the placement block (what picture, where and how large) and the
// state block (the rotated placement and where the picture's data lies in
// the swap file, or in a document where it was embedded). Little-endian.
#include "host/types.h"
#include "platform/frame_geometry.h"
#include "platform/path_record.h"
#include "platform/picture_kind.h"

#include <cstdint>

constexpr int32_t kPicturePlacementSize = 844;
constexpr int32_t kPictureStateSize = 96;
constexpr int32_t kPictureBlocksSize = kPicturePlacementSize + kPictureStateSize;
// The stored part of a path record: its four text fields, its first value
// and the low byte of its second.
constexpr int32_t kStoredPathSize = 771;

enum PictureType : uint8_t {
    kPictureNone = 0,
    kPictureRaster = 1,
    kPictureEpsFile = 4,
    kPictureMetafile = 5,
};

struct PicturePlacement {
    uint8_t type = kPictureNone;
    int32_t displayLength = 0;
    Rect pictureRect;
    Point offset;
    uint8_t scaleWithBox = 1;
    float scaleX = 100;
    float scaleY = 100;
    int16_t angle = 0;
    uint8_t embed = 1;
    PictureKind kind = kPicturePict;
    PathRecord source;
    uint8_t fromFile = 0;
    Rect firstRect;
    uint8_t print = 1;
    uint8_t show = 1;
    uint8_t reserved = 0;
};

struct PictureState {
    Rect rotatedBounds;
    Point rotatedOffset;
    RotatedQuad rotatedQuad;
    uint8_t sourceStored = 0;
    int32_t sourcePosition = -1;
    int32_t sourceLength = 0;
    uint8_t displayStored = 0;
    int32_t displayPosition = -1;
    uint8_t rotatedStored = 0;
    int16_t rotatedAngle = 0;
    int32_t rotatedLength = 0;
    int32_t rotatedPosition = -1;
    int16_t reserved = 0;
    uint8_t rotatedStale = 1;
};

void WritePicturePlacement(const PicturePlacement& block, uint8_t* out);
PicturePlacement ReadPicturePlacement(const uint8_t* in);
void WritePictureState(const PictureState& block, uint8_t* out);
PictureState ReadPictureState(const uint8_t* in);
// Whether a placement read from a file can be drawn: a known type, finite
// scales and an ordered picture rectangle.
bool IsSoundPlacement(const PicturePlacement& block);
