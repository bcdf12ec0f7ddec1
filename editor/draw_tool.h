#pragma once
// The base of the label editor's drawing tools. Every mouse press, key,
// edit command and attribute command goes to the document's current tool;
// the base gives each operation its plain behaviour: creating a frame of
// the tool's kind by a drag, keeping the defaults new frames receive,
// reporting them, and holding the document's single undo step.
#include "docmodel/curr_page.h"
#include "docmodel/frame_blocks.h"
#include "host/types.h"
#include "platform/mem_handle.h"

#include <cstdint>
#include <memory>
#include <vector>

class CFrame;
class CLabelsDoc;
class CTracker;
class QCursor;

// What a tool reports of the frame attributes it creates or has selected;
// -1111 marks a value that is unset or mixed.
struct FrameAttributes {
    int32_t textColor = kUnsetValue;
    int32_t textShade = kUnsetValue;
    int32_t lineColor = kUnsetValue;
    int32_t lineShade = kUnsetValue;
    int32_t linePattern = kUnsetValue;
    int32_t lineStyle = kUnsetValue;
    int32_t lineWidth = kUnsetValue;
    int32_t fillColor = kUnsetValue;
    int32_t fillShade = kUnsetValue;
    int32_t fillPattern = kUnsetValue;
    int32_t background = kUnsetValue;
    int32_t fieldIndex = kUnsetValue;  // in the toolbar's field list
    int32_t reserved13 = kUnsetValue;
    int32_t reserved14 = kUnsetValue;
    int32_t reserved15 = 0;
    float x = 0;
    float y = 0;
    float width = 0;   // a line's length
    float height = 0;  // a line's angle
    uint8_t isLine = 0;
};

// What a tool reports of the text attributes.
struct TextAttributes {
    int32_t fontId = kUnsetValue;
    char fontName[64] = {};
    int32_t size = kUnsetValue;
    int32_t style = kUnsetValue;  // 1 bold, 2 italic, 4 underline
    uint8_t alignment = 0;        // 1-4
    int32_t lineSpacing = 0;      // 0 single, 3 one and a half, 4 double
    int32_t value7 = kUnsetValue;
    int32_t value8 = kUnsetValue;
    int32_t styleId = -1;
    char styleName[64] = {};
    uint8_t caps = 0;
    int8_t verticalPosition = 0;  // -1 superscript, 1 subscript
};

// A left press as the view hands it to the tool: logical view units.
struct ToolMouseEvent {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t shift = 0;
    uint8_t ctrl = 0;
    uint8_t alt = 0;
};

// A key: a character, or the virtual key of End, Home, an arrow or Delete,
// which then is the navigation key too.
struct ToolKeyEvent {
    int32_t key = 0;
    int32_t navigationKey = 0;
    uint8_t shift = 0;
    uint8_t ctrl = 0;
    uint8_t extended = 0;
};

// Edit commands.
constexpr int32_t kEditCut = 1;
constexpr int32_t kEditCopy = 2;
constexpr int32_t kEditClear = 3;
constexpr int32_t kEditPaste = 4;
constexpr int32_t kEditSelectAll = 5;

// Undo kinds; the names are entries 521-530 of the string table.
constexpr int16_t kUndoNone = 0;
constexpr int16_t kUndoNewFrame = 1;
constexpr int16_t kUndoResize = 2;
constexpr int16_t kUndoMove = 3;
constexpr int16_t kUndoText = 4;
constexpr int16_t kUndoRotate = 5;
constexpr int16_t kUndoChange = 6;
constexpr int16_t kUndoDelete = 7;
constexpr int16_t kUndoMovePicture = 8;
constexpr int16_t kUndoImportPicture = 9;

class CDrawTool {
public:
    explicit CDrawTool(CLabelsDoc* document);
    virtual ~CDrawTool();
    CDrawTool(const CDrawTool&) = delete;
    CDrawTool& operator=(const CDrawTool&) = delete;

    virtual int16_t GetToolId() const;
    virtual int16_t GetFrameKind() const;
    virtual void Activate(CDrawTool* previous, int32_t flag);
    virtual void Deactivate();
    virtual void CommitEdit();
    // After another spread was shown.
    virtual void ResumeEditing();
    virtual bool OnKey(const ToolKeyEvent& event);
    // Creates a frame of the tool's kind by a drag; true when one was made.
    virtual bool OnMouseDown(const ToolMouseEvent& event);
    virtual bool OnContextMenu(int32_t x, int32_t y);
    virtual bool CanEdit(int32_t command);
    virtual bool DoEdit(int32_t command);
    // A frame of the tool's kind for a rectangle in screen units, placed on
    // the spread; none when refused.
    virtual CFrame* CreateFrame(const Rect& screenRect);
    virtual bool CanCreateAt(const Rect& screenRect);
    virtual void ApplyDefaults();
    virtual void RedrawNewFrame();
    virtual bool DeleteFrame(CFrame* frame);
    virtual std::unique_ptr<CTracker> CreateTracker(int16_t kind);
    virtual void SetColor(int32_t index, int32_t target);
    virtual void SetShade(int32_t percent, int32_t target);
    virtual void SetPattern(int32_t pattern, int32_t target);
    virtual void SetLineStyle(int32_t style);
    virtual void SetLineWidth(int32_t width);
    virtual void SetGeometryValue(int32_t which, int32_t value, bool handles, bool redraw);
    virtual void SetParagraphStyle(int32_t styleId);
    virtual void SetFont(int32_t fontId);
    virtual void SetFontSize(int32_t size);
    virtual void SetTextStyle(int32_t style, int32_t plain, int32_t value);
    virtual void SetAlignment(int32_t value);
    virtual void SetTextStep(int32_t value);
    virtual void SetParagraphValue(int32_t value);
    virtual void SetLineSpacing(int32_t value);
    virtual void SetDatabaseField(int32_t listIndex);
    virtual void SetCaps(int32_t value);
    virtual void SetVerticalPosition(int32_t value);
    virtual void SetTextOption(int32_t value);
    virtual void GetFrameAttributes(FrameAttributes* out) const;
    virtual void GetTextAttributes(TextAttributes* out) const;
    virtual void FinishCreation();
    // The index of the cursor in the program's cursor table.
    virtual int16_t GetCursor(const Point& point);
    // "Undo " or "Redo " and the action's name; false with "Can't Undo"
    // when the tool holds no step. The buffer takes 255 bytes.
    virtual bool GetUndoText(char* buffer) const;
    virtual void Undo();
    virtual bool SaveUndo(int16_t kind);
    virtual void FreeUndo();

    void PublishFrameAttributes();
    void PublishTextAttributes();
    // Typing is the text engine's own: the tools never pass kTyping.
    void RedrawPage(PageRedraw how);
    void ResetChangeState();
    void GetDocumentRect(Rect* out) const;
    int32_t GetClickCount() const;
    void RefreshView();
    // Press feedback: the frame's region inverted until the button is up.
    void TrackPress(CFrame* frame);

    CLabelsDoc* Document() const { return document_; }
    CFrame* Frame() const { return frame_; }
    void SetFrame(CFrame* frame) { frame_ = frame; }
    uint16_t RememberedFrameId() const { return rememberedFrameId_; }
    FrameAttributeBlock& Defaults() { return defaults_; }
    int16_t UndoKind() const { return undoKind_; }
    bool HoldsUndo() const { return undoSnapshot_ != nullptr; }

protected:
    // Undo swaps a frame back to the state it keeps from before the change,
    // which only the loaded frame holds: the step keeps its frames loaded
    // until it is freed, through every print and save that leaves the
    // spread and shows it again.
    void KeepLoadedForUndo(CFrame* frame);

    CLabelsDoc* document_;
    CFrame* frame_ = nullptr;
    uint16_t rememberedFrameId_ = 0;
    FrameAttributeBlock defaults_;
    MemHandle undoSnapshot_ = nullptr;
    int16_t undoKind_ = kUndoNone;
    uint8_t undoRedo_ = 0;
    int16_t undoSpare_ = 0;

private:
    std::vector<uint16_t> keptForUndo_;
};
