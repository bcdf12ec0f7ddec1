#include "host/image_blit.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// Destinations up to this many pixels are stretched by the context itself.
constexpr double kDirectPixels = 4.0 * 1024 * 1024;

// One axis of the stretch: destination d0..d1 shows source s0..s1, both
// ends possibly reversed. Narrows the parameter range [t0, t1] to where the
// source lies inside 0..extent and the destination inside lo..hi.
struct Axis {
    double d0, d1, s0, s1;
    double dAt(double t) const { return d0 + t * (d1 - d0); }
    double sAt(double t) const { return s0 + t * (s1 - s0); }
    static void clampRange(double a0, double a1, double lo, double hi, double& t0, double& t1) {
        // a(t) = a0 + t (a1 - a0) must stay within [lo, hi].
        const double da = a1 - a0;
        double u0 = (lo - a0) / da;
        double u1 = (hi - a0) / da;
        if (u0 > u1)
            std::swap(u0, u1);
        t0 = std::max(t0, u0);
        t1 = std::min(t1, u1);
    }
};

}  // namespace

bool StretchImageVisible(DrawContext& dc, int32_t x, int32_t y, int32_t w, int32_t h, const QImage& image,
                         int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop) {
    if (image.isNull() || w == 0 || h == 0 || sw == 0 || sh == 0)
        return false;
    if (dc.target() == DrawTarget::Recording || dc.target() == DrawTarget::Measuring)
        return dc.stretchImage(x, y, w, h, image, sx, sy, sw, sh, rop);
    const bool sourceInside = std::min(sx, sx + sw) >= 0 && std::min(sy, sy + sh) >= 0 &&
                              int64_t(std::max(sx, sx + sw)) <= image.width() &&
                              int64_t(std::max(sy, sy + sh)) <= image.height();
    if (sourceInside && std::abs(double(w) * double(h)) <= kDirectPixels)
        return dc.stretchImage(x, y, w, h, image, sx, sy, sw, sh, rop);
    return StretchImageSampled(dc, x, y, w, h, image, sx, sy, sw, sh, rop);
}

bool StretchImageSampled(DrawContext& dc, int32_t x, int32_t y, int32_t w, int32_t h, const QImage& image,
                         int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop) {
    if (image.isNull() || w == 0 || h == 0 || sw == 0 || sh == 0)
        return false;
    if (dc.target() == DrawTarget::Recording || dc.target() == DrawTarget::Measuring)
        return dc.stretchImage(x, y, w, h, image, sx, sy, sw, sh, rop);
    const Rect clip = dc.clipBox();
    if (clip.isEmpty())
        return true;
    const Axis ax{double(x), double(x) + w, double(sx), double(sx) + sw};
    const Axis ay{double(y), double(y) + h, double(sy), double(sy) + sh};
    double tx0 = 0, tx1 = 1, ty0 = 0, ty1 = 1;
    Axis::clampRange(ax.s0, ax.s1, 0, image.width(), tx0, tx1);
    Axis::clampRange(ax.d0, ax.d1, clip.left, clip.right, tx0, tx1);
    Axis::clampRange(ay.s0, ay.s1, 0, image.height(), ty0, ty1);
    Axis::clampRange(ay.d0, ay.d1, clip.top, clip.bottom, ty0, ty1);
    if (tx0 >= tx1 || ty0 >= ty1)
        return true;
    const auto left = int32_t(std::floor(std::min(ax.dAt(tx0), ax.dAt(tx1))));
    const auto right = int32_t(std::ceil(std::max(ax.dAt(tx0), ax.dAt(tx1))));
    const auto top = int32_t(std::floor(std::min(ay.dAt(ty0), ay.dAt(ty1))));
    const auto bottom = int32_t(std::ceil(std::max(ay.dAt(ty0), ay.dAt(ty1))));
    if (right <= left || bottom <= top)
        return true;
    const QImage from = image.convertToFormat(QImage::Format_RGB32);
    QImage part(right - left, bottom - top, QImage::Format_RGB32);
    if (part.isNull())
        return false;
    for (int32_t py = top; py < bottom; ++py) {
        const double t = (py + 0.5 - ay.d0) / (ay.d1 - ay.d0);
        const int iy = std::clamp(int(std::floor(ay.sAt(t))), 0, from.height() - 1);
        const auto* line = reinterpret_cast<const QRgb*>(from.constScanLine(iy));
        auto* out = reinterpret_cast<QRgb*>(part.scanLine(py - top));
        for (int32_t px = left; px < right; ++px) {
            const double u = (px + 0.5 - ax.d0) / (ax.d1 - ax.d0);
            out[px - left] = line[std::clamp(int(std::floor(ax.sAt(u))), 0, from.width() - 1)];
        }
    }
    return dc.stretchImage(left, top, part.width(), part.height(), part, 0, 0, part.width(), part.height(),
                           rop);
}

QRect SampledSourcePart(int32_t x, int32_t y, int32_t w, int32_t h, const QSize& source, const Rect& seen) {
    const int64_t left = std::max<int64_t>(x, seen.left);
    const int64_t right = std::min<int64_t>(int64_t(x) + w, seen.right);
    const int64_t top = std::max<int64_t>(y, seen.top);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + h, seen.bottom);
    if (w <= 0 || h <= 0 || source.isEmpty() || left >= right || top >= bottom)
        return {};
    // The source pixel under a destination pixel's centre, as sampled.
    const auto sourceX = [&](int64_t px) { return int(std::floor((px + 0.5 - x) / w * source.width())); };
    const auto sourceY = [&](int64_t py) { return int(std::floor((py + 0.5 - y) / h * source.height())); };
    const QRect part(QPoint(sourceX(left) - 1, sourceY(top) - 1),
                     QPoint(sourceX(right - 1) + 1, sourceY(bottom - 1) + 1));
    return part.intersected(QRect(QPoint(0, 0), source));
}

}  // namespace host
