#pragma once
// The two kinds of document window. A label window holds the label view
// with its rulers, corner box, vertical scroll bar and, at the bottom, the
// page bar. A database window holds the record list and the record form
// side by side and sizes itself to show both whole. Both tell the main
// frame when they become active.
#include "host/child_frame.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <cstdint>

class CLabelsDoc;
class CLabelsView;
class CPageBar;
class CRuler;
class CRulerCorner;
class CViewBrowser;
class CViewDataEntry;
class QScrollBar;
class QSplitter;

// Range, page and position of a scroll bar.
struct ScrollState {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t page = 1;
    int32_t position = 0;
    friend bool operator==(const ScrollState&, const ScrollState&) = default;
};

class CChildFrame : public host::ChildFrame {
    Q_OBJECT
public:
    static constexpr int kVerticalRulerWidth = 28;
    static constexpr int kHorizontalRulerHeight = 22;
    static constexpr int kVerticalScrollBarId = 4;

    explicit CChildFrame(QWidget* parent = nullptr);
    ~CChildFrame() override;

    bool OnCreateClient(host::Document* document, host::DocTemplate* docTemplate) override;
    void ActivateFrame(bool showMaximized = false) override;
    void OnMDIActivate(bool activate) override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, host::CommandState& state) override;

    // Puts the window at the rectangle (workspace coordinates), whole and
    // inside the workspace, no smaller than it can be; a maximised or
    // minimised window keeps its place.
    void PlaceInWorkspace(const QRect& wanted);
    // A stored window rectangle, or the default place when the view would
    // be too small there to work in.
    void PlaceStored(const QRect& stored);
    // Where a new window goes, in workspace coordinates: one step down and
    // right of the last for each window already open, starting over at the
    // corner, and as large as leaves room for the steps.
    QRect DefaultPlacement() const;

    void SetZoomText(const QString& text);
    void SetPageText(int current, int count);
    void EnablePageArrows(bool previous, bool next);
    // Either output may be null.
    void GetScrollState(ScrollState* horizontal, ScrollState* vertical) const;
    void GetScrollBarsVisible(bool* horizontal, bool* vertical) const;
    // A bar shows exactly when its range is larger than its page; the
    // rulers follow the positions of the bars given.
    void SetScrollState(const ScrollState* horizontal, const ScrollState* vertical);
    // The room the view has: the client area less the scroll bar, the page
    // bar and the rulers while they are shown.
    QSize GetViewArea() const;
    void RecalcLayout();

    bool RulersShown() const { return rulersShown_; }
    CLabelsView* LabelView() const;
    CLabelsDoc* LabelDocument() const;
    CPageBar* PageBar() const { return pageBar_; }
    QScrollBar* VerticalScrollBar() const { return vscroll_; }
    CRuler* HorizontalRuler() const { return hruler_; }
    CRuler* VerticalRuler() const { return vruler_; }
    CRulerCorner* Corner() const { return corner_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static void Apply(QScrollBar* bar, const ScrollState& state);
    static ScrollState Read(const QScrollBar* bar);

    CPageBar* pageBar_ = nullptr;
    QScrollBar* vscroll_ = nullptr;
    CRuler* hruler_ = nullptr;
    CRuler* vruler_ = nullptr;
    CRulerCorner* corner_ = nullptr;
    bool rulersShown_ = true;
    bool vscrollVisible_ = false;
    bool paletteWasVisible_ = true;
    // Given a place before it was first shown; otherwise it takes the default.
    bool placed_ = false;
};

class CChFrameDB : public host::ChildFrame {
    Q_OBJECT
public:
    explicit CChFrameDB(QWidget* parent = nullptr);
    ~CChFrameDB() override;

    bool OnCreateClient(host::Document* document, host::DocTemplate* docTemplate) override;
    void ActivateFrame(bool showMaximized = false) override;
    void OnMDIActivate(bool activate) override;

    CViewBrowser* Browser() const { return browser_; }
    CViewDataEntry* Form() const { return form_; }
    // The size that shows both panes whole; empty until the panes exist.
    QSize MaximumTrackSize() const;

private:
    void FitToPanes();

    QSplitter* splitter_ = nullptr;
    CViewBrowser* browser_ = nullptr;
    CViewDataEntry* form_ = nullptr;
    bool panesCreated_ = false;
    bool sizeKnown_ = false;
};
