#include "docmodel/barcode_frame.h"

#include "docmodel/barcode_draw.h"
#include "docmodel/doc_font_table.h"
#include "editor/labels_doc.h"
#include "host/error_codes.h"
#include "platform/rect_utils.h"
#include "platform/rotation.h"
#include "platform/state_savers.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr double kMilsToPoints = 0.072;

FontDescriptor FallbackFont() {
    FontDescriptor d;
    d.typeFlags = host::kFontTypeTrueType;
    d.pitchAndFamily = host::kVariablePitch | host::kFamilySwiss;
    std::strcpy(d.face, "Arial");
    return d;
}

}  // namespace

void BarcodeDataFromText(const std::string& text, unsigned char* out) {
    const size_t n = std::min<size_t>(text.size(), 255);
    out[0] = uint8_t(n);
    std::memcpy(out + 1, text.data(), n);
}

CBarcodeFrame::CBarcodeFrame() {
    static const char kData[] = "01234567890123";
    spec_.data[0] = sizeof kData - 1;
    std::memcpy(spec_.data + 1, kData, sizeof kData - 1);
    spec_.barHeight = 72.0;
    spec_.narrowWidth = 14.0;
    spec_.spaceWidth = 14.0;
    spec_.charGap = 1.0;
    spec_.symbology = kBarcodeUpcA;
    spec_.showText = 1;
    spec_.showSystemDigit = 1;
    spec_.showCheckDigit = 1;
    spec_.showStartStop = 1;
    spec_.addCheckChar = 1;
    spec_.textSize = 10.0;
    spec_.barWidthAdjust = -2.0;
    attr.geometry.penWidth = 0;
    attr.fontId = 0;
    attr.fontSize = 12;
    attr.fontStyle = 0;
    ident.runaroundMode = 0;
    ident.barcodeFlag = 1;
    ident.handleCount = 4;
    ident.resizable = 0;
    ident.textInset = 0;
}

int16_t CBarcodeFrame::GetType() const { return kFrameBarcode; }

void CBarcodeFrame::GetBarcodeData(unsigned char* out) { std::memcpy(out, spec_.data, sizeof(PString)); }

void CBarcodeFrame::GetMeasuredData(unsigned char* out) const {
    const_cast<CBarcodeFrame*>(this)->GetBarcodeData(out);
}

ColorRef CBarcodeFrame::ContentColor() const { return TintedColor(attr.contentColor, attr.contentShade); }

void CBarcodeFrame::SelectFrameFont(CFontSaver& saver, int32_t size) const {
    FontDescriptor d = FallbackFont();
    if (document_) {
        CDocFontTable* fonts = document_->FontTable();
        if (!fonts->DocFontDescriptor(attr.fontId, &d) && !fonts->DocFontDescriptor(0, &d))
            d = FallbackFont();
    }
    saver.Set(&d, size, attr.fontStyle, 0, 0, kFontSetFace | kFontSetSize | kFontSetStyle);
}

// ---- drawing ----

void CBarcodeFrame::RenderContent(host::DrawContext& dc) {
    if (!ident.barcodeFlag || Ghost()) {
        CTextFrame::RenderContent(dc);
        return;
    }
    if (attr.geometry.angle == 0)
        FreeRotatedBitmap();
    DrawAsBarcode(dc);
}

void CBarcodeFrame::DrawText(host::DrawContext& dc) { DrawDataAsText(dc); }

void CBarcodeFrame::RenderText(host::DrawContext& dc) {
    if (ident.barcodeFlag)
        DrawAsBarcode(dc);
    else
        DrawDataAsText(dc);
}

void CBarcodeFrame::DrawAsBarcode(host::DrawContext& dc) {
    CBrushSaver brush(dc);
    CFontSaver font(dc);
    SelectFrameFont(font, attr.fontSize);
    brush.Set(ContentColor(), TintedColor(attr.fillColor, 100), attr.contentPattern,
              kBrushSetText | kBrushSetBack);
    GetBarcodeData(spec_.data);

    const FrameGeometry& g = attr.geometry;
    const FrameGeometry& screen = screenGeometry_;
    spec_.angle = screen.angle;
    Point at{g.x + g.penWidth, g.y + g.penWidth};
    RotatePoints(&at, 1, g.x, g.y, g.angle);
    spec_.x = at.x;
    spec_.y = at.y;

    BarcodeSpec local = spec_;
    local.x = screen.x + screen.penWidth;
    local.y = screen.y + screen.penWidth;
    local.centreX = screen.x;
    local.centreY = screen.y;
    int16_t num = 1, den = 1;
    GetZoom(&num, &den);
    local.textSize = attr.fontSize;
    local.narrowWidth = (spec_.narrowWidth + spec_.barWidthAdjust) * kMilsToPoints;
    local.spaceWidth = (spec_.spaceWidth - spec_.barWidthAdjust) * kMilsToPoints;
    CalcBarcodeBounds(dc, &local, nullptr, num, den);
    DrawBarcode(dc, local, num, den);
    spec_.changed = 0;
}

void CBarcodeFrame::DrawDataAsText(host::DrawContext& dc) {
    CPenSaver pen(dc);
    CFontSaver font(dc);
    const ColorRef savedText = dc.textColor();
    const ColorRef savedBack = dc.bkColor();
    SelectFrameFont(font, FontSizeToScreen(attr.fontSize));
    dc.setTextColor(ContentColor());
    const host::TextMetrics m = dc.textMetrics();
    if (Printing())
        pen.Set(0, 0, kPenSetWidth, int32_t(host::PenStyle::Solid));
    const int32_t leading = m.externalLeading != 0 ? m.externalLeading : 1;
    const FrameGeometry& screen = screenGeometry_;
    const int32_t x = screen.x + screen.penWidth + m.descent / 2;
    const int32_t y = screen.y + screen.penWidth + leading + m.ascent;
    dc.moveTo(x, y);
    if (Printing())
        dc.lineTo(x, y);
    PString data;
    GetBarcodeData(data);
    if (data[0] != 0) {
        const host::BkMode mode = dc.setBkMode(host::BkMode::Transparent);
        const uint32_t align = dc.setTextAlign(host::kTextAlignBaseline | host::kTextAlignUpdateCp);
        dc.textOut(0, 0, reinterpret_cast<const char*>(data + 1), data[0]);
        dc.setTextAlign(align);
        dc.setBkMode(mode);
    }
    dc.setTextColor(savedText);
    dc.setBkColor(savedBack);
}

// ---- size ----

void CBarcodeFrame::TextExtentRect(host::DrawContext& dc, Rect* out) const {
    PString data;
    GetMeasuredData(data);
    TextExtentOf(dc, data, out);
}

void CBarcodeFrame::TextExtentOf(host::DrawContext& dc, const unsigned char* data, Rect* out) const {
    CFontSaver font(dc);
    SelectFrameFont(font, attr.fontSize);
    const Size extent = dc.textExtent(reinterpret_cast<const char*>(data + 1), data[0]);
    const host::TextMetrics m = dc.textMetrics();
    int32_t w = extent.cx + m.descent;
    if (attr.fontStyle != kUnsetValue && (attr.fontStyle & kStyleItalic))
        w += m.descent;
    int32_t h = m.ascent + m.descent + 2 * m.externalLeading;
    if (m.externalLeading == 0)
        h += 2;
    *out = Rect{0, 0, w, h};
}

void CBarcodeFrame::GetContentRectAt(int32_t, Rect* out) const { TextExtentRect(RegionContext(), out); }

void CBarcodeFrame::BarcodeBounds(Rect* out) const {
    host::DrawContext& dc = RegionContext();
    BarcodeSpec local = spec_;
    GetMeasuredData(local.data);
    local.narrowWidth = (spec_.narrowWidth + spec_.barWidthAdjust) * kMilsToPoints;
    local.spaceWidth = (spec_.spaceWidth - spec_.barWidthAdjust) * kMilsToPoints;
    local.charGap = ((spec_.charGap - 1) * 0.5 + 1) * spec_.narrowWidth * kMilsToPoints;
    CFontSaver font(dc);
    SelectFrameFont(font, attr.fontSize);
    CalcBarcodeBounds(dc, &local, out, 1, 1);
}

void CBarcodeFrame::GetContentRect(Rect* out) const {
    if (ident.barcodeFlag)
        BarcodeBounds(out);
    else
        GetContentRectAt(0, out);
    ShrinkRect(out, attr.geometry.penWidth, attr.geometry.penWidth);
}

void CBarcodeFrame::Recalc(bool rebuildRegion) {
    Rect content;
    GetContentRect(&content);
    // Bounds of a damaged barcode may span the whole range: the size keeps
    // its 16-bit wrap without overflowing on the way.
    attr.geometry.width = int16_t(int64_t(content.right) - content.left + 1);
    attr.geometry.height = int16_t(int64_t(content.bottom) - content.top + 1);
    CFrame::Recalc(rebuildRegion);
}

// ---- attributes ----

void CBarcodeFrame::SetColor(int32_t index, int32_t target) {
    if (target == kTargetContent)
        spec_.changed = 1;
    MarkContentChanged(true);
    CFrame::SetColor(index, target);
}

void CBarcodeFrame::SetShade(int32_t percent, int32_t target) {
    if (target == kTargetContent)
        spec_.changed = 1;
    MarkContentChanged(true);
    CFrame::SetShade(percent, target);
}

void CBarcodeFrame::SetPattern(int32_t pattern, int32_t target) {
    CFrame::SetPattern(pattern, target);
    if (target == kTargetContent)
        spec_.changed = 1;
}

void CBarcodeFrame::SetBorderWidth(int16_t width) {
    CTextFrame::SetBorderWidth(width);
    spec_.changed = 1;
}

void CBarcodeFrame::SetFont(int16_t id) {
    CFrame::SetFont(id);
    spec_.changed = 1;
}

void CBarcodeFrame::SetFontSize(int16_t size) {
    CFrame::SetFontSize(size);
    spec_.changed = 1;
}

void CBarcodeFrame::SetFontStyle(int16_t style) {
    CFrame::SetFontStyle(style);
    spec_.changed = 1;
}

void CBarcodeFrame::SetPrintOffset(uint8_t printKind, uint8_t mode, int32_t dx, int32_t dy) {
    CTextFrame::SetPrintOffset(printKind, mode, dx, dy);
    spec_.changed = 1;
}

void CBarcodeFrame::SwapWithPrevious() {
    CFrame::SwapWithPrevious();
    spec_.changed = 1;
}

void CBarcodeFrame::SetBarcodeSpec(const BarcodeSpec& spec) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    spec_ = spec;
    Recalc(false);
}

void CBarcodeFrame::CopyTo(CFrame* other) const {
    if (auto* barcode = dynamic_cast<CBarcodeFrame*>(other))
        barcode->spec_ = spec_;
    CTextFrame::CopyTo(other);
}

// ---- records ----

int32_t CBarcodeFrame::ReadKindBlocks(FileHandle) { return 0; }

int32_t CBarcodeFrame::WriteKindBlocks(FileHandle) { return 0; }

int32_t CBarcodeFrame::ReadBlocks(FileHandle file) {
    unsigned char bytes[kBarcodeSpecSize];
    if (int32_t result = FileRead(file, bytes, kBarcodeSpecSize); result != 0)
        return result;
    BarcodeSpec spec;
    ReadBarcodeSpec(bytes, &spec);
    if (int32_t result = ReadKindBlocks(file); result != 0)
        return result;
    spec_ = spec;
    return 0;
}

int32_t CBarcodeFrame::WriteBlocks(FileHandle file) {
    unsigned char bytes[kBarcodeSpecSize];
    WriteBarcodeSpec(spec_, bytes);
    if (int32_t result = FileWrite(file, bytes, kBarcodeSpecSize); result != 0)
        return result;
    return WriteKindBlocks(file);
}

int32_t CBarcodeFrame::Read(FileHandle file, int32_t position) {
    const int32_t result = CTextFrame::Read(file, position);
    return result != 0 ? result : ReadBlocks(file);
}

int32_t CBarcodeFrame::Write(FileHandle file, int32_t position) {
    const int32_t result = CFrame::Write(file, position);
    return result != 0 ? result : WriteBlocks(file);
}

int32_t CBarcodeFrame::ReadFromStore(FileHandle swap, int32_t position) {
    const int32_t result = CFrame::ReadFromStore(swap, position);
    return result != 0 ? result : ReadBlocks(swap);
}

int32_t CBarcodeFrame::WriteToStore(FileHandle swap, int32_t position) {
    const int32_t result = CFrame::WriteToStore(swap, position);
    return result != 0 ? result : WriteBlocks(swap);
}

// A pasted data frame carries no story: a Notes frame pours its text anew
// at each drawing.
int32_t CBarcodeFrame::WriteShifted(FileHandle file, const Point& delta) {
    return CFrame::WriteShifted(file, delta);
}

int32_t CBarcodeFrame::ReadShifted(FileHandle file, const Point& delta) {
    return CFrame::ReadShifted(file, delta);
}

int32_t CBarcodeFrame::GetRecordSize() const { return CFrame::GetRecordSize() + kBarcodeSpecSize; }
