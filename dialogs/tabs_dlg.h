#pragma once
// Tabs: the current paragraph's margins and tab stops on a ruler of their
// own. Markers are dragged on the ruler or placed through the position
// edit, the kind combo and the Add, Delete and Clear All buttons.
#include "host/surface_widget.h"
#include "text/paragraph_block.h"

#include <QDialog>
#include <QImage>

#include <array>
#include <cstdint>
#include <functional>

class CBitmapTextCombo;
class CLabelsDoc;
class CRepeatButton;
class QLineEdit;
class QPushButton;
class QTimer;

// Selected-marker codes; 0-15 are the tab slots.
constexpr int16_t kNoMarker = -4;
constexpr int16_t kRightMarginMarker = -3;
constexpr int16_t kFirstLineMarker = -2;
constexpr int16_t kLeftIndentMarker = -1;

// A tab kept this close to another is the same tab.
constexpr int32_t kTabNearness = 3;
// Tabs keep this far from the indents and the right margin.
constexpr int32_t kTabMarginGap = 6;

// The paragraph's tabs and margins as the dialog edits them.
struct TabsData {
    TabStopBlock tabs;  // inUse is the has-tabs flag
    int16_t textWidth = 0;
    int16_t firstIndent = 0;
    int16_t leftIndent = 0;
    int16_t rightMargin = 0;  // from the text's left edge
};

// A position held within a marker's limits.
int32_t LimitMarkerPosition(const TabsData& data, int16_t marker, int32_t position);

class CTabRuler : public host::SurfaceWidget {
public:
    static constexpr int32_t kInset = 20;
    static constexpr int32_t kScrollStep = 10;

    explicit CTabRuler(QWidget* parent = nullptr);
    void Setup(CLabelsDoc* document, TabsData* data, TabStop* current, int16_t* selected, int16_t unit);
    // "Tab Preview Changed Data".
    void SetPreviewHandler(std::function<void()> handler) { preview_ = std::move(handler); }

    // Draws a marker where it stands; drawing it again takes it away.
    void DrawMarker(int16_t marker);
    // Erases the marker, stores the value and draws it again.
    void ApplyValue(int16_t marker, int32_t position, int alignment);
    void Select(int16_t marker);
    void Scroll(int32_t delta);
    int32_t ScrollOffset() const { return scrollOffset_; }
    bool Dragging() const { return dragging_; }
    // The pixel at which a position stands.
    int32_t XOf(int32_t position) const { return kInset + position + scrollOffset_; }
    int32_t MarkerLine() const { return height() / 4; }
    QRect MarkerRect(int16_t marker) const;

protected:
    void drawSurface(host::DrawContext& dc, const host::Region& dirty) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int16_t HitMarker(const QPoint& point) const;
    int32_t PositionOf(int32_t x) const { return x - scrollOffset_ + grabOffset_ - kInset; }
    int32_t MarkerPosition(int16_t marker) const;
    const QImage& Picture(int16_t marker) const;
    void DragTo(const QPoint& point);
    void EdgeScroll();
    void Announce();

    CLabelsDoc* document_ = nullptr;
    TabsData* data_ = nullptr;
    TabStop* current_ = nullptr;
    int16_t* selected_ = nullptr;
    int16_t unit_ = 0;
    int32_t scrollOffset_ = 0;
    int32_t grabOffset_ = 0;
    bool dragging_ = false;
    bool shownRemoved_ = false;
    QPoint lastPointer_;
    QTimer* edgeTimer_;
    std::array<QImage, 6> pictures_;
    std::function<void()> preview_;
};

class CDlgTabs : public QDialog {
public:
    explicit CDlgTabs(QWidget* parent = nullptr);

    void SetTabs(const TabStopBlock& tabs, int16_t textWidth, int16_t firstIndent, int16_t leftIndent,
                 int16_t rightMargin, CLabelsDoc* document);
    int DoModal();

    TabsData data;
    TabStop current;
    int16_t selected = kNoMarker;

    CTabRuler* Ruler() const { return ruler_; }
    QLineEdit* PositionEdit() const { return position_; }
    CBitmapTextCombo* KindCombo() const { return kind_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* ClearAllButton() const { return clearAll_; }
    CRepeatButton* ScrollButton(int id) const { return id == 1289 ? back_ : forward_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    void OnAdd();
    void OnDelete();
    void OnClearAll();

private:
    void ShowCurrentTab();
    void ReadCurrentTab();
    void OnKindChosen(int item);
    void OnScroll(int id);

    CLabelsDoc* document_ = nullptr;
    int16_t unit_ = 0;
    CTabRuler* ruler_;
    QLineEdit* position_;
    CBitmapTextCombo* kind_;
    QPushButton* add_;
    QPushButton* delete_;
    QPushButton* clearAll_;
    CRepeatButton* back_;
    CRepeatButton* forward_;
    QPushButton* ok_;
    QPushButton* cancel_;
    bool showing_ = false;
};
