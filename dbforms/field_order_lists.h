#pragma once
// Lists that arrange database fields with the mouse: dragging a row moves
// it through the list one row at a time, a double click skips or restores
// it. They edit arrays owned by their dialog, in place.
#include <QFont>
#include <QWidget>

#include <cstdint>

// One row of the import mapping: a column's text and import flag on the
// left, a field's name and id on the right.
struct ImportMapRow {
    char text[32] = {};
    int32_t value = 0;
};
static_assert(sizeof(ImportMapRow) == 36);

// The rows drawn by both lists, and where a point falls.
class CFieldListBase : public QWidget {
    Q_OBJECT
public:
    explicit CFieldListBase(QWidget* parent = nullptr);
    int32_t RowCount() const { return rows_; }
    int RowHeight() const;
    // The row under a point, clamped to the rows; -1 when there are none.
    int RowAt(int y) const;
    int SelectedRow() const { return selected_; }
    QSize sizeHint() const override;

protected:
    QRect RowRect(int row) const;
    QFont DragFont() const;
    int32_t rows_ = 0;
    int selected_ = -1;
};

class CFieldOrderList : public CFieldListBase {
    Q_OBJECT
public:
    using CFieldListBase::CFieldListBase;
    // order: the display list of field ids, negative for a skipped field.
    void Setup(int32_t rowCount, int32_t* order);
    bool Dragging() const { return dragging_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    int32_t* order_ = nullptr;
    int dragRow_ = -1;
    bool dragging_ = false;
};

class CImportFieldList : public CFieldListBase {
    Q_OBJECT
public:
    using CFieldListBase::CFieldListBase;
    void SetItems(ImportMapRow* columns, ImportMapRow* fields, int32_t rowCount);
    void Setup(ImportMapRow* columns, ImportMapRow* fields, int32_t rowCount);
    // The mark strip between the two sides.
    QRect MarkStrip() const;
    bool LastClickRight() const { return right_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    ImportMapRow* columns_ = nullptr;
    ImportMapRow* fields_ = nullptr;
    bool right_ = false;
    int leftDragRow_ = -1;
    int rightDragRow_ = -1;
    bool leftDragging_ = false;
    bool rightDragging_ = false;
};
