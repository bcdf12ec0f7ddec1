/*
 * Works out where a ruler's ticks fall, how long they are and which carry numbers, and draws them.
 * RulerStep gives the distance between ticks, RulerCycle the number of ticks after which the
 * pattern repeats, and RulerTickAt the look of one tick in that cycle. The three depend on each
 * other: a new step size or zoom limit in one needs matching tick positions in the others.
 * DrawRulerScale combines them for one pass, and its caller sets font, pen and text alignment.
 */
#include "editor/ruler_scale.h"

#include "editor/units.h"
#include "host/draw_context.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

double PointsPerUnit(int16_t unit) {
    const UnitInfo* info = FindUnitInfo(unit);
    return info ? info->pointsPerUnit : 1.0;
}

// A zoom below 1 % would divide by zero.
int16_t UsableZoom(int16_t zoom) { return zoom < 1 ? int16_t(1) : zoom; }

}  // namespace

double RulerStep(int16_t unit, int16_t zoom) {
    const int32_t z = UsableZoom(zoom);
    // Pixels per unit at this zoom. Each case then picks a fraction or multiple that keeps ticks
    // apart: points give 5 * 1.0 = 5 pixels at 100 %, and 5 * 0.5 * 2 = 5 at 50 %.
    const double s = z / 100.0 * PointsPerUnit(unit);
    switch (unit) {
    case UnitInches: return z <= 25 ? s / 8 : z <= 100 ? s / 16 : s / 32;
    case UnitCentimeters: return z <= 35 ? s : z <= 99 ? s * 0.2 : s * 0.1;
    case UnitPicas: return z < 9 ? s * 9 : z <= 16 ? s * 6 : z <= 49 ? s * 3 : z <= 100 ? s : s / 3;
    default: return 5 * s * (z <= 15 ? 8 : z <= 20 ? 4 : z <= 99 ? 2 : 1);
    }
}

int32_t RulerCycle(int16_t unit) {
    switch (unit) {
    // 32 ticks span one inch above 100 %, two inches from 26 to 100 %, and four at 25 % or less.
    case UnitInches: return 32;
    case UnitCentimeters: return 10;
    case UnitPicas: return 18;
    default: return 20;
    }
}

RulerTick RulerTickAt(int16_t unit, int16_t zoom, int32_t k) {
    const int32_t z = UsableZoom(zoom);
    switch (unit) {
    case UnitInches: {
        const bool small = z <= 50;
        if (k == 0)
            return {small ? 5 : 7, true};
        // Above 100 % tick 16 is a half inch and has no number; at lower zooms it is a whole
        // number of inches.
        if (k == 16)
            return z > 100 ? RulerTick{6, false} : RulerTick{small ? 5 : 7, true};
        if (k == 8 || k == 24)
            return {small ? 4 : 6, false};
        if (k % 8 == 4)
            return {small ? 3 : 5, false};
        if (k % 2 == 0)
            return {small ? 2 : 4, false};
        return {small ? 0 : 2, false};
    }
    case UnitCentimeters:
        if (k == 0)
            return {5, true};
        return {k == 5 ? 4 : 2, false};
    case UnitPicas:
        if (k == 0)
            return {5, true};
        if (k == 9)
            return z > 100 ? RulerTick{4, false} : RulerTick{5, true};
        if (k == 3 || k == 6 || k == 12 || k == 15)
            return {4, false};
        return {2, false};
    default:
        if (k == 0)
            return {5, true};
        if (k == 5 || k == 15)
            return z < 50 ? RulerTick{4, false} : RulerTick{5, true};
        // From 21 to 24 % the step is only about 2 pixels, so a number here would stand 21 to 24
        // pixels from the one at tick 0. At 20 % the step is 4 pixels and there is room again.
        if (k == 10)
            return z >= 21 && z <= 24 ? RulerTick{4, false} : RulerTick{5, true};
        return {2, false};
    }
}

int32_t RulerNumber(double position, int32_t origin, int16_t unit, int16_t zoom) {
    const double units = std::abs(position - origin) * 100 / (UsableZoom(zoom) * PointsPerUnit(unit));
    // The small addition keeps a quotient such as 2.99999 from being cut to 2. Distances are
    // absolute, so numbers grow on both sides of zero.
    return int32_t(std::trunc(units + 0.0001));
}

void DrawRulerNumber(const RulerScale& scale, int32_t position, int32_t value) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%i", value);
    host::DrawContext& dc = *scale.dc;
    if (scale.orientation == 1) {
        dc.textOut(position, scale.band.bottom - 8, text, length);
        return;
    }
    // Text hangs from its top edge here, so half the font height centres it on the tick.
    const int32_t half = dc.textMetrics().height / 2;
    dc.textOut(scale.band.right - 9, position - half, text, length);
}

void DrawRulerScale(const RulerScale& scale) {
    const double step = RulerStep(scale.unit, scale.zoom);
    // Written this way the test also rejects a step that is not a number.
    if (!(step > 0))
        return;
    const double s = scale.start;
    const double e = scale.end;
    const double o = scale.origin;
    const int32_t cycle = RulerCycle(scale.unit);
    const double d = s < e ? 1 : -1;
    const auto count = int32_t(std::trunc(std::abs(s - e) / step)) + 1;
    // The whole steps between zero point and start, so that a pass starting far from zero still
    // shows the right part of the pattern.
    const auto phase = int32_t(std::fmod(std::trunc(std::abs(s - o) / step), cycle));
    // Moves the start back to the last tick on the zero point's side. With origin 0, start 100,
    // end 200 and step 4.5 the first tick is at 99 with phase 22; count is 23, so the last falls
    // at 202.5, past the end.
    const double first = s - std::fmod(std::abs(o - s), step) * d;
    host::DrawContext& dc = *scale.dc;
    const bool horizontal = scale.orientation == 1;
    for (int32_t i = 0; i <= count; ++i) {
        const double r = first + i * step * d;
        const auto at = int32_t(std::trunc(r));
        const RulerTick tick = RulerTickAt(scale.unit, scale.zoom, (i + phase) % cycle);
        // From the band's inner edge, tick.length + 1 pixels long.
        if (horizontal) {
            dc.moveTo(at, scale.band.bottom - 1);
            dc.lineTo(at, scale.band.bottom - 2 - tick.length);
        } else {
            dc.moveTo(scale.band.right - 1, at);
            dc.lineTo(scale.band.right - 2 - tick.length, at);
        }
        // The number comes from the exact r, not the truncated pixel: three centimetres at 100 %
        // lie near 85.04, and 85 would give 2.
        if (tick.number)
            DrawRulerNumber(scale, at, RulerNumber(r, scale.origin, scale.unit, scale.zoom));
    }
}
