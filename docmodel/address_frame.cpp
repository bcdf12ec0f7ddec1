/*
 * Draws and measures an address block: lines of text from the record's fields, with an optional
 * POSTNET code above. DrawAddress and MeasureAddress both take their texts from AddressFieldTexts
 * and their positions from WalkAddress, so a change to the layout in one needs its match in the
 * other. PostnetBounds gives both the room the bars take. RenderContent brings the barcode
 * settings up to date, draws the text and then the bars. The address settings are stored as a
 * fixed-size block of their own.
 */
#include "docmodel/address_frame.h"

#include "docmodel/barcode_draw.h"
#include "docmodel/merge_field_texts.h"
#include "platform/rect_utils.h"
#include "platform/state_savers.h"

#include <algorithm>

namespace {

constexpr double kMilsToPoints = 0.072;

}  // namespace

CQuickAddressFrame::CQuickAddressFrame() { spec_.symbology = kBarcodePostnet; }

int16_t CQuickAddressFrame::GetType() const { return kFrameAddress; }

std::string CQuickAddressFrame::ZipData() const { return AddressZipData(WantsData(), Printing()); }

void CQuickAddressFrame::GetBarcodeData(unsigned char* out) { BarcodeDataFromText(ZipData(), out); }

// Same source as GetBarcodeData, so the measured code and the drawn one agree.
void CQuickAddressFrame::GetMeasuredData(unsigned char* out) const { BarcodeDataFromText(ZipData(), out); }

void CQuickAddressFrame::SetAddressSpec(const AddressSpec& spec) {
    // Runs while the old settings are still in place; Recalc follows once the new ones are stored.
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    address_ = spec;
    Recalc(false);
}

Rect CQuickAddressFrame::PostnetBounds(host::DrawContext& dc, int32_t numerator, int32_t denominator) const {
    // A copy, so measuring leaves the frame's own spec_ untouched.
    BarcodeSpec local = spec_;
    local.symbology = kBarcodePostnet;
    GetMeasuredData(local.data);
    // The first byte of the data is its length. A length POSTNET cannot encode gives an empty
    // rectangle, so no room is reserved for bars.
    if (!IsPostnetLength(local.data[0]))
        return Rect{};
    // The adjustment moves width from space to bar and keeps their sum: 20 and 30 mils with an
    // adjustment of 2 become 22 and 28, still 50 together.
    local.narrowWidth = (spec_.narrowWidth + spec_.barWidthAdjust) * kMilsToPoints;
    local.spaceWidth = (spec_.spaceWidth - spec_.barWidthAdjust) * kMilsToPoints;
    local.textSize = attr.fontSize;
    Rect r;
    CalcBarcodeBounds(dc, &local, &r, numerator, denominator);
    return r;
}

void CQuickAddressFrame::RenderContent(host::DrawContext& dc) {
    spec_.symbology = kBarcodePostnet;
    // DrawAddress reads this flag to leave room for the bars, so it is copied before the text is
    // drawn.
    address_.postnet = ident.barcodeFlag;
    CTextFrame::RenderContent(dc);
    if (!ident.barcodeFlag)
        return;
    GetBarcodeData(spec_.data);
    if (IsPostnetLength(spec_.data[0]))
        DrawAsBarcode(dc);
}

void CQuickAddressFrame::DrawText(host::DrawContext& dc) {
    CFontSaver font(dc);
    SelectFrameFont(font, FontSizeToScreen(attr.fontSize));
    const ColorRef saved = dc.setTextColor(ContentColor());
    DrawAddress(dc);
    dc.setTextColor(saved);
}

void CQuickAddressFrame::RenderText(host::DrawContext& dc) { DrawText(dc); }

void CQuickAddressFrame::DrawAddress(host::DrawContext& dc) {
    const host::TextMetrics m = dc.textMetrics();
    const int32_t lineHeight = m.externalLeading + m.ascent + m.descent;
    const host::BkMode mode = dc.setBkMode(host::BkMode::Transparent);
    const uint32_t align = dc.setTextAlign(host::kTextAlignBaseline);
    const FrameGeometry& screen = screenGeometry_;
    const int32_t x0 = screen.x + screen.penWidth + m.descent;
    int32_t y = screen.y + screen.penWidth;
    if (address_.postnet) {
        int16_t num = 1, den = 1;
        GetZoom(&num, &den);
        // The bars are measured at the current zoom, as the text below them is drawn with the
        // zoomed font and screen geometry.
        y += PostnetBounds(dc, num, den).height();
    }
    // Text is aligned on its baseline, so the first line starts one ascent below its top.
    y += m.externalLeading + m.ascent;
    const auto texts = AddressFieldTexts(WantsData(), Printing());
    std::array<int32_t, kAddressFields> widths{};
    for (size_t i = 0; i < texts.size(); ++i)
        widths[i] = dc.textExtent(texts[i].data(), int32_t(texts[i].size())).cx;
    for (const AddressPlacement& p : WalkAddress(address_, texts, widths).shown) {
        const std::string& text = texts[size_t(p.field)];
        if (!text.empty())
            dc.textOut(x0 + p.x, y + p.line * lineHeight, text.data(), int32_t(text.size()));
    }
    dc.setTextAlign(align);
    dc.setBkMode(mode);
}

// Measures unzoomed, with the plain font size and a 1:1 code. With ascent 10, descent 3, leading
// 1, three lines and no bars, the height is 3 + 14 + 2 * 14 = 45 before the pen width is applied.
// One line's height is counted even when no field is placed.
void CQuickAddressFrame::MeasureAddress(Rect* out) const {
    host::DrawContext& dc = RegionContext();
    CFontSaver font(dc);
    SelectFrameFont(font, attr.fontSize);
    const host::TextMetrics m = dc.textMetrics();
    const int32_t lineHeight = m.externalLeading + m.ascent + m.descent;
    int32_t barWidth = 0;
    int32_t h = m.descent;
    // Measuring may come before the drawing that keeps the two flags equal.
    if (ident.barcodeFlag) {
        const Rect bars = PostnetBounds(dc, 1, 1);
        barWidth = bars.width();
        h += bars.height();
    }
    h += m.ascent + m.externalLeading + m.descent;
    const auto texts = AddressFieldTexts(WantsData(), Printing());
    std::array<int32_t, kAddressFields> widths{};
    for (size_t i = 0; i < texts.size(); ++i)
        widths[i] = dc.textExtent(texts[i].data(), int32_t(texts[i].size())).cx;
    const AddressWalk walk = WalkAddress(address_, texts, widths);
    if (walk.lines > 1)
        h += (walk.lines - 1) * lineHeight;
    int32_t w = m.descent + std::max(barWidth, walk.widest);
    // Slanted letters reach past their measured width, so italic text gets half the font size
    // more. The unset value is ruled out first because it is no set of style bits.
    if (attr.fontStyle != kUnsetValue && (attr.fontStyle & kStyleItalic))
        w += attr.fontSize / 2;
    *out = Rect{0, 0, w, h};
    ShrinkRect(out, attr.geometry.penWidth, attr.geometry.penWidth);
}

void CQuickAddressFrame::GetContentRect(Rect* out) const { MeasureAddress(out); }

void CQuickAddressFrame::CopyTo(CFrame* other) const {
    // The address settings go across when the target is an address block too; the barcode part is
    // copied in either case.
    if (auto* address = dynamic_cast<CQuickAddressFrame*>(other))
        address->address_ = address_;
    CBarcodeFrame::CopyTo(other);
}

int32_t CQuickAddressFrame::GetRecordSize() const {
    // Must grow by the same number of bytes as ReadKindBlocks and WriteKindBlocks move.
    return CBarcodeFrame::GetRecordSize() + kAddressSpecSize;
}

int32_t CQuickAddressFrame::ReadKindBlocks(FileHandle file) {
    uint8_t bytes[kAddressSpecSize];
    // A failed read returns its error and leaves the current settings as they were.
    if (int32_t result = FileRead(file, bytes, kAddressSpecSize); result != 0)
        return result;
    address_ = ReadAddressSpec(bytes);
    return 0;
}

int32_t CQuickAddressFrame::WriteKindBlocks(FileHandle file) {
    uint8_t bytes[kAddressSpecSize];
    WriteAddressSpec(address_, bytes);
    return FileWrite(file, bytes, kAddressSpecSize);
}
