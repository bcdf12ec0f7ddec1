#pragma once
// A barcode (type 11): one BarcodeSpec drawn as a barcode of its symbology
// or, with the barcode flag off, as one line of plain text in the frame's
// font. It is the base of the data frames (counter, database field, Notes,
// address block), which differ in where the data comes from
// (GetBarcodeData). The frame's size follows its content: every
// recalculation takes it from the barcode's bounds or the text's extent.
// It is a text box only for the text box's drawing, rotation and line
// machinery; the plain barcode has no story.
#include "docmodel/barcode_spec.h"
#include "docmodel/text_frame.h"

#include <string>

class CFontSaver;

// A text as barcode data (a length byte and at most 255 characters).
void BarcodeDataFromText(const std::string& text, unsigned char* out);

class CBarcodeFrame : public CTextFrame {
public:
    CBarcodeFrame();

    int16_t GetType() const override;
    void RenderContent(host::DrawContext& dc) override;
    void SetColor(int32_t index, int32_t target) override;
    void SetShade(int32_t percent, int32_t target) override;
    void SetPattern(int32_t pattern, int32_t target) override;
    void SetBorderWidth(int16_t width) override;
    void SetFont(int16_t id) override;
    void SetFontSize(int16_t size) override;
    void SetFontStyle(int16_t style) override;
    void SetPrintOffset(uint8_t printKind, uint8_t mode, int32_t dx, int32_t dy) override;
    void SwapWithPrevious() override;
    void Recalc(bool rebuildRegion) override;
    void GetContentRect(Rect* out) const override;
    void GetContentRectAt(int32_t unused, Rect* out) const override;
    void CopyTo(CFrame* other) const override;
    int32_t Read(FileHandle file, int32_t position) override;
    int32_t Write(FileHandle file, int32_t position) override;
    int32_t ReadFromStore(FileHandle swap, int32_t position) override;
    int32_t WriteToStore(FileHandle swap, int32_t position) override;
    int32_t WriteShifted(FileHandle file, const Point& delta) override;
    int32_t ReadShifted(FileHandle file, const Point& delta) override;
    int32_t GetRecordSize() const override;
    // The one text line.
    void DrawText(host::DrawContext& dc) override;
    // What a turned frame's bitmap shows: the symbol, or the text line
    // while the frame is no barcode.
    void RenderText(host::DrawContext& dc) override;

    // The data to encode or show; the barcode frame's own is its spec's.
    virtual void GetBarcodeData(unsigned char* out);
    // Copies the 356 bytes and recalculates.
    void SetBarcodeSpec(const BarcodeSpec& spec) override;

    void DrawAsBarcode(host::DrawContext& dc);
    void DrawDataAsText(host::DrawContext& dc);

    const BarcodeSpec& Spec() const { return spec_; }

protected:
    // The data as measuring sees it; the counter's measuring never counts.
    virtual void GetMeasuredData(unsigned char* out) const;
    // The blocks of the frame's kind that follow the barcode block; none here.
    virtual int32_t ReadKindBlocks(FileHandle file);
    virtual int32_t WriteKindBlocks(FileHandle file);
    // The frame's font (or font id 0's when the id is unknown) at a size.
    void SelectFrameFont(CFontSaver& saver, int32_t size) const;
    void TextExtentRect(host::DrawContext& dc, Rect* out) const;
    // The extent of one line of data in the frame's unzoomed font.
    void TextExtentOf(host::DrawContext& dc, const unsigned char* data, Rect* out) const;
    // The measured data as a barcode at full size, not yet shrunk by the
    // pen width.
    void BarcodeBounds(Rect* out) const;
    ColorRef ContentColor() const;

    BarcodeSpec spec_;

private:
    int32_t ReadBlocks(FileHandle file);
    int32_t WriteBlocks(FileHandle file);
};
