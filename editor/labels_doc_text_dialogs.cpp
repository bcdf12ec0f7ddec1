// The label document's side of the character, paragraph and tab dialogs,
// and the dispatch of the text and page dialog commands.
#include "editor/labels_doc.h"

#include "dialogs/char_info_dlg.h"
#include "dialogs/paragraph_info_dlg.h"
#include "dialogs/tabs_dlg.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "docmodel/text_frame.h"
#include "editor/command_ids.h"
#include "editor/labels_view.h"
#include "editor/select_tool.h"
#include "editor/text_tool.h"
#include "host/command_target.h"
#include "text/frame_text_parts.h"
#include "text/text_manager.h"

#include <QDialog>

#include <algorithm>
#include <cmath>

namespace {

// Runs the modal character, paragraph and tab dialogs and answers the commands that open them and
// the page dialogs. Character settings come from the text tool's current format while that tool is
// active, otherwise from the attributes the selected frames share; paragraph and tab settings need
// a text tool with a frame. A handler fills the dialog's data, shows it, and on acceptance either
// stores the result in the tool's settings and has the tool apply them, or sets it on the frames
// and records undo. Cancelling skips the writing step.
constexpr int16_t kSelectionToolSlot = 0;

// The style bits of the seven face boxes.
constexpr uint16_t kFaceBits[7] = {1, 2, 4, 8, 0x10, 0x20, 0x40};

// Yields the text tool only while it is the current one. The cast turns a slot holding some other
// tool type into null, so callers need a single null test.
CTextTool* EditingTool(CLabelsDoc* doc) {
    if (doc->currentTool != kTextToolId)
        return nullptr;
    return dynamic_cast<CTextTool*>(doc->Tool(kTextToolId));
}

// An empty selection counts as no tool at all, so a non-null result guarantees at least one
// selected frame to read from or change.
CSelectTool* SelectingTool(CLabelsDoc* doc) {
    if (doc->currentTool != kSelectionToolSlot)
        return nullptr;
    auto* pointer = dynamic_cast<CSelectTool*>(doc->Tool(kSelectionToolSlot));
    return pointer && pointer->SelectionCount() > 0 ? pointer : nullptr;
}

// Two values stand for a mixed face. They must be ruled out before a face is read as bits, or
// their bit patterns would be shown as styles.
bool MixedFace(int16_t face) { return face == kCharMixed || face == kCharMixedAlt; }

// A mixed face clears all seven boxes. Otherwise each box follows its own bit: a face of 5 ticks
// the first and third boxes, whose bits are 1 and 4.
void ShowFace(CharInfoData& data, int16_t face) {
    for (int i = 0; i < 7; ++i)
        data.boxes[kBoxBold + i] = !MixedFace(face) && (uint16_t(face) & kFaceBits[i]) ? 1 : 0;
}

// The reverse of ShowFace: the first and third boxes give 1 | 4 = 5, and no ticked box gives 0,
// the plain face.
uint16_t FaceOfBoxes(const CharInfoData& data) {
    uint16_t face = 0;
    for (int i = 0; i < 7; ++i)
        if (data.boxes[kBoxBold + i])
            face = uint16_t(face | kFaceBits[i]);
    return face;
}

// Both limits are themselves usable. A size outside them is dropped by the callers, not pulled
// into range.
bool UsableSize(int32_t size) { return size >= kSmallestTextSize && size <= kLargestTextSize; }
bool UsableShade(int32_t shade) { return shade >= 0 && shade <= 100; }

// The engine reports a justified paragraph whose last line stays left as
// an alignment of its own; the dialog shows and writes it as Justified.
int32_t AlignmentItem(int16_t alignment) {
    // Tested ahead of the clamp, which knows only the dialog's own items. Past this point a
    // negative value becomes item 0 and one beyond the list becomes the last item.
    if (alignment == kAlignJustifyButLast)
        return kAlignJustify;
    return std::clamp<int32_t>(alignment, 0, kParagraphAlignmentItems - 1);
}

}  // namespace

// ---- Character Info ----

void CLabelsDoc::OnCharacterInfo() {
    // The text tool wins; the selection is looked at only when no text is being edited. After the
    // test below exactly one of the two pointers is set, and it decides the branch both before and
    // after the dialog.
    CTextTool* text = EditingTool(this);
    CSelectTool* pointer = text ? nullptr : SelectingTool(this);
    if (!text && !pointer)
        return;
    CDlgCharInfo dialog(view_);
    CharInfoData& data = dialog.data;
    int16_t face = 0;
    int16_t caps = 0;
    int16_t position = 0;
    if (text) {
        const CharFormat& f = text->Settings().charFormat;
        // Tracking and baseline shift are handed to the dialog but not read back, so the tool's
        // settings keep their values for both.
        data.carried[0] = f.tracking;
        data.carried[1] = f.baselineShift;
        data.font = f.fontId;
        data.size = f.size;
        data.color = f.color;
        data.shade = f.shade;
        face = f.face;
        caps = f.smallCaps;
        position = f.verticalPosition;
        data.highlightShown = text->Frame() && frameTable_->IsHighlightShown(text->Frame()) ? 1 : 0;
        data.editingText = 1;
    } else {
        FrameAttributeBlock common;
        uint32_t known = 0;
        pointer->GetCommonAttributes(&common, &known);
        data.font = common.fontId;
        data.size = common.fontSize;
        data.color = common.contentColor;
        data.shade = common.contentShade;
        // Small caps and position stay 0 for frames, so those boxes open unticked, and the frame
        // loop further down does not write them.
        face = common.fontStyle;
        data.editingText = 0;
    }
    // A position of -100 is treated like 0: neither script box is ticked. Otherwise the sign picks
    // the box, 1 for subscript and -1 for superscript, matching what is written back after the
    // dialog.
    const bool hasPosition = position != 0 && position != -100;
    // Plain needs face, small caps and position to be neutral together; a face of 0 on subscript
    // text opens with Plain unticked.
    data.boxes[kBoxPlain] = face == 0 && caps <= 0 && !hasPosition ? 1 : 0;
    ShowFace(data, face);
    data.boxes[kBoxSmallCaps] = caps > 0 ? 1 : 0;
    data.boxes[kBoxSubscript] = hasPosition && position > 0 ? 1 : 0;
    data.boxes[kBoxSuperscript] = hasPosition && position < 0 ? 1 : 0;
    data.document = this;
    data.mask = 0;
    // A copy, because data refers to the dialog's own object. It is the only record of how the
    // boxes stood at opening, and the changed faces are worked out from it.
    CharInfoData entry = data;
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    const CharInfoData& result = dialog.data;
    // A setting is written only if its bit is set here; the rest stay as the tool or the frames
    // have them.
    const int32_t mask = result.mask;

    if (text) {
        CharFormat& f = text->MutableSettings().charFormat;
        if (mask & charmask::Position)
            f.verticalPosition = result.boxes[kBoxSubscript] ? 1 : result.boxes[kBoxSuperscript] ? -1 : 0;
        if (mask & charmask::SmallCaps)
            f.smallCaps = result.boxes[kBoxSmallCaps];
        if (mask & charmask::Font)
            f.fontId = result.font;
        if ((mask & charmask::Size) && UsableSize(result.size))
            f.size = result.size;
        if (mask & charmask::Color)
            f.color = result.color;
        if ((mask & charmask::Shade) && UsableShade(result.shade))
            f.shade = result.shade;
        // Collects the faces whose box differs from its opening state. Over mixed text all seven
        // boxes open clear, so ticking just the first gives changed = 1, while f.face receives the
        // full set of ticked boxes.
        uint16_t changed = 0;
        for (int i = 0; i < 7; ++i)
            if (result.boxes[kBoxBold + i] != entry.boxes[kBoxBold + i])
                changed = uint16_t(changed | kFaceBits[i]);
        if (mask & charmask::Style)
            f.face = int16_t(FaceOfBoxes(result));
        // The bits passed on must match what was stored above. With a shade of 120, f.shade keeps
        // its old value, so the Shade bit is removed too; otherwise that old value would be
        // applied as if it had been chosen.
        uint16_t apply = uint16_t(mask);
        if (!UsableSize(result.size))
            apply = uint16_t(apply & ~charmask::Size);
        if (!UsableShade(result.shade))
            apply = uint16_t(apply & ~charmask::Shade);
        text->ApplyCharFormat(apply, changed);
        return;
    }

    // Paired with the same call after the loop, so that the frames change between the two.
    pointer->XorHandles(false);
    for (int32_t i = 0; i < pointer->SelectionCount(); ++i) {
        CFrame* frame = pointer->SelectedAt(i);
        // Comes before the first setter on the frame, so the change is announced while the frame
        // still has its old attributes.
        frame->BeginChange(ChangeStep::kStart, RegionState::kStale);
        if (mask & charmask::Font)
            frame->SetFont(result.font);
        if ((mask & charmask::Size) && UsableSize(result.size))
            frame->SetFontSize(result.size);
        if (mask & charmask::Color)
            frame->SetColor(result.color, 3);
        if ((mask & charmask::Shade) && UsableShade(result.shade))
            frame->SetShade(result.shade, 3);
        if (mask & charmask::Style)
            frame->SetFontStyle(int16_t(FaceOfBoxes(result)));
    }
    pointer->XorHandles(false);
    pointer->MarkChangedAndRedraw(ChangeStep::kStart, FrameContent::kChanged);
    pointer->PublishFrameAttributes();
    pointer->PublishTextAttributes();
    // Called once after the loop, so one undo step is saved for the whole selection, however many
    // frames it holds.
    pointer->SaveUndo(kUndoChange);
}

// ---- Paragraph Info ----

void CLabelsDoc::OnParagraphInfo() {
    CTextTool* text = EditingTool(this);
    if (!text || !text->Frame())
        return;
    // The engine has to be attached before it is queried: its answer, not the tool's settings,
    // fills the dialog.
    text->AttachEngineToFrame();
    ParagraphFormat now;
    text->Engine()->GetParagraphFormat(&now);
    CDlgParagraphInfo dialog(view_);
    ParagraphInfoData& data = dialog.data;
    data.leftIndent = now.leftIndent;
    data.rightIndent = now.rightIndent;
    data.firstIndent = now.firstIndent;
    data.leading = now.leading;
    data.spaceBefore = now.spaceBefore;
    data.spaceAfter = now.spaceAfter;
    data.keepWithNext = now.keepWithNext;
    data.keepTogether = now.keepTogether;
    data.unit = horizontalRulerUnitPref;
    data.alignment = AlignmentItem(now.alignment);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    const ParagraphInfoData& r = dialog.data;
    ParagraphFormat& p = text->MutableSettings().paragraphFormat;
    // The line spacing is not in the dialog: it keeps what the tool holds.
    const int16_t spacing = p.lineSpacing;
    // Copying the whole format keeps the engine's values for fields the dialog does not show.
    // Since p refers to the tool's settings, the spacing had to be saved before this line
    // overwrites it.
    p = now;
    p.lineSpacing = spacing;
    // Fractions are cut towards zero: 12.9 becomes 12 and -2.7 becomes -2.
    p.leftIndent = int16_t(std::trunc(r.leftIndent));
    p.rightIndent = int16_t(std::trunc(r.rightIndent));
    p.firstIndent = int16_t(std::trunc(r.firstIndent));
    p.leading = int16_t(std::trunc(r.leading));
    p.spaceBefore = int16_t(std::trunc(r.spaceBefore));
    p.spaceAfter = int16_t(std::trunc(r.spaceAfter));
    p.keepWithNext = uint8_t(r.keepWithNext != 0);
    p.keepTogether = uint8_t(r.keepTogether != 0);
    p.alignment = int16_t(std::clamp<int32_t>(r.alignment, 0, kParagraphAlignmentItems - 1));
    text->ApplyParagraphFormat();
}

// ---- Tabs ----

void CLabelsDoc::OnTabs() {
    CTextTool* text = EditingTool(this);
    if (!text || !text->Frame())
        return;
    text->AttachEngineToFrame();
    CTextManager* engine = text->Engine();
    const auto width = int16_t(engine->FrameRect().width());
    TabStopBlock tabs;
    engine->GetTabStops(&tabs);
    ParagraphFormat now;
    engine->GetParagraphFormat(&now);
    CDlgTabs dialog(view_);
    // The dialog takes the right edge as a distance from the left side of the frame. With a width
    // of 400 and a right indent of 20 it receives 380, and the subtraction after the dialog turns
    // 380 back into 20.
    dialog.SetTabs(tabs, width, now.firstIndent, now.leftIndent, int16_t(width - now.rightIndent), this);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    const TabsData& d = dialog.data;
    const auto right = int16_t(width - d.rightMargin);
    // The paragraph format is applied only if an indent moved, so changing nothing but tab stops
    // leaves the other paragraph settings alone.
    if (d.leftIndent != now.leftIndent || right != now.rightIndent || d.firstIndent != now.firstIndent) {
        ParagraphFormat& p = text->MutableSettings().paragraphFormat;
        const int16_t spacing = p.lineSpacing;
        p = now;
        if (p.alignment == kAlignJustifyButLast)
            p.alignment = kAlignJustify;
        p.lineSpacing = spacing;
        p.leftIndent = d.leftIndent;
        p.rightIndent = right;
        p.firstIndent = d.firstIndent;
        text->ApplyParagraphFormat();
    }
    // Runs on every accepted dialog, after any new indents have been applied.
    engine->ApplyTabStops(d.tabs);
}

// ---- dispatch ----

bool CLabelsDoc::OnUpdateTextPageDialogCommand(int id, host::CommandState& state) {
    switch (id) {
    case cmd::CharacterInfo: {
        // Of frames, only those whose text has one font carry character settings.
        const CSelectTool* pointer = SelectingTool(this);
        // Without a selection the kind is 0, and the command then depends on whether text is being
        // edited.
        const int16_t kind = pointer ? pointer->GetFrameKind() : int16_t(0);
        state.Enable(TextBeingEdited() || (kind >= kFrameBarcode && kind <= kFrameField) ||
                     kind == kFrameNotes);
        return true;
    }
    case cmd::ParagraphInfo:
    case cmd::Tabs: state.Enable(TextBeingEdited()); return true;
    // A document must keep at least one page, so deleting is offered from two pages up.
    case cmd::DeletePage: state.Enable(GetPageCount() > 1); return true;
    case cmd::GotoPage:
    case cmd::InsertPage:
    case cmd::RulerSettings:
    case cmd::GuideSettings:
    case cmd::Preferences: state.Enable(true); return true;
    default: return false;
    }
}

// Handles the same ids as the update method above; an id added to one needs its case in the other.
// False tells the caller that the command was not taken.
bool CLabelsDoc::OnTextPageDialogCommand(int id) {
    switch (id) {
    case cmd::CharacterInfo: OnCharacterInfo(); return true;
    case cmd::ParagraphInfo: OnParagraphInfo(); return true;
    case cmd::Tabs: OnTabs(); return true;
    case cmd::GotoPage: OnGotoPage(); return true;
    case cmd::InsertPage: OnInsertPage(); return true;
    case cmd::DeletePage: OnDeletePages(); return true;
    case cmd::RulerSettings: OnRulerSettings(); return true;
    case cmd::GuideSettings: OnGuideSettings(); return true;
    case cmd::Preferences: OnPreferences(); return true;
    default: return false;
    }
}
