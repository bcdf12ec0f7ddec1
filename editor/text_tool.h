#pragma once
// The text tool: clicking into a text frame edits its story in place. The
// tool attaches the document's text engine to the frame being edited and
// hands it presses, keys, edit commands and attribute settings; it keeps
// the current text settings that the toolbars and the Character and
// Paragraph dialogs show, the blinking caret, and the one-step undo of
// text changes (a copy of the whole story, swapped in and out).
#include "editor/draw_tool.h"
#include "editor/text_caret.h"
#include "text/find_replace_editing.h"
#include "text/style_table.h"

#include <cstdint>
#include <memory>

class CTextManager;

constexpr int16_t kTextToolId = 1;
// The insert-field list of the text toolbar.
constexpr int32_t kInsertFieldListKind = 2;
// A story longer than this gets no undo copy.
constexpr int32_t kUndoParagraphLimit = 1000;
// Page-number formats of the "Insert Page Number" commands.
constexpr int16_t kPageNumberDecimal = 0;
constexpr int16_t kPageNumberRomanUpper = 1;
constexpr int16_t kPageNumberRomanLower = 2;
constexpr int16_t kPageNumberLettersUpper = 3;
constexpr int16_t kPageNumberLettersLower = 4;
// The size of the text undo record: story in use, spare story, last edit position.
constexpr int32_t kTextUndoSize = 12;

// Whether the whole story becomes selected rather than deselected.
enum class SelectStory : uint8_t { kNo, kYes };
// Whether the story is laid out again rather than its highlight drawn.
enum class RelayoutStory : uint8_t { kNo, kYes };

class CTextTool : public CDrawTool, public TextEditingHooks {
public:
    explicit CTextTool(CLabelsDoc* document);
    ~CTextTool() override;

    int16_t GetToolId() const override { return kTextToolId; }
    void Activate(CDrawTool* previous, int32_t flag) override;
    void Deactivate() override;
    void CommitEdit() override;
    // After another spread is shown: editing returns to the remembered story.
    void ResumeEditing() override;
    bool OnKey(const ToolKeyEvent& event) override;
    bool OnMouseDown(const ToolMouseEvent& event) override;
    bool OnContextMenu(int32_t x, int32_t y) override;
    bool CanEdit(int32_t command) override;
    bool DoEdit(int32_t command) override;
    std::unique_ptr<CTracker> CreateTracker(int16_t kind) override;
    void SetColor(int32_t index, int32_t target) override;
    void SetShade(int32_t percent, int32_t target) override;
    void SetGeometryValue(int32_t which, int32_t value, bool handles, bool redraw) override;
    void SetParagraphStyle(int32_t styleId) override;
    void SetFont(int32_t fontId) override;
    void SetFontSize(int32_t size) override;
    void SetTextStyle(int32_t style, int32_t plain, int32_t value) override;
    void SetAlignment(int32_t value) override;
    // The leading and spacing setters of the base.
    void SetTextStep(int32_t value) override { SetLeading(value); }
    void SetParagraphValue(int32_t value) override { SetSpacing(value); }
    void SetLineSpacing(int32_t value) override;
    void SetDatabaseField(int32_t listIndex) override { InsertDatabaseField(listIndex); }
    void SetCaps(int32_t value) override;
    void SetVerticalPosition(int32_t value) override;
    void SetTextOption(int32_t value) override { SetBaselineShift(value); }
    void GetFrameAttributes(FrameAttributes* out) const override;
    void GetTextAttributes(TextAttributes* out) const override;
    int16_t GetCursor(const Point& point) override;
    void Undo() override;
    bool SaveUndo(int16_t kind) override;
    void FreeUndo() override;

    virtual void BeginEditing(CFrame* frame, bool flag);
    virtual void EndEditing(bool flag);
    void HideCaret() override;
    void ShowCaret() override;
    virtual void ApplyParagraphFormat();
    virtual void ApplyCharFormat(uint16_t mask, uint16_t styleMask);
    // Called with false before and true after the selection or the shown
    // text changes.
    void SelectionChanged(bool after) override;

    // What find and replace and the spell check do through the tool.
    void RemoveHighlight() override;
    void HighlightSelection() override;
    void ReportSelectionAttributes() override;
    bool FollowChainToPosition(const TextPosition& position) override;

    void SetLeading(int32_t value);
    void SetSpacing(int32_t value);
    void SetBaselineShift(int32_t value);
    void InsertDatabaseField(int32_t listIndex);
    void InsertPageNumber(int16_t format);

    void AttachEngineToFrame();
    void ResetLastEditPosition();
    void SetSettings(const StyleRecord& block);
    int32_t SelectWholeStory(CFrame* frame, SelectStory select, RelayoutStory relayout);
    bool PasteClipboardText();

    CTextManager* Engine() const;
    // The document's caret.
    CTextCaret& Caret() const;
    const StyleRecord& Settings() const { return settings_; }
    StyleRecord& MutableSettings() { return settings_; }
    int16_t ClickMode() const { return clickMode_; }
    int16_t ComboIndex() const { return comboIndex_; }
    void SetComboIndex(int16_t index) { comboIndex_ = index; }

private:
    bool HasHighlight() const;
    void InsertFieldText(const uint8_t* text, uint16_t length, int16_t fieldId, int16_t pageFormat);

    StyleRecord settings_;
    int16_t clickMode_ = 0;
    int16_t comboIndex_ = kUnsetValue;
    uint8_t undoWarningArmed_ = 1;
};
