/*
 * Draws the entries of four pickers by hand. Each widget installs a PaintDelegate that calls back
 * its own DrawItem for the rows of the list, and the three combos call the same DrawItem from
 * paintEvent for the closed field, so both are drawn by one routine. The items themselves hold at
 * most placeholder text; what is shown is looked up by row number in the colours, patterns, strip
 * or pictures the widget keeps. Those must be set before painting shows anything useful.
 */
#include "dialogs/pickers.h"

#include "dialogs/swatch_drawing.h"
#include "platform/state_savers.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <algorithm>
#include <functional>

namespace {

constexpr int32_t kColorGroup = 470;

using PaintItem = std::function<void(QPainter&, const QStyleOptionViewItem&, int)>;

// Passes the painting of a row to a function of the owning widget. That function captures the
// widget, which is also the delegate's parent, so the delegate is deleted along with it.
class PaintDelegate : public QStyledItemDelegate {
public:
    PaintDelegate(QObject* parent, PaintItem paint, int height)
        : QStyledItemDelegate(parent), paint_(std::move(paint)), height_(height) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The paint functions change pen and brush and do not put them back; without save and
        // restore the changes would carry over to the next row.
        painter->save();
        paint_(*painter, option, index.row());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // A height of 0 keeps the row height the style works out; the width is the style's in
        // either case.
        if (height_ > 0)
            s.setHeight(height_);
        return s;
    }
    void setHeight(int h) { height_ = h; }

private:
    PaintItem paint_;
    int height_;
};

// The closed field of a drawn combo: the frame and arrow, then the item.
template <typename Draw>
void PaintClosed(QComboBox* combo, Draw draw) {
    // The option gets no text, and just the complex control is drawn, so the style paints frame
    // and arrow but no item text. The field rectangle comes from the same option, and the item is
    // drawn last so that the frame does not cover it.
    QStylePainter painter(combo);
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = true;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    draw(painter, field);
}

}  // namespace

// ---- colours ----

CColorComboBox::CColorComboBox(QWidget* parent) : QComboBox(parent), colors_(kColorGroup) {
    colors_.ResetColors(-1);
    setItemDelegate(new PaintDelegate(
        this,
        [this](QPainter& p, const QStyleOptionViewItem& o, int row) {
            DrawItem(p, o.rect, row, o.state & QStyle::State_HasFocus);
        },
        0));
}

void CColorComboBox::SetColors(const CColorTable& colors) {
    colors_.CopyFrom(colors);
    // The blank items just make the rows; DrawItem finds the colour by row number.
    for (int i = 0; i < kColorTableEntries; ++i)
        addItem(QStringLiteral(" "));
}

void CColorComboBox::DrawItem(QPainter& painter, const QRect& rect, int index, bool focused) const {
    // currentIndex() is -1 for a combo without a selection, and the closed field then stays empty.
    if (index < 0 || index >= count())
        return;
    ColorRef c = 0;
    colors_.GetColor(index, &c);
    painter.fillRect(rect, ColorFromRef(c));
    if (focused) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // drawRect with a pen one pixel wide reaches one pixel past the width and height, so the
        // rectangle is shrunk to stay inside the item: a width of 20 from 0 draws columns 0 to 19.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

void CColorComboBox::paintEvent(QPaintEvent*) {
    PaintClosed(this,
                [this](QPainter& p, const QRect& field) { DrawItem(p, field, currentIndex(), hasFocus()); });
}

// ---- patterns and line styles ----

CPatternListBox::CPatternListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new PaintDelegate(
        this,
        [this](QPainter& p, const QStyleOptionViewItem& o, int row) {
            DrawItem(p, o.rect, row, o.state & QStyle::State_Selected, o.state & QStyle::State_HasFocus);
        },
        itemHeight_));
}

void CPatternListBox::Setup(uint8_t mode, int32_t itemCount, int32_t itemHeight, int32_t width) {
    mode_ = mode;
    itemCount_ = itemCount;
    itemHeight_ = itemHeight;
    width_ = width;
    // The cast relies on the constructor having installed a PaintDelegate; a delegate of another
    // type must not be set on this list.
    static_cast<PaintDelegate*>(itemDelegate())->setHeight(itemHeight);
    for (int32_t i = 0; i < itemCount; ++i)
        addItem(QStringLiteral("---"));
}

// Draws a pattern swatch in FillPatterns mode and a line sample in any other mode. Both use the
// palette's highlight colours when the row is selected.
void CPatternListBox::DrawItem(QPainter& painter, const QRect& rect, int index, bool selected,
                               bool focused) const {
    const QPalette& pal = palette();
    const QColor back = selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
    const QColor fore = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    painter.fillRect(rect, back);
    if (mode_ == FillPatterns) {
        // A framed swatch of the pattern in the item's colours.
        const QRect swatch(rect.left() + 2, rect.top() + 1, rect.width() - 4, rect.height() - 2);
        // For a row of 100 by 20 the swatch is 96 by 18. If there is no band for the index, the
        // image is null and just the frame is drawn.
        const QImage band = PatternBand(index, swatch.width(), swatch.height());
        if (!band.isNull()) {
            // The conversion gives a format that can hold any colour per pixel, which an indexed
            // or one-bit image cannot.
            QImage tinted = band.convertToFormat(QImage::Format_RGB32);
            // Greys below 128 become the text colour and the rest the background, so the pattern
            // changes colours together with a selected row.
            for (int y = 0; y < tinted.height(); ++y)
                for (int x = 0; x < tinted.width(); ++x)
                    tinted.setPixelColor(x, y, qGray(tinted.pixel(x, y)) < 128 ? fore : back);
            painter.drawImage(swatch.topLeft(), tinted);
        }
        painter.setPen(fore);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    } else {
        // Line styles are passed counting from 1, so row 0 draws style 1. right() is the last
        // pixel inside, hence the + 1: a row 100 wide from 0 gets a line from 3 to 97.
        DrawLineSample(painter, rect, rect.left() + 3, rect.right() + 1 - 3, index + 1, fore, false, back);
    }
    if (focused) {
        painter.setPen(QPen(fore, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

// ---- picture strip ----

CBitmapStripCombo::CBitmapStripCombo(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new PaintDelegate(
        this,
        [this](QPainter& p, const QStyleOptionViewItem& o, int row) {
            DrawItem(p, o.rect, row, o.state & QStyle::State_Selected);
        },
        0));
}

// Stores the strip and its measures but adds no items; rows exist as far as the caller adds them.
// The return value is always 1.
int32_t CBitmapStripCombo::Setup(const QImage& strip, int32_t itemCount, int32_t itemWidth,
                                 int32_t itemHeight) {
    strip_ = strip;
    itemCount_ = itemCount;
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    static_cast<PaintDelegate*>(itemDelegate())->setHeight(itemHeight);
    return 1;
}

void CBitmapStripCombo::DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const {
    if (index < 0 || index >= itemCount_)
        return;
    const QPalette& pal = palette();
    const QColor back = selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
    painter.fillRect(rect, back);
    // The band of an item starts at its row times the item height: with 16 high bands, item 2
    // starts at 32. The format needs an alpha channel for the transparent pixels written below.
    QImage band = strip_.copy(0, itemHeight_ * index, rect.width() + 1, rect.height() + 1)
                      .convertToFormat(QImage::Format_ARGB32);
    // Black stays ink, white lets the item's colour through.
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x)
            band.setPixelColor(x, y,
                               qGray(band.pixel(x, y)) < 128
                                   ? (selected ? QColor(Qt::white) : QColor(Qt::black))
                                   : QColor(Qt::transparent));
    painter.drawImage(QPoint(rect.left() + 5, rect.top()), band);
}

void CBitmapStripCombo::paintEvent(QPaintEvent*) {
    // The closed field is drawn as not selected, so it keeps the base colours even with the focus.
    PaintClosed(this, [this](QPainter& p, const QRect& field) { DrawItem(p, field, currentIndex(), false); });
}

// ---- pictures with texts ----

CBitmapTextCombo::CBitmapTextCombo(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new PaintDelegate(
        this,
        [this](QPainter& p, const QStyleOptionViewItem& o, int row) {
            DrawItem(p, o.rect, row, o.state & QStyle::State_Selected, true);
        },
        itemHeight_));
    // activated comes from the user's choice and not from setCurrentIndex, so the
    // setCurrentIndex(0) in SetSelection does not overwrite a negative selection_.
    connect(this, &QComboBox::activated, this, [this](int index) { selection_ = index; });
}

void CBitmapTextCombo::Setup(int32_t listCount, int32_t extraCount, const std::vector<QImage>& pictures,
                             const QStringList& texts) {
    listCount_ = listCount;
    extraCount_ = extraCount;
    pictures_ = pictures;
    widest_ = 0;
    // The widest picture fixes where the texts start, and the tallest sets the row height: from
    // the initial 17, a picture 20 high gives rows of 22 with the 2 added below.
    for (const QImage& p : pictures_) {
        widest_ = std::max(widest_, p.width());
        itemHeight_ = std::max(itemHeight_, p.height());
    }
    itemHeight_ += 2;
    static_cast<PaintDelegate*>(itemDelegate())->setHeight(itemHeight_);
    texts_ = texts;
    clear();
    for (int32_t i = 0; i < listCount; ++i)
        addItem(QStringLiteral("---"));
}

void CBitmapTextCombo::SetSelection(int32_t value) {
    if (value == selection_)
        return;
    // An extra entry has no row of its own. Row 0 is made current because DrawItem draws nothing
    // for a negative index; selection_ then tells it to show the extra entry instead. A value
    // outside both ranges is ignored.
    if (value >= -extraCount_ && value <= -1) {
        selection_ = value;
        setCurrentIndex(0);
        // Needed because setCurrentIndex does nothing when row 0 is already current, though the
        // entry to show has changed.
        update();
    } else if (value >= 0 && value < listCount_) {
        selection_ = value;
        setCurrentIndex(value);
        update();
    }
}

// Extras come first in pictures_ and texts_, so with 4 extras a selection of -4 gives entry 0, -1
// gives 3, and list item 2 gives 6.
int32_t CBitmapTextCombo::ShownEntry() const {
    const int32_t item = selection_ < 0 ? selection_ : currentIndex();
    return extraCount_ + item;
}

void CBitmapTextCombo::DrawItem(QPainter& painter, const QRect& rect, int index, bool selected,
                                bool dropped) const {
    if (count() == 0 || index < 0 || index >= listCount_)
        return;
    const QPalette& pal = palette();
    const QColor base = isEnabled() ? pal.color(QPalette::Base) : pal.color(QPalette::Button);
    painter.fillRect(rect, selected ? pal.color(QPalette::Highlight) : base);
    // Rows of the open list always show their own list item; just the closed field can show an
    // extra entry.
    const int32_t entry = (dropped || selection_ >= 0) ? extraCount_ + index : ShownEntry();
    // Pictures and texts are checked separately, so an entry may have one without the other.
    if (entry >= 0 && entry < int32_t(pictures_.size())) {
        const QImage& pic = pictures_[size_t(entry)];
        painter.drawImage(QPoint(rect.left() + 2, rect.top() + (rect.height() - pic.height()) / 2), pic);
    }
    if (entry >= 0 && entry < texts_.size()) {
        painter.setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
        // Texts start 4 pixels after the width of the widest picture, so they line up whatever the
        // width of their own picture.
        painter.drawText(rect.adjusted(widest_ + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, texts_[entry]);
    }
}

void CBitmapTextCombo::paintEvent(QPaintEvent*) {
    PaintClosed(
        this, [this](QPainter& p, const QRect& field) { DrawItem(p, field, currentIndex(), false, false); });
}
