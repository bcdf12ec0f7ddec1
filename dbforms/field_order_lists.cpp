/*
 * Draws and edits two mouse-driven lists, one of signed field ids and one that pairs file columns
 * with database fields. A press picks the row, each move swaps it step by step towards the
 * pointer, and the release applies the last position before the drag ends. Both lists write
 * straight into the arrays handed to Setup, so the caller finds the result in its own memory and
 * no signal announces a change. Painting reads the same arrays, so a change becomes visible
 * through update().
 */
#include "dbforms/field_order_lists.h"

#include "dbengine/field_table.h"
#include "host/cp1252.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr int kTextInset = 5;
constexpr int kStripWidth = 18;
constexpr int kMarkWidth = 8;
constexpr int kMarkHeight = 7;
constexpr int kMarkInset = 5;
const QColor kSkipped(255, 0, 0);

// The sign only marks a skipped field, so it is dropped for the lookup: 7 and -7 show the same
// name.
QString DisplayName(int32_t id) {
    char name[kFieldNameBufferSize];
    FieldName(std::abs(id), name, NumberUnnamed::kYes, InBrackets::kNo);
    return host::FromCp1252(name);
}

// The check mark between a column and its field.
void DrawMark(QPainter& p, const QRect& box) {
    p.save();
    p.setPen(QPen(Qt::black, 1));
    // In the 8 by 7 box the stroke runs from (0,3) down to (2,6) and up to (7,0), counted from the
    // box's top left corner.
    const QPoint points[] = {
        {box.left(), box.top() + 3}, {box.left() + 2, box.bottom()}, {box.right(), box.top()}};
    p.drawPolyline(points, 3);
    p.restore();
}

}  // namespace

CFieldListBase::CFieldListBase(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

int CFieldListBase::RowHeight() const { return fontMetrics().height() + 2; }

int CFieldListBase::RowAt(int y) const {
    if (rows_ <= 0)
        return -1;
    // Clamping keeps a drag alive above or below the list. With 4 rows of 15 pixels, y = 100 gives
    // 6 and is held at row 3, and y = -20 gives row 0.
    return std::clamp(y / RowHeight(), 0, int(rows_) - 1);
}

QRect CFieldListBase::RowRect(int row) const { return QRect(0, row * RowHeight(), width(), RowHeight()); }

// An empty list still asks for the height of one row.
QSize CFieldListBase::sizeHint() const { return QSize(160, std::max(1, int(rows_)) * RowHeight()); }

QFont CFieldListBase::DragFont() const {
    QFont f = font();
    f.setFamily(QStringLiteral("Arial"));
    f.setItalic(true);
    return f;
}

// ---- The field-order list

void CFieldOrderList::Setup(int32_t rowCount, int32_t* order) {
    rows_ = rowCount;
    // Only the pointer is kept: the array must hold rowCount ids and outlive its use here. The
    // selection and drag are reset because their row numbers refer to the previous array.
    order_ = order;
    selected_ = dragRow_ = -1;
    dragging_ = false;
    updateGeometry();
    update();
}

void CFieldOrderList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (int row = 0; row < rows_ && order_; ++row) {
        const QRect r = RowRect(row);
        const bool selected = row == selected_;
        p.fillRect(r, palette().color(selected ? QPalette::Highlight : QPalette::Base));
        QColor text = palette().color(selected ? QPalette::HighlightedText : QPalette::Text);
        // Red wins over the highlighted text colour, so a skipped field stays recognisable while
        // selected.
        if (order_[row] < 0)
            text = kSkipped;
        p.setPen(text);
        p.setFont(selected && dragging_ ? DragFont() : font());
        p.drawText(r.adjusted(kTextInset, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   DisplayName(order_[row]));
    }
}

void CFieldOrderList::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()) || rows_ <= 0)
        return;
    selected_ = RowAt(int(e->position().y()));
    dragRow_ = selected_;
    dragging_ = true;
    update();
}

void CFieldOrderList::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_ || !order_)
        return;
    const int row = RowAt(int(e->position().y()));
    // One row at a time, so every other field keeps its relative order.
    while (dragRow_ != row) {
        const int next = dragRow_ + (row > dragRow_ ? 1 : -1);
        // Dragging row 0 of 1 2 3 4 to row 2 gives 2 1 3 4, then 2 3 1 4. A single swap of the two
        // end rows would give 3 2 1 4 and disturb field 3.
        std::swap(order_[next], order_[dragRow_]);
        dragRow_ = next;
    }
    selected_ = row;
    update();
}

void CFieldOrderList::mouseReleaseEvent(QMouseEvent* e) {
    // The release position counts as a last move, so the row lands under the pointer even if no
    // move event reported that point. This has to come before dragging_ is cleared, because
    // mouseMoveEvent ignores calls outside a drag.
    if (dragging_)
        mouseMoveEvent(e);
    dragging_ = false;
    update();
}

void CFieldOrderList::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !order_ || rows_ <= 0 || !rect().contains(e->position().toPoint()))
        return;
    const int row = RowAt(int(e->position().y()));
    selected_ = row;
    // Negating twice restores the id, so the same gesture skips a field and brings it back without
    // changing its place in the order.
    order_[row] = -order_[row];
    update();
}

// ---- The import mapping list

void CImportFieldList::SetItems(ImportMapRow* columns, ImportMapRow* fields, int32_t rowCount) {
    columns_ = columns;
    fields_ = fields;
    rows_ = rowCount;
    // Row numbers and drags from the previous arrays would point at unrelated entries in the new
    // ones.
    selected_ = leftDragRow_ = rightDragRow_ = -1;
    leftDragging_ = rightDragging_ = false;
    updateGeometry();
    update();
}

void CImportFieldList::Setup(ImportMapRow* columns, ImportMapRow* fields, int32_t rowCount) {
    SetItems(columns, fields, rowCount);
}

QRect CImportFieldList::MarkStrip() const {
    // At a width of 200 the centre is 100 and the strip covers x = 91 to 108, leaving 0 to 90 for
    // the columns and 109 to 199 for the fields.
    const int centre = width() / 2;
    return QRect(centre - kStripWidth / 2, 0, kStripWidth, height());
}

void CImportFieldList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect strip = MarkStrip();
    const QColor face = palette().color(QPalette::Button);
    for (int row = 0; row < rows_ && columns_ && fields_; ++row) {
        const QRect r = RowRect(row);
        const bool selected = row == selected_;
        const QRect left(0, r.top(), strip.left(), r.height());
        // QRect::right() is the last pixel inside the strip, hence the + 1 for the start and the -
        // 1 in the width.
        const QRect right(strip.right() + 1, r.top(), width() - strip.right() - 1, r.height());
        const bool leftSelected = selected && !right_;
        p.fillRect(left, palette().color(leftSelected ? QPalette::Highlight : QPalette::Base));
        // A column that is not imported stays red even when its row is selected.
        p.setPen(columns_[row].value == 0
                     ? kSkipped
                     : palette().color(leftSelected ? QPalette::HighlightedText : QPalette::Text));
        p.setFont(font());
        // The length is capped at 31, so a text that fills its array without a terminator is not
        // read past the end.
        p.drawText(left.adjusted(kTextInset, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   host::FromCp1252(std::string(columns_[row].text, strnlen(columns_[row].text, 31))));
        const bool rightSelected = selected && right_;
        p.fillRect(right, palette().color(rightSelected ? QPalette::Highlight : QPalette::Base));
        p.setPen(palette().color(rightSelected ? QPalette::HighlightedText : QPalette::Text));
        p.setFont(rightSelected && rightDragging_ ? DragFont() : font());
        p.drawText(right.adjusted(kTextInset, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   host::FromCp1252(std::string(fields_[row].text, strnlen(fields_[row].text, 31))));
    }
    // The groove between the sides, then the marks in it.
    p.fillRect(strip.adjusted(2, 0, -2, 0), face);
    p.setPen(Qt::white);
    p.drawLine(strip.left() + 1, 0, strip.left() + 1, height());
    p.drawLine(strip.left() + 2, 0, strip.left() + 2, height());
    p.setPen(Qt::black);
    p.drawLine(strip.right() - 1, 0, strip.right() - 1, height());
    p.drawLine(strip.right() - 2, 0, strip.right() - 2, height());
    // The marks need a second pass: the groove is filled over the full height and would cover any
    // drawn along with the rows.
    for (int row = 0; row < rows_ && columns_; ++row) {
        const QRect r = RowRect(row);
        const QRect box(strip.left() + kMarkInset, r.top() + (r.height() - kMarkHeight) / 2, kMarkWidth,
                        kMarkHeight);
        if (columns_[row].value != 0)
            DrawMark(p, box);
    }
}

void CImportFieldList::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || rows_ <= 0)
        return;
    const QPoint at = e->position().toPoint();
    const int row = RowAt(at.y());
    const QRect strip = MarkStrip();
    // A press inside the strip matches neither branch: it selects the row but starts no drag and
    // leaves the active side as it was.
    if (at.x() < strip.left()) {
        right_ = false;
        leftDragRow_ = row;
        leftDragging_ = true;
    } else if (at.x() > strip.right()) {
        right_ = true;
        rightDragRow_ = row;
        rightDragging_ = true;
    }
    selected_ = row;
    update();
}

void CImportFieldList::mouseMoveEvent(QMouseEvent* e) {
    if (!rightDragging_ || !fields_)
        return;
    const int row = RowAt(int(e->position().y()));
    // Only the field side reorders; the columns stay where the file has them.
    while (rightDragRow_ != row) {
        const int next = rightDragRow_ + (row > rightDragRow_ ? 1 : -1);
        // The whole entry moves, so a field's name and id stay together. Columns and fields are
        // paired by row number, so each swap changes which column the two fields belong to, while
        // the import flags stay with their columns.
        std::swap(fields_[next], fields_[rightDragRow_]);
        rightDragRow_ = next;
    }
    selected_ = row;
    update();
}

void CImportFieldList::mouseReleaseEvent(QMouseEvent* e) {
    // As in the other list, the final move must run while the drag flag is still set.
    if (rightDragging_)
        mouseMoveEvent(e);
    leftDragging_ = rightDragging_ = false;
    update();
}

void CImportFieldList::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || rows_ <= 0 || !columns_)
        return;
    const QPoint at = e->position().toPoint();
    const int row = RowAt(at.y());
    if (at.x() < MarkStrip().left()) {
        // Any non-zero value counts as imported and is cleared to 0; restoring the column sets it
        // to 1, not to its earlier value.
        columns_[row].value = columns_[row].value == 0 ? 1 : 0;
        selected_ = row;
    }
    right_ = false;
    update();
}
