/*
 * Edits tab stops, indents and the right margin on a ruler and in the fields beside it. Dialog and
 * ruler share one set of data, one current stop and one selection, to which the ruler holds
 * pointers. A drag writes the data and announces itself, which refreshes the fields; typing goes
 * the other way, through ReadCurrentTab to the ruler's ApplyValue. Markers are drawn by toggling
 * pixels, so a change first draws the marker with its old values to remove it, then with the new
 * ones. A free slot has position -1. SetTabs comes before DoModal, which connects the ruler to the
 * data.
 */
#include "dialogs/tabs_dlg.h"

#include "dialogs/modal_dialog.h"
#include "dialogs/pickers.h"
#include "dialogs/repeat_button.h"
#include "dialogs/value_record.h"
#include "editor/labels_doc.h"
#include "editor/ruler_scale.h"
#include "host/draw_context.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kEdgeScrollMs = 50;
// Picture slots: right margin, first line, left indent, left, centre and
// right tab (resources 26043-26048).
constexpr int kRightMarginPicture = 0;
constexpr int kFirstLinePicture = 1;
constexpr int kLeftIndentPicture = 2;
constexpr int kLeftTabPicture = 3;
constexpr int kCenterTabPicture = 4;
constexpr int kRightTabPicture = 5;

// Kind combo items 0 left, 1 centre, 2 right; the stop's kind bits.
constexpr uint8_t kKindOfItem[3] = {kTabLeft, kTabCenter, kTabRight};

// The low three bits hold the alignment; the others, such as the 0x08 set by SetTabs, are masked
// off. An unknown alignment counts as left.
int ItemOfKind(uint8_t kind) {
    switch (kind & 7) {
    case kTabCenter: return 1;
    case kTabRight: return 2;
    default: return 0;
    }
}

// Our marker pictures: black shapes on white, 9 pixels wide.
QImage MarkerPicture(int which) {
    QImage image(9, which <= kLeftIndentPicture ? 6 : 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    // The last pixel indexes rather than the sizes: 8 for a width of 9, so the shapes touch both
    // edges.
    const int w = image.width() - 1;
    const int h = image.height() - 1;
    switch (which) {
    case kRightMarginPicture: p.drawPolygon(QPolygon({QPoint(w, 0), QPoint(w, h), QPoint(0, h)})); break;
    case kFirstLinePicture: p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(w, 0), QPoint(0, h)})); break;
    case kLeftIndentPicture: p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(w, h), QPoint(0, h)})); break;
    case kLeftTabPicture:
        p.drawLine(1, 0, 1, h);
        p.drawLine(1, h, w, h);
        break;
    case kCenterTabPicture:
        p.drawLine(w / 2, 0, w / 2, h);
        p.drawLine(0, h, w, h);
        break;
    default:
        p.drawLine(w - 1, 0, w - 1, h);
        p.drawLine(0, h, w - 1, h);
        break;
    }
    // The painter has to let go of the image before it is returned.
    p.end();
    return image;
}

// The low end is applied last and wins when the range is inverted: 50 held between 60 and 40 gives
// 60. That can happen for tabs when the margins are closer together than the two gaps.
int32_t Hold(int32_t value, int32_t low, int32_t high) {
    if (value > high)
        value = high;
    if (value < low)
        value = low;
    return value;
}

// Control ids.
constexpr int kRulerId = 1291;
constexpr int kPositionId = 1286;
constexpr int kAddId = 1019;
constexpr int kDeleteId = 1021;
constexpr int kClearAllId = 1285;
constexpr int kBackId = 1289;
constexpr int kForwardId = 1290;

}  // namespace

// The limits depend on one another: the right margin stays between left indent and text width, the
// first line between left indent and right margin, and the left indent between 0 and the right
// margin. A tab keeps a gap from both sides. The range is the same for every tab slot, so callers
// pass 0 for a tab that has no slot yet.
int32_t LimitMarkerPosition(const TabsData& d, int16_t marker, int32_t position) {
    switch (marker) {
    case kRightMarginMarker: return Hold(position, d.leftIndent, d.textWidth);
    case kFirstLineMarker: return Hold(position, d.leftIndent, d.rightMargin);
    case kLeftIndentMarker: return Hold(position, 0, d.rightMargin);
    default: return Hold(position, d.leftIndent + kTabMarginGap, d.rightMargin - kTabMarginGap);
    }
}

namespace {

// Whether any used slot lies within the nearness of the position; every
// slot counts, also those behind an emptied one.
bool NearUsedTab(const TabStopBlock& tabs, int32_t position) {
    for (const TabStop& stop : tabs.stops)
        if (stop.position != -1 && std::abs(stop.position - position) <= kTabNearness)
            return true;
    return false;
}

// Slots are filled in order of freedom, not of position, so the stops may be unsorted. With -1,
// meaning all slots are taken, the callers add nothing.
int FirstEmptySlot(const TabStopBlock& tabs) {
    for (int i = 0; i < kTabStopCount; ++i)
        if (tabs.stops[size_t(i)].position == -1)
            return i;
    return -1;
}

// The inUse flag is worked out anew from this after a tab is removed.
bool AnyUsedSlot(const TabStopBlock& tabs) {
    for (const TabStop& stop : tabs.stops)
        if (stop.position != -1)
            return true;
    return false;
}

}  // namespace

// ---- ruler ----

CTabRuler::CTabRuler(QWidget* parent) : host::SurfaceWidget(parent), edgeTimer_(new QTimer(this)) {
    setMinimumSize(360, 40);
    for (int i = 0; i < 6; ++i)
        pictures_[size_t(i)] = MarkerPicture(i);
    edgeTimer_->setInterval(kEdgeScrollMs);
    connect(edgeTimer_, &QTimer::timeout, this, [this] { EdgeScroll(); });
}

// Keeps pointers, not copies: the ruler and its owner see each other's changes at once, and the
// data must live as long as the ruler uses it.
void CTabRuler::Setup(CLabelsDoc* document, TabsData* data, TabStop* current, int16_t* selected,
                      int16_t unit) {
    document_ = document;
    data_ = data;
    current_ = current;
    selected_ = selected;
    unit_ = unit;
    invalidateAll();
}

// Slots are numbered from 0; the three margin markers are numbered below them. The default case
// must be given a valid slot.
int32_t CTabRuler::MarkerPosition(int16_t marker) const {
    switch (marker) {
    case kRightMarginMarker: return data_->rightMargin;
    case kFirstLineMarker: return data_->firstIndent;
    case kLeftIndentMarker: return data_->leftIndent;
    default: return data_->tabs.stops[size_t(marker)].position;
    }
}

const QImage& CTabRuler::Picture(int16_t marker) const {
    switch (marker) {
    case kRightMarginMarker: return pictures_[kRightMarginPicture];
    case kFirstLineMarker: return pictures_[kFirstLinePicture];
    case kLeftIndentMarker: return pictures_[kLeftIndentPicture];
    default: {
        const uint8_t kind = data_->tabs.stops[size_t(marker)].kind & 7;
        return pictures_[size_t(kind == kTabCenter  ? kCenterTabPicture
                                : kind == kTabRight ? kRightTabPicture
                                                    : kLeftTabPicture)];
    }
    }
}

// Places each picture so that its meaningful edge or middle lies on the position. With a picture 9
// wide and x at 100, the right margin covers 92 to 100, the two indents 99 to 107 and a tab 96 to
// 104. The first line sits above the ruler's line and the left indent below it, so both can be
// grabbed when they share a position.
QRect CTabRuler::MarkerRect(int16_t marker) const {
    const QImage& picture = Picture(marker);
    const int w = picture.width();
    const int h = picture.height();
    const int x = XOf(MarkerPosition(marker));
    const int line = MarkerLine();
    switch (marker) {
    case kRightMarginMarker: return QRect(x - w + 1, line - h / 2, w, h);
    case kFirstLineMarker: return QRect(x - 1, line - h, w, h);
    case kLeftIndentMarker: return QRect(x - 1, line, w, h);
    default: return QRect(x - (w - 1) / 2, line - h / 2, w, h);
    }
}

// Toggles a marker: one call shows it, and a second with the same position, kind and selection
// takes it off. Callers therefore call it before and after a change. An emptied slot draws
// nothing, so a marker must be taken off before its position becomes -1.
void CTabRuler::DrawMarker(int16_t marker) {
    if (!data_ || marker < kRightMarginMarker || marker >= kTabStopCount)
        return;
    if (marker >= 0 && data_->tabs.stops[size_t(marker)].position == -1)
        return;
    const QRect r = MarkerRect(marker);
    const QImage& picture = Picture(marker);
    // Either operation undoes itself when drawn again.
    const uint32_t rop = selected_ && marker == *selected_ ? host::blit::Invert : host::blit::NotXor;
    drawContext().stretchImage(r.x(), r.y(), r.width(), r.height(), picture, 0, 0, picture.width(),
                               picture.height(), rop);
    update(r);
}

void CTabRuler::drawSurface(host::DrawContext& dc, const host::Region&) {
    const Rect client{0, 0, width(), height()};
    const QColor window = palette().color(QPalette::Base);
    dc.fillRect(client, host::Brush::solid(MakeColorRef(uint8_t(window.red()), uint8_t(window.green()),
                                                        uint8_t(window.blue()))));
    host::Pen black;
    const host::Pen previousPen = dc.setPen(black);
    dc.moveTo(0, client.bottom / 2);
    dc.lineTo(client.right, client.bottom / 2);
    // Before Setup there is only the line to show.
    if (!data_) {
        dc.setPen(previousPen);
        return;
    }
    host::FontSpec font;
    std::strcpy(font.face, "Small Fonts");
    font.height = -9;
    const host::FontSpec previousFont = dc.setFont(font);
    const uint32_t align = dc.setTextAlign(host::kTextAlignCenter | host::kTextAlignBaseline);
    dc.setBkMode(host::BkMode::Transparent);
    RulerScale scale;
    scale.dc = &dc;
    scale.band = client;
    scale.orientation = 1;
    scale.unit = unit_;
    scale.zoom = 100;
    // Scrolling moves the origin of the scale, while its start stays at the inset.
    scale.origin = kInset + scrollOffset_;
    scale.start = kInset;
    scale.end = client.right;
    DrawRulerScale(scale);
    dc.setTextAlign(align);
    dc.setFont(previousFont);
    dc.setPen(previousPen);
    // The markers toggle pixels, so they are drawn once each, after the background and the scale
    // are complete.
    for (int16_t marker = kRightMarginMarker; marker < kTabStopCount; ++marker)
        DrawMarker(marker);
}

void CTabRuler::Announce() {
    if (preview_)
        preview_();
}

void CTabRuler::Select(int16_t marker) {
    if (!selected_ || *selected_ == marker)
        return;
    const int16_t old = *selected_;
    // The first two calls take both markers off as they were drawn under the old selection; the
    // two after the change put them back, as selection decides the raster operation.
    DrawMarker(old);
    DrawMarker(marker);
    *selected_ = marker;
    DrawMarker(old);
    DrawMarker(marker);
}

// Stores the position as it is given; the callers limit it first. The alignment matters for tabs
// only.
void CTabRuler::ApplyValue(int16_t marker, int32_t position, int alignment) {
    if (!data_ || marker < kRightMarginMarker || marker >= kTabStopCount)
        return;
    DrawMarker(marker);
    switch (marker) {
    case kRightMarginMarker: data_->rightMargin = int16_t(position); break;
    case kFirstLineMarker: data_->firstIndent = int16_t(position); break;
    case kLeftIndentMarker: {
        // The first line moves along with the left indent.
        const int32_t delta = position - data_->leftIndent;
        // The new left indent must be stored before the first line is limited, as it is the lower
        // end of that range. When it goes from 36 to 50, a first line at 54 goes to 68, unless the
        // right margin stops it.
        data_->leftIndent = int16_t(position);
        DrawMarker(kFirstLineMarker);
        data_->firstIndent =
            int16_t(LimitMarkerPosition(*data_, kFirstLineMarker, data_->firstIndent + delta));
        DrawMarker(kFirstLineMarker);
        break;
    }
    default: {
        TabStop& stop = data_->tabs.stops[size_t(marker)];
        stop.position = int16_t(position);
        // Only the low three bits change: 0x09 with alignment 2 becomes 0x0A.
        stop.kind = uint8_t((stop.kind & ~7) | (alignment & 7));
        break;
    }
    }
    DrawMarker(marker);
}

// Moves the view without checking any limit; that is up to the callers. The offset goes below 0 as
// later parts of the text width come into view.
void CTabRuler::Scroll(int32_t delta) {
    scrollOffset_ += delta;
    invalidateAll();
    update();
}

// The margin markers are tried first, so one that lies over a tab gets the click. Among
// overlapping tabs the lowest slot wins.
int16_t CTabRuler::HitMarker(const QPoint& point) const {
    for (int16_t marker : {kRightMarginMarker, kFirstLineMarker, kLeftIndentMarker})
        if (MarkerRect(marker).contains(point))
            return marker;
    for (int16_t slot = 0; slot < kTabStopCount; ++slot)
        if (data_->tabs.stops[size_t(slot)].position != -1 && MarkerRect(slot).contains(point))
            return slot;
    return kNoMarker;
}

void CTabRuler::mousePressEvent(QMouseEvent* event) {
    if (!data_ || event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const int16_t hit = HitMarker(point);
    if (hit != kNoMarker) {
        Select(hit);
        current_->position = int16_t(MarkerPosition(hit));
        current_->kind = hit >= 0 ? uint8_t(data_->tabs.stops[size_t(hit)].kind & 7) : 0;
        // How far the marker's position lies from the pointer: 3 for a marker at 100 grabbed at
        // 97.
        grabOffset_ = MarkerPosition(hit) - (point.x() - scrollOffset_ - kInset);
        dragging_ = true;
        shownRemoved_ = false;
        lastPointer_ = point;
        Announce();
        return;
    }
    // A press on free ground drops the selection and puts a new tab of the current kind there. The
    // new tab is neither selected nor dragged, and with all slots taken only the selection
    // changes.
    Select(kNoMarker);
    const int slot = FirstEmptySlot(data_->tabs);
    if (slot < 0)
        return;
    grabOffset_ = 0;
    const int32_t position = LimitMarkerPosition(*data_, 0, PositionOf(point.x()));
    TabStop& stop = data_->tabs.stops[size_t(slot)];
    stop.position = int16_t(position);
    stop.kind = uint8_t((stop.kind & ~7) | (current_->kind & 7));
    data_->tabs.inUse = 1;
    // The slot was empty and had no marker to take off, so one call is enough.
    DrawMarker(int16_t(slot));
}

// Serves both mouse moves and the edge timer. Margins cannot be pulled off the ruler, so for them
// the height of the pointer does not matter.
void CTabRuler::DragTo(const QPoint& point) {
    const int16_t marker = *selected_;
    const bool inside = point.y() >= 0 && point.y() < height();
    if (marker >= 0 && !inside) {
        // A tab pulled off the ruler shows removed while it is outside.
        if (!shownRemoved_) {
            // Only the picture goes; the slot keeps its position until the button is released, so
            // the tab can still be brought back.
            DrawMarker(marker);
            shownRemoved_ = true;
        }
        return;
    }
    const int32_t position = LimitMarkerPosition(*data_, marker, PositionOf(point.x()));
    if (shownRemoved_) {
        // The marker is already off the ruler. ApplyValue would begin by toggling it and so show
        // it at the old place; storing the position and drawing once avoids that.
        data_->tabs.stops[size_t(marker)].position = int16_t(position);
        shownRemoved_ = false;
        DrawMarker(marker);
    } else {
        ApplyValue(marker, position, current_->kind & 7);
    }
    current_->position = int16_t(position);
    Announce();
}

void CTabRuler::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !selected_ || *selected_ == kNoMarker)
        return;
    lastPointer_ = event->position().toPoint();
    DragTo(lastPointer_);
    // A pointer resting beside the ruler sends no more moves, so the timer keeps the scrolling
    // going until it comes back or the button is released.
    const bool beside = lastPointer_.x() < 0 || lastPointer_.x() >= width();
    if (beside && !edgeTimer_->isActive())
        edgeTimer_->start();
    else if (!beside)
        edgeTimer_->stop();
}

void CTabRuler::EdgeScroll() {
    if (!dragging_) {
        edgeTimer_->stop();
        return;
    }
    // The position at the right inset. With a width of 400, an inset of 10 and an offset of -50 it
    // is 440, and scrolling on is allowed while that is less than the text width plus the inset.
    const int32_t visibleEnd = width() - kInset - scrollOffset_;
    if (lastPointer_.x() < 0 && scrollOffset_ < 0)
        Scroll(kScrollStep);
    else if (lastPointer_.x() >= width() && visibleEnd < data_->textWidth + kInset)
        Scroll(-kScrollStep);
    else
        return;
    // The pointer has not moved, but another position now lies under it, so the marker has to
    // follow.
    DragTo(lastPointer_);
}

void CTabRuler::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    edgeTimer_->stop();
    const QPoint point = event->position().toPoint();
    const int16_t marker = *selected_;
    if (marker == kNoMarker)
        return;
    const bool inside = point.y() >= 0 && point.y() < height();
    // A margin is kept wherever the button is released, a tab only when it is released within the
    // ruler's height.
    if (inside || marker < 0) {
        const int32_t position = LimitMarkerPosition(*data_, marker, PositionOf(point.x()));
        if (shownRemoved_) {
            data_->tabs.stops[size_t(marker)].position = int16_t(position);
            shownRemoved_ = false;
            DrawMarker(marker);
        } else {
            ApplyValue(marker, position, current_->kind & 7);
        }
        current_->position = int16_t(position);
        Announce();
        return;
    }
    // Released off the ruler: the tab is gone.
    if (!shownRemoved_)
        DrawMarker(marker);
    shownRemoved_ = false;
    // Comes after the marker is taken off, as DrawMarker skips slots at -1. The selection is then
    // cleared directly, since Select would toggle a marker that is already gone.
    data_->tabs.stops[size_t(marker)].position = -1;
    *selected_ = kNoMarker;
    data_->tabs.inUse = AnyUsedSlot(data_->tabs) ? 1 : 0;
    Announce();
}

// ---- dialog ----

CDlgTabs::CDlgTabs(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Tabs"));
    ruler_ = new CTabRuler(this);
    SetControlId(ruler_, kRulerId);
    // Made in the order they are laid out, which Tab follows.
    back_ = new CRepeatButton(this);
    SetControlId(back_, kBackId);
    forward_ = new CRepeatButton(this);
    SetControlId(forward_, kForwardId);
    kind_ = new CBitmapTextCombo(this);
    kind_->setObjectName(QStringLiteral("kindCombo"));
    position_ = new QLineEdit(this);
    SetControlId(position_, kPositionId);
    add_ = new QPushButton(QStringLiteral("Add"), this);
    SetControlId(add_, kAddId);
    delete_ = new QPushButton(QStringLiteral("Delete"), this);
    SetControlId(delete_, kDeleteId);
    clearAll_ = new QPushButton(QStringLiteral("Clear All"), this);
    SetControlId(clearAll_, kClearAllId);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok_, kOkId);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel_, kCancelId);

    auto* grid = new QGridLayout(this);
    grid->addWidget(back_, 0, 0);
    grid->addWidget(ruler_, 0, 1, 1, 4);
    grid->addWidget(forward_, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("Alignment :"), this), 1, 1);
    grid->addWidget(kind_, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Position :"), this), 2, 1);
    grid->addWidget(position_, 2, 2);
    grid->addWidget(add_, 1, 3);
    grid->addWidget(delete_, 2, 3);
    grid->addWidget(clearAll_, 3, 3);
    grid->addWidget(ok_, 1, 4);
    grid->addWidget(cancel_, 2, 4);

    ruler_->SetPreviewHandler([this] { ShowCurrentTab(); });
    // textEdited and, below, activated come from the user only, so filling the controls from code
    // does not write back into the data.
    connect(position_, &QLineEdit::textEdited, this, [this] { ReadCurrentTab(); });
    connect(kind_, &QComboBox::activated, this, [this](int item) { OnKindChosen(item); });
    connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(delete_, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(clearAll_, &QPushButton::clicked, this, [this] { OnClearAll(); });
    for (CRepeatButton* button : {back_, forward_})
        connect(button, &CRepeatButton::tabScrollPressed, this, [this](int id) { OnScroll(id); });
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

void CDlgTabs::SetTabs(const TabStopBlock& tabs, int16_t textWidth, int16_t firstIndent, int16_t leftIndent,
                       int16_t rightMargin, CLabelsDoc* document) {
    data.tabs = tabs;
    data.textWidth = textWidth;
    data.firstIndent = firstIndent;
    data.leftIndent = leftIndent;
    data.rightMargin = rightMargin;
    document_ = document;
    unit_ = document ? int16_t(document->horizontalRulerUnitPref) : 0;
    // With inUse at 0 every slot is freed, whatever its position. Otherwise a stop at 0 is freed
    // and one at 36 stays.
    for (TabStop& stop : data.tabs.stops) {
        // The engine counts a position of 0 or less as a free slot too.
        if (tabs.inUse == 0 || stop.position <= 0)
            stop.position = -1;
        stop.leader = ' ';
        stop.kind = uint8_t(stop.kind | 0x08);
    }
}

int CDlgTabs::DoModal() {
    current = TabStop{};
    current.position = 0;
    current.kind = kTabLeft;
    selected = kNoMarker;
    // Hands out pointers to the dialog's own members, which ties the ruler to this dialog's data,
    // current stop and selection.
    ruler_->Setup(document_, &data, &current, &selected, unit_);
    // In the order of the picture slots, as each label is paired with the picture of the same
    // index.
    const char* labels[6] = {"Right margin", "First line", "Left margin",
                             "Left tab",     "Center tab", "Right tab"};
    QStringList texts;
    std::vector<QImage> pictures;
    for (int i = 0; i < 6; ++i) {
        texts << QString::fromLatin1(labels[i]);
        pictures.push_back(MarkerPicture(i));
    }
    kind_->Setup(3, 3, pictures, texts);
    // These ids come back in tabScrollPressed and tell OnScroll the direction, so they must match
    // the ones it compares with.
    back_->Setup(25, 1289);
    forward_->Setup(25, 1290);
    back_->setIcon(QPixmap::fromImage(MarkerPicture(kFirstLinePicture).transformed(QTransform().rotate(90))));
    forward_->setIcon(
        QPixmap::fromImage(MarkerPicture(kFirstLinePicture).transformed(QTransform().rotate(-90))));
    ShowCurrentTab();
    // A position is what a user comes to type.
    position_->setFocus();
    // Edits go into data as they are made and Cancel does not take them back; the result tells the
    // caller whether to use them.
    return RunModalDialog(*this);
}

void CDlgTabs::ShowCurrentTab() {
    // While this is set, ReadCurrentTab ignores changes, so the rounded text cannot replace the
    // exact position.
    showing_ = true;
    if (selected >= kRightMarginMarker && selected <= kLeftIndentMarker)
        kind_->SetSelection(selected);
    else
        kind_->SetSelection(ItemOfKind(current.kind));
    // Positions are in points and are shown in the ruler's unit with three significant digits:
    // where a unit has 72 points, 100 shows as 1.39.
    const double shown = current.position / PointsPerUnit(unit_);
    position_->setText(QString::asprintf("%.3g", shown));
    showing_ = false;
}

void CDlgTabs::ReadCurrentTab() {
    if (showing_)
        return;
    const int item = kind_->Selection();
    if (item >= 0 && item < 3)
        current.kind = kKindOfItem[item];
    // Unparsable text reads as 0, as atof does.
    const double read = std::atof(position_->text().toLatin1().constData());
    // The fraction of a point is cut off towards zero: 1.39 at 72 points a unit is 100.08 and
    // gives 100.
    current.position = int16_t(std::trunc(read * PointsPerUnit(unit_)));
    // Without a selected marker the input only sets the current stop, which Add uses later.
    if (ruler_->Dragging() || selected == kNoMarker)
        return;
    // The marker gets the limited position, while the current stop and the text keep what was
    // typed, so a number can be entered digit by digit without being rewritten.
    const int32_t position = LimitMarkerPosition(data, selected, current.position);
    ruler_->ApplyValue(selected, position, current.kind & 7);
}

void CDlgTabs::OnAdd() {
    const int32_t position = LimitMarkerPosition(data, 0, current.position);
    // A tab too close to an existing one is not added, and a distance of exactly the nearness
    // counts as too close.
    if (NearUsedTab(data.tabs, position))
        return;
    const int slot = FirstEmptySlot(data.tabs);
    if (slot < 0)
        return;
    TabStop& stop = data.tabs.stops[size_t(slot)];
    stop.position = int16_t(position);
    stop.kind = uint8_t((stop.kind & ~7) | (current.kind & 7));
    data.tabs.inUse = 1;
    ruler_->DrawMarker(int16_t(slot));
}

void CDlgTabs::OnDelete() {
    // Only a tab goes; the margins stay where they are.
    if (selected < 0)
        return;
    const int16_t slot = selected;
    // Must come before both changes below: the marker's place depends on the slot's position, and
    // its raster operation on the selection.
    ruler_->DrawMarker(slot);
    data.tabs.stops[size_t(slot)].position = -1;
    selected = kNoMarker;
    data.tabs.inUse = AnyUsedSlot(data.tabs) ? 1 : 0;
    current.position = -1;
    ShowCurrentTab();
}

void CDlgTabs::OnClearAll() {
    for (TabStop& stop : data.tabs.stops)
        stop.position = -1;
    data.tabs.inUse = 0;
    selected = kNoMarker;
    // All markers go at once, so the whole ruler is redrawn instead of each marker being toggled.
    // The current stop stays, and with it the text in the position box.
    ruler_->invalidateAll();
    ruler_->update();
}

void CDlgTabs::OnKindChosen(int item) {
    if (item < 0 || item >= 3)
        return;
    current.kind = kKindOfItem[item];
    // A margin has no alignment, so choosing one lets go of the margin and keeps the kind for the
    // next tab.
    if (selected >= kRightMarginMarker && selected <= kLeftIndentMarker) {
        ruler_->Select(kNoMarker);
        return;
    }
    // The position is passed back unchanged; only the kind, and with it the picture, is replaced.
    if (selected >= 0)
        ruler_->ApplyValue(selected, data.tabs.stops[size_t(selected)].position, current.kind);
}

void CDlgTabs::OnScroll(int id) {
    // Uses the same limits as the edge scrolling: back until the offset is 0 again, forward until
    // the end of the text width plus the inset is in view.
    const int32_t visibleEnd = ruler_->width() - CTabRuler::kInset - ruler_->ScrollOffset();
    if (id == 1289 && ruler_->ScrollOffset() < 0)
        ruler_->Scroll(CTabRuler::kScrollStep);
    else if (id == 1290 && visibleEnd < data.textWidth + CTabRuler::kInset)
        ruler_->Scroll(-CTabRuler::kScrollStep);
}
