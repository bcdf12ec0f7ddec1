#include "host/legacy_images.h"

#include "host/image_formats.h"

#include <QPainter>
#include <cstdio>
#include <magick/api.h>
#include <memory>
#include <mutex>

namespace host {

namespace {

void InitialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        InitializeMagick(nullptr);
        // Outside data decides the sizes; keep a broken file from taking the
        // machine's memory or disk.
        SetMagickResourceLimit(PixelsResource, int64_t(64) << 20);
        SetMagickResourceLimit(WidthResource, 65535);
        SetMagickResourceLimit(HeightResource, 65535);
        SetMagickResourceLimit(MemoryResource, int64_t(512) << 20);
        SetMagickResourceLimit(MapResource, int64_t(512) << 20);
        SetMagickResourceLimit(DiskResource, 0);
        SetMagickResourceLimit(ReadResource, int64_t(256) << 20);
        SetMagickResourceLimit(ThreadsResource, 1);
    });
}

struct ImageInfoDeleter {
    void operator()(ImageInfo* info) const { DestroyImageInfo(info); }
};
struct ImageDeleter {
    void operator()(Image* image) const { DestroyImageList(image); }
};
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

// Reads (or only measures) the data with the named coder: "CODER:" in front
// of the name affirms the format, so no other coder is chosen from the data.
ImagePtr Decode(const QByteArray& data, int32_t format, bool ping) {
    const char* coder = LegacyCoderName(format);
    if (!coder || data.isEmpty())
        return nullptr;
    InitialiseOnce();
    std::unique_ptr<ImageInfo, ImageInfoDeleter> info(CloneImageInfo(nullptr));
    if (!info)
        return nullptr;
    std::snprintf(info->filename, sizeof info->filename, "%s:picture", coder);
    std::snprintf(info->magick, sizeof info->magick, "%s", coder);
    info->subimage = 0;
    info->subrange = 1;
    info->ping = ping ? MagickTrue : MagickFalse;
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    ImagePtr image(BlobToImage(info.get(), data.constData(), size_t(data.size()), &exception));
    const bool failed = exception.severity >= ErrorException;
    DestroyExceptionInfo(&exception);
    if (!image || failed || image->columns == 0 || image->rows == 0)
        return nullptr;
    return image;
}

}  // namespace

bool PingLegacyImage(const QByteArray& data, int32_t format, int32_t* width, int32_t* height,
                     int32_t* bitsPerPixel) {
    ImagePtr image = Decode(data, format, true);
    if (!image)
        return false;
    *width = int32_t(image->columns);
    *height = int32_t(image->rows);
    *bitsPerPixel = image->is_monochrome ? 1 : 24;
    return true;
}

QImage ReadLegacyImage(const QByteArray& data, int32_t format) {
    ImagePtr image = Decode(data, format, false);
    if (!image)
        return {};
    QImage out(int(image->columns), int(image->rows), QImage::Format_ARGB32);
    if (out.isNull())
        return {};
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    // Each row of a 32-bit image holds blue, green, red, alpha in memory.
    bool ok = true;
    for (int y = 0; y < out.height() && ok; ++y)
        ok = DispatchImage(image.get(), 0, y, image->columns, 1, "BGRA", CharPixel, out.scanLine(y),
                           &exception) == MagickPass;
    DestroyExceptionInfo(&exception);
    if (!ok)
        return {};
    if (!image->matte)
        return out.convertToFormat(QImage::Format_RGB32);
    QImage flat(out.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, out);
    painter.end();
    return flat;
}

}  // namespace host
