/*
 * Lays out, draws and runs the face list that sits as a single widget inside a popup menu.
 * CFontMenuWnd holds the row arithmetic as static functions over a FontListState, plus the current
 * face, menu font and measured width that lists share. When the menu is about to show, Prepare
 * measures the faces and sizes the list, and showEvent then picks the first face. Mouse and keys
 * move a highlighted row, which FaceAtRow turns into a catalogue index. Choose closes the menus
 * through finished and then sends the command.
 */
#include "dialogs/font_menu.h"

#include "dialogs/command_objects.h"
#include "dialogs/font_marks.h"
#include "docmodel/font_catalog.h"
#include "editor/command_ids.h"
#include "editor/main_frame.h"
#include "host/command_target.h"
#include "host/cp1252.h"
#include "platform/strings.h"

#include <QFontDatabase>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QWidgetAction>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Width 0 asks for a measurement; QSize() would be -1 x -1 and pass for a
// measured size.
const QSize kUnmeasured(0, 0);

// State shared by all lists in the process. A measured width of 0 means not measured yet.
struct FontListGlobals {
    int32_t currentFace = CFontMenuWnd::kNoRow;
    std::unique_ptr<QFont> menuFont;
    QSize measured = kUnmeasured;
};

// Built on first use, and holds no font until Create takes one.
FontListGlobals& Globals() {
    static FontListGlobals g;
    return g;
}

QFont FaceFont(const CFontCatalog& catalog, int32_t index, const QFont& base) {
    std::string face;
    catalog.GetFaceName(index, face);
    QFont font(base);
    font.setFamily(host::FromCp1252(face));
    return font;
}

// Must agree with the test in MeasureFaces, or names would be drawn in other fonts than those they
// were measured in. With the limit at 5, four faces use their own fonts and five use the menu
// font.
bool DrawsOwnFonts(const FontListState& state) {
    return (state.flags & FontListState::OwnFonts) && state.catalog &&
           state.catalog->GetCount() < CFontMenuWnd::kOwnFontFaceLimit;
}

}  // namespace

// ---- arithmetic and state ----

int32_t CFontMenuWnd::CurrentFace() { return Globals().currentFace; }
void CFontMenuWnd::SetCurrentFace(int32_t index) { Globals().currentFace = index; }

void CFontMenuWnd::Create() {
    // A second call keeps both the font and the measurement.
    if (Globals().menuFont)
        return;
    Globals().menuFont = std::make_unique<QFont>(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    Globals().measured = kUnmeasured;
}

void CFontMenuWnd::Destroy() {
    Globals().menuFont.reset();
    // The width was taken with the dropped font, so it goes too.
    Globals().measured = kUnmeasured;
}

QFont CFontMenuWnd::MenuFont() {
    return Globals().menuFont ? *Globals().menuFont : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

void CFontMenuWnd::ForgetMeasurement() { Globals().measured = kUnmeasured; }

// The cached size is not tied to a catalogue: once a width is known it is returned for whichever
// catalogue is passed, until ForgetMeasurement, Create or Destroy clears it. An empty catalogue
// measures 0 wide and so is measured again on the next call.
QSize CFontMenuWnd::MeasureFaces(const CFontCatalog& catalog) {
    if (Globals().measured.width() != 0)
        return Globals().measured;
    const QFont menuFont = MenuFont();
    const bool ownFonts = catalog.GetCount() < kOwnFontFaceLimit;
    int widest = 0;
    int tallest = 0;
    std::string face;
    for (int32_t i = 0; i < catalog.GetCount(); ++i) {
        catalog.GetFaceName(i, face);
        const QFontMetrics metrics(ownFonts ? FaceFont(catalog, i, menuFont) : menuFont);
        widest = std::max(widest, metrics.horizontalAdvance(host::FromCp1252(face)));
        tallest = std::max(tallest, metrics.height());
    }
    Globals().measured = QSize(2 * widest, tallest);
    return Globals().measured;
}

// With the present constants this is 11 + 3 * 3 + 10 = 30 pixels; DrawRow places the check and the
// mark within them.
int32_t CFontMenuWnd::NameLeft() { return fontmarks::kMarkSize + 3 * kMargin + fontmarks::kCheckWidth; }

// For example, with 100 faces, a screen height of 600, 6 pixels of frame and W's top at 200, 30
// rows are wanted and the bottom would be 776. It becomes 590, which leaves room for 20 whole
// rows, 386 pixels with the frame, so the returned top is 204.
QRect CFontMenuWnd::PlaceList(FontListState& state, const QRect& w, const QSize& nonClient, const QRect& p,
                              int32_t screenHeight, int32_t measuredWidth) {
    const int32_t width = NameLeft() + measuredWidth + nonClient.width();
    int32_t left = w.left();
    // A parent reaching further right than W means W opened on its left side, so W's right edge is
    // kept and the new width grows leftwards.
    if (p.left() + p.width() > w.left() + w.width())
        left = w.left() + w.width() - width;
    const int32_t rows = std::min((screenHeight - nonClient.height() - 20) / kRowHeight, state.faceCount);
    const int32_t top = w.top();
    int32_t bottom = top + rows * kRowHeight + nonClient.height();
    if (bottom > screenHeight)
        bottom = screenHeight - 10;
    // Whole rows only; on a screen too low for one row the count stops at 0 instead of going
    // negative.
    state.visibleRows = std::max(0, (bottom - top - nonClient.height()) / kRowHeight);
    if (state.visibleRows < state.faceCount)
        state.flags |= FontListState::Scrolls;
    else
        state.flags &= ~FontListState::Scrolls;
    state.clientWidth = width - nonClient.width();
    state.clientHeight = state.visibleRows * kRowHeight;
    const int32_t height = state.clientHeight + nonClient.height();
    return {left, bottom - height, width, height};
}

int32_t CFontMenuWnd::RowFromPoint(const FontListState& state, const QPoint& point) {
    // Negative points must be caught before the division, which rounds towards zero and would put
    // y -5 on row 0.
    if (point.x() < 0 || point.y() < 0 || point.x() >= state.clientWidth || point.y() >= state.clientHeight)
        return kNoRow;
    return point.y() / kRowHeight;
}

// A scrolling list gives up its first and last rows to the arrows, so 30 visible rows show 28
// faces. kNoRow never matches, as the row count is not negative.
bool CFontMenuWnd::IsArrowRow(const FontListState& state, int32_t row) {
    return (state.flags & FontListState::Scrolls) && (row == 0 || row == state.visibleRows - 1);
}

int32_t CFontMenuWnd::FaceAtRow(const FontListState& state, int32_t row) {
    if (row < 0 || row >= state.visibleRows || IsArrowRow(state, row))
        return -1;
    // The top arrow shifts the faces down by one row: with top at 10, row 1 shows face 10 and row
    // 5 face 14.
    const int32_t face = state.top + row - ((state.flags & FontListState::Scrolls) ? 1 : 0);
    return face < state.faceCount ? face : -1;
}

bool CFontMenuWnd::AutoScroll(FontListState& state, int32_t row) {
    if (!(state.flags & FontListState::Scrolls))
        return false;
    if (row == 0 && state.top > 0) {
        --state.top;
        return true;
    }
    // The two arrow rows show no face, hence the 2. With 100 faces and 30 rows, scrolling down
    // ends at top 72, where faces 72 to 99 are shown.
    if (row == state.visibleRows - 1 && state.top + state.visibleRows - 2 < state.faceCount) {
        ++state.top;
        return true;
    }
    return false;
}

// For face 40 with the cursor on row 10 of a scrolling list, top is 31, and FaceAtRow gives 40 for
// that row again. Near either end the limits win and the current face lies off the cursor's row.
int32_t CFontMenuWnd::TopForCurrent(const FontListState& state, int32_t current, int32_t cursorRow) {
    const bool scrolls = state.flags & FontListState::Scrolls;
    int32_t top = current - cursorRow + (scrolls ? 1 : 0);
    // The same end position as in AutoScroll. A list that fits has as many rows as faces, so this
    // is 0 and the list starts at the first face.
    const int32_t last = state.faceCount - state.visibleRows + (scrolls ? 2 : 0);
    if (top > last)
        top = last;
    if (top < 0 || top > state.faceCount)
        top = 0;
    return top;
}

// ---- the list ----

CFontListWidget::CFontListWidget(CFontCatalog* catalog, QWidget* parent)
    : QWidget(parent), catalog_(catalog) {
    // Without tracking, moves would arrive only while a button is held and the highlight would not
    // follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    scrollTimer_.setInterval(CFontMenuWnd::kScrollStepMs);
    connect(&scrollTimer_, &QTimer::timeout, this, &CFontListWidget::ScrollStep);
    leaveTimer_.setSingleShot(true);
    leaveTimer_.setInterval(CFontMenuWnd::kLeaveDelayMs);
    // The delay lets the pointer slip out briefly; the list ends only if it is still outside when
    // the timer fires.
    connect(&leaveTimer_, &QTimer::timeout, this, [this] {
        if (!underMouse())
            emit finished(false);
    });
    Prepare();
}

// Takes the face count afresh, so a catalogue changed since the last opening is laid out
// correctly. Without a catalogue there are no rows, which keeps the drawing and choosing code from
// reaching the null pointer.
void CFontListWidget::Prepare() {
    state_ = FontListState{};
    state_.catalog = catalog_;
    state_.faceCount = catalog_ ? catalog_->GetCount() : 0;
    state_.flags = FontListState::OwnFonts;
    const QSize measured = catalog_ ? CFontMenuWnd::MeasureFaces(*catalog_) : kUnmeasured;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int32_t screenHeight = screen ? screen->availableGeometry().height() : 600;
    const int frame =
        2 * (style()->pixelMetric(QStyle::PM_MenuPanelWidth) + style()->pixelMetric(QStyle::PM_MenuVMargin));
    // Only the sizes left in the state are used; the returned frame is dropped because the menu
    // places itself.
    CFontMenuWnd::PlaceList(state_, QRect(0, 0, 0, 0), QSize(frame, frame), QRect(0, 0, 0, 0), screenHeight,
                            measured.width());
    highlighted_ = CFontMenuWnd::kNoRow;
    setFixedSize(state_.clientWidth, state_.clientHeight);
    updateGeometry();
}

QSize CFontListWidget::sizeHint() const { return {state_.clientWidth, state_.clientHeight}; }

void CFontListWidget::showEvent(QShowEvent*) {
    highlighted_ = CFontMenuWnd::kNoRow;
    const int32_t current = CFontMenuWnd::CurrentFace();
    if (current >= 0 && current < state_.faceCount) {
        QPoint cursor = mapFromGlobal(QCursor::pos());
        // When the menu was opened away from the pointer, the middle row stands in for the
        // cursor's.
        if (!rect().contains(cursor))
            cursor = rect().center();
        state_.top = CFontMenuWnd::TopForCurrent(state_, current, cursor.y() / CFontMenuWnd::kRowHeight);
    } else {
        state_.top = 0;
    }
    setFocus(Qt::PopupFocusReason);
}

// Otherwise a pending leave timer could end a list that is already hidden.
void CFontListWidget::hideEvent(QHideEvent*) {
    scrollTimer_.stop();
    leaveTimer_.stop();
}

void CFontListWidget::DrawRow(QPainter& painter, int32_t row, bool highlighted) {
    const QRect r(0, CFontMenuWnd::kRowHeight * row, state_.clientWidth, CFontMenuWnd::kRowHeight);
    const QPalette& pal = palette();
    const QColor back = highlighted ? pal.color(QPalette::Highlight) : pal.color(QPalette::Window);
    const QColor fore = highlighted ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::WindowText);
    painter.fillRect(r, back);
    if (CFontMenuWnd::IsArrowRow(state_, row)) {
        const QPixmap arrow = fontmarks::Arrow(row == 0, fore);
        painter.drawPixmap(r.left() + (r.width() - arrow.width()) / 2,
                           r.top() + (r.height() - arrow.height()) / 2, arrow);
        return;
    }
    const int32_t face = CFontMenuWnd::FaceAtRow(state_, row);
    if (face < 0)
        return;
    if (face == CFontMenuWnd::CurrentFace())
        painter.drawPixmap(CFontMenuWnd::kMargin, r.top(), fontmarks::CheckMark(fore));
    // Safe to index here: a face from FaceAtRow is below the face count taken in Prepare.
    const QPixmap mark = fontmarks::FaceMark(catalog_->GetAt(face).typeFlags);
    if (!mark.isNull())
        painter.drawPixmap(2 * CFontMenuWnd::kMargin + fontmarks::kCheckWidth,
                           r.top() + (r.height() - mark.height()) / 2, mark);
    std::string name;
    catalog_->GetFaceName(face, name);
    const QFont menuFont = CFontMenuWnd::MenuFont();
    painter.setFont(DrawsOwnFonts(state_) ? FaceFont(*catalog_, face, menuFont) : menuFont);
    painter.setPen(fore);
    painter.drawText(r.adjusted(CFontMenuWnd::NameLeft(), 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, host::FromCp1252(name));
}

void CFontListWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int32_t row = 0; row < state_.visibleRows; ++row)
        DrawRow(painter, row, row == highlighted_);
}

void CFontListWidget::SetHighlight(int32_t row) {
    // Starting a running timer begins its interval again, so without this check small moves on an
    // arrow row would keep putting off the next scroll step.
    if (row == highlighted_)
        return;
    highlighted_ = row;
    if (CFontMenuWnd::IsArrowRow(state_, row))
        scrollTimer_.start();
    else
        scrollTimer_.stop();
    update();
}

void CFontListWidget::ScrollStep() {
    // At either end of the list the timer stops, though the arrow row stays highlighted.
    if (!CFontMenuWnd::AutoScroll(state_, highlighted_)) {
        scrollTimer_.stop();
        return;
    }
    update();
}

void CFontListWidget::mouseMoveEvent(QMouseEvent* event) {
    SetHighlight(CFontMenuWnd::RowFromPoint(state_, event->position().toPoint()));
}

void CFontListWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Taken again from the release point, so the choice does not depend on an earlier move event.
    SetHighlight(CFontMenuWnd::RowFromPoint(state_, event->position().toPoint()));
    const int32_t face = CFontMenuWnd::FaceAtRow(state_, highlighted_);
    // A release on an arrow row only ends the scrolling.
    if (face >= 0)
        Choose(face);
}

void CFontListWidget::keyPressEvent(QKeyEvent* event) {
    const bool scrolls = state_.flags & FontListState::Scrolls;
    switch (event->key()) {
    case Qt::Key_Up:
        // The first key press goes to the first face row, which is row 1 under an arrow. Later
        // presses can reach the arrow rows, and SetHighlight then starts the scrolling.
        if (highlighted_ == CFontMenuWnd::kNoRow)
            SetHighlight(scrolls ? 1 : 0);
        else if (highlighted_ > 0)
            SetHighlight(highlighted_ - 1);
        break;
    case Qt::Key_Down:
        if (highlighted_ == CFontMenuWnd::kNoRow)
            SetHighlight(scrolls ? 1 : 0);
        else if (highlighted_ < state_.visibleRows - 1)
            SetHighlight(highlighted_ + 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const int32_t face = CFontMenuWnd::FaceAtRow(state_, highlighted_);
        if (face >= 0)
            Choose(face);
        else
            emit finished(true);
        break;
    }
    // Backing out of the list chooses nothing.
    case Qt::Key_Escape:
    case Qt::Key_Left: emit finished(false); break;
    default: QWidget::keyPressEvent(event); break;
    }
}

void CFontListWidget::enterEvent(QEnterEvent*) { leaveTimer_.stop(); }

void CFontListWidget::leaveEvent(QEvent*) {
    leaveTimer_.start();
    // Clearing the highlight also stops any scrolling.
    SetHighlight(CFontMenuWnd::kNoRow);
}

// The choice is copied into a command object first. finished is emitted before the command is
// routed, so the menus are hidden by the time it runs, and the object is handed to the frame
// before the routing so that it is in place for the command.
void CFontListWidget::Choose(int32_t face) {
    auto chosen = std::make_unique<CFontChoosen>();
    const FontCatalogEntry& entry = catalog_->GetAt(face);
    CopyToField(chosen->faceName, entry.face);
    chosen->typeFlags = entry.typeFlags;
    chosen->catalogIndex = face;
    emit finished(true);
    CMainFrame* frame = TheMainFrame();
    if (!frame)
        return;
    frame->SetCommandObject(std::move(chosen));
    host::RouteCommand(cmd::FaceBox);
}

// ---- the popup ----

CFontMenu::CFontMenu(QWidget* parent) : QMenu(parent) {}

bool CFontMenu::Create(int commandId, QMenu* parentMenu, int fontItem, CFontCatalog* catalog) {
    QAction* item = nullptr;
    // The loop runs to the end, so if several items carry the id the last one gets the popup.
    for (QAction* a : parentMenu->actions()) {
        if (host::CommandId(a) == fontItem)
            item = a;
    }
    if (!item)
        return false;
    // Removes the list item of an earlier call, so the popup holds one list.
    clear();
    list_ = new CFontListWidget(catalog, this);
    auto* action = new QWidgetAction(this);
    // The action takes ownership of the list widget.
    action->setDefaultWidget(list_);
    host::SetCommandId(action, commandId);
    addAction(action);
    item->setMenu(this);
    connect(this, &QMenu::aboutToShow, list_, &CFontListWidget::Prepare);
    connect(list_, &CFontListWidget::finished, this, [this](bool closeAll) {
        if (!closeAll) {
            hide();
            return;
        }
        // Up the chain of open menus to the bar.
        for (QWidget* w = this; w; w = w->parentWidget()) {
            if (auto* menu = qobject_cast<QMenu*>(w))
                menu->hide();
        }
        // Setting a popup on an item does not make the item's menu its parent, so the walk above
        // can miss open menus; this pass hides those still visible.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
                menu->hide();
        }
    });
    return true;
}
