/*
 * Lets the user choose how the selected frames line up and shows the result on a small picture of
 * the page. InitDialog reads the selection into entries scaled to the preview, ComputeOffsets
 * turns the choices into a shift for each entry, and Render draws the entries shifted. A click
 * stores the choices in data and repaints, which works out the shifts anew. The frames themselves
 * are not moved here: the choices in data are the outcome. DoModal runs InitDialog first, since
 * the preview depends on what it sets up.
 */
#include "dialogs/align_dlg.h"

#include "dialogs/modal_dialog.h"
#include "dialogs/value_record.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/labels_doc.h"
#include "editor/select_tool.h"
#include "host/draw_context.h"
#include "platform/border_drawing.h"
#include "platform/line_ends.h"
#include "platform/rotation.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

constexpr ColorRef kBlack = 0x000000;
constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kGreen = 0x00FF00;
constexpr ColorRef kGrey = 0x808080;
// The position in these arrays is the value kept in data, and ComputeOffsets switches on it: 0
// leaves the frames, 1 to 3 pick a side or the centers. Ids, texts and cases must keep the same
// order.
constexpr int kHorizontalIds[4] = {1419, 1420, 1176, 1421};
constexpr const char* kHorizontalTexts[4] = {"No Change", "Left Sides", "Centers", "Right Sides"};
constexpr int kVerticalIds[4] = {1415, 1416, 1417, 1418};
constexpr const char* kVerticalTexts[4] = {"No Change", "Top Sides", "Centers", "Bottom Sides"};

// The page's point moved to the preview.
int32_t Scale(int32_t value, int32_t from, int32_t to) {
    // The product is taken in 64 bits so that large page coordinates cannot overflow it, and an
    // empty page gives 0 instead of a division by zero. The result is cut toward zero: 2000 of
    // 8000 on a width of 198 is 49.
    return from == 0 ? 0 : int32_t(int64_t(value) * to / from);
}

// Control ids.
constexpr int kToFirstId = 1297;
constexpr int kPreviewPlaceId = 1423;

}  // namespace

CAlignPreview::CAlignPreview(CDlgAlign* dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {
    setObjectName(QStringLiteral("id4096"));
    setMinimumSize(220, 120);
}

void CAlignPreview::Render(QImage& image) {
    // The shifts are worked out at each drawing, so a change in data needs nothing more than a
    // repaint.
    dialog_->ComputeOffsets();
    image.fill(Qt::white);
    host::DrawContext dc(image);
    const Rect& page = dialog_->PreviewRect();
    dc.setPen(host::Pen{host::PenStyle::Solid, 1, kBlack});
    dc.setBrush(host::Brush::solid(kWhite));
    dc.rectangle(page.left, page.top, page.right, page.bottom);
    // The thicker line along the bottom and right edges makes the page look raised.
    dc.setPen(host::Pen{host::PenStyle::Solid, 2, kBlack});
    dc.moveTo(page.left + 2, page.bottom);
    dc.lineTo(page.right, page.bottom);
    dc.lineTo(page.right, page.top + 1);
    const Point origin = dialog_->DrawingOrigin();
    const bool toFirst = dialog_->data.toFirst != 0;
    const std::vector<AlignEntry>& entries = dialog_->Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const AlignEntry& e = entries[i];
        // InitDialog marks the further members of a group with -1, so the group is drawn once.
        // They stay in the list to keep the indices right.
        if (e.kind <= 0)
            continue;
        // The reference frame stands out, thicker and in green, only while the others are aligned
        // to it.
        const bool anchor = toFirst && int32_t(i) == dialog_->AnchorIndex();
        const int32_t width = anchor ? 2 : 1;
        const ColorRef color = anchor ? kGreen : kBlack;
        // Bounds are relative to the page, so the origin moves them into the image and dx and dy
        // to the aligned place.
        const Rect r{e.bounds.left + origin.x + e.dx, e.bounds.top + origin.y + e.dy,
                     e.bounds.right + origin.x + e.dx, e.bounds.bottom + origin.y + e.dy};
        dc.setPen(host::Pen{host::PenStyle::Solid, width, color});
        dc.setBrush(host::Brush::hollow());
        switch (e.kind) {
        case kFrameRoundRect: dc.roundRect(r.left, r.top, r.right, r.bottom, 4, 4); break;
        case kFrameEllipse: dc.ellipse(r.left, r.top, r.right, r.bottom); break;
        case kFrameLine: {
            LineGeometry line;
            line.penWidth = int16_t(width);
            line.style = e.lineStyle > 0 ? e.lineStyle : 1;
            // Scaling can leave a level or upright line one pixel thick. It is drawn straight
            // here, since joining the corners would give it a slant.
            if (r.bottom - r.top <= 1) {
                line.x1 = r.left, line.y1 = r.top, line.x2 = r.right, line.y2 = r.top;
            } else if (r.right - r.left <= 1) {
                line.x1 = r.right, line.y1 = r.top, line.x2 = r.right, line.y2 = r.bottom;
            } else if (e.lineFalls) {
                // The rectangle does not tell which diagonal the line follows; lineFalls does.
                line.x1 = r.left, line.y1 = r.top, line.x2 = r.right, line.y2 = r.bottom;
            } else {
                line.x1 = r.left, line.y1 = r.bottom, line.x2 = r.right, line.y2 = r.top;
            }
            dc.setBrush(host::Brush::solid(color));
            DrawStyledLine(dc, line, false);
            break;
        }
        case kFrameArc: {
            FrameGeometry g{};
            g.x = r.left;
            g.y = r.top;
            g.width = int16_t(r.right - r.left);
            g.height = int16_t(r.bottom - r.top);
            g.penWidth = 1;
            g.style = 1;
            dc.setBrush(host::Brush::solid(color));
            DrawEllipseBorder(dc, g, false, ArcQuadrantFromAngle(e.arcAngle, nullptr) + 1);
            break;
        }
        case kFrameGroup: {
            static const uint8_t checker[8] = {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33};
            // The one-bit pattern has no colors of its own, so the text and background colors are
            // set before the rectangle is filled.
            dc.setTextColor(kGrey);
            dc.setBkColor(kWhite);
            dc.setBrush(host::Brush::monoPattern8x8(checker));
            dc.rectangle(r.left, r.top, r.right, r.bottom);
            break;
        }
        default: dc.rectangle(r.left, r.top, r.right, r.bottom); break;
        }
    }
}

void CAlignPreview::paintEvent(QPaintEvent*) {
    // The picture is finished in memory and then copied in one step, so no half-drawn state shows.
    QImage image(size(), QImage::Format_RGB32);
    Render(image);
    QPainter(this).drawImage(0, 0, image);
}

CDlgAlign::CDlgAlign(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Dialog"));
    auto* across = new QGroupBox(QStringLiteral("Horizontal"), this);
    auto* down = new QGroupBox(QStringLiteral("Vertical"), this);
    auto* acrossLayout = new QVBoxLayout(across);
    auto* downLayout = new QVBoxLayout(down);
    auto* acrossGroup = new QButtonGroup(this);
    auto* downGroup = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        horizontal_[i] = new QRadioButton(QString::fromLatin1(kHorizontalTexts[i]), across);
        SetControlId(horizontal_[i], kHorizontalIds[i]);
        acrossGroup->addButton(horizontal_[i], i);
        acrossLayout->addWidget(horizontal_[i]);
        vertical_[i] = new QRadioButton(QString::fromLatin1(kVerticalTexts[i]), down);
        SetControlId(vertical_[i], kVerticalIds[i]);
        downGroup->addButton(vertical_[i], i);
        downLayout->addWidget(vertical_[i]);
        // clicked does not fire on setChecked(). While InitDialog sets one group after the other,
        // TakeChoices therefore cannot write half-set buttons back into data.
        connect(horizontal_[i], &QRadioButton::clicked, this, [this] { TakeChoices(); });
        connect(vertical_[i], &QRadioButton::clicked, this, [this] { TakeChoices(); });
    }
    toFirst_ = new QCheckBox(QStringLiteral("To First Selected Frame"), this);
    SetControlId(toFirst_, kToFirstId);
    connect(toFirst_, &QCheckBox::clicked, this, [this] { TakeChoices(); });
    previewPlace_ = new QWidget(this);
    SetControlId(previewPlace_, kPreviewPlaceId);
    previewPlace_->setMinimumSize(224, 124);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok_, kOkId);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel_, kCancelId);

    auto* grid = new QGridLayout(this);
    grid->addWidget(across, 0, 0);
    grid->addWidget(down, 0, 1);
    grid->addWidget(toFirst_, 1, 0, 1, 2);
    grid->addWidget(previewPlace_, 2, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 3, 1);
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

void CDlgAlign::InitDialog() {
    // The clamp keeps the index within the four buttons; a value of 7 checks the last one.
    horizontal_[std::clamp(data.horizontal, 0, 3)]->setChecked(true);
    vertical_[std::clamp(data.vertical, 0, 3)]->setChecked(true);
    toFirst_->setChecked(data.toFirst != 0);
    // The preview and its layout are made once and used again when the dialog is reopened.
    if (!preview_) {
        preview_ = new CAlignPreview(this, previewPlace_);
        auto* layout = new QVBoxLayout(previewPlace_);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(preview_);
    }
    // The layout gives the pane its size before the preview is worked out.
    adjustSize();
    layout()->activate();
    previewPlace_->layout()->activate();
    // Cleared before the early return, so that without a selection tool or a page no entries
    // remain from an earlier run.
    entries_.clear();
    auto* pointer = document_ ? dynamic_cast<CSelectTool*>(document_->Tool(0)) : nullptr;
    if (!pointer || !document_->CurrPage())
        return;
    Rect page = document_->CurrPage()->SlotRect(0);
    const int32_t pageWidth = page.right - page.left;
    const int32_t pageHeight = page.bottom - page.top;
    const QSize pane = preview_->size().expandedTo(preview_->minimumSize());
    previewRect_ = Rect{0, 0, pane.width(), pane.height()};
    // A wide page gets large margins above and below, any other page, a square one included, at
    // the sides. A pane of 220 by 120 leaves 200 by 66 or 186 by 100.
    if (pageWidth > pageHeight) {
        previewRect_.left += 10, previewRect_.right -= 10, previewRect_.top += 27, previewRect_.bottom -= 27;
    } else {
        previewRect_.left += 17, previewRect_.right -= 17, previewRect_.top += 10, previewRect_.bottom -= 10;
    }
    // The origin lies one pixel inside the outline and the usable size is two less, which keeps
    // frames on the page within its border. Width and height are scaled separately.
    origin_ = Point{previewRect_.left + 1, previewRect_.top + 1};
    const int32_t previewWidth = previewRect_.right - previewRect_.left - 2;
    const int32_t previewHeight = previewRect_.bottom - previewRect_.top - 2;
    // The anchor, leftmost and topmost values are positions in the selection, and ComputeOffsets
    // uses them as indices into entries_.
    anchor_ = pointer->GetAnchorIndex();
    pointer->FindLeftmostAndTopmost(&leftmost_, &topmost_);
    for (int32_t i = 0; i < pointer->SelectionCount(); ++i) {
        const CFrame* frame = pointer->SelectedAt(i);
        AlignEntry e{};
        // A frame that belongs to a group counts as the group and takes its bounds below, whatever
        // its own type is.
        e.kind = frame->GetGroupId(-1) != 0 ? int16_t(kFrameGroup) : frame->GetType();
        Rect r;
        pointer->GetFrameOrGroupBounds(frame, &r);
        e.bounds = Rect{Scale(r.left - page.left, pageWidth, previewWidth),
                        Scale(r.top - page.top, pageHeight, previewHeight),
                        Scale(r.right - page.left, pageWidth, previewWidth),
                        Scale(r.bottom - page.top, pageHeight, previewHeight)};
        e.lineStyle = frame->attr.geometry.style;
        // The signs of width and height carry the line's direction: equal signs fall to the right,
        // so 50 by -20 rises.
        e.lineFalls = (frame->attr.geometry.width >= 0) == (frame->attr.geometry.height >= 0);
        e.arcAngle = frame->attr.geometry.angle;
        // Repeated members are recognized by equal scaled bounds, not by group id. The first one
        // keeps its kind and is the one drawn.
        if (e.kind == kFrameGroup)
            for (const AlignEntry& earlier : entries_)
                if (earlier.kind == kFrameGroup && earlier.bounds == e.bounds) {
                    e.kind = -1;
                    break;
                }
        // Each selected frame adds one entry, duplicates too. Leaving one out would shift the
        // positions that the anchor, leftmost and topmost values refer to.
        entries_.push_back(e);
    }
}

void CDlgAlign::ComputeOffsets() {
    if (entries_.empty())
        return;
    const bool toFirst = data.toFirst != 0;
    // With "To First" both directions refer to the anchor. Otherwise the leftmost frame guides the
    // horizontal shift and the topmost the vertical one, and these may be different frames.
    const Rect& h = entries_[size_t(toFirst ? anchor_ : leftmost_)].bounds;
    const Rect& v = entries_[size_t(toFirst ? anchor_ : topmost_)].bounds;
    for (size_t i = 0; i < entries_.size(); ++i) {
        AlignEntry& e = entries_[i];
        const Rect& b = e.bounds;
        // Shifts start from zero and from the unmoved bounds, so repeated clicks do not add up.
        e.dx = e.dy = 0;
        if (toFirst && int32_t(i) == anchor_)
            continue;
        switch (data.horizontal) {
        case 1: e.dx = int16_t(h.left - b.left); break;
        // Half the widths are compared to bring the centers together. For a reference from 20 to
        // 60 and an entry from 100 to 120 this is 20 - 10 + 20 - 100 = -70, which puts the entry
        // at 30 to 50, around the same center 40.
        case 2: e.dx = int16_t((h.right - h.left) / 2 - (b.right - b.left) / 2 + h.left - b.left); break;
        // With the same reference, an entry from 100 to 150 moves by -90 to 10 to 60: right sides
        // meet and the width stays.
        case 3: e.dx = int16_t(h.right - b.right); break;
        default: break;
        }
        switch (data.vertical) {
        case 1: e.dy = int16_t(v.top - b.top); break;
        case 2: e.dy = int16_t((v.bottom - v.top) / 2 - (b.bottom - b.top) / 2 + v.top - b.top); break;
        case 3: e.dy = int16_t(v.bottom - b.bottom); break;
        default: break;
        }
    }
}

// The choices go into data at the click, not at OK, and nothing here takes them back on Cancel.
// The caller has to go by the result of DoModal.
void CDlgAlign::TakeChoices() {
    for (int i = 0; i < 4; ++i) {
        if (horizontal_[i]->isChecked())
            data.horizontal = i;
        if (vertical_[i]->isChecked())
            data.vertical = i;
    }
    data.toFirst = toFirst_->isChecked() ? 1 : 0;
    if (preview_)
        preview_->repaint();
}

int CDlgAlign::DoModal() {
    // Run at each opening, because the selection and the page may have changed since the last one.
    InitDialog();
    return RunModalDialog(*this);
}
