#pragma once
// The font list of the Font submenu: every face of the catalogue in one
// list of 19-pixel rows, the current face checked, with arrow rows that
// scroll it a face at a time when it is taller than the screen. Choosing a
// face sends the Font command with the chosen face to the main window.
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <cstdint>

class CFontCatalog;

// What the rows of the list show and how they are drawn.
struct FontListState {
    enum Flags : int32_t { Scrolls = 1, Highlight = 2, OwnFonts = 4 };
    int32_t faceCount = 0;
    int32_t top = 0;  // catalogue index of the first face row
    int32_t visibleRows = 0;
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    int32_t row = 0;
    const CFontCatalog* catalog = nullptr;
    int32_t flags = 0;
};

// The list's arithmetic and its process-wide state.
class CFontMenuWnd {
public:
    static constexpr int32_t kRowHeight = 19;
    static constexpr int32_t kMargin = 3;
    static constexpr int32_t kLeaveDelayMs = 128;
    static constexpr int32_t kScrollStepMs = 50;
    static constexpr int32_t kNoRow = -3;
    // Faces fewer than this are drawn in their own fonts.
    static constexpr int32_t kOwnFontFaceLimit = 5;

    // The catalogue index of the font of the current text, -3 when none.
    static int32_t CurrentFace();
    static void SetCurrentFace(int32_t index);

    // Takes the menu font and forgets the measured width; dropped at exit.
    static void Create();
    static void Destroy();
    static QFont MenuFont();

    // Twice the widest face name, and the tallest; measured once per run.
    static QSize MeasureFaces(const CFontCatalog& catalog);
    static void ForgetMeasurement();
    // The left part of a row before the name: check, mark and margins.
    static int32_t NameLeft();

    // Gives the menu window W its width and height for the list: it keeps
    // the edge away from the parent menu P, shows as many rows as fit
    // above the screen's bottom, keeps its bottom and sets the state's
    // visible rows, scrolling flag and client size. Returns W's new frame.
    static QRect PlaceList(FontListState& state, const QRect& w, const QSize& nonClient, const QRect& p,
                           int32_t screenHeight, int32_t measuredWidth);
    // The row under a point of the list, or none outside it.
    static int32_t RowFromPoint(const FontListState& state, const QPoint& point);
    // One face per call while an arrow row is highlighted; true when the
    // list moved.
    static bool AutoScroll(FontListState& state, int32_t row);
    // The first face shown so that the current face lies on the cursor's row.
    static int32_t TopForCurrent(const FontListState& state, int32_t current, int32_t cursorRow);
    // The face of a row, or -1 on an arrow row or outside the list.
    static int32_t FaceAtRow(const FontListState& state, int32_t row);
    static bool IsArrowRow(const FontListState& state, int32_t row);
};

class CFontListWidget : public QWidget {
    Q_OBJECT
public:
    explicit CFontListWidget(CFontCatalog* catalog, QWidget* parent = nullptr);

    const FontListState& State() const { return state_; }
    int32_t Highlighted() const { return highlighted_; }
    // Sizes the list for the screen and scrolls the current face under the
    // cursor; done each time the menu opens.
    void Prepare();
    QSize sizeHint() const override;

signals:
    // Emitted when the list ends; closeAll asks the whole menu chain to close.
    void finished(bool closeAll);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SetHighlight(int32_t row);
    void ScrollStep();
    void Choose(int32_t face);
    void DrawRow(QPainter& painter, int32_t row, bool highlighted);

    CFontCatalog* catalog_;
    FontListState state_;
    int32_t highlighted_ = CFontMenuWnd::kNoRow;
    QTimer scrollTimer_;
    QTimer leaveTimer_;
};

// The popup of the Font item: one item holding the font list.
class CFontMenu : public QMenu {
    Q_OBJECT
public:
    explicit CFontMenu(QWidget* parent = nullptr);

    // Puts the popup behind the item `fontItem` of `parentMenu`; false when
    // the menu has no such item.
    bool Create(int commandId, QMenu* parentMenu, int fontItem, CFontCatalog* catalog);
    CFontListWidget* List() const { return list_; }

private:
    CFontListWidget* list_ = nullptr;
};
