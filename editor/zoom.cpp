/*
 * Zoom arithmetic on ratios of two 16-bit terms, together with the hook through which a Zoom
 * dialog is run. ZoomScale is the integer conversion, and WholeBitmapZoom measures a document
 * rectangle with it while FitZoomToBitmap shrinks the ratio step by step through ReducedZoom.
 * Where a ratio is divided by, a zero denominator is replaced with 1, or raised to 1 in
 * ReducedZoom. The dialog runner is the one piece of state kept between calls, and RunZoomDialog
 * answers false until SetZoomDialogRunner has filled it.
 */
#include "editor/zoom.h"

#include "platform/offscreen_dib.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

ZoomDialogRunner& Runner() {
    static ZoomDialogRunner runner;
    return runner;
}

}  // namespace

int32_t ZoomScale(int32_t value, int16_t numerator, int16_t denominator) {
    // Multiplying as unsigned makes an overflowing product wrap; the same overflow in signed
    // arithmetic would be undefined. The cast back to signed comes before the division, so
    // negative coordinates still truncate toward zero.
    const auto product = int32_t(uint32_t(int32_t(numerator)) * uint32_t(value));
    return product / (denominator == 0 ? 1 : int32_t(denominator));
}

double ZoomScaleF(double value, int16_t numerator, int16_t denominator) {
    return value * numerator / (denominator == 0 ? 1 : denominator);
}

int32_t ZoomPercent(int16_t numerator, int16_t denominator) {
    return int32_t(numerator) * 100 / (denominator == 0 ? 1 : int32_t(denominator));
}

ZoomRatio ReducedZoom(int16_t numerator, int16_t denominator, double factor) {
    // Both terms grow by one multiplier first, so that the rounding costs
    // less than a part in ten thousand.
    constexpr int32_t kFinest = 16384;
    const int32_t num = std::max<int32_t>(numerator, 1);
    const int32_t den = std::max<int32_t>(denominator, 1);
    // With 3/4 and a factor of 0.5, k is 4096, the numerator becomes floor(12288 x 0.5) = 6144 and
    // the denominator 16384. A term above 16384 gives k = 1, so the denominator still fits 16
    // bits.
    const int32_t k = std::max<int32_t>(1, kFinest / std::max(num, den));
    const double reduced = std::floor(double(num) * k * std::clamp(factor, 0.0, 1.0));
    return ZoomRatio{int16_t(std::max(1.0, reduced)), int16_t(den * k)};
}

ZoomRatio FitZoomToBitmap(ZoomRatio zoom,
                          const std::function<std::pair<int64_t, int64_t>(ZoomRatio)>& sizeAt) {
    // Rounding may leave the picture a pixel over, which another step takes back.
    constexpr int kTries = 4;
    for (int tried = 1;; ++tried) {
        const auto [width, height] = sizeAt(zoom);
        const QSize made = COffscreenDib::CoveredSize(width, height, true);
        // The fourth try returns its zoom even if the bitmap still differs in size, which bounds
        // the loop.
        if (made.isEmpty() || (made.width() == width && made.height() == height) || tried == kTries)
            return zoom;
        // The axis that was cut more sets the factor, so both sides come within the size made.
        zoom = ReducedZoom(
            zoom.numerator, zoom.denominator,
            std::min(double(made.width()) / double(width), double(made.height()) / double(height)));
    }
}

ZoomRatio WholeBitmapZoom(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return FitZoomToBitmap(ZoomRatio{}, [&](ZoomRatio z) {
        // Each edge is scaled by itself and then subtracted, as truncation depends on position:
        // edges 1 and 4 at 1/2 become 0 and 2, a width of 2, while scaling the width 3 would give
        // 1.
        return std::pair{int64_t(ZoomScale(right, z.numerator, z.denominator)) -
                             ZoomScale(left, z.numerator, z.denominator),
                         int64_t(ZoomScale(bottom, z.numerator, z.denominator)) -
                             ZoomScale(top, z.numerator, z.denominator)};
    });
}

std::optional<ZoomRatio> FixedViewSizeRatio(int16_t code) {
    switch (code) {
    case kViewSize25: return ZoomRatio{1, 4};
    case kViewSize50: return ZoomRatio{1, 2};
    case kViewSize75: return ZoomRatio{3, 4};
    case kViewSize100: return ZoomRatio{1, 1};
    case kViewSize200: return ZoomRatio{2, 1};
    default: return std::nullopt;
    }
}

int32_t FitInWindowPercent(int32_t width, int32_t height, int32_t labelWidth, int32_t labelHeight) {
    if (labelWidth <= 0 || labelHeight <= 0)
        return 100;
    const float gx = float(width) * 100 / float(labelWidth);
    const float gy = float(height) * 100 / float(labelHeight);
    const float z = gx > gy ? gy : gx;
    if (!(z >= float(kSmallestZoomPercent)))
        return kSmallestZoomPercent;
    // A huge window cannot give more than a 16-bit numerator holds.
    return z >= 32767.0f ? 32767 : int32_t(z);
}

std::string ZoomText(int16_t numerator, int16_t denominator, bool fromOther) {
    if (denominator == 0)
        denominator = 1;
    int32_t percent = -1;
    // From Other, a numerator of 10 or more is already the percentage, and a smaller one is a
    // ratio term: 150/100 gives "150%", 2/1 gives "200%".
    if (fromOther)
        percent = numerator >= 10 ? numerator : int32_t(numerator) * 100 / denominator;
    else if (denominator != 100)
        percent = int32_t(numerator) * 100 / denominator;
    if (percent == -1)
        return "Fit";
    return std::to_string(percent) + "%";
}

void SetZoomDialogRunner(ZoomDialogRunner runner) { Runner() = std::move(runner); }

bool RunZoomDialog(int32_t* percent) {
    if (!Runner())
        return false;
    // The runner works on a copy, so the caller's percentage stays as it was on a cancel or an
    // out-of-range choice.
    int32_t chosen = *percent;
    if (!Runner()(&chosen))
        return false;
    // The ratio is kept in 16 bits and divided by.
    if (chosen < kSmallestZoomPercent || chosen > 32767)
        return false;
    *percent = chosen;
    return true;
}
