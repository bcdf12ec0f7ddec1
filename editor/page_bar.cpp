/*
 * Lays out and wires the strip of controls at the bottom of a label window. The constructor only
 * creates and places the controls; Setup then gives them their behaviour and builds the zoom menu.
 * Page buttons and zoom items go out as command numbers through the host, while the scroll bar
 * talks directly to the active view and takes its position back from it. A resize stretches the
 * scroll bar and moves the corner piece; the other controls keep their places.
 */
#include "editor/page_bar.h"

#include "editor/labels_view.h"
#include "editor/zoom.h"
#include "host/child_frame.h"
#include "host/command_target.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace {

// The bar's layout is given in dialog units of its 8-point font: a
// quarter of the average character width (6 pixels) across, an eighth of
// the character height (13 pixels) down.
int Across(int units) { return units * 6 / 4; }
int Down(int units) { return units * 13 / 8; }
// Units(6, 1, 16, 8) gives x 9, y 1, width 24 and height 13; integer division rounds each value
// down on its own.
QRect Units(int x, int y, int w, int h) { return {Across(x), Down(y), Across(w), Down(h)}; }

QToolButton* MakeButton(QWidget* parent, int id, Qt::ArrowType arrow) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("control%1").arg(id));
    b->setArrowType(arrow);
    b->setAutoRaise(true);
    return b;
}

QLabel* MakeText(QWidget* parent, int id, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("control%1").arg(id));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Menu 215: the View Size commands, a separator before "Other...".
constexpr const char* kZoomItems[] = {"Fit in Window",    "25%",  "50%",     "75%",
                                      "Actual Size 100%", "200%", "Other..."};

}  // namespace

CPageBar::CPageBar(QWidget* parent)
    : QWidget(parent),
      zoom_(MakeButton(this, kZoomButtonId, Qt::DownArrow)),
      zoomText_(MakeText(this, kZoomTextId, QStringLiteral("999%"))),
      previous_(MakeButton(this, kPreviousPageId, Qt::LeftArrow)),
      pageText_(MakeText(this, kPageTextId, QStringLiteral("pg. 99 of 99"))),
      next_(MakeButton(this, kNextPageId, Qt::RightArrow)),
      scroll_(new QScrollBar(Qt::Horizontal, this)),
      corner_(new QFrame(this)) {
    scroll_->setObjectName(QStringLiteral("control%1").arg(kScrollBarId));
    corner_->setObjectName(QStringLiteral("control%1").arg(kCornerId));
    // Ten units down are 16 pixels; a style with a thicker scroll bar makes the strip taller so
    // that the bar still fits.
    setFixedHeight(std::max(Down(10), style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
    zoom_->setGeometry(Units(6, 1, 16, 8));
    // Wide enough for the longest zoom text in the bar's font, up to the
    // page arrows.
    const int zoomWidth =
        std::max(Across(19), zoomText_->fontMetrics().horizontalAdvance(QStringLiteral("999%")) + 6);
    // The text starts at 39 and the previous button at 82, so a wide font gets at most 43 pixels
    // and cannot run under the button.
    zoomText_->setGeometry(Across(26), Down(1), std::min(zoomWidth, Across(55) - Across(26)), Down(8));
    previous_->setGeometry(Units(55, 1, 16, 8));
    pageText_->setGeometry(Units(74, 1, 47, 8));
    next_->setGeometry(Units(124, 1, 16, 8));
    scroll_->setGeometry(Units(152, 0, 105, 10));
    corner_->setGeometry(Units(261, 2, 8, 8));
}

// Call once, before OnZoomButton: zoomMenu_ is null until here, and a second call would connect
// the buttons twice.
void CPageBar::Setup() {
    previous_->setEnabled(false);
    next_->setEnabled(false);
    connect(previous_, &QToolButton::clicked, this, [] { host::RouteCommand(kPreviousPageId); });
    connect(next_, &QToolButton::clicked, this, [] { host::RouteCommand(kNextPageId); });
    connect(zoom_, &QToolButton::clicked, this, [this] { OnZoomButton(); });
    zoomMenu_ = new QMenu(this);
    zoomMenu_->setObjectName(QStringLiteral("menu215"));
    // The texts are indexed by the distance from the first command, so kZoomItems and the command
    // range must keep the same order and length.
    for (int i = 0; i <= kLastViewSizeCommand - kFirstViewSizeCommand; ++i) {
        if (i == kViewSizeOther)
            zoomMenu_->addSeparator();
        QAction* action = zoomMenu_->addAction(QString::fromLatin1(kZoomItems[i]));
        host::SetCommandId(action, kFirstViewSizeCommand + i);
    }
    host::BindMenu(zoomMenu_);
    // The horizontal bar scrolls the view that the frame shows.
    connect(scroll_, &QAbstractSlider::actionTriggered, this, [this](int action) {
        // Looked up on each action, so a change of the active view needs no new connection. With
        // another kind of parent or view the request is dropped.
        auto* frame = qobject_cast<host::ChildFrame*>(parentWidget());
        auto* view = frame ? qobject_cast<CLabelsView*>(frame->GetActiveView()) : nullptr;
        if (!view)
            return;
        view->OnScroll(Qt::Horizontal, CLabelsView::ScrollCodeOf(action), scroll_->sliderPosition());
        // Qt emits actionTriggered before the slider position becomes the bar's value, so writing
        // the view's position back here makes the bar follow the view and not the raw request.
        scroll_->setSliderPosition(view->HorizontalBar().position);
    });
}

void CPageBar::OnZoomButton() { zoomMenu_->popup(zoom_->mapToGlobal(zoom_->rect().bottomRight())); }

void CPageBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int scrollWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QRect r = scroll_->geometry();
    // The right edge of a QRect is inclusive: with a width of 600 and an extent of 16 it becomes
    // 583, which leaves columns 584 to 599 for the corner.
    r.setRight(width() - scrollWidth - 1);
    r.setHeight(scrollWidth);
    scroll_->setGeometry(r);
    const QSize cornerSize = corner_->size();
    corner_->move(width() - cornerSize.width(), height() - cornerSize.height());
}
