// The label document's side of the frame property dialogs: a value record
// filled from the selected frames, the dialog run, and only the fields the
// user changed written back through the change protocol.
#include "editor/labels_doc.h"

#include "dialogs/fill_info_dlg.h"
#include "dialogs/frame_info_dlg.h"
#include "dialogs/group_info_dlg.h"
#include "dialogs/line_info_dlg.h"
#include "dialogs/object_info_dlg.h"
#include "dialogs/picture_info_dlg.h"
#include "dialogs/text_box_info_dlg.h"
#include "dialogs/text_runaround_dlg.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/picture_frame.h"
#include "editor/labels_view.h"
#include "editor/ruler.h"

#include <QDialog>

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>

using namespace valuemask;

namespace {

// The attributes every selected frame shares: the first frame's block with
// a mask bit set for each field all frames agree on.
uint32_t CommonAttributes(const std::vector<CFrame*>& selection, FrameAttributeBlock* common) {
    *common = selection.front()->attr;
    // Starts with all eight bits set and clears one on each mismatch. Comparing with the first
    // frame is enough, since frames that each equal it also equal one another; a single frame
    // keeps all eight. Units have no bit here, so the block carries the first frame's whether or
    // not the others agree. The selection must not be empty.
    uint32_t mask = OriginAcross | OriginDown | Height | Width | Angle | Visible | Locked | Printable;
    for (const CFrame* frame : selection) {
        const FrameAttributeBlock& a = frame->attr;
        if (a.geometry.x != common->geometry.x)
            mask &= ~OriginAcross;
        if (a.geometry.y != common->geometry.y)
            mask &= ~OriginDown;
        if (a.geometry.height != common->geometry.height)
            mask &= ~Height;
        if (a.geometry.width != common->geometry.width)
            mask &= ~Width;
        if (a.geometry.angle != common->geometry.angle)
            mask &= ~Angle;
        if (a.visible != common->visible)
            mask &= ~Visible;
        if (a.locked != common->locked)
            mask &= ~Locked;
        if (a.printable != common->printable)
            mask &= ~Printable;
    }
    return mask;
}

// One such frame among many is enough for a true result, and an empty selection gives false.
bool HasFixedSizeFrame(const std::vector<CFrame*>& selection) {
    return std::any_of(selection.begin(), selection.end(), [](const CFrame* frame) {
        const int16_t kind = frame->GetType();
        return kind == kFrameBarcode || kind == kFrameCounter || kind == kFrameAddress || kind == kFrameField;
    });
}

// A record's value truncated toward zero.
int32_t Truncated(double value) { return int32_t(std::trunc(value)); }

// The selection moved so that its bounds start at the value on one axis.
// The frames are shifted, not set anew: a line set by value is rebuilt
// from its length and angle and could lose a point at its far end.
void MoveSelection(const std::vector<CFrame*>& selection, int32_t index, int32_t value) {
    // Finds the smallest coordinate in the selection, so the frames keep their distances from one
    // another. With frames at x 100 and 250 and a value of 120, the delta is 20 and they end at
    // 120 and 270.
    int32_t first = index == 0 ? selection.front()->attr.geometry.x : selection.front()->attr.geometry.y;
    for (const CFrame* frame : selection)
        first = std::min(first, index == 0 ? frame->attr.geometry.x : frame->attr.geometry.y);
    const int32_t delta = value - first;
    // A zero delta leaves before any Offset or Recalc, so re-entering the current position does
    // not touch the frames.
    if (delta == 0)
        return;
    for (CFrame* frame : selection) {
        frame->Offset(Point{index == 0 ? delta : 0, index == 1 ? delta : 0}, 0, true);
        frame->Recalc(true);
    }
}

// The fields every frame dialog shows from what the selection shares.
template <typename Data>
void ShowCommonFields(Data& data, const FrameAttributeBlock& common, int32_t originX, int32_t originY) {
    // Positions are shown relative to the ruler origin, and ApplyPlacement adds the origin back.
    // All values here are the first frame's; the mask, set separately by the caller, tells which
    // of them hold for the whole selection.
    data.originAcross = double(common.geometry.x - originX);
    data.originDown = double(common.geometry.y - originY);
    data.angle = common.geometry.angle;
    // A record type without a height member skips both size fields at compile time, so one
    // template serves dialogs with and without a size. Width is assumed to exist wherever height
    // does.
    if constexpr (requires { data.height; }) {
        data.height = common.geometry.height;
        data.width = common.geometry.width;
    }
    data.printable = common.printable;
    data.locked = common.locked;
    data.visible = common.visible;
    // The unit sits in the low four bits and is capped at 3: flags of 0x12 give 2, while 0x17
    // gives 7 and is shown as 3.
    data.unit = int16_t(std::min(common.unitFlags & 0x0F, 3));
}

// One frame's flags from a dialog's result, as its mask says.
template <typename Data>
void ApplyCommonFlags(CFrame* frame, const Data& result) {
    // A clear bit leaves the frame's own value alone, which is how frames with differing flags
    // keep them when the user did not touch the field.
    if (result.mask & Printable)
        frame->attr.printable = uint8_t(result.printable);
    if (result.mask & Locked)
        frame->attr.locked = uint8_t(result.locked);
    if (result.mask & Visible)
        frame->attr.visible = uint8_t(result.visible);
    if (result.mask & Unit)
        frame->SetUnits(uint8_t(result.unit));
}

// The selection placed by the result: an origin moves it whole, sizes and
// angle go to each frame.
template <typename Data>
void ApplyPlacement(const std::vector<CFrame*>& selection, const Data& result, int32_t originX,
                    int32_t originY) {
    // Turns the shown position back into a frame coordinate. With a ruler origin of 50, a frame at
    // x 120 is shown as 70; entering 90 gives 140, so the selection shifts by 20.
    if (result.mask & OriginAcross)
        MoveSelection(selection, 0, int16_t(originX) + Truncated(result.originAcross));
    if (result.mask & OriginDown)
        MoveSelection(selection, 1, int16_t(originY) + Truncated(result.originDown));
    // The numbers are geometry field indexes: 2 is width, 3 is height and 4 is angle, following on
    // from 0 and 1 for the two origins in MoveSelection. Each frame gets the same size or angle,
    // while an origin is shared out as one shift.
    for (CFrame* frame : selection) {
        if constexpr (requires { result.height; }) {
            if (result.mask & Height)
                frame->SetGeometryValue(3, Truncated(result.height));
            if (result.mask & Width)
                frame->SetGeometryValue(2, Truncated(result.width));
        }
        if (result.mask & Angle)
            frame->SetGeometryValue(4, Truncated(result.angle));
    }
}

// Whether a frame's content is made again once its change begins.
enum class Content { Kept, Remade };

// The type of the dialog's own data member, stripped of const and reference, so that the result
// can be stored by value.
template <typename Dialog>
using DialogData = std::remove_cvref_t<decltype(std::declval<Dialog&>().data)>;

// The round trip every frame dialog makes: nothing without a frame; `show`
// fills the dialog from the selection, and on OK each frame's change is
// begun before `apply` writes what the user changed. The dialog's result,
// or none when it was cancelled.
template <typename Dialog, typename Show, typename Apply>
std::optional<DialogData<Dialog>> ChangeFramesByDialog(const std::vector<CFrame*>& selection, Content content,
                                                       Show show, Apply apply) {
    // Must come before show, because the callbacks read selection.front() without checking.
    if (selection.empty())
        return std::nullopt;
    Dialog dialog;
    show(dialog);
    // Leaving here on cancel means that BeginChange has not run and no frame has been written.
    if (dialog.DoModal() != QDialog::Accepted)
        return std::nullopt;
    // Copied out because the dialog is local and is gone when the caller reads the result.
    const DialogData<Dialog> result = dialog.data;
    for (CFrame* frame : selection) {
        // The change has to begin while the frame still holds its old values, since apply
        // overwrites them directly in the frame's fields.
        frame->BeginChange(ChangeStep::kStart, RegionState::kStale);
        // Remade marks every selected frame whatever the mask says. A dialog that needs this only
        // for certain fields passes Kept and marks the frame in its own apply, as EditPictureInfo
        // does.
        if (content == Content::Remade)
            frame->MarkContentChanged(true);
        apply(frame, result);
    }
    return result;
}

// The same for the dialogs that place frames: the fields the selection
// shares are shown beside the dialog's own (`show` gives the mask of what
// it shows, from the shared fields known), their flags are written before
// the dialog's own fields, and the selection is then placed.
template <typename Dialog, typename Show, typename Apply>
std::optional<DialogData<Dialog>> PlaceFramesByDialog(const CLabelsDoc& doc,
                                                      const std::vector<CFrame*>& selection, Content content,
                                                      Show show, Apply apply) {
    // Filled in while the dialog is being prepared and read again after it closes, so the same
    // origin is subtracted for display and added on the way back. If the dialog never runs they
    // stay 0, and no result comes back to use them.
    int32_t originX = 0;
    int32_t originY = 0;
    const auto result = ChangeFramesByDialog<Dialog>(
        selection, content,
        [&](Dialog& dialog) {
            FrameAttributeBlock common;
            const uint32_t known = CommonAttributes(selection, &common);
            originX = doc.GetRulerOriginX();
            originY = doc.GetRulerOriginY();
            ShowCommonFields(dialog.data, common, originX, originY);
            // The mask changes meaning across the dialog: going in it marks the fields the
            // selection shares, coming out it marks the fields to write. It is set after
            // ShowCommonFields, which does not fill it.
            dialog.data.mask = show(dialog.data, known);
        },
        [&](CFrame* frame, const DialogData<Dialog>& values) {
            ApplyCommonFlags(frame, values);
            apply(frame, values);
        });
    // Placement waits until every frame has begun its change, because MoveSelection shifts all
    // frames in one go and must not move one whose change has not started.
    if (result)
        ApplyPlacement(selection, *result, originX, originY);
    return result;
}

}  // namespace

// Without a view or a horizontal ruler the origin is 0, and the dialogs then show plain frame
// coordinates.
int32_t CLabelsDoc::GetRulerOriginX() const {
    const CRuler* ruler = view_ ? view_->HorizontalRuler() : nullptr;
    return ruler ? int32_t(ruler->GetSettings().origin) : 0;
}

// The vertical counterpart of GetRulerOriginX, with the same fallback to 0.
int32_t CLabelsDoc::GetRulerOriginY() const {
    const CRuler* ruler = view_ ? view_->VerticalRuler() : nullptr;
    return ruler ? int32_t(ruler->GetSettings().origin) : 0;
}

// Picks the dialog from the one kind all frames share. Two text frames open the text box dialog; a
// text frame and a line fall back to kFramePlain and so open the group dialog.
void CLabelsDoc::ShowObjectInfo(const std::vector<CFrame*>& selection) {
    if (selection.empty())
        return;
    // Frames of different kinds have no common kind and share the group's
    // fields only, as plain frames do.
    int16_t kind = selection.front()->GetType();
    if (!std::all_of(selection.begin(), selection.end(),
                     [kind](const CFrame* frame) { return frame->GetType() == kind; }))
        kind = kFramePlain;
    switch (kind) {
    case kFramePlain:
    case kFrameGroup: EditGroupInfo(selection); break;
    case kFrameLine: EditLineInfo(selection); break;
    case kFrameText: EditTextBoxInfo(selection); break;
    case kFramePicture:
    case 8:
    case kFrameFieldPicture:
    case kFrameRecordPicture: EditPictureInfo(selection); break;
    // Kinds without a dialog of their own get the object dialog, which handles just the shared
    // fields: position, size, angle and flags.
    default: EditObjectInfo(selection); break;
    }
}

void CLabelsDoc::EditObjectInfo(const std::vector<CFrame*>& selection) {
    // The size bits stay in the returned mask even when a fixed-size frame is selected; that fact
    // reaches the dialog only through fixedSize.
    const auto shown = [&](ObjectInfoData& data, uint32_t known) {
        data.fixedSize = HasFixedSizeFrame(selection);
        return known;
    };
    // Nothing to write per frame: the fields this dialog changes are the common ones, which
    // PlaceFramesByDialog handles itself.
    const auto apply = [](CFrame*, const ObjectInfoData&) {};
    // FinishFrameDialog runs once, after the last frame is written and placed, and is skipped on
    // cancel or an empty selection. The other dialogs that call it follow the same pattern.
    if (PlaceFramesByDialog<CDlgObjectInfo>(*this, selection, Content::Kept, shown, apply))
        FinishFrameDialog();
}

void CLabelsDoc::EditTextBoxInfo(const std::vector<CFrame*>& selection) {
    const auto shown = [&](TextBoxInfoData& data, uint32_t known) {
        // Both bits are assumed shared at first, then cleared by the first frame that differs.
        known |= TextInset | TextRunaround;
        const CFrame* first = selection.front();
        for (const CFrame* frame : selection) {
            if (frame->ident.textInset != first->ident.textInset)
                known &= ~TextInset;
            // Compared as yes or no rather than by value, so two frames with different non-zero
            // settings still count as agreeing.
            if ((frame->ident.ignoreRunaround == 0) != (first->ident.ignoreRunaround == 0))
                known &= ~TextRunaround;
        }
        data.inset = first->ident.textInset;
        // The record has the opposite sense to the frame: ignoreRunaround of 0 is shown as 1, and
        // the write below turns an unchecked box back into 1.
        data.runaround = first->ident.ignoreRunaround == 0 ? 1 : 0;
        return known;
    };
    const auto apply = [](CFrame* frame, const TextBoxInfoData& result) {
        if (result.mask & TextInset)
            frame->ident.textInset = int16_t(Truncated(result.inset));
        // Only kUnchecked makes the frame ignore runaround; any other state of the box stores 0.
        if (result.mask & TextRunaround)
            frame->ident.ignoreRunaround = result.runaround == kUnchecked ? 1 : 0;
    };
    if (PlaceFramesByDialog<CDlgTextBoxInfo>(*this, selection, Content::Remade, shown, apply))
        FinishFrameDialog();
}

void CLabelsDoc::EditGroupInfo(const std::vector<CFrame*>& selection) {
    const auto shown = [](GroupInfoData&, uint32_t known) {
        // Height and Width are masked out even when all frames agree on them, since a group's
        // members are not resized from here.
        return known & (OriginAcross | OriginDown | Angle | Printable | Locked | Visible);
    };
    const auto apply = [](CFrame*, const GroupInfoData&) {};
    if (PlaceFramesByDialog<CDlgGroupInfo>(*this, selection, Content::Remade, shown, apply))
        FinishFrameDialog();
}

namespace {

// Box kinds draw separate sides and the styles made of lines.
bool IsBoxKind(int16_t kind) {
    // The result decides the dialog's isBox value. A kind not listed counts as no box, so a new
    // kind with separate sides has to be added here.
    switch (kind) {
    case kFrameRect:
    case kFrameText:
    case kFramePicture:
    case 8:
    case kFrameBarcode:
    case kFrameCounter:
    case kFrameAddress:
    case kFrameField:
    case kFrameFieldPicture:
    case kFrameRecordPicture:
    case kFrameNotes: return true;
    default: return false;
    }
}

// Visible-side flags of a frame's geometry, in the order top, bottom,
// left, right, with their mask bits.
constexpr uint8_t kSideFlags[4] = {8, 2, 1, 4};
// Parallel to kSideFlags: index 1, for instance, pairs flag 2 with BottomSide. The sides array in
// OnFrameInfo must keep this order too, or one side's setting would land on another.
constexpr uint32_t kSideBits[4] = {TopSide, BottomSide, LeftSide, RightSide};

}  // namespace

// Runs through ChangeFramesByDialog directly, because this dialog has no position or size to
// place. It therefore works out its own mask rather than using CommonAttributes.
void CLabelsDoc::OnFrameInfo(const std::vector<CFrame*>& selection) {
    const auto shown = [&](CDlgFrameInfo& dialog) {
        const FrameAttributeBlock& first = selection.front()->attr;
        uint32_t known = Style | LineColor | PenWidth | LineShade | LinePattern | FillColor | Background |
                         FillShade | FillPattern | TopSide | BottomSide | LeftSide | RightSide;
        bool oneKind = true;
        for (const CFrame* frame : selection) {
            const FrameAttributeBlock& a = frame->attr;
            oneKind &= frame->GetType() == selection.front()->GetType();
            // Pairs each comparison with the bit it clears, so a new field needs one row here
            // besides its place in the starting mask.
            const std::pair<bool, uint32_t> differs[] = {
                {a.geometry.style != first.geometry.style, Style},
                {a.lineColor != first.lineColor, LineColor},
                {a.geometry.penWidth != first.geometry.penWidth, PenWidth},
                {a.lineShade != first.lineShade, LineShade},
                {a.linePattern != first.linePattern, LinePattern},
                {a.fillColor != first.fillColor, FillColor},
                {a.backColor != first.backColor, Background},
                {a.fillShade != first.fillShade, FillShade},
                {a.fillPattern != first.fillPattern, FillPattern},
            };
            for (const auto& [different, bit] : differs)
                if (different)
                    known &= ~bit;
            // Sides are compared bit by bit, so one differing side does not hide the rest. Flags
            // 0x0B and 0x09 differ only in 2, which clears BottomSide and leaves the other three
            // known.
            for (int i = 0; i < 4; ++i)
                if ((a.geometry.flags & kSideFlags[i]) != (first.geometry.flags & kSideFlags[i]))
                    known &= ~kSideBits[i];
        }
        dialog.SetColorTable(colorTable_.get());
        FrameInfoData& data = dialog.data;
        data.style = first.geometry.style;
        data.lineColor = first.lineColor;
        data.penWidth = first.geometry.penWidth;
        data.lineShade = first.lineShade;
        data.top = (first.geometry.flags & 8) != 0;
        data.bottom = (first.geometry.flags & 2) != 0;
        data.left = (first.geometry.flags & 1) != 0;
        data.right = (first.geometry.flags & 4) != 0;
        data.pattern = first.linePattern;
        data.fillColor = first.fillColor;
        data.background = first.backColor;
        data.fillShade = first.fillShade;
        data.fillPattern = first.fillPattern;
        // True only when all frames agree on the background and that shared value is a real
        // colour. Mixed backgrounds give false here.
        data.hasBackground = (known & Background) && first.backColor != kNoBackground;
        // A rectangle together with a text frame is not treated as a box, although each alone
        // would be: the kinds must match as well as be box kinds.
        data.isBox = oneKind && IsBoxKind(selection.front()->GetType());
        data.document = this;
        data.mask = known;
    };
    const auto apply = [](CFrame* frame, const FrameInfoData& result) {
        const uint8_t sides[4] = {result.top, result.bottom, result.left, result.right};
        FrameAttributeBlock& a = frame->attr;
        if (result.mask & Style)
            a.geometry.style = result.style;
        if (result.mask & LineColor)
            a.lineColor = uint8_t(result.lineColor);
        if (result.mask & LineShade)
            a.lineShade = uint8_t(result.lineShade);
        if (result.mask & PenWidth)
            a.geometry.penWidth = result.penWidth;
        // Sets or clears one flag and leaves the rest of the byte as it was. Unchecking the bottom
        // side turns 0x0B into 0x09. A side whose mask bit is clear keeps each frame's own
        // setting.
        for (int i = 0; i < 4; ++i)
            if (result.mask & kSideBits[i])
                a.geometry.flags =
                    uint8_t(sides[i] ? a.geometry.flags | kSideFlags[i] : a.geometry.flags & ~kSideFlags[i]);
        if (result.mask & LinePattern)
            a.linePattern = uint8_t(result.pattern);
        // Comes last so that it works from the new style, pen width and sides.
        frame->Recalc(false);
    };
    if (ChangeFramesByDialog<CDlgFrameInfo>(selection, Content::Remade, shown, apply))
        FinishFrameDialog();
}

// In this dialog the Visible bit stands for the opaque setting, not for the frame's visible flag.
// The mask is built and read here without ApplyCommonFlags, so the two meanings do not meet.
void CLabelsDoc::OnFillInfo(const std::vector<CFrame*>& selection) {
    const auto shown = [&](CDlgFillInfo& dialog) {
        const FrameAttributeBlock& first = selection.front()->attr;
        uint32_t known = FillPattern | FillColor | FillShade | Background;
        bool anyWithoutBackground = false;
        for (const CFrame* frame : selection) {
            const FrameAttributeBlock& a = frame->attr;
            if (a.fillPattern != first.fillPattern)
                known &= ~FillPattern;
            if (a.fillColor != first.fillColor)
                known &= ~FillColor;
            if (a.fillShade != first.fillShade)
                known &= ~FillShade;
            if (a.backColor != first.backColor)
                known &= ~Background;
            // Needed because a cleared Background bit only says that the values differ. It does
            // not tell two different colours from a colour mixed with no background.
            anyWithoutBackground |= a.backColor == kNoBackground;
        }
        dialog.SetColorTable(colorTable_.get());
        FillInfoData& data = dialog.data;
        data.pattern = first.fillPattern;
        data.color = first.fillColor;
        data.shade = first.fillShade;
        const bool backgroundKnown = known & Background;
        // Falls back to 1 when there is no shared colour to show, the same value the write below
        // gives a frame that becomes opaque without a chosen colour.
        data.background = backgroundKnown && first.backColor != kNoBackground ? first.backColor : 1;
        data.opaque = backgroundKnown && first.backColor != kNoBackground;
        // Opaque is known in two cases: the backgrounds agree, or they differ but every frame has
        // one, as with two different colours, and then it shows 1. If some frames have a
        // background and others none, it stays 0 with its bit clear.
        if (backgroundKnown)
            known |= Visible;
        else if (!anyWithoutBackground) {
            data.opaque = 1;
            known |= Visible;
        }
        data.document = this;
        data.mask = known;
    };
    const auto apply = [](CFrame* frame, const FillInfoData& result) {
        FrameAttributeBlock& a = frame->attr;
        const int16_t kind = frame->GetType();
        // Lines and arcs take the values into their line fields as well as the fill fields written
        // further down, so the two sets stay equal. EditLineInfo mirrors its values the same way
        // in the other direction.
        if (kind == kFrameLine || kind == kFrameArc) {
            if (result.mask & FillColor)
                a.lineColor = uint8_t(result.color);
            if (result.mask & FillShade)
                a.lineShade = uint8_t(result.shade);
            if (result.mask & FillPattern)
                a.linePattern = uint8_t(result.pattern);
        }
        if (result.mask & FillPattern)
            a.fillPattern = uint8_t(result.pattern);
        if (result.mask & FillColor)
            a.fillColor = uint8_t(result.color);
        if (result.mask & FillShade)
            a.fillShade = uint8_t(result.shade);
        // When opaque was changed: off removes the background; on with a chosen colour sets it; on
        // alone gives 1 to frames without a background and lets the others keep their own colour.
        if (result.mask & Visible) {
            if (!result.opaque)
                a.backColor = kNoBackground;
            else if (result.mask & Background)
                a.backColor = uint8_t(result.background);
            else if (a.backColor == kNoBackground)
                a.backColor = 1;
        } else if ((result.mask & Background) && a.backColor != kNoBackground) {
            // With opaque untouched, a new colour reaches only frames that already have a
            // background, so transparent frames in a mixed selection stay transparent.
            a.backColor = uint8_t(result.background);
        }
    };
    if (ChangeFramesByDialog<CDlgFillInfo>(selection, Content::Kept, shown, apply))
        FinishFrameDialog();
}

void CLabelsDoc::OnTextRunaround(const std::vector<CFrame*>& selection) {
    // No mask is built here: the dialog shows the first frame's margin and mode, whatever the
    // other frames hold.
    const auto shown = [&](CDlgTextRunaround& dialog) {
        dialog.data.margin = selection.front()->ident.runaroundMargin;
        dialog.data.mode = selection.front()->ident.runaroundMode;
    };
    const auto apply = [](CFrame* frame, const TextRunaroundData& result) {
        // Both values go to every selected frame on OK, so differing frames end up alike even if
        // the user changed nothing.
        frame->ident.runaroundMargin = int16_t(result.margin);
        frame->ident.runaroundMode = uint8_t(result.mode);
        // Applies to kFramePicture alone; field and record pictures keep their background and fill
        // pattern in this mode.
        if (frame->GetType() == kFramePicture && result.mode == 2) {
            frame->attr.backColor = kNoBackground;
            frame->attr.fillPattern = 2;
        }
    };
    if (!ChangeFramesByDialog<CDlgTextRunaround>(selection, Content::Kept, shown, apply))
        return;
    // This dialog does its own closing steps instead of calling FinishFrameDialog. A result
    // implies a non-empty selection, so back() is valid below.
    SetUndoTool(nullptr);
    currPage_->InvalidateAround(selection.back(), false, true);
    currPage_->RedrawPage(PageRedraw::kMarks | PageRedraw::kLater);
}

// A line is described by two end points rather than by origin, size and angle, so this bypasses
// PlaceFramesByDialog and handles the ruler origin and the placement itself.
void CLabelsDoc::EditLineInfo(const std::vector<CFrame*>& selection) {
    int32_t originX = 0;
    int32_t originY = 0;
    const auto shown = [&](CDlgLineInfo& dialog) {
        const FrameAttributeBlock& first = selection.front()->attr;
        LineGeometry line;
        GeometryToLine(first.geometry, &line);
        // The four placement bits are not cleared by the loop, so the end fields count as known
        // even for several lines. LeftSide and RightSide stand for the line's two end caps here.
        uint32_t known = Style | LinePattern | LeftSide | RightSide | LineColor | LineShade | PenWidth |
                         Printable | Locked | Visible | OriginAcross | OriginDown | Width | Height;
        int32_t left = first.geometry.x;
        int32_t top = first.geometry.y;
        for (const CFrame* frame : selection) {
            const FrameAttributeBlock& a = frame->attr;
            left = std::min(left, a.geometry.x);
            top = std::min(top, a.geometry.y);
            // The high four bits of the flags hold the left cap and the low four the right one, so
            // each half is compared on its own.
            const std::pair<bool, uint32_t> differs[] = {
                {a.geometry.style != first.geometry.style, Style},
                {a.linePattern != first.linePattern, LinePattern},
                {(a.geometry.flags >> 4) != (first.geometry.flags >> 4), LeftSide},
                {(a.geometry.flags & 0x0F) != (first.geometry.flags & 0x0F), RightSide},
                {a.lineColor != first.lineColor, LineColor},
                {a.lineShade != first.lineShade, LineShade},
                {a.geometry.penWidth != first.geometry.penWidth, PenWidth},
                {a.printable != first.printable, Printable},
                {a.locked != first.locked, Locked},
                {a.visible != first.visible, Visible},
            };
            for (const auto& [different, bit] : differs)
                if (different)
                    known &= ~bit;
        }
        originX = GetRulerOriginX();
        originY = GetRulerOriginY();
        // The dialog gets its own copy of the colours, unlike the frame and fill dialogs, which
        // are handed the document's table. The table must exist by now, as it is dereferenced.
        dialog.Colors().CopyFrom(*colorTable_);
        LineInfoData& data = dialog.data;
        data.style = first.geometry.style;
        data.pattern = first.linePattern;
        data.leftCap = line.startCap;
        data.rightCap = line.endCap;
        data.color = first.lineColor;
        data.shade = first.lineShade;
        data.width = first.geometry.penWidth;
        data.printable = first.printable;
        data.locked = first.locked;
        data.visible = first.visible;
        // Several lines show where the selection starts; its left end moves it.
        data.leftAcross = double((selection.size() > 1 ? left : line.x1) - originX);
        data.leftDown = double((selection.size() > 1 ? top : line.y1) - originY);
        // The right end is the first line's, even with several lines selected, and is written back
        // only when a single line is selected.
        data.rightAcross = double(line.x2 - originX);
        data.rightDown = double(line.y2 - originY);
        data.unit = std::min(first.unitFlags & 0x0F, 3);
        data.frameCount = int32_t(selection.size());
        data.mask = known;
    };
    const auto apply = [&](CFrame* frame, const LineInfoData& result) {
        ApplyCommonFlags(frame, result);
        FrameAttributeBlock& a = frame->attr;
        // Each cap replaces its own half of the byte and keeps the other. Starting from 0x21, a
        // right cap of 3 gives 0x23, and a left cap of 4 then gives 0x43.
        if (result.mask & RightSide)
            a.geometry.flags = uint8_t((a.geometry.flags & 0xF0) | (result.rightCap & 0x0F));
        if (result.mask & LeftSide)
            a.geometry.flags = uint8_t((a.geometry.flags & 0x0F) | ((result.leftCap & 0x0F) << 4));
        if (result.mask & PenWidth)
            a.geometry.penWidth = int16_t(result.width);
        if (result.mask & Style)
            a.geometry.style = int16_t(result.style);
        // The fill colour follows the line colour, and shade and pattern below do the same, which
        // keeps both sets equal for a line.
        if (result.mask & LineColor)
            a.lineColor = a.fillColor = uint8_t(result.color);
        if (result.mask & LineShade)
            a.lineShade = a.fillShade = uint8_t(result.shade);
        if (result.mask & LinePattern)
            a.linePattern = a.fillPattern = uint8_t(result.pattern);
        // One line is placed by its two ends.
        if (selection.size() == 1 && (result.mask & (OriginAcross | OriginDown | Width | Height))) {
            // Read from the geometry after the caps, pen width and style are written, so the
            // conversion starts from the new values. All four coordinates are then replaced, even
            // if one bit alone is set: an untouched end comes back as shown and lands where it
            // was.
            LineGeometry moved;
            GeometryToLine(a.geometry, &moved);
            moved.x1 = originX + Truncated(result.leftAcross);
            moved.y1 = originY + Truncated(result.leftDown);
            moved.x2 = originX + Truncated(result.rightAcross);
            moved.y2 = originY + Truncated(result.rightDown);
            LineToGeometry(moved, &a.geometry);
        }
        frame->Recalc(true);
    };
    const auto result = ChangeFramesByDialog<CDlgLineInfo>(selection, Content::Kept, shown, apply);
    if (!result)
        return;
    // Several lines move as one block, after all of them have been changed, and keep their lengths
    // and angles. With an origin of 0, lines at x 100 and 160 and an entry of 130 end at 130 and
    // 190.
    if (selection.size() > 1) {
        if (result->mask & OriginAcross)
            MoveSelection(selection, 0, int16_t(originX) + Truncated(result->leftAcross));
        if (result->mask & OriginDown)
            MoveSelection(selection, 1, int16_t(originY) + Truncated(result->leftDown));
    }
    FinishFrameDialog();
}

void CLabelsDoc::EditPictureInfo(const std::vector<CFrame*>& selection) {
    // Runs before the helper's own check for an empty selection, so it needs one too. Only the
    // first frame has to be a picture of the right kind; it supplies the shown values, and the
    // callbacks cope with others that are not.
    const auto* first = selection.empty() ? nullptr : dynamic_cast<const CPictureFrame*>(selection.front());
    if (!first || (first->GetType() != kFramePicture && first->GetType() != kFrameFieldPicture &&
                   first->GetType() != kFrameRecordPicture))
        return;
    const auto shown = [&](PictureInfoData& data, uint32_t known) {
        known |= PictureOffsetAcross | PictureOffsetDown | PictureAngle | ScaleAcross | ScaleDown |
                 ScaleWithBox | Display | Printout;
        const PicturePlacement& p0 = first->placement;
        for (const CFrame* frame : selection) {
            const auto* picture = dynamic_cast<const CPictureFrame*>(frame);
            // One frame without a picture makes all eight picture fields unknown, while the shared
            // position, size, angle and flags are still shown.
            if (!picture) {
                known &= ~(PictureOffsetAcross | PictureOffsetDown | PictureAngle | ScaleAcross | ScaleDown |
                           ScaleWithBox | Display | Printout);
                continue;
            }
            const PicturePlacement& p = picture->placement;
            const std::pair<bool, uint32_t> differs[] = {
                {p.offset.x != p0.offset.x, PictureOffsetAcross},
                {p.offset.y != p0.offset.y, PictureOffsetDown},
                {p.angle != p0.angle, PictureAngle},
                {p.scaleX != p0.scaleX, ScaleAcross},
                {p.scaleY != p0.scaleY, ScaleDown},
                {p.scaleWithBox != p0.scaleWithBox, ScaleWithBox},
                {p.show != p0.show, Display},
                {p.print != p0.print, Printout},
            };
            for (const auto& [different, bit] : differs)
                if (different)
                    known &= ~bit;
        }
        data.offsetAcross = p0.offset.x;
        data.offsetDown = p0.offset.y;
        data.pictureAngle = p0.angle;
        data.scaleAcross = p0.scaleX;
        data.scaleDown = p0.scaleY;
        data.scaleWithBox = p0.scaleWithBox ? kChecked : kUnchecked;
        data.display = p0.show ? kChecked : kUnchecked;
        data.printout = p0.print ? kChecked : kUnchecked;
        data.one = 1;
        data.frameCount = int32_t(selection.size());
        return known;
    };
    const auto apply = [](CFrame* frame, const PictureInfoData& result) {
        auto* picture = dynamic_cast<CPictureFrame*>(frame);
        // Such a frame skips just the picture fields: its common flags are already written, and it
        // is still placed with the rest.
        if (!picture)
            return;
        PicturePlacement& p = picture->placement;
        if (result.mask & PictureOffsetAcross)
            p.offset.x = Truncated(result.offsetAcross);
        if (result.mask & PictureOffsetDown)
            p.offset.y = Truncated(result.offsetDown);
        if (result.mask & PictureAngle)
            p.angle = int16_t(Truncated(result.pictureAngle));
        if (result.mask & ScaleAcross)
            p.scaleX = float(result.scaleAcross);
        if (result.mask & ScaleDown)
            p.scaleY = float(result.scaleDown);
        // Only kChecked counts as on, for printing and scaling with the box as well; any other
        // state turns the setting off.
        if (result.mask & Display)
            p.show = result.display == kChecked;
        if (result.mask & Printout)
            p.print = result.printout == kChecked;
        // Goes through the setter, unlike the fields above, and runs after the new offsets and
        // scales are stored, so the picture already holds them.
        if (result.mask & ScaleWithBox)
            picture->SetScaleWithBox(result.scaleWithBox == kChecked);
        // The turned and scaled picture is made again from the new values.
        if (result.mask & (0xF000000 | Angle))
            frame->MarkContentChanged(true);
    };
    // Passes Kept because apply itself marks the content, and only when a relevant field was
    // changed.
    if (!PlaceFramesByDialog<CDlgPictureInfo>(*this, selection, Content::Kept, shown, apply))
        return;
    // Cannot be done in apply, because the new position, size and angle are set only after apply
    // has run for every frame.
    for (CFrame* frame : selection)
        frame->Recalc(true);
    FinishFrameDialog();
}
