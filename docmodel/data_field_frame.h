#pragma once
// The frames that show one field of the current database record for mail
// merge. The field frame (type 14) shows the value as one line or as a
// barcode; the Notes frame (type 18) pours the whole notes into its own
// story as a text box, or barcodes their first line. Without data they
// show the field's bracketed name.
#include "docmodel/barcode_frame.h"

class CDBFieldFrame : public CBarcodeFrame {
public:
    CDBFieldFrame();

    int16_t GetType() const override;
    void GetBarcodeData(unsigned char* out) override;
    void SetFieldId(int16_t id) override;
    void SetShowData(bool flag) override;
    void RenderContent(host::DrawContext& dc) override;
    void RenderText(host::DrawContext& dc) override;
    void GetContentRect(Rect* out) const override;

protected:
    // Printing or showing data.
    bool WantsData() const { return Printing() || ident.showData != 0; }
    // Data, or the document's print preview, turns a barcode frame's
    // placeholder into bars.
    bool DrawsBars() const;
    // The current data into the barcode record, then the size again.
    void RefreshData();
};

class CDBNotesFrame : public CDBFieldFrame {
public:
    CDBNotesFrame();

    int16_t GetType() const override;
    void GetBarcodeData(unsigned char* out) override;
    void SetFieldId(int16_t id) override;
    void RenderContent(host::DrawContext& dc) override;
    void DrawText(host::DrawContext& dc) override;
    void RenderText(host::DrawContext& dc) override;
    void GetContentRect(Rect* out) const override;

private:
    // A new story for the frame, filled with the notes when data is wanted.
    void RebuildStory();
};
