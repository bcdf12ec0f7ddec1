#include "platform/offscreen_dib.h"

#include "host/packed_dib.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kShrinkBytes = 5000000.0;

// Brings a bitmap of more than the budget's bytes of pixels down to about
// the budget, keeping its proportions.
void ShrinkToBudget(int64_t* width, int64_t* height) {
    const double bytes = double(*height) * host::DibStride(int32_t(std::min<int64_t>(*width, INT32_MAX)), 24);
    if (bytes > kShrinkBytes) {
        const double factor = 1.0 / std::sqrt(bytes * 2e-7);
        *width = std::max<int64_t>(1, int64_t(double(*width) * factor));
        *height = std::max<int64_t>(1, int64_t(double(*height) * factor));
    }
}

bool Fits(int64_t width, int64_t height) { return width <= host::kDibMaxSide && height <= host::kDibMaxSide; }

}  // namespace

QSize COffscreenDib::CoveredSize(int64_t width, int64_t height, bool shrink) {
    if (width < 1 || height < 1)
        return {};
    for (;;) {
        if (shrink)
            ShrinkToBudget(&width, &height);
        if (Fits(width, height))
            return QSize(int(width), int(height));
        if (!shrink)
            return {};
        width = std::max<int64_t>(1, width / 2);
        height = std::max<int64_t>(1, height / 2);
    }
}

int64_t COffscreenDib::RowsWithinBudget(int64_t width) {
    const uint32_t stride = host::DibStride(int32_t(std::clamp<int64_t>(width, 1, INT32_MAX)), 24);
    return std::clamp<int64_t>(int64_t(kShrinkBytes / stride), 1, host::kDibMaxSide);
}

COffscreenDib::COffscreenDib(host::DrawContext& reference) : reference_(reference) {}

COffscreenDib::~COffscreenDib() { release(); }

void COffscreenDib::release() {
    dc_.reset();
    image_ = QImage();
    FreeDibHandle(&result_);
    busy_ = false;
}

int32_t COffscreenDib::Begin(int32_t left, int32_t top, int32_t right, int32_t bottom, ColorRef fill,
                             Rect* covered, bool shrink) {
    release();
    int64_t width = int64_t(right) - left + 1;
    int64_t height = int64_t(bottom) - top + 1;
    if (width < 1 || height < 1)
        return 1;
    for (;;) {
        if (shrink)
            ShrinkToBudget(&width, &height);
        if (Fits(width, height)) {
            image_ = QImage(int(width), int(height), QImage::Format_RGB32);
            result_ = NewDibHandle();
            if (!image_.isNull() && result_ && AllocDib(result_, int32_t(width), int32_t(height), 24) == 0)
                break;
            image_ = QImage();
            FreeDibHandle(&result_);
        }
        if (!shrink || (width == 1 && height == 1))
            return 1;
        width = std::max<int64_t>(1, width / 2);
        height = std::max<int64_t>(1, height / 2);
    }
    dc_ = std::make_unique<host::DrawContext>(image_);
    dc_->setTextAlign(reference_.textAlign());
    dc_->setBkColor(reference_.bkColor());
    dc_->setTextColor(reference_.textColor());
    dc_->setViewportOrigin(Point{-left, -top});
    dc_->fillRect(Rect{left, top, left + int32_t(width), top + int32_t(height)}, host::Brush::solid(fill));
    if (covered)
        *covered = Rect{left, top, left + int32_t(width) - 1, top + int32_t(height) - 1};
    busy_ = true;
    return 0;
}

int32_t COffscreenDib::End(DibHandle out) {
    if (busy_ && out && !IsBadDibHandle(result_)) {
        dc_.reset();
        DibRecord* r = GetDibRecord(result_);
        const uint32_t stride = host::DibStride(image_.width(), 24);
        for (int y = 0; y < image_.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
            uint8_t* row = r->bits + size_t(stride) * size_t(image_.height() - 1 - y);
            for (int x = 0; x < image_.width(); ++x) {
                row[3 * x] = uint8_t(qBlue(line[x]));
                row[3 * x + 1] = uint8_t(qGreen(line[x]));
                row[3 * x + 2] = uint8_t(qRed(line[x]));
            }
        }
        ClearDibHandle(out);
        MoveDibHandle(out, &result_, 1);
    }
    release();
    return 0;
}
