/*
 * Declares drawing tools that tell the editor what they are through small virtual getters: a tool
 * id, a frame kind and a cursor number. The rounded rectangle, ellipse and arc change only those
 * numbers and take all behaviour from the rectangle tool. The line, text and barcode tools also
 * replace hooks such as tracker creation, activation or defaults. The counter, quick address and
 * field tools derive from the barcode tool, so a change to its hooks reaches them too, except
 * where they override it. The picture tool derives straight from CDrawTool.
 */
#pragma once
// The tools that draw frames by a drag (rectangle, rounded rectangle,
// ellipse, line, quarter arc, text box) and those that place ready-made
// objects (barcode, counter, address block, database field, picture).
#include "docmodel/address_spec.h"
#include "docmodel/barcode_spec.h"
#include "docmodel/counter_frame.h"
#include "editor/draw_tool.h"
#include "platform/path_record.h"
#include "text/style_table.h"

class CRectTool : public CDrawTool {
public:
    explicit CRectTool(CLabelsDoc* document);
    int16_t GetToolId() const override { return 4; }
    int16_t GetFrameKind() const override { return 1; }
    int16_t GetCursor(const Point&) override { return 10; }
};

class CRoundRectTool : public CRectTool {
public:
    using CRectTool::CRectTool;
    // It answers as the rectangle tool does: one palette button serves both.
    int16_t GetToolId() const override { return 4; }
    // With tool id 4 and cursor 10 both shared with the rectangle, this number is what separates
    // the two: 2 here against 1 there. Code that must tell them apart has to ask for the frame
    // kind, not the tool id.
    int16_t GetFrameKind() const override { return 2; }
};

class CEllipseTool : public CRectTool {
public:
    using CRectTool::CRectTool;
    int16_t GetToolId() const override { return 6; }
    int16_t GetFrameKind() const override { return 3; }
};

class CLineTool : public CRectTool {
public:
    explicit CLineTool(CLabelsDoc* document);
    int16_t GetToolId() const override { return 7; }
    int16_t GetFrameKind() const override { return 4; }
    std::unique_ptr<CTracker> CreateTracker(int16_t kind) override;
};

class CArcTool : public CRectTool {
public:
    using CRectTool::CRectTool;
    int16_t GetToolId() const override { return 8; }
    int16_t GetFrameKind() const override { return 6; }
};

class CTextFrameTool : public CRectTool {
public:
    explicit CTextFrameTool(CLabelsDoc* document);
    int16_t GetToolId() const override { return 2; }
    int16_t GetFrameKind() const override { return 5; }
    void Activate(CDrawTool* previous, int32_t flag) override;
    CFrame* CreateFrame(const Rect& screenRect) override;
    void GetFrameAttributes(FrameAttributes* out) const override;
    void GetTextAttributes(TextAttributes* out) const override;
    void FinishCreation() override;

private:
    void FetchStyle() const;
    // Being mutable, it can be written from const members such as FetchStyle, so a const call on
    // this tool may still change its state.
    mutable StyleRecord style_;
};

class CBarcodeTool : public CRectTool {
public:
    explicit CBarcodeTool(CLabelsDoc* document);
    int16_t GetToolId() const override { return 12; }
    int16_t GetFrameKind() const override { return 11; }
    void Activate(CDrawTool* previous, int32_t flag) override;
    void Deactivate() override;
    std::unique_ptr<CTracker> CreateTracker(int16_t kind) override;
    void ApplyDefaults() override;
    int16_t GetCursor(const Point&) override { return 15; }

    BarcodeSpec& Spec() { return spec_; }

protected:
    // Each derived tool object holds its own copy, so editing one tool's spec through Spec()
    // leaves the others as they were.
    BarcodeSpec spec_;
};

class CCounterTool : public CBarcodeTool {
public:
    explicit CCounterTool(CLabelsDoc* document) : CBarcodeTool(document) {}
    int16_t GetToolId() const override { return 13; }
    int16_t GetFrameKind() const override { return 12; }
    void ApplyDefaults() override;
    int16_t GetCursor(const Point&) override { return 14; }

    CounterSpec& Counter() { return counter_; }

private:
    // Held beside the inherited spec_: a counter tool carries both records, reached through
    // Counter() and Spec().
    CounterSpec counter_;
};

class CQuickAddressTool : public CBarcodeTool {
public:
    explicit CQuickAddressTool(CLabelsDoc* document);
    int16_t GetToolId() const override { return 14; }
    int16_t GetFrameKind() const override { return 13; }
    void ApplyDefaults() override;
    int16_t GetCursor(const Point&) override { return 20; }
};

class CFieldTool : public CBarcodeTool {
public:
    explicit CFieldTool(CLabelsDoc* document);
    int16_t GetToolId() const override { return 16; }
    // The other tools here return a fixed number in the header. This one does not, so don't assume
    // a constant when matching frames to tools.
    int16_t GetFrameKind() const override;
    std::unique_ptr<CTracker> CreateTracker(int16_t kind) override;
    void ApplyDefaults() override;
    int16_t GetCursor(const Point&) override { return 22; }

private:
    // Pictures and notes are dragged to size; the other fields size themselves.
    bool DraggedToSize() const;
};

class CPictureTool : public CDrawTool {
public:
    explicit CPictureTool(CLabelsDoc* document);
    int16_t GetToolId() const override { return 15; }
    int16_t GetFrameKind() const override { return 7; }
    void Activate(CDrawTool* previous, int32_t flag) override;
    CFrame* CreateFrame(const Rect& screenRect) override;
    int16_t GetCursor(const Point&) override { return 19; }
    bool SaveUndo(int16_t kind) override;
    void Undo() override;

    const PathRecord& ChosenFile() const { return file_; }

private:
    // Loads the chosen file into frame_; 0 or the picture's error.
    int32_t LoadChosenFile();

    int16_t reserved_ = 0;
    uint8_t chosen_ = 0;
    // The braces value-initialise the record, so ChosenFile() has something defined to return
    // before a picture is picked.
    PathRecord file_{};
};
