// The label menu's commands that reach the document, the toolbars' and the
// inserted lists' commands, and the rules that enable, grey and check them.
// A popup holding one of the lists follows the rule of its first command.
#include "dialogs/command_objects.h"
#include "dialogs/font_menu.h"
#include "docmodel/curr_page.h"
#include "docmodel/doc_font_table.h"
#include "docmodel/font_catalog.h"
#include "docmodel/frame.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/main_frame.h"
#include "editor/select_tool.h"
#include "editor/text_tool.h"

#include <algorithm>
#include <array>

namespace {

constexpr int16_t kSelectionTool = 0;
constexpr int16_t kPictureTool = 15;

// The item's offset in the Sizes range is the index, so the order here must be the order of the
// ids: offset 2 sets 10. The index is not checked, so that range may hold no more ids than this
// table has entries.
constexpr std::array<int16_t, 16> kMenuSizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The widths a line may take from the lists; "Other Width..." is checked for any other.
constexpr std::array<int32_t, 7> kTableWidths = {1, 2, 4, 6, 8, 12, 20};
// Larger and Smaller start from this when the text has no single size: Larger then gives 14 and
// Smaller 10.
constexpr int16_t kUnsetSizeAs = 12;
constexpr int16_t kMinFontSize = 6;
constexpr int16_t kMaxFontSize = 400;
// Codes by offset in the Spacings range: 0, then 3 for single and 4 for double, the same two the
// spacing buttons send.
constexpr std::array<int16_t, 3> kSpacingCodes = {0, 3, 4};

// The alignment button a code shows: none given counts as left, and the
// engine's justified-but-last as justified.
int32_t ShownAlignment(int32_t code) { return code == 0 ? 1 : code == 5 ? 4 : code; }

// The width each item of the Line Width list sets: the width its text names.
int16_t ItemWidth(int id) {
    // An id without a width gives 0. The handler then sets nothing and the update rule leaves the
    // item unchecked, so 0 must not become a real width.
    switch (id) {
    case cmd::Width1: return 1;
    case cmd::Width2: return 2;
    case cmd::Width4: return 4;
    case cmd::Width8: return 8;
    case cmd::Width12: return 12;
    default: return 0;
    }
}

// Both markers must be caught before a style bit is tested: -1 has every bit set and would check
// all the styles at once.
bool IsStyleUnset(int32_t bits) { return bits == -1 || bits == kUnsetValue; }

int16_t PageNumberFormat(int id) {
    // Format 0 has an id of its own outside the PageNumbers range, whose first id therefore gives
    // 1.
    return id == cmd::PageNumberFirst ? 0 : int16_t(id - cmd::PageNumbers.first + 1);
}

}  // namespace

// Single ids are matched first and ranges after them, so an id in both is taken by the switch.
// True means the id belongs here, even if nothing could be done with it; false means no branch
// knows it.
bool CLabelsDoc::OnRoutedCommand(int id) {
    switch (id) {
    case cmd::Cut: DoEdit(kEditCut); return true;
    case cmd::Copy: DoEdit(kEditCopy); return true;
    case cmd::Paste: DoEdit(kEditPaste); return true;
    case cmd::ImportGraphics: SelectTool(kPictureTool, 0); return true;
    case cmd::ShowGuides:
        showGuides = showGuides ? 0 : 1;
        RefreshLabelView();
        return true;
    case cmd::ShowNonPrinting:
        showNonPrintingAreas = showNonPrintingAreas ? 0 : 1;
        UpdateNonPrintingMargins();
        RefreshLabelView();
        return true;
    case cmd::ObjectInfo: ShowObjectInfo(SelectedFrames()); return true;
    case cmd::FrameInfo: OnFrameInfo(SelectedFrames()); return true;
    case cmd::FillInfo: OnFillInfo(SelectedFrames()); return true;
    case cmd::TextRunaround: OnTextRunaround(SelectedFrames()); return true;
    // The four toolbar buttons have their own ids but run the menu commands, so a button and its
    // menu item cannot drift apart.
    case cmd::GroupButton: return OnFrameCommand(cmd::Group);
    case cmd::UngroupButton: return OnFrameCommand(cmd::Ungroup);
    case cmd::SendToBackButton: return OnFrameCommand(cmd::SendToBack);
    case cmd::BringToFrontButton: return OnFrameCommand(cmd::BringToFront);
    case cmd::Larger:
    case cmd::Smaller: {
        const int32_t size = textAttributes_.size == kUnsetValue || textAttributes_.size == -1
                                 ? kUnsetSizeAs
                                 : textAttributes_.size;
        // The step is two either way, so 14 becomes 16 or 12.
        SetFontSize(size + (id == cmd::Larger ? 2 : -2));
        return true;
    }
    case cmd::OtherSize: AskOtherSize(); return true;
    case cmd::Plain: SetPlainStyle(); return true;
    case cmd::Caps: ToggleCaps(); return true;
    // Superscript is -1 and subscript 1; the update rule compares verticalPosition with the same
    // two values.
    case cmd::Superscript: SetVerticalPosition(-1); return true;
    case cmd::Subscript: SetVerticalPosition(1); return true;
    // The number names the part to change: 3 is text, 0 the line, 1 the fill. SetColor, SetShade
    // and SetPattern below take the same numbers, and SetColor also 2 for the background.
    case cmd::OtherTextShade: AskOtherShade(3); return true;
    case cmd::OtherLineShade: AskOtherShade(0); return true;
    case cmd::OtherFillShade: AskOtherShade(1); return true;
    case cmd::OtherWidth: AskOtherWidth(); return true;
    case cmd::JustifyButton: SetAlignment(4); return true;
    case cmd::SingleSpacingButton: SetLineSpacing(3); return true;
    case cmd::DoubleSpacingButton: SetLineSpacing(4); return true;
    case cmd::FaceBox:
    case cmd::SizeBox: {
        CMainFrame* main = TheMainFrame();
        // The id says only which box was used; the choice itself is in the main frame's command
        // object. With no frame, or an object of another type, the command is taken and changes
        // nothing.
        const auto* chosen = main ? dynamic_cast<const CFontChoosen*>(main->CommandObject()) : nullptr;
        if (!chosen)
            return true;
        // The focus leaves the box before the font changes, so that what is typed next goes to the
        // label.
        if (view_)
            view_->setFocus();
        if (id == cmd::SizeBox) {
            SetFontSize(chosen->size);
            return true;
        }
        FontDescriptor font;
        if (GlobalFontCatalog().GetDescriptor(chosen->catalogIndex, 0, font))
            SetFontByDescriptor(font);
        return true;
    }
    default: break;
    }
    if (cmd::Fonts.Has(id)) {
        FontDescriptor font;
        // The offset in the range is the position in the font catalog. If the catalog has no
        // descriptor for it, the font stays as it is.
        if (GlobalFontCatalog().GetDescriptor(id - cmd::Fonts.first, 0, font))
            SetFontByDescriptor(font);
    } else if (cmd::Sizes.Has(id)) {
        SetFontSize(kMenuSizes[size_t(id - cmd::Sizes.first)]);
    } else if (cmd::Styles.Has(id) || cmd::StyleButtons.Has(id)) {
        // Menu items and buttons share one numbering: offset 2 is bit 1 << 2, or 4, in both. Their
        // ranges must list the styles in the same order, and the update rules test the same bits.
        const int n = cmd::Styles.Has(id) ? id - cmd::Styles.first : id - cmd::StyleButtons.first;
        ToggleStyleBit(1 << n);
    } else if (cmd::TextColors.Has(id)) {
        SetColor(int16_t(id - cmd::TextColors.first), 3);
    } else if (cmd::TextShades.Has(id)) {
        // Shades go in steps of ten, so offset 3 sets 30.
        SetShade(int16_t(10 * (id - cmd::TextShades.first)), 3);
    } else if (cmd::Alignments.Has(id)) {
        // Codes start at 1, because 0 stands for no alignment given.
        SetAlignment(id - cmd::Alignments.first + 1);
    } else if (cmd::AlignButtons.Has(id)) {
        SetAlignment(id - cmd::AlignButtons.first + 1);
    } else if (cmd::Spacings.Has(id)) {
        SetLineSpacing(kSpacingCodes[size_t(id - cmd::Spacings.first)]);
    } else if (id == cmd::PageNumberFirst || cmd::PageNumbers.Has(id)) {
        // A page number goes in only while the text tool is current; with another tool the id
        // still counts as handled.
        if (auto* text = dynamic_cast<CTextTool*>(Tool(currentTool)); text && currentTool == kTextToolId)
            text->InsertPageNumber(PageNumberFormat(id));
    } else if (cmd::TextFields.Has(id)) {
        InsertDatabaseField(int16_t(id - cmd::TextFields.first));
    } else if (cmd::GraphicFields.Has(id)) {
        InsertDatabaseField(int16_t(id - cmd::GraphicFields.first));
    } else if (cmd::LineColors.Has(id)) {
        SetColor(int16_t(id - cmd::LineColors.first), 0);
    } else if (cmd::LineShades.Has(id)) {
        SetShade(int16_t(10 * (id - cmd::LineShades.first)), 0);
    } else if (cmd::FillColors.Has(id)) {
        SetColor(int16_t(id - cmd::FillColors.first), 1);
    } else if (cmd::FillShades.Has(id)) {
        SetShade(int16_t(10 * (id - cmd::FillShades.first)), 1);
    } else if (cmd::Patterns.Has(id)) {
        SetPattern(int16_t(id - cmd::Patterns.first), 1);
    } else if (cmd::Backgrounds.Has(id)) {
        SetColor(int16_t(id - cmd::Backgrounds.first), 2);
    } else if (cmd::Widths.Has(id)) {
        if (const int16_t width = ItemWidth(id))
            SetLineWidth(width);
    } else if (cmd::LineStyles.Has(id)) {
        SetLineStyle(int16_t(id - cmd::LineStyles.first + 1));
    } else if (cmd::ToolButtons.Has(id)) {
        SelectTool(int16_t(id - cmd::ToolButtons.first), 0);
    } else {
        return false;
    }
    return true;
}

bool CLabelsDoc::OnUpdateRoutedCommand(int id, host::CommandState& state) {
    const auto* pointer =
        currentTool == kSelectionTool ? dynamic_cast<const CSelectTool*>(Tool(kSelectionTool)) : nullptr;
    // Without the selection tool the pointer is null, so the count is 0 and no rule below sees a
    // selection.
    const int32_t count = pointer ? pointer->SelectionCount() : 0;
    const bool sel = count > 0;
    const int16_t kind = sel ? pointer->GetFrameKind() : int16_t(-1);
    // This is a range test, so it depends on the order of the frame kinds: a kind added between
    // these two would count as coded as well.
    const bool coded = sel && kind >= kFrameBarcode && kind <= kFrameField;
    const bool coded18 = coded || (sel && kind == kFrameNotes);
    const bool txt = TextBeingEdited();
    // Not the opposite of txt: with the text tool current but no text being edited both are false,
    // and the rules for text and for lines both grey their items.
    const bool notxt = currentTool != kTextToolId;
    const bool flag131 = ToolbarControlEnabled(131);
    const bool flag132 = ToolbarControlEnabled(132);
    // Each tool has its own test: the text tool needs text being edited, the selection tool a
    // coded or notes frame, and the other tools follow the toolbar's two flags.
    const bool textable = currentTool == kTextToolId      ? txt
                          : currentTool == kSelectionTool ? coded18
                                                          : flag131 || flag132;
    const TextAttributes& text = textAttributes_;
    const FrameAttributes& frame = frameAttributes_;
    const bool styleSet = !IsStyleUnset(text.style);
    // The rule of the list and, apart, of its items.
    auto listRule = [&state](bool popupOn, bool itemOn, int check) {
        // A submenu asks through its first command and gets popupOn, never the item's own state or
        // check. That lets a list be greyed as a whole while its items answer as enabled.
        if (state.forPopup) {
            state.EnablePopup(popupOn);
            return true;
        }
        state.Enable(itemOn);
        state.SetCheck(check);
        return true;
    };
    auto rule = [&listRule](bool on, int check = 0) { return listRule(on, on, check); };
    // The other submenus (alignment, spacing, page numbers) keep their item
    // as it is, as the class library leaves a popup it is not told about.
    auto itemRule = [&state](bool on, int check = 0) {
        // For a popup nothing is set, yet the answer is still true, so the question counts as
        // settled.
        if (!state.forPopup) {
            state.Enable(on);
            state.SetCheck(check);
        }
        return true;
    };

    switch (id) {
    case cmd::Cut: return rule(CanEdit(kEditCut));
    case cmd::Copy: return rule(CanEdit(kEditCopy));
    case cmd::Paste: return rule(CanEdit(kEditPaste));
    case cmd::ImportGraphics: return true;
    case cmd::ExportText: return rule(false);
    case cmd::ShowGuides: return rule(true, showGuides ? 1 : 0);
    case cmd::ShowNonPrinting: return rule(true, showNonPrintingAreas ? 1 : 0);
    case cmd::ObjectInfo: return rule(sel);
    case cmd::FrameInfo: return rule(sel && kind != kFrameLine);
    case cmd::FillInfo:
    case cmd::TextRunaround: return rule(sel);
    case cmd::GroupButton: return OnUpdateFrameCommand(cmd::Group, state);
    case cmd::UngroupButton: return OnUpdateFrameCommand(cmd::Ungroup, state);
    case cmd::SendToBackButton: return OnUpdateFrameCommand(cmd::SendToBack, state);
    case cmd::BringToFrontButton: return OnUpdateFrameCommand(cmd::BringToFront, state);
    case cmd::Larger: return rule(textable && text.size < kMaxFontSize);
    case cmd::Smaller:
        // An unset size is let through on its own, since -1 would fail the minimum although the
        // step then starts from 12.
        return rule(textable && (text.size > kMinFontSize || text.size == kUnsetValue || text.size == -1));
    case cmd::OtherSize: {
        // Checked when no listed size matches: 13 checks this item, while 12 checks its own.
        const bool listed = std::find(kMenuSizes.begin(), kMenuSizes.end(), text.size) != kMenuSizes.end();
        return rule(textable, listed ? 0 : 1);
    }
    case cmd::Plain: return rule(textable, text.style == 0 || !styleSet ? 1 : 0);
    case cmd::Caps:
    case cmd::Superscript:
    case cmd::Subscript: {
        // Coded frames take no caps or raised and lowered text, but a notes frame does, since
        // coded leaves it out.
        const bool on = textable && !(sel && coded);
        const bool checked = styleSet && (id == cmd::Caps          ? text.caps != 0
                                          : id == cmd::Superscript ? text.verticalPosition == -1
                                                                   : text.verticalPosition == 1);
        return rule(on, checked ? 1 : 0);
    }
    // A shade that is no multiple of ten has no item of its own: 35 leaves 5 and checks this one,
    // 30 leaves 0.
    case cmd::OtherTextShade: return rule(txt || coded18, frame.textShade % 10 != 0 ? 1 : 0);
    case cmd::OtherLineShade: return listRule(notxt, true, frame.lineShade % 10 != 0 ? 1 : 0);
    case cmd::OtherFillShade: return listRule(notxt, true, frame.fillShade % 10 != 0 ? 1 : 0);
    case cmd::OtherWidth: {
        const bool listed =
            std::find(kTableWidths.begin(), kTableWidths.end(), frame.lineWidth) != kTableWidths.end();
        return listRule(notxt, true, listed ? 0 : 1);
    }
    case cmd::FaceBox:
    case cmd::SizeBox: return rule(flag131 || flag132);
    // The buttons show the text's state, as the toolbar was told it; an
    // unchecked answer here would undo that on every idle pass.
    case cmd::JustifyButton: return rule(flag132, ShownAlignment(text.alignment) == 4 ? 1 : 0);
    case cmd::SingleSpacingButton: return rule(flag132, text.lineSpacing == 3 ? 1 : 0);
    case cmd::DoubleSpacingButton: return rule(flag132, text.lineSpacing == 4 ? 1 : 0);
    default: break;
    }
    if (cmd::Fonts.Has(id)) {
        // Offsets start at 0, so -1 checks no item when the text's font is not in the catalog.
        int32_t index = -1;
        if (!fontTable_->FindInCatalog(text.fontId, &index))
            index = -1;
        // The font menu keeps the current face for the whole class, so it is set when an item asks
        // and not when the popup does.
        if (!state.forPopup)
            CFontMenuWnd::SetCurrentFace(index);
        return rule(textable, id - cmd::Fonts.first == index ? 1 : 0);
    }
    if (cmd::Sizes.Has(id))
        return rule(textable, text.size == kMenuSizes[size_t(id - cmd::Sizes.first)] ? 1 : 0);
    if (cmd::Styles.Has(id)) {
        const int32_t bit = 1 << (id - cmd::Styles.first);
        return rule(textable, styleSet && (text.style & bit) != 0 ? 1 : 0);
    }
    if (cmd::StyleButtons.Has(id)) {
        const int32_t bit = 1 << (id - cmd::StyleButtons.first);
        return rule(flag131 || flag132, styleSet && (text.style & bit) != 0 ? 1 : 0);
    }
    if (cmd::TextColors.Has(id))
        return rule(txt || coded18, frame.textColor == id - cmd::TextColors.first ? 1 : 0);
    // Both sides are scaled by the first id, which comes to offset * 10 == shade: a shade of 30
    // checks offset 3.
    if (cmd::TextShades.Has(id))
        return rule(txt || coded18, id * 10 == frame.textShade + cmd::TextShades.first * 10 ? 1 : 0);
    // The menu compares the plain code, so alignment 0 checks no item here, while the buttons
    // below show it as 1.
    if (cmd::Alignments.Has(id))
        return itemRule(txt, text.alignment == id - cmd::Alignments.first + 1 ? 1 : 0);
    if (cmd::AlignButtons.Has(id))
        return rule(flag132 || ToolbarControlEnabled(134),
                    ShownAlignment(text.alignment) == id - cmd::AlignButtons.first + 1 ? 1 : 0);
    if (cmd::Spacings.Has(id))
        return itemRule(txt, text.lineSpacing == kSpacingCodes[size_t(id - cmd::Spacings.first)] ? 1 : 0);
    if (id == cmd::PageNumberFirst || cmd::PageNumbers.Has(id))
        return itemRule(txt);
    if (cmd::TextFields.Has(id))
        return rule(txt);
    if (cmd::LineColors.Has(id))
        return rule(notxt, frame.lineColor == id - cmd::LineColors.first ? 1 : 0);
    if (cmd::LineShades.Has(id))
        return listRule(notxt, true, id * 10 == frame.lineShade + cmd::LineShades.first * 10 ? 1 : 0);
    if (cmd::FillColors.Has(id))
        return rule(notxt, frame.fillColor == id - cmd::FillColors.first ? 1 : 0);
    if (cmd::FillShades.Has(id))
        return listRule(notxt, true, id * 10 == frame.fillShade + cmd::FillShades.first * 10 ? 1 : 0);
    if (cmd::Patterns.Has(id))
        return listRule(notxt, true, frame.fillPattern == id - cmd::Patterns.first ? 1 : 0);
    if (cmd::Backgrounds.Has(id))
        return listRule(notxt, true, frame.background == id - cmd::Backgrounds.first ? 1 : 0);
    // The test for 0 keeps an item without a width unchecked even when the frame's line width is
    // 0.
    if (cmd::Widths.Has(id))
        return listRule(notxt, true, ItemWidth(id) != 0 && frame.lineWidth == ItemWidth(id) ? 1 : 0);
    if (cmd::LineStyles.Has(id)) {
        // The double and triple styles need a box's four sides.
        const bool boxless = sel && (kind == kFramePlain || kind == kFrameRoundRect ||
                                     kind == kFrameEllipse || kind == kFrameArc || kind == kFrameCurve);
        // Offsets from 6 up, style codes 7 and above, are greyed for these kinds. With nothing
        // selected they stay enabled.
        const bool on = notxt && !(id - cmd::LineStyles.first >= 6 && boxless);
        return listRule(notxt, on, frame.lineStyle == id - cmd::LineStyles.first + 1 ? 1 : 0);
    }
    if (cmd::GraphicFields.Has(id))
        return rule(notxt);
    // The current tool's button shows pressed.
    if (cmd::ToolButtons.Has(id))
        return rule(true, currentTool == id - cmd::ToolButtons.first ? 1 : 0);
    return false;
}
