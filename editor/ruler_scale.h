#pragma once
// The ticks and numbers of a ruler band: a grid through the origin whose
// step follows the unit and the zoom, with longer ticks and a number at
// the whole units. The label window's rulers and the tab ruler draw with it.
#include "host/types.h"

#include <cstdint>

namespace host {
class DrawContext;
}

struct RulerScale {
    host::DrawContext* dc = nullptr;
    Rect band;                // the band's edges, in the context's logical units
    int32_t orientation = 1;  // 1 horizontal, 2 vertical
    int16_t unit = 1;         // MeasureUnit
    int16_t zoom = 100;       // percent
    int32_t origin = 0;       // the zero point, view units
    double start = 0;         // from here to the end, view units
    double end = 0;
};

struct RulerTick {
    int32_t length = 0;  // the tick covers length + 1 pixels
    bool number = false;
};

// The distance between ticks in view units.
double RulerStep(int16_t unit, int16_t zoom);
// How many ticks make one cycle of the tick pattern.
int32_t RulerCycle(int16_t unit);
// The tick at index k of the cycle.
RulerTick RulerTickAt(int16_t unit, int16_t zoom, int32_t k);
// The whole units between a position and the origin.
int32_t RulerNumber(double position, int32_t origin, int16_t unit, int16_t zoom);

void DrawRulerScale(const RulerScale& scale);
// One number at a tick position.
void DrawRulerNumber(const RulerScale& scale, int32_t position, int32_t value);
