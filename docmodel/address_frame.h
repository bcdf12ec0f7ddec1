#pragma once
// The quick-address block (type 13): nine fields of the current record
// placed on lines by the frame's address settings, with an optional
// POSTNET code of the ZIP (and delivery point) above them. Without data
// the fields read as their bracketed names and the code as a sample.
#include "docmodel/address_spec.h"
#include "docmodel/barcode_frame.h"

#include <string>

class CQuickAddressFrame : public CBarcodeFrame {
public:
    CQuickAddressFrame();

    int16_t GetType() const override;
    // The ZIP data of the POSTNET code.
    void GetBarcodeData(unsigned char* out) override;
    void SetAddressSpec(const AddressSpec& spec) override;
    void RenderContent(host::DrawContext& dc) override;
    void DrawText(host::DrawContext& dc) override;
    void RenderText(host::DrawContext& dc) override;
    void GetContentRect(Rect* out) const override;
    void CopyTo(CFrame* other) const override;
    int32_t GetRecordSize() const override;

    void DrawAddress(host::DrawContext& dc);
    void MeasureAddress(Rect* out) const;

    const AddressSpec& Address() const { return address_; }

protected:
    void GetMeasuredData(unsigned char* out) const override;
    int32_t ReadKindBlocks(FileHandle file) override;
    int32_t WriteKindBlocks(FileHandle file) override;

private:
    bool WantsData() const { return Printing() || ident.showData != 0; }
    std::string ZipData() const;
    // The bounds of the POSTNET code at a zoom; empty when the ZIP data
    // makes none.
    Rect PostnetBounds(host::DrawContext& dc, int32_t numerator, int32_t denominator) const;

    AddressSpec address_;
};
