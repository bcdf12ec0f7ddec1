/*
 * Keeps picture_ in step with the engine's view, and paintEvent then only copies that picture to
 * the viewport. Input from the scroll bar, the wheel and the drag timer changes top_, mostly
 * through Scroll and SetTop, and DrawRows then fetches the rows it needs. Setup has to run first,
 * because row height, row count and menu come from it and resize events before it are passed over.
 * The scroll bar follows top_, with settingBar_ marking the list's own changes to it. The
 * rowSelected signal comes from pointer input alone, so a document that calls SelectRow does not
 * hear its own choice back.
 */
#include "dbforms/brs_list_box.h"

#include "dbengine/db_engine.h"
#include "dbengine/field_table.h"
#include "dbforms/db_document.h"
#include "host/busy_gate.h"
#include "host/command_target.h"
#include "host/cp1252.h"
#include "platform/dates.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

// Here visible counts a cut last row too, and a page keeps one row of the old page in sight. With
// count 100 and visible 10, a page down from 20 gives 29 and a page up from 29 gives 20; a page
// down from 85 would pass the end (99 < 103) and stops at 90.
int32_t ScrolledTopRow(int32_t code, int32_t top, int32_t visible, int32_t count, int32_t partial,
                       int32_t thumb) {
    switch (code) {
    case ListLineUp: return top > 0 ? top - 1 : top;
    // A cut last row allows one step more: with count 100, visible 10 and partial 1, top 90 still
    // goes to 91, which brings row 99 whole into view.
    case ListLineDown: return top < count - visible + partial ? top + 1 : std::max(0, count - visible);
    case ListPageUp: return std::max(0, top - visible + 1);
    case ListPageDown:
        return count - 1 < top + 2 * visible - 2 ? std::max(0, count - visible) : top + visible - 1;
    case ListTop: return 0;
    case ListBottom: return std::max(0, count - visible);
    case ListThumbPosition:
    case ListThumbTrack: return thumb;
    default: return top;
    }
}

CBrsListBox::CBrsListBox(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QString::number(kControlId));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers the whole viewport, so Qt need not erase it first; that avoids flicker.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Qt emits actionTriggered before the bar takes its new value, which lets OnScrollAction still
    // put its own position there.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &CBrsListBox::OnScrollAction);
    connect(&dragTimer_, &QTimer::timeout, this, &CBrsListBox::OnDragTick);
}

CBrsListBox::~CBrsListBox() = default;

void CBrsListBox::SetDocument(CDBDocument* document) { document_ = document; }

// Starts the list afresh at row 0 and forgets the prefetched range. The first row is selected
// without a signal, so the caller has to show that record itself.
void CBrsListBox::Setup(int32_t rowCount, bool takeFocus) {
    rowHeight_ = std::max(1, fontMetrics().height());
    count_ = std::max(0, rowCount);
    top_ = 0;
    cacheFirst_ = cacheLast_ = 0;
    takeFocus_ = takeFocus;
    if (!takeFocus)
        setFocusPolicy(Qt::NoFocus);
    CountVisibleRows();
    if (count_ > 0)
        selected_ = 0;
    UpdateScrollBar();

    delete browseMenu_;
    browseMenu_ = new QMenu(this);
    // The command id carries the list position less one: position 1 becomes kFirstBrowseCommand +
    // 0. The document subtracts the same base to get the index for SetBrowseField.
    for (int32_t pos = 1; pos <= FieldListCount(FieldListSort); ++pos) {
        char name[kFieldNameBufferSize];
        FieldName(FieldAtListPos(pos, FieldListSort), name, NumberUnnamed::kYes, InBrackets::kNo);
        QAction* action = browseMenu_->addAction(host::FromCp1252(name));
        action->setCheckable(true);
        host::SetCommandId(action, kFirstBrowseCommand + pos - 1);
    }
    // Check marks are asked for each time the menu opens, because the browse field belongs to the
    // document's header and can change between two openings.
    connect(browseMenu_, &QMenu::aboutToShow, this, [this] {
        for (QAction* action : browseMenu_->actions()) {
            host::CommandState state;
            if (document_)
                document_->OnUpdateCommand(host::CommandId(action), state);
            action->setChecked(state.check == 1);
            action->setEnabled(state.enabled);
        }
    });
    connect(browseMenu_, &QMenu::triggered, this, [this](QAction* action) {
        if (document_)
            document_->OnCommand(host::CommandId(action));
    });
    setupDone_ = true;
}

// Counts the rows the client height holds; a cut last row is given up by
// shrinking the control to whole rows.
void CBrsListBox::CountVisibleRows() {
    // With a height of 205 and rows of 20 there are 10 whole rows and a cut one: visible_ is 11
    // and partial_ 1. The control then loses 205 - 200 = 5 pixels and the second count gives 10
    // and 0. It counts again instead of assuming this, as size limits can hold the resize back.
    // While shrinking_ is set, the nested resizeEvent returns at once.
    const int h = viewport()->height();
    visible_ = h / rowHeight_;
    partial_ = h % rowHeight_ != 0 ? 1 : 0;
    visible_ += partial_;
    if (partial_ && visible_ > 1 && !shrinking_) {
        shrinking_ = true;
        resize(width(), height() - (h - (visible_ - 1) * rowHeight_));
        shrinking_ = false;
        visible_ = viewport()->height() / rowHeight_;
        partial_ = viewport()->height() % rowHeight_ != 0 ? 1 : 0;
        visible_ += partial_;
    }
}

// The range ends at the last row, not at the last full page. setRange and setValue can both call
// scrollContentsBy, and settingBar_ keeps that from being taken for a scroll by the user.
void CBrsListBox::UpdateScrollBar() {
    settingBar_ = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, count_ - 1));
    bar->setPageStep(std::max(1, visible_));
    bar->setSingleStep(1);
    bar->setValue(std::max(0, top_));
    settingBar_ = false;
}

// Keeps the top row where it can, pulled back so that no blank rows show: from 100 rows to 50 with
// top 80 and 10 visible, the top becomes 40. A selection past the new end becomes -1, and no
// signal is sent.
void CBrsListBox::SetRowCount(int32_t count, bool redraw) {
    count_ = std::max(0, count);
    if (count_ < visible_)
        top_ = 0;
    else
        top_ = std::min(std::max(0, top_), count_ - visible_);
    if (selected_ >= count_)
        selected_ = -1;
    UpdateScrollBar();
    if (redraw)
        RedrawAll();
}

// An empty list keeps its selection and returns it. With 5 rows, asking for row 7 selects row 4
// and returns -2.
int32_t CBrsListBox::SelectRow(int32_t row) {
    const int32_t old = selected_;
    const int32_t clamped = std::clamp(row, 0, std::max(0, count_ - 1));
    if (count_ == 0)
        return old;
    if (clamped != selected_) {
        // selected_ has to change before the redraws, since DrawRow compares each row with it to
        // pick the colours.
        selected_ = clamped;
        RedrawRow(old);
        RedrawRow(clamped);
    }
    return clamped != row ? -2 : old;
}

// Scrolls no further than needed. With 10 visible rows and top 10, row 25 makes the top 16 and so
// stands in the last slot, while row 4 becomes the top itself. A list that fits entirely never
// moves here.
void CBrsListBox::EnsureRowVisible(int32_t row) {
    if (count_ < visible_ || row < 0 || (row >= top_ && row < top_ + visible_))
        return;
    const int32_t top = row >= top_ + visible_ ? row - visible_ + 1 : row;
    SetTop(std::clamp(top, 0, std::max(0, count_ - visible_)), true);
}

void CBrsListBox::RedrawRow(int32_t row) {
    if (row >= top_ && row < top_ + visible_ && row < count_)
        DrawRows(row, row - top_, 1);
}

void CBrsListBox::RedrawAll() {
    DrawRows(std::max(0, top_), 0, visible_);
    viewport()->repaint();
}

void CBrsListBox::Resize(int width, int height) {
    resize(width, height);
    CountVisibleRows();
    UpdateScrollBar();
    RedrawAll();
}

void CBrsListBox::Scroll(int32_t code, int32_t thumb) {
    if (code == ListEndScroll)
        return;
    const int32_t top = ScrolledTopRow(code, top_, visible_, count_, partial_, thumb);
    // Lines and thumb moves shift what is shown; pages redraw every row.
    const bool move =
        code == ListLineUp || code == ListLineDown || code == ListThumbTrack || code == ListThumbPosition;
    if (move) {
        SetTop(top, true);
    } else if (top != top_) {
        top_ = top;
        DrawRows(top_, 0, visible_);
    }
    UpdateScrollBar();
}

void CBrsListBox::OnScrollAction(int action) {
    int32_t code = ListEndScroll;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = ListLineUp; break;
    case QAbstractSlider::SliderSingleStepAdd: code = ListLineDown; break;
    case QAbstractSlider::SliderPageStepSub: code = ListPageUp; break;
    case QAbstractSlider::SliderPageStepAdd: code = ListPageDown; break;
    case QAbstractSlider::SliderToMinimum: code = ListTop; break;
    case QAbstractSlider::SliderToMaximum: code = ListBottom; break;
    case QAbstractSlider::SliderMove: code = ListThumbTrack; break;
    default: return;
    }
    Scroll(code, verticalScrollBar()->sliderPosition());
    // Qt has already moved the slider by its own step, but a page here is visible_ - 1 rows, not
    // the bar's page step. Writing top_ back makes the bar agree with the list.
    verticalScrollBar()->setSliderPosition(top_);
}

void CBrsListBox::scrollContentsBy(int, int) {
    // The bar moved by other means (the wheel): follow it as the thumb.
    if (!settingBar_ && verticalScrollBar()->value() != top_)
        Scroll(ListThumbPosition, verticalScrollBar()->value());
}

// top_ is set before any drawing because DrawRows and PrefetchAround read it. Example with 10
// visible rows of 20 pixels: from top 5 to 7 the picture moves up 40 pixels and only rows 15 and
// 16 are drawn, in slots 8 and 9.
void CBrsListBox::SetTop(int32_t top, bool moveShown) {
    if (top == top_)
        return;
    const int32_t shift = top - top_;
    top_ = top;
    if (moveShown && std::abs(shift) < visible_ && !picture_.isNull()) {
        // Move the rows still shown; draw only the uncovered ones.
        const int dy = -shift * rowHeight_;
        // The painter reads from a copy, as source and target overlap in the same image.
        const QImage before = picture_.copy();
        QPainter painter(&picture_);
        painter.drawImage(0, dy, before);
        painter.end();
        if (shift > 0)
            DrawRows(top_ + visible_ - shift, visible_ - shift, shift);
        else
            DrawRows(top_, 0, -shift);
        viewport()->update();
    } else {
        DrawRows(top_, 0, visible_);
    }
    UpdateScrollBar();
}

CDBEngine* CBrsListBox::Engine() const { return document_ ? document_->Engine() : nullptr; }

bool CBrsListBox::EngineUsable() const {
    if (!document_ || !Engine() || !Engine()->IsOpen())
        return false;
    return document_->Header().damaged == 0 && !Engine()->IsDamaged();
}

// Places the new range around the visible rows with room on both sides. With 10 visible rows and a
// range ending at 43, top 35 needs row 44, so the range starts at 35 + 10 - 23 = 22. Scrolling up
// to top 60 above the range starts it at 37.
void CBrsListBox::PrefetchAround() {
    if (count_ <= kPrefetchFrom)
        return;
    if (top_ >= cacheFirst_ && top_ + visible_ - 1 <= cacheLast_)
        return;
    int32_t first = top_ < cacheFirst_ ? top_ - 23 : top_ + visible_ - 23;
    first = std::max(0, first);
    const int32_t last = std::min(count_, first + kPrefetchRows);
    cacheFirst_ = first;
    cacheLast_ = last;
    Engine()->PrefetchRows(first, last);
}

void CBrsListBox::DrawRows(int32_t first, int32_t firstSlot, int32_t count) {
    const QSize size = viewport()->size();
    if (size.isEmpty())
        return;
    // A new size needs a new picture, so even a request for one row grows to all visible rows.
    // During a busy operation the old picture stays despite its size; paintEvent sees the
    // difference and asks again at the next paint.
    if (picture_.size() != size) {
        if (host::IsBusy() && !picture_.isNull())
            return;
        picture_ = QImage(size, QImage::Format_RGB32);
        picture_.fill(palette().color(QPalette::Base));
        first = std::max(0, top_);
        firstSlot = 0;
        count = visible_;
    }
    // During a long operation the engine is mid-walk: keep the last picture.
    if (host::IsBusy() || !EngineUsable())
        return;
    // The first Bookmark call saves the engine's place and the second restores it. Every early
    // return stands before this pair, so a save is never left without its restore.
    Engine()->Bookmark(false);
    PrefetchAround();
    const int32_t drawn = std::max(0, std::min(count, count_ - first));
    QPainter painter(&picture_);
    painter.setFont(font());
    for (int32_t i = 0; i < drawn; ++i)
        DrawRow(painter, first + i, firstSlot + i);
    // Below the last row: the window colour.
    const int fillFrom = (firstSlot + drawn) * rowHeight_;
    // A request that reaches the last slot clears down to the bottom edge, including any strip
    // below the whole rows. With 3 records in 10 slots of 20 pixels, everything from pixel 60 down
    // is filled.
    const int fillTo = firstSlot + count >= visible_ ? size.height() : (firstSlot + count) * rowHeight_;
    if (fillTo > fillFrom)
        painter.fillRect(0, fillFrom, size.width(), fillTo - fillFrom, palette().color(QPalette::Base));
    painter.end();
    Engine()->Bookmark(true);
    viewport()->update();
}

// A row the engine cannot reach gives an empty text. A date is stored in a form of its own and is
// turned into the header's date format for display.
QString CBrsListBox::RowText(int32_t row) {
    char text[kFieldTextBufferSize] = {};
    if (Engine()->GoToRow(row, SeekIndex::kNo, KeepCurrent::kNo) >= 0) {
        const int32_t field = document_->Header().browseField;
        Engine()->CurrentRecord().GetFieldText(field, text);
        if (field == FieldDate)
            StoredDateToText(text, document_->Header().dateFormat);
    }
    return host::FromCp1252(text);
}

// Fills the whole row first, so nothing of the row drawn there before shines through. The frame
// depends on the focus, which is why both focus events redraw the selected row.
void CBrsListBox::DrawRow(QPainter& painter, int32_t row, int32_t slot) {
    const QRect rect(0, slot * rowHeight_, picture_.width(), rowHeight_);
    const QString text = RowText(row);
    const bool selected = row == selected_;
    painter.fillRect(rect, palette().color(selected ? QPalette::Highlight : QPalette::Base));
    if (selected && hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
    painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(rect.adjusted(kTextInset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void CBrsListBox::paintEvent(QPaintEvent*) {
    if (picture_.size() != viewport()->size())
        DrawRows(std::max(0, top_), 0, visible_);
    QPainter painter(viewport());
    if (picture_.isNull())
        painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    else
        painter.drawImage(0, 0, picture_);
}

void CBrsListBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (shrinking_ || !setupDone_)
        return;
    // Growing can leave blank rows at the end, so the top is pulled back: 30 rows with top 25 and
    // 10 visible give top 20.
    CountVisibleRows();
    if (count_ >= visible_)
        top_ = std::min(std::max(0, top_), count_ - visible_);
    else
        top_ = 0;
    UpdateScrollBar();
    DrawRows(std::max(0, top_), 0, visible_);
}

// A pointer above the rows means the top row, one below them the last row shown. In between, with
// rows of 20 pixels and top 5, y 47 gives row 7; the result may lie past the last record, and
// SelectRow clamps it.
int32_t CBrsListBox::RowAt(int y) const {
    if (y < 0)
        return top_;
    if (y >= visible_ * rowHeight_)
        return std::min(top_ + visible_ - 1, count_ - 1);
    return y / rowHeight_ + top_;
}

void CBrsListBox::SelectFromPointer(int y) {
    if (count_ == 0)
        return;
    const int32_t old = selected_;
    SelectRow(RowAt(y));
    if (selected_ != old)
        emit rowSelected(selected_);
}

// Unlike a drag, a press emits rowSelected even when the row was already selected, so clicking it
// again makes the document load it again.
void CBrsListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (takeFocus_)
        setFocus(Qt::MouseFocusReason);
    dragging_ = true;
    if (count_ == 0)
        return;
    SelectRow(RowAt(int(event->position().y())));
    emit rowSelected(selected_);
}

void CBrsListBox::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return;
    const int y = int(event->position().y());
    SelectFromPointer(y);
    // Each move stops the timer first, so coming back inside ends the scrolling. Outside, the
    // distance sets the speed: 10 pixels beyond the edge tick every 40 ms, 31 pixels every 5 ms.
    StopDrag();
    const int height = viewport()->height();
    int beyond = 0;
    if (y < 0) {
        dragDirection_ = -1;
        beyond = -y;
    } else if (y > height) {
        dragDirection_ = 1;
        beyond = y - height;
    } else {
        return;
    }
    dragTimer_.start(beyond <= kNearEdge ? kSlowTickMs : kFastTickMs);
}

// Each tick selects the row just beyond the edge and scrolls it in: with top 5, 10 visible and
// many rows, going down selects row 15 and sets top 6. It stops by itself once neither the row nor
// the top can change.
void CBrsListBox::OnDragTick() {
    if (dragDirection_ < 0) {
        const int32_t row = std::max(0, top_ - 1);
        if (row == selected_ && top_ == 0) {
            StopDrag();
            return;
        }
        const int32_t old = selected_;
        selected_ = row;
        SetTop(std::min(top_, row), true);
        // SetTop shifts pixels painted before the change, so the old row still looks selected
        // there; both rows are drawn again after it.
        RedrawRow(old);
        RedrawRow(selected_);
    } else {
        const int32_t row = std::min(count_ - 1, top_ + visible_);
        const int32_t top = std::min(top_ + 1, std::max(0, count_ - visible_));
        if (row == selected_ && top == top_) {
            StopDrag();
            return;
        }
        const int32_t old = selected_;
        selected_ = row;
        SetTop(top, true);
        RedrawRow(old);
        RedrawRow(selected_);
    }
    UpdateScrollBar();
    emit rowSelected(selected_);
}

void CBrsListBox::StopDrag() {
    dragTimer_.stop();
    dragDirection_ = 0;
}

void CBrsListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
        StopDrag();
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

// Qt sends the second press of a double click as this event. Passing it on keeps fast clicks
// selecting and able to start a drag.
void CBrsListBox::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void CBrsListBox::contextMenuEvent(QContextMenuEvent* event) {
    if (browseMenu_)
        browseMenu_->exec(event->globalPos());
}

void CBrsListBox::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RedrawRow(selected_);
}

void CBrsListBox::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    RedrawRow(selected_);
}
