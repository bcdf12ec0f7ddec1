#pragma once
// A measurer whose widths do not depend on any installed font, for tests
// that check exact line breaks.
#include "text/text_measurer.h"

namespace zendrel::test {

// Every character is half the size wide; ascent 3/4, descent 1/4 of it.
class FixedWidthMeasurer : public CTextMeasurer {
public:
    void SelectFont(const host::FontSpec& font) override { size_ = -font.height; }
    int32_t CharWidth(uint8_t) override { return size_ / 2; }
    TextFontMetrics Metrics() override {
        TextFontMetrics m;
        m.ascent = int16_t(size_ * 3 / 4);
        m.descent = int16_t(size_ / 4);
        m.maxCharWidth = int16_t(size_ / 2);
        return m;
    }

private:
    int32_t size_ = 12;
};

}  // namespace zendrel::test
