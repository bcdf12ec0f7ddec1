#pragma once
// The strip at the bottom of a label window: the zoom button, the zoom
// text, the page buttons with the page text between them, the view's
// horizontal scroll bar and a small picture in the corner. The child frame
// writes its texts, enables its buttons and reads its scroll bar.
#include "editor/command_ids.h"

#include <QWidget>

class QLabel;
class QMenu;
class QScrollBar;
class QToolButton;

class CPageBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScrollBarId = 1376;
    static constexpr int kZoomButtonId = 1377;
    static constexpr int kZoomTextId = 1378;
    static constexpr int kPreviousPageId = cmd::PreviousPage;
    static constexpr int kNextPageId = cmd::NextPage;
    static constexpr int kPageTextId = 1381;
    static constexpr int kCornerId = 1383;

    explicit CPageBar(QWidget* parent = nullptr);

    // Attaches the buttons and the scroll bar; the page buttons start
    // disabled. The page buttons and the zoom menu send their commands
    // along the command chain; the scroll bar's requests go to the frame's
    // active label view.
    void Setup();
    // Opens the zoom menu below the zoom button's right edge.
    void OnZoomButton();

    QScrollBar* ScrollBar() const { return scroll_; }
    QLabel* ZoomText() const { return zoomText_; }
    QLabel* PageText() const { return pageText_; }
    QToolButton* PreviousButton() const { return previous_; }
    QToolButton* NextButton() const { return next_; }
    QToolButton* ZoomButton() const { return zoom_; }
    QWidget* Corner() const { return corner_; }
    QMenu* ZoomMenu() const { return zoomMenu_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* zoom_;
    QLabel* zoomText_;
    QToolButton* previous_;
    QLabel* pageText_;
    QToolButton* next_;
    QScrollBar* scroll_;
    QWidget* corner_;
    QMenu* zoomMenu_ = nullptr;
};
