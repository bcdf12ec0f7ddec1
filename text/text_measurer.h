#pragma once
// Measuring characters for line layout. Layout measures through this one
// interface; the program measures on the fixed virtual device of the
// drawing layer (72 units to the inch, the faces' unhinted design metrics),
// so a document breaks its lines alike on every screen and printer. Tests
// that pin exact line breaks put a fixed-width measurer in its place.
#include "host/draw_context.h"
#include "platform/text_routines.h"

#include <array>
#include <cstdint>
#include <vector>

class CTextMeasurer {
public:
    virtual ~CTextMeasurer();
    // The font to measure with; its height is minus the size in points.
    virtual void SelectFont(const host::FontSpec& font) = 0;
    // The advance of a character in points.
    virtual int32_t CharWidth(uint8_t ch) = 0;
    virtual TextFontMetrics Metrics() = 0;
};

class CDeviceTextMeasurer : public CTextMeasurer {
public:
    CDeviceTextMeasurer();
    ~CDeviceTextMeasurer() override;

    void SelectFont(const host::FontSpec& font) override;
    int32_t CharWidth(uint8_t ch) override;
    TextFontMetrics Metrics() override;

private:
    // Widths of the fonts in use, so switching between runs costs a lookup.
    struct Measured {
        host::FontSpec font;
        std::array<int16_t, 256> widths{};
        TextFontMetrics metrics;
    };

    host::DrawContext device_;
    std::vector<Measured> measured_;
    size_t current_ = 0;
};
