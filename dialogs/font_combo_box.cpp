/*
 * Shows a font catalogue as a drop-down whose items hold no names of their own. SetCatalog only
 * stores the pointer; Fill then makes one placeholder per entry, so it must run again when the
 * catalogue's entries change. The open list, through the delegate, and the closed field, through
 * paintEvent, are both drawn by DrawItem, which reads the face name and type flags from the
 * catalogue at paint time.
 */
#include "dialogs/font_combo_box.h"

#include "dialogs/font_marks.h"
#include "docmodel/font_catalog.h"
#include "host/cp1252.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <algorithm>

namespace {

constexpr int kNameIndent = 15;
constexpr int kMarkLeft = 2;
constexpr int kDropExtra = 18;

class FontItemDelegate : public QStyledItemDelegate {
public:
    explicit FontItemDelegate(CFontComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        combo_->DrawItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected);
    }

private:
    CFontComboBox* combo_;
};

}  // namespace

CFontComboBox::CFontComboBox(QWidget* parent) : QComboBox(parent) {
    // setItemDelegate takes no ownership; the delegate is deleted as a child of the combo.
    setItemDelegate(new FontItemDelegate(this));
}

bool CFontComboBox::SetCatalog(CFontCatalog* catalog) {
    catalog_ = catalog;
    return true;
}

bool CFontComboBox::Fill() {
    clear();
    if (!catalog_)
        return true;
    int widest = 0;
    const QFontMetrics metrics(font());
    std::string face;
    for (int32_t i = 0; i < catalog_->GetCount(); ++i) {
        // The text is never painted, but the delegate's inherited size hint takes the row height
        // from it.
        addItem(QStringLiteral("---"));
        catalog_->GetFaceName(i, face);
        widest = std::max(widest, metrics.horizontalAdvance(host::FromCp1252(face)));
    }
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Names start 15 pixels in, so the extra 18 leaves 3 to their right: a widest name of 120 with
    // a 16-pixel scroll bar gives 154.
    view()->setMinimumWidth(widest + scrollBar + kDropExtra);
    return true;
}

void CFontComboBox::DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const {
    // The index is checked against the catalogue as well as the items, since the catalogue may
    // have shrunk since Fill. Index -1, when nothing is chosen, draws nothing either.
    if (!catalog_ || count() == 0 || index < 0 || index >= catalog_->GetCount())
        return;
    const QPalette& pal = palette();
    QColor back = selected ? pal.color(QPalette::Highlight)
                           : (isEnabled() ? pal.color(QPalette::Base) : pal.color(QPalette::Button));
    QColor fore = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    painter.save();
    painter.fillRect(rect, back);
    const FontCatalogEntry& entry = catalog_->GetAt(index);
    const QPixmap mark = fontmarks::FaceMark(entry.typeFlags);
    if (!mark.isNull())
        painter.drawPixmap(rect.left() + kMarkLeft, rect.top() + (rect.height() - mark.height()) / 2, mark);
    std::string face;
    catalog_->GetFaceName(index, face);
    painter.setFont(font());
    painter.setPen(fore);
    // The name starts at the item's top, as the list has always drawn it.
    painter.drawText(rect.adjusted(kNameIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     host::FromCp1252(face));
    painter.restore();
}

void CFontComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    // This paints the frame and the arrow only; the mark and name follow from DrawItem.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // With the keyboard the face shows as chosen, as the list draws it.
    DrawItem(painter, field, currentIndex(), hasFocus());
}
