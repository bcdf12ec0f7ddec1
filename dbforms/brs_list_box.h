#pragma once
// The record list of a database window: one row per record of the view,
// none of them stored. Each visible row is painted by loading its record
// through the engine and drawing the browse field; the engine's current
// record is saved before and put back after, and its cache is refilled
// around the visible rows when they leave the last prefetched range.
// The rows are drawn into a picture the widget keeps, so a one-row scroll
// moves pixels and draws one row, and while a busy window's operation runs
// the list shows its last picture without asking the engine.
#include "editor/command_ids.h"
#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>
#include <cstdint>

class CDBDocument;
class CDBEngine;
class QMenu;

// How the top row moves, with the scroll-bar codes of the list.
enum ListScroll : int32_t {
    ListLineUp = 0,
    ListLineDown = 1,
    ListPageUp = 2,
    ListPageDown = 3,
    ListThumbPosition = 4,
    ListThumbTrack = 5,
    ListTop = 6,
    ListBottom = 7,
    ListEndScroll = 8,
};

// The new top row of a scroll; thumb is the scroll bar's track position.
int32_t ScrolledTopRow(int32_t code, int32_t top, int32_t visible, int32_t count, int32_t partial,
                       int32_t thumb);

class CBrsListBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kControlId = 1363;
    static constexpr int kFirstBrowseCommand = cmd::BrowseFields.first;
    // The prefetched range, and the row count from which it is used.
    static constexpr int32_t kPrefetchRows = 43;
    static constexpr int32_t kPrefetchFrom = 46;
    static constexpr int kTextInset = 4;
    // Drag auto-scroll: slow within this many pixels of the edge, fast beyond.
    static constexpr int kNearEdge = 30;
    static constexpr int kSlowTickMs = 40;
    static constexpr int kFastTickMs = 5;

    explicit CBrsListBox(QWidget* parent = nullptr);
    ~CBrsListBox() override;

    void SetDocument(CDBDocument* document);
    // Measures the font, takes the row count, shrinks to whole rows and
    // builds the browse-field menu.
    void Setup(int32_t rowCount, bool takeFocus);
    void SetRowCount(int32_t count, bool redraw);
    // Returns the old row, or -2 when the row had to be clamped.
    int32_t SelectRow(int32_t row);
    void EnsureRowVisible(int32_t row);
    void RedrawRow(int32_t row);
    // Repaints every visible row now.
    void RedrawAll();
    // The given client size; then the rows are counted again.
    void Resize(int width, int height);
    void Scroll(int32_t code, int32_t thumb = 0);

    int32_t SelectedRow() const { return selected_; }
    int32_t VisibleRows() const { return visible_; }
    int32_t RowCount() const { return count_; }
    int32_t TopRow() const { return top_; }
    int32_t RowHeight() const { return rowHeight_; }
    int32_t CacheFirstRow() const { return cacheFirst_; }
    int32_t CacheLastRow() const { return cacheLast_; }
    // The drag auto-scroll: 0 none, else its interval in milliseconds.
    int DragTimerInterval() const { return dragTimer_.isActive() ? dragTimer_.interval() : 0; }
    int DragDirection() const { return dragDirection_; }
    // The rows as last drawn.
    const QImage& Picture() const { return picture_; }
    QMenu* BrowseMenu() const { return browseMenu_; }
    // The browse field of a row as it is drawn; the engine's current
    // record moves to that row (painting saves and restores it).
    QString RowText(int32_t row);

signals:
    // The user selected a row (click or drag).
    void rowSelected(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OnScrollAction(int action);
    void CountVisibleRows();
    void UpdateScrollBar();
    void SetTop(int32_t top, bool moveShown);
    // Draws count rows from first, into the picture at slot firstSlot.
    void DrawRows(int32_t first, int32_t firstSlot, int32_t count);
    void DrawRow(QPainter& painter, int32_t row, int32_t slot);
    void PrefetchAround();
    // The document's engine: a Save As gives the document another one.
    CDBEngine* Engine() const;
    bool EngineUsable() const;
    int32_t RowAt(int y) const;
    void SelectFromPointer(int y);
    void OnDragTick();
    void StopDrag();

    CDBDocument* document_ = nullptr;
    QMenu* browseMenu_ = nullptr;
    int32_t cacheFirst_ = 0;
    int32_t cacheLast_ = 0;
    int32_t count_ = 0;
    int32_t selected_ = -1;
    int32_t top_ = -1;
    int32_t visible_ = 0;
    int32_t partial_ = 0;
    int32_t rowHeight_ = 1;
    bool takeFocus_ = false;
    bool setupDone_ = false;
    bool shrinking_ = false;
    bool settingBar_ = false;
    bool dragging_ = false;
    int dragDirection_ = 0;  // -1 up, 1 down
    QTimer dragTimer_;
    QImage picture_;
};
