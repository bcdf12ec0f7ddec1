// Attribute and edit commands of the label document: each updates the
// document's mirror of what the current tool published and hands the value
// to that tool, which applies it to the new frame, the selection or the text.
#include "dialogs/other_value_dlg.h"
#include "dialogs/toolbar_db.h"
#include "dialogs/toolbar_draw.h"
#include "docmodel/curr_page.h"
#include "docmodel/doc_font_table.h"
#include "docmodel/frame.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/main_frame.h"
#include "editor/select_tool.h"
#include "editor/text_tool.h"
#include "host/input.h"

#include <QComboBox>
#include <QDialog>

#include <algorithm>
#include <cstring>

namespace {

constexpr int16_t kSelectionTool = 0;
constexpr int16_t kFieldTool = 16;
constexpr int16_t kMinFontSize = 6;
constexpr int16_t kMaxFontSize = 400;
constexpr int32_t kStyleOnFlag = 0x4000;
constexpr int8_t kNormalPosition = 0;

bool Held(int key) { return host::Input().isKeyDown(key); }

}  // namespace

void CLabelsDoc::ReceiveFrameAttributes(const FrameAttributes& attributes) {
    CMainFrame* main = TheMainFrame();
    if (CToolBarDB* bar = main ? main->DatabaseToolBar() : nullptr) {
        // The text tool can take a field only while it has a frame. Tools other than these two
        // leave the control as it stands.
        if (currentTool == kTextToolId) {
            const CDrawTool* tool = Tool(kTextToolId);
            bar->EnableInsertField(tool && tool->Frame());
        } else if (currentTool == kSelectionTool) {
            bar->EnableInsertField(true);
        }
        // An index outside the list shows no field: with 4 entries, 4 or -1 both give -1.
        if (QComboBox* box = bar->InsertFieldCombo())
            box->setCurrentIndex(attributes.fieldIndex >= 0 && attributes.fieldIndex < box->count()
                                     ? attributes.fieldIndex
                                     : -1);
    }
    frameAttributes_ = attributes;
}

void CLabelsDoc::ReceiveTextAttributes(const TextAttributes& attributes) {
    // Stored before the window is looked up, so the mirror is current even without a main window.
    // It keeps the font id; only the toolbar's copy carries the catalogue index.
    textAttributes_ = attributes;
    CMainFrame* main = TheMainFrame();
    if (!main)
        return;
    // The toolbar names faces by their place in the catalogue.
    TextAttributes shown = attributes;
    int32_t index = -1;
    // A failed lookup shows no face, whatever it left in index.
    if (!fontTable_->FindInCatalog(attributes.fontId, &index))
        index = -1;
    shown.fontId = index;
    main->ApplyTextAttributes(shown);
}

// Controls 131 and 132 both stand for the font controls and 130 for the insert field; other
// numbers are ignored.
void CLabelsDoc::ShowToolbarControl(int32_t control, bool on) {
    CMainFrame* main = TheMainFrame();
    if (!main)
        return;
    if ((control == 131 || control == 132) && main->TextToolBar())
        main->TextToolBar()->EnableFontControls(on);
    else if (control == 130 && main->DatabaseToolBar())
        main->DatabaseToolBar()->EnableInsertField(on);
}

// Empty whenever another tool is current, so callers need not check the tool themselves.
std::vector<CFrame*> CLabelsDoc::SelectedFrames() const {
    std::vector<CFrame*> out;
    if (currentTool != kSelectionTool)
        return out;
    if (const auto* pointer = dynamic_cast<const CSelectTool*>(Tool(kSelectionTool)))
        for (int32_t i = 0; i < pointer->SelectionCount(); ++i)
            out.push_back(pointer->SelectedAt(i));
    return out;
}

void CLabelsDoc::SetFontByDescriptor(const FontDescriptor& font) {
    // The font enters the table even when there is no tool to use it. Tools are given the table's
    // id, never the descriptor.
    const int32_t id = fontTable_->FindOrAdd(&font);
    if (CDrawTool* tool = Tool(currentTool))
        tool->SetFont(id);
}

void CLabelsDoc::SetFontSize(int32_t value) {
    // Clamped while still 32 bits wide, so a huge value becomes 400 instead of wrapping when it is
    // narrowed; 2 becomes 6.
    const auto size = int16_t(std::clamp<int32_t>(value, kMinFontSize, kMaxFontSize));
    textAttributes_.size = size;
    if (CDrawTool* tool = Tool(currentTool))
        tool->SetFontSize(size);
}

void CLabelsDoc::SetTextStyle(int16_t style, int32_t mode, int32_t mask) {
    textAttributes_.style = style;
    if (CDrawTool* tool = Tool(currentTool))
        tool->SetTextStyle(style, mode, mask);
}

void CLabelsDoc::ToggleStyleBit(int32_t bit) {
    int32_t bits = textAttributes_.style;
    // Neither unset value is a set of bits, so the toggle starts from plain and turns the bit on.
    if (bits == -1 || bits == kUnsetValue)
        bits = 0;
    bits ^= bit;
    // The mask tells the tool which bit changed, and the flag that it was turned on. Style 1 with
    // bit 2 gives style 3 and mask 0x4002; toggling again gives style 1 and mask 2.
    const int32_t mask = (bits & bit) != 0 ? bit + kStyleOnFlag : bit;
    SetTextStyle(int16_t(bits), 0, mask);
}

void CLabelsDoc::SetPlainStyle() { SetTextStyle(0, 1, 0); }

void CLabelsDoc::ToggleCaps() {
    // Any caps setting other than 0 is switched off; from 0 the percentage in the preferences is
    // used. The mirror is not written here, so the next toggle goes by what ReceiveTextAttributes
    // last stored.
    const int32_t value = textAttributes_.caps != 0 ? 0 : int16_t(labelPrefs_.smallCapsPercent);
    if (CDrawTool* tool = Tool(currentTool))
        tool->SetCaps(value);
}

void CLabelsDoc::SetVerticalPosition(int8_t position) {
    // Choosing the position already in force goes back to normal, so one command serves for on and
    // off.
    if (textAttributes_.verticalPosition == position)
        position = kNormalPosition;
    textAttributes_.verticalPosition = position;
    if (CDrawTool* tool = Tool(currentTool))
        tool->SetVerticalPosition(position);
}

// Returns -1 when there is no current tool to take the value, though the mirror has it by then,
// and 0 once it is handed on.
int32_t CLabelsDoc::SetAlignment(int32_t alignment) {
    textAttributes_.alignment = uint8_t(alignment);
    CDrawTool* tool = Tool(currentTool);
    if (!tool)
        return -1;
    tool->SetAlignment(alignment);
    return 0;
}

void CLabelsDoc::SetLineSpacing(int16_t spacing) {
    // As with the vertical position, giving the current spacing again resets it, here to 0.
    if (textAttributes_.lineSpacing == spacing)
        spacing = 0;
    textAttributes_.lineSpacing = spacing;
    if (CDrawTool* tool = Tool(currentTool))
        tool->SetLineSpacing(spacing);
}

void CLabelsDoc::SetColor(int16_t index, uint8_t target) {
    // 255 leaves the part to the keys held at this moment, and other values are used as given.
    // Later tests win, so Shift with Menu colours the content, not the fill.
    if (target == 255) {
        target = kTargetLine;
        if (Held(host::vk::Shift))
            target = kTargetFill;
        if (Held(host::vk::Control))
            target = kTargetBackground;
        if (Held(host::vk::Menu))
            target = kTargetContent;
    }
    if (CDrawTool* tool = Tool(currentTool))
        tool->SetColor(index, target);
}

void CLabelsDoc::SetShade(int32_t value, int32_t target) {
    // The keys work as for colour, except that Control is not looked at, so no key combination
    // leads to the background.
    if (target == 255) {
        target = kTargetLine;
        if (Held(host::vk::Shift))
            target = kTargetFill;
        if (Held(host::vk::Menu))
            target = kTargetContent;
    }
    if (CDrawTool* tool = Tool(currentTool))
        tool->SetShade(value, target);
}

void CLabelsDoc::SetPattern(int16_t pattern, uint8_t target) {
    // Same keys and same precedence as in SetColor; the two should be changed together.
    if (target == 255) {
        target = kTargetLine;
        if (Held(host::vk::Shift))
            target = kTargetFill;
        if (Held(host::vk::Control))
            target = kTargetBackground;
        if (Held(host::vk::Menu))
            target = kTargetContent;
    }
    if (CDrawTool* tool = Tool(currentTool))
        tool->SetPattern(pattern, target);
}

void CLabelsDoc::SetLineStyle(int16_t style) {
    if (CDrawTool* tool = Tool(currentTool))
        tool->SetLineStyle(style);
}

void CLabelsDoc::SetLineWidth(int32_t value) {
    // A wider line reaches beyond the frame's old drawn area.
    currPage_->SetRedrawState(kRedrawNeeded);
    if (CDrawTool* tool = Tool(currentTool))
        tool->SetLineWidth(value);
}

void CLabelsDoc::InsertDatabaseField(int16_t position) {
    // The text tool keeps its place, so the field goes to the tool that is editing. In other cases
    // the field tool is selected first, unless the Shift case below holds.
    bool keep = currentTool == kTextToolId;
    if (currentTool == kSelectionTool) {
        const auto* pointer = dynamic_cast<const CSelectTool*>(Tool(kSelectionTool));
        // Shift with one field kind selected changes those frames' field.
        keep = pointer && pointer->SelectionCount() > 0 && pointer->GetFrameKind() == kFrameField &&
               Held(host::vk::Shift);
    }
    if (!keep)
        SelectTool(kFieldTool, 0);
    // Looked up after SelectTool, because the current tool may just have changed.
    if (CDrawTool* tool = Tool(currentTool))
        tool->SetDatabaseField(position);
    // Gives the keyboard back to the view after a choice made elsewhere, such as in the toolbar.
    if (view_)
        view_->setFocus();
}

// Without a current tool no edit command is available, and DoEdit likewise reports false.
bool CLabelsDoc::CanEdit(int32_t code) {
    CDrawTool* tool = Tool(currentTool);
    return tool && tool->CanEdit(code);
}

bool CLabelsDoc::DoEdit(int32_t code) {
    CDrawTool* tool = Tool(currentTool);
    return tool && tool->DoEdit(code);
}

void CLabelsDoc::DeleteSelected() {
    // With another tool current this does nothing, even if the selection tool still holds frames.
    if (currentTool != kSelectionTool)
        return;
    if (auto* pointer = dynamic_cast<CSelectTool*>(Tool(kSelectionTool)))
        pointer->DeleteSelection();
}
