/*
 * Measures a font once on a device context, all 256 character codes and its metrics, and keeps the
 * result in a small cache. Width and metric queries then only read the entry that selecting a font
 * made current; the constructor selects a default font so that one exists.
 */
#include "text/text_measurer.h"

namespace {

// Documents use a handful of fonts; past this many the cache starts afresh.
constexpr size_t kMeasuredFonts = 32;

}  // namespace

CTextMeasurer::~CTextMeasurer() = default;

CDeviceTextMeasurer::CDeviceTextMeasurer() { SelectFont(host::FontSpec{}); }

CDeviceTextMeasurer::~CDeviceTextMeasurer() = default;

void CDeviceTextMeasurer::SelectFont(const host::FontSpec& font) {
    if (current_ < measured_.size() && measured_[current_].font == font)
        return;
    for (size_t i = 0; i < measured_.size(); ++i)
        if (measured_[i].font == font) {
            current_ = i;
            return;
        }
    // Clearing drops the current entry too; the push below makes index 0 current.
    if (measured_.size() >= kMeasuredFonts)
        measured_.clear();
    device_.setFont(font);
    Measured m;
    m.font = font;
    for (int32_t ch = 0; ch < 256; ++ch)
        m.widths[size_t(ch)] = MeasureChar(uint8_t(ch), device_);
    GetTextFontMetrics(m.metrics, device_);
    measured_.push_back(m);
    current_ = measured_.size() - 1;
}

int32_t CDeviceTextMeasurer::CharWidth(uint8_t ch) { return measured_[current_].widths[ch]; }

TextFontMetrics CDeviceTextMeasurer::Metrics() { return measured_[current_].metrics; }
