// The frame dialog commands as the menus, toolbars and context menus send
// them; the data frames' own dialogs on their specifications; and the
// "Other..." items that ask for one number.
#include "dialogs/align_dlg.h"
#include "dialogs/barcode_info_dlg.h"
#include "dialogs/counter_dlg.h"
#include "dialogs/other_value_dlg.h"
#include "dialogs/quick_address_dlg.h"
#include "docmodel/address_frame.h"
#include "docmodel/counter_frame.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/select_tool.h"
#include "editor/shape_tools.h"
#include "editor/text_tool.h"
#include "host/command_target.h"
#include "platform/strings.h"

#include <QDialog>

#include <algorithm>
#include <cstring>

namespace {

// Tool numbers as Tool() and SelectTool() take them. currentTool is compared with them to tell
// whether a dialog serves the selected frames or a tool about to place a new one.
constexpr int16_t kPointerTool = 0;
constexpr int16_t kBarcodeTool = 12;
constexpr int16_t kCounterTool = 13;
constexpr int16_t kAddressTool = 14;

// A mirror value that is unset or mixed shows as 0.
int32_t Shown(int32_t value) { return value < 0 ? 0 : value; }

// The kinds that take a BarcodeSpec. Address frames are left out because they carry an
// AddressSpec; ShowFrameInfoDialog tests for them separately.
bool IsBarcodeKind(int16_t kind) {
    return kind == kFrameBarcode || kind == kFrameCounter || kind == kFrameField || kind == kFrameNotes;
}

}  // namespace

// Returns a copy of the selection in its own order, and an empty list while another tool is
// current, so callers need no tool check of their own. The frames still belong to the document.
std::vector<CFrame*> CLabelsDoc::PointerSelection() const {
    std::vector<CFrame*> frames;
    auto* pointer = currentTool == kPointerTool ? dynamic_cast<CSelectTool*>(Tool(kPointerTool)) : nullptr;
    for (int32_t i = 0; pointer && i < pointer->SelectionCount(); ++i)
        frames.push_back(pointer->SelectedAt(i));
    return frames;
}

void CLabelsDoc::FinishFrameDialog() {
    auto* pointer = currentTool == kPointerTool ? dynamic_cast<CSelectTool*>(Tool(kPointerTool)) : nullptr;
    if (pointer && pointer->SelectionCount() > 0) {
        // Groups are recalculated before the selection's bounds, which may enclose them. The
        // attributes are published and the undo step saved once the geometry is settled.
        pointer->RecalcSelectedGroups();
        pointer->CalcBounds();
        pointer->PublishFrameAttributes();
        pointer->SaveUndo(kUndoChange);
    }
    SetModifiedFlag();
    currPage_->RedrawPage(PageRedraw::kPlain);
    // The handles were drawn where the frames stood before the dialog: the
    // whole view is drawn again so they follow the frames.
    if (view_)
        view_->InvalidateAll();
}

// Returns true for ids that belong here, whether or not a dialog ended with OK, and false to pass
// the id on.
bool CLabelsDoc::OnInfoCommand(int id) {
    switch (id) {
    case cmd::ObjectInfo: ShowObjectInfo(PointerSelection()); return true;
    case cmd::FrameInfo: OnFrameInfo(PointerSelection()); return true;
    case cmd::FillInfo: OnFillInfo(PointerSelection()); return true;
    case cmd::TextRunaround:
        // While text is edited nothing counts as selected, so the frame under the text tool is
        // passed as a list of one. Without such a frame the command does nothing.
        if (currentTool == kTextToolId) {
            if (CFrame* frame = Tool(kTextToolId)->Frame())
                OnTextRunaround({frame});
        } else {
            OnTextRunaround(PointerSelection());
        }
        return true;
    case cmd::AlignObject: OnAlignObject(); return true;
    // The menu item and the toolbar button share this path. Selecting the tool first makes
    // PointerSelection() come back empty, so the dialog opens on the tool's own record instead of
    // on selected frames; Cancel then returns to the pointer. The counter and address commands
    // work the same way.
    case cmd::PlaceBarcode:
    case cmd::BarcodeButton:
        SelectTool(kBarcodeTool, 0);
        EditBarcodeInfo(nullptr);
        return true;
    case cmd::PlaceCounter:
    case cmd::CounterButton:
        SelectTool(kCounterTool, 0);
        EditCounterInfo(nullptr);
        return true;
    case cmd::PlaceAddress:
    case cmd::AddressButton:
        SelectTool(kAddressTool, 0);
        EditQuickAddressInfo(nullptr);
        return true;
    case cmd::OtherSize: AskOtherSize(); return true;
    // The number names the shade to change. AskOtherShade uses it twice: to choose the value shown
    // at first and to tell SetShade where the answer goes.
    case cmd::OtherTextShade: AskOtherShade(3); return true;
    case cmd::OtherLineShade: AskOtherShade(0); return true;
    case cmd::OtherFillShade: AskOtherShade(1); return true;
    case cmd::OtherWidth: AskOtherWidth(); return true;
    default: return false;
    }
}

bool CLabelsDoc::OnUpdateInfoCommand(int id, host::CommandState& state) {
    const size_t selected = PointerSelection().size();
    switch (id) {
    case cmd::ObjectInfo:
    case cmd::FrameInfo:
    case cmd::FillInfo: state.Enable(selected > 0); return true;
    // Also enabled during text editing, to match the branch in OnInfoCommand that takes the edited
    // frame.
    case cmd::TextRunaround: state.Enable(selected > 0 || TextBeingEdited()); return true;
    // Aligning needs a second frame to align with, and OnAlignObject makes the same test.
    case cmd::AlignObject: state.Enable(selected > 1); return true;
    case cmd::PlaceBarcode:
    case cmd::PlaceCounter:
    case cmd::PlaceAddress:
    case cmd::BarcodeButton:
    case cmd::CounterButton:
    case cmd::AddressButton:
    case cmd::OtherSize:
    case cmd::OtherTextShade:
    case cmd::OtherLineShade:
    case cmd::OtherFillShade:
    case cmd::OtherWidth: state.Enable(true); return true;
    default: return false;
    }
}

// The frame given decides which dialog opens, but not what is edited: the editors get null and
// work from the pointer's selection. Shift, or a kind without a dialog of its own, leads to the
// general object dialog.
void CLabelsDoc::ShowFrameInfoDialog(CFrame* frame, bool shift, bool ctrl) {
    if (!frame)
        return;
    const int16_t kind = frame->GetType();
    if (shift || (!IsBarcodeKind(kind) && kind != kFrameAddress)) {
        ShowObjectInfo(PointerSelection());
        return;
    }
    const bool barcode = frame->ident.barcodeFlag != 0;
    if (kind == kFrameCounter) {
        // A counter printed as a barcode has two records. Ctrl opens its barcode specification,
        // and without Ctrl the counter's own dialog opens.
        if (ctrl && barcode)
            EditBarcodeInfo(nullptr);
        else
            EditCounterInfo(nullptr);
    } else if (kind == kFrameAddress) {
        EditQuickAddressInfo(nullptr);
    } else if (barcode) {
        EditBarcodeInfo(nullptr);
    }
}

void CLabelsDoc::OnAlignObject() {
    auto* pointer = currentTool == kPointerTool ? dynamic_cast<CSelectTool*>(Tool(kPointerTool)) : nullptr;
    if (!pointer || pointer->SelectionCount() < 2)
        return;
    CDlgAlign dialog;
    dialog.SetDocument(this);
    dialog.data = AlignObjectData{0, 0, 0};
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    // The answers are applied to the live selection, then the attributes are published, and the
    // undo step is saved after the frames have moved.
    pointer->AlignFrames(dialog.data.horizontal, dialog.data.vertical, dialog.data.toFirst != 0);
    pointer->PublishFrameAttributes();
    pointer->SaveUndo(kUndoChange);
    SetModifiedFlag();
    // The selection's handles are on the screen.
    pointer->RedrawPage(PageRedraw::kMarks);
}

namespace {

// Where a specification dialog's record comes from and goes back to.
template <typename Spec>
struct SpecSource {
    // The dialog starts from this copy, so Cancel leaves the record at home and the frames
    // untouched.
    Spec work{};
    Spec* home = nullptr;         // the caller's record or the tool's defaults
    std::vector<CFrame*> frames;  // the selected frames that take it
};

}  // namespace

// Edits one of three things, in this order of preference: the record the caller gave, the selected
// frames, or the barcode tool's defaults for frames still to be placed.
void CLabelsDoc::EditBarcodeInfo(BarcodeSpec* given) {
    auto* tool = dynamic_cast<CBarcodeTool*>(Tool(kBarcodeTool));
    SpecSource<BarcodeSpec> source;
    const std::vector<CFrame*> selection = PointerSelection();
    // The selection counts if all its frames are of one kind and that kind takes a barcode. A
    // barcode frame selected together with a counter fails the test, and the dialog then edits the
    // tool's defaults.
    const bool frames =
        !given && currentTool == kPointerTool && !selection.empty() &&
        std::all_of(selection.begin(), selection.end(), [&](const CFrame* f) {
            return f->GetType() == selection.front()->GetType() && IsBarcodeKind(f->GetType());
        });
    if (given) {
        source.home = given;
    } else if (frames) {
        source.frames = selection;
    } else if (tool) {
        source.home = &tool->Spec();
    }
    // With several frames selected the dialog shows the first one's specification, and OK gives
    // the result to all of them. If neither source supplies one, it opens on a value-initialized
    // record.
    if (source.home)
        source.work = *source.home;
    else if (auto* first = frames ? dynamic_cast<CBarcodeFrame*>(selection.front()) : nullptr)
        source.work = first->Spec();
    CDlgBarcodeInfo dialog;
    dialog.spec = source.work;
    if (dialog.DoModal() != QDialog::Accepted) {
        // If the dialog was opened for placing a barcode, Cancel also gives up the tool; otherwise
        // the current tool stays.
        if (currentTool == kBarcodeTool)
            SelectTool(kPointerTool, 0);
        return;
    }
    if (source.home)
        *source.home = dialog.spec;
    // No frames means that the caller's record or the defaults were edited. The barcode tool
    // becomes current, ready to place a frame.
    if (source.frames.empty()) {
        SelectTool(kBarcodeTool, 0);
        return;
    }
    // Frames are collected while the selection tool is current and its cast has succeeded, so the
    // pointer can't be null here. Its handles come off before the new specification can change a
    // frame's size.
    auto* pointer = dynamic_cast<CSelectTool*>(Tool(kPointerTool));
    pointer->XorHandles(false);
    for (CFrame* frame : source.frames)
        frame->SetBarcodeSpec(dialog.spec);
    currPage_->RedrawPage(PageRedraw::kPlain);
    pointer->PublishFrameAttributes();
    pointer->SaveUndo(kUndoChange);
    SetModifiedFlag();
}

// Follows the same course as EditBarcodeInfo for a CounterSpec, except that every selected frame
// must be a counter.
void CLabelsDoc::EditCounterInfo(CounterSpec* given) {
    auto* tool = dynamic_cast<CCounterTool*>(Tool(kCounterTool));
    SpecSource<CounterSpec> source;
    const std::vector<CFrame*> selection = PointerSelection();
    const bool frames = !given && currentTool == kPointerTool && !selection.empty() &&
                        std::all_of(selection.begin(), selection.end(),
                                    [](const CFrame* f) { return f->GetType() == kFrameCounter; });
    if (given)
        source.home = given;
    else if (frames)
        source.frames = selection;
    else if (tool)
        source.home = &tool->Counter();
    if (source.home)
        source.work = *source.home;
    else if (auto* first = frames ? dynamic_cast<CCounterFrame*>(selection.front()) : nullptr)
        source.work = first->Counter();
    CDlgCounter dialog;
    dialog.SetCounterSpec(source.work);
    if (dialog.DoModal() != QDialog::Accepted) {
        if (currentTool == kCounterTool)
            SelectTool(kPointerTool, 0);
        return;
    }
    // This dialog hands its values over through a call, so the work record is filled after OK and
    // then serves both the home record and the frames.
    dialog.GetCounterSpec(&source.work);
    if (source.home)
        *source.home = source.work;
    if (source.frames.empty()) {
        SelectTool(kCounterTool, 0);
        return;
    }
    auto* pointer = dynamic_cast<CSelectTool*>(Tool(kPointerTool));
    pointer->XorHandles(false);
    for (CFrame* frame : source.frames)
        frame->SetCounterSpec(source.work);
    currPage_->RedrawPage(PageRedraw::kPlain);
    pointer->PublishFrameAttributes();
    pointer->SaveUndo(kUndoChange);
    SetModifiedFlag();
}

// Chooses its source as the other two editors do, but keeps no pointer to a home record: the
// defaults are stored in another form and have to be converted in both directions.
void CLabelsDoc::EditQuickAddressInfo(AddressSpec* given) {
    SpecSource<AddressSpec> source;
    const std::vector<CFrame*> selection = PointerSelection();
    const bool frames = !given && currentTool == kPointerTool && !selection.empty() &&
                        std::all_of(selection.begin(), selection.end(),
                                    [](const CFrame* f) { return f->GetType() == kFrameAddress; });
    // The tool's defaults are the program's one Quick Address choice.
    uint8_t bytes[kAddressSpecSize] = {};
    // The defaults go through the byte form to become an AddressSpec. The same buffer takes the
    // way back after OK, when WriteAddressSpec fills it and DecodeLabelPrefFlags reads it.
    EncodeLabelPrefFlags(QuickAddressDefaults(), bytes);
    AddressSpec defaults = ReadAddressSpec(bytes);
    if (given)
        source.work = *given;
    else if (frames)
        source.frames = selection,
        source.work = dynamic_cast<CQuickAddressFrame*>(selection.front())->Address();
    else
        source.work = defaults;
    CDlgQuickAddress dialog;
    dialog.spec = source.work;
    if (dialog.DoModal() != QDialog::Accepted) {
        if (currentTool == kAddressTool)
            SelectTool(kPointerTool, 0);
        return;
    }
    const AddressSpec result = dialog.spec;
    // The three outcomes exclude each other: a given record gets the result, an empty frame list
    // means the program's defaults change, and with frames selected the defaults stay as they
    // were.
    if (given) {
        *given = result;
    } else if (source.frames.empty()) {
        WriteAddressSpec(result, bytes);
        QuickAddressDefaults() = DecodeLabelPrefFlags(bytes);
    }
    if (source.frames.empty()) {
        SelectTool(kAddressTool, 0);
        return;
    }
    auto* pointer = dynamic_cast<CSelectTool*>(Tool(kPointerTool));
    pointer->XorHandles(false);
    for (CFrame* frame : source.frames) {
        frame->SetAddressSpec(result);
        // The barcode flag has to follow the specification's postnet choice; it is set for every
        // frame, so turning postnet off clears it as well.
        frame->SetBarcodeFlag(result.postnet != 0);
    }
    currPage_->RedrawPage(PageRedraw::kPlain);
    pointer->PublishFrameAttributes();
    pointer->SaveUndo(kUndoChange);
    SetModifiedFlag();
}

// ---- one number ----

namespace {

// The dialog on a filled record; the user's value, or -1 after Cancel.
int32_t AskValue(const char* title, const char* prompt, int32_t minimum, int32_t maximum, int32_t value) {
    CDlgOtherValue dialog;
    CopyToField(dialog.data.title, title);
    CopyToField(dialog.data.prompt, prompt);
    dialog.data.minimum = minimum;
    dialog.data.maximum = maximum;
    dialog.data.step = 10;
    dialog.data.value = value;
    if (dialog.DoModal() != QDialog::Accepted)
        return -1;
    return dialog.data.value;
}

}  // namespace

void CLabelsDoc::AskOtherShade(int32_t target) {
    const FrameAttributes& mirror = frameAttributes_;
    // The dialog starts from the mirrored shade of the chosen target; anything that is neither
    // line nor content counts as fill. A mixed selection, mirrored as a negative number, starts at
    // 0.
    const int32_t shown = Shown(target == kTargetLine      ? mirror.lineShade
                                : target == kTargetContent ? mirror.textShade
                                                           : mirror.fillShade);
    const int32_t value = AskValue("Other Shade", "New Shade:", 0, 100, shown);
    if (value < 0)
        return;
    // Every frame on the shown page is marked, not just the selected ones, and before SetShade
    // runs, so that whatever it redraws finds them marked.
    for (int32_t i = 0; i < currPage_->FrameCount(); ++i)
        currPage_->FrameAt(i)->SetRedrawState(kRedrawNeeded);
    SetShade(value, target);
}

void CLabelsDoc::AskOtherWidth() {
    // Works like AskOtherShade, with the mirrored line width as the first value and 0 to 100 as
    // the range. Cancel leaves before any frame is marked.
    const int32_t value = AskValue("Other Width", "New Width:", 0, 100, Shown(frameAttributes_.lineWidth));
    if (value < 0)
        return;
    for (int32_t i = 0; i < currPage_->FrameCount(); ++i)
        currPage_->FrameAt(i)->SetRedrawState(kRedrawNeeded);
    SetLineWidth(value);
}

void CLabelsDoc::AskOtherSize() {
    // The first value comes from the text attributes, not the frame attributes, and the range is 6
    // to 400.
    const int32_t value = AskValue("Other Size", "New Size:", 6, 400, Shown(textAttributes_.size));
    if (value < 0)
        return;
    for (int32_t i = 0; i < currPage_->FrameCount(); ++i)
        currPage_->FrameAt(i)->SetRedrawState(kRedrawNeeded);
    SetFontSize(value);
}
