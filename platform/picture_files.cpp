#include "platform/picture_files.h"

#include "host/imaging.h"
#include "platform/eps_output.h"
#include "platform/imaging_bitmaps.h"
#include "platform/metafiles.h"

#include <cctype>
#include <string>

namespace {

std::string UpperExtension(const PathRecord& path) {
    std::string ext = path.extension;
    for (char& c : ext)
        c = char(std::toupper(uint8_t(c)));
    return ext;
}

}  // namespace

int32_t IdentifyPictureFile(const PathRecord& path, PictureKind* creator, PictureKind* kind) {
    *creator = 0;
    *kind = 0;
    host::ImageFileInfo info;
    if (host::ReadImageFileInfo(TextOfPath(path), &info)) {
        *creator = kPicturePict;
        if (info.format == host::imageformat::Eps || info.format == host::imageformat::EpsWithTiff ||
            info.format == host::imageformat::EpsWithoutTiff)
            *kind = kPictureEps;
        else if (info.format == host::imageformat::WindowsMetafile)
            *kind = kPictureWmf;
        else
            *kind = kPictureJpeg;
        return 1;
    }
    const std::string ext = UpperExtension(path);
    if (ext == ".WMF") {
        *creator = kPicturePict;
        *kind = kPictureWmf;
    } else if (ext == ".EMF") {
        *creator = kPicturePict;
        *kind = kPictureEmf;
    } else if (ext == ".EPS" || ext == ".PS") {
        Rect box;
        if (ReadEpsBoundingBox(path, &box) == 0) {
            *creator = kPicturePict;
            *kind = kPictureEps;
        }
    }
    return 0;
}

MemHandle ReadPictureFile(const PathRecord& path, PictureKind* kind) {
    PictureKind creator = 0;
    PictureKind identified = 0;
    IdentifyPictureFile(path, &creator, &identified);
    *kind = 0;
    if (identified == kPictureWmf || identified == kPictureEmf) {
        MemHandle bits = MemHandleNew(0);
        if (!bits)
            return nullptr;
        if (ReadMetafileBits(path, bits) != 0) {
            MemHandleFree(&bits);
            return nullptr;
        }
        *kind = kPictureWmf;
        return bits;
    }
    const QString file = TextOfPath(path);
    host::ImageFileInfo info;
    host::ImageBitmap bitmap;
    if (!host::ReadImageFileInfo(file, &info) || !host::LoadImageFile(file, info, &bitmap))
        return nullptr;
    MemHandle jpeg = LeadBitmapToJpegBits(bitmap, kind);
    bitmap.release();
    return jpeg;
}
