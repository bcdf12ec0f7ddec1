#include "platform/imaging_bitmaps.h"

#include "platform/dib_storage.h"

#include <cstring>

MemHandle LeadBitmapToJpegBits(const host::ImageBitmap& bitmap, PictureKind* kind) {
    *kind = 0;
    QByteArray jpeg;
    if (!host::EncodeJpeg(bitmap, &jpeg))
        return nullptr;
    MemHandle handle = MemHandleNew(uint32_t(jpeg.size()));
    if (!handle)
        return nullptr;
    std::memcpy(handle->data, jpeg.constData(), size_t(jpeg.size()));
    *kind = kPictureJpeg;
    return handle;
}

int32_t LoadLeadBitmapFromBits(MemHandle fileImage, host::ImageBitmap* bitmap) {
    if (!fileImage || !bitmap)
        return 1;
    if (bitmap->hasImage())
        bitmap->release();
    const uint32_t size = MemHandleSize(fileImage);
    if (host::LoadImageFromMemory(static_cast<const uint8_t*>(fileImage->data), size, bitmap))
        return 0;
    bitmap->release();
    return 1;
}

int32_t DibToLeadBitmap(host::ImageBitmap* bitmap, DibHandle dib, uint8_t release) {
    int32_t result = 1;
    if (!IsBadDibHandle(dib)) {
        bitmap->describe(0, 0, DibBitsPerPixel(dib));
        MemHandle global = nullptr;
        if (DibToGlobalMemory(dib, &global) == 0 &&
            host::BitmapFromPackedDib(bitmap, static_cast<const uint8_t*>(global->data),
                                      MemHandleSize(global)))
            result = 0;
        MemHandleFree(&global);
    }
    if (release)
        ClearDibHandle(dib);
    return result;
}

int32_t LeadBitmapToDib(DibHandle dib, host::ImageBitmap* bitmap, uint8_t release) {
    ClearDibHandle(dib);
    const std::vector<uint8_t> packed = host::BitmapToPackedDib(*bitmap);
    const int32_t result =
        !packed.empty() && SetDibFromPacked(dib, packed.data(), uint32_t(packed.size())) == 0 ? 0 : 1;
    if (release)
        bitmap->release();
    return result;
}

int32_t DrawDibViaLead(host::DrawContext& dc, DibHandle dib, const Rect* rect, uint32_t rop) {
    if (!rect || IsBadDibHandle(dib))
        return 1;
    host::ImageBitmap bitmap;
    if (DibToLeadBitmap(&bitmap, dib, 0) != 0)
        return 1;
    return host::PaintBitmap(dc, bitmap, nullptr, *rect, *rect, rop) ? 0 : 1;
}

int32_t RotateDib(DibHandle destination, DibHandle source, int32_t angle, ColorRef fill, uint8_t release) {
    if (IsBadDibHandle(source) || !destination || MemHandleSize(destination) < kDibHandleSize)
        return 1;
    if (destination == source)
        return RotateDibInPlace(source, angle, fill);
    ClearDibHandle(destination);
    host::ImageBitmap bitmap;
    bitmap.describe(0, 0, 0);
    const DibRecord* r = GetDibRecord(source);
    const bool filled = host::BitmapFromPackedDib(&bitmap, r->info, size_t(r->size));
    if (release)
        ClearDibHandle(source);
    if (!filled || !host::RotateBitmap(&bitmap, angle * 100, fill))
        return 1;
    return LeadBitmapToDib(destination, &bitmap, 1);
}

int32_t RotateDibInPlace(DibHandle dib, int32_t angle, ColorRef fill) {
    DibHandle rotated = NewDibHandle();
    if (!rotated)
        return 1;
    const int32_t result = RotateDib(rotated, dib, angle, fill, 0);
    if (result == 0)
        MoveDibHandle(dib, &rotated, 1);
    else
        FreeDibHandle(&rotated);
    return result;
}

int32_t RotateDibPartInPlace(DibHandle dib, const Point& pieceOrigin, const host::TurnedPicture& turned,
                             ColorRef fill, const QRect& part) {
    if (IsBadDibHandle(dib))
        return 1;
    host::ImageBitmap bitmap;
    bitmap.describe(0, 0, 0);
    const DibRecord* r = GetDibRecord(dib);
    if (!host::BitmapFromPackedDib(&bitmap, r->info, size_t(r->size)) ||
        !host::RotateBitmapPart(&bitmap, QPoint(pieceOrigin.x, pieceOrigin.y), turned, fill, part))
        return 1;
    DibHandle rotated = NewDibHandle();
    if (!rotated || LeadBitmapToDib(rotated, &bitmap, 1) != 0) {
        FreeDibHandle(&rotated);
        return 1;
    }
    MoveDibHandle(dib, &rotated, 1);
    return 0;
}

int32_t TurnDibPart(DibHandle destination, DibHandle source, bool resize, const host::TurnedPicture& turned,
                    ColorRef fill, const QRect& part) {
    if (IsBadDibHandle(source) || !destination || MemHandleSize(destination) < kDibHandleSize)
        return 1;
    ClearDibHandle(destination);
    host::ImageBitmap picture;
    picture.describe(0, 0, 0);
    const DibRecord* r = GetDibRecord(source);
    if (!host::BitmapFromPackedDib(&picture, r->info, size_t(r->size)))
        return 1;
    // One laid on its outline is stretched as it is turned.
    const host::TurnedPicture placed =
        turned.laidOnPage() ? turned.onPicture(picture.width(), picture.height()) : turned;
    if (resize && !turned.laidOnPage()) {
        host::ImageBitmap resized;
        resized.describe(turned.sourceWidth(), turned.sourceHeight(), DibBitsPerPixel(source));
        if (!host::ResizeBitmap(picture, &resized))
            return 1;
        picture = std::move(resized);
    }
    if (!host::RotateBitmapPart(&picture, QPoint(0, 0), placed, fill, part))
        return 1;
    return LeadBitmapToDib(destination, &picture, 1);
}

int32_t ScaleDib(DibHandle destination, const Rect& target, DibHandle source, uint8_t release) {
    if (IsBadDibHandle(source) || !GetDibRecord(destination))
        return 1;
    host::ImageBitmap from;
    from.describe(0, 0, 0);
    const DibRecord* r = GetDibRecord(source);
    const int32_t depth = DibBitsPerPixel(source);
    const bool filled = host::BitmapFromPackedDib(&from, r->info, size_t(r->size));
    if (release && destination != source)
        ClearDibHandle(source);
    host::ImageBitmap to;
    to.describe(target.right - target.left + 1, target.bottom - target.top + 1, depth);
    if (!filled || !to.allocate() || !host::ResizeBitmap(from, &to))
        return 1;
    from.release();
    return LeadBitmapToDib(destination, &to, 1);
}
