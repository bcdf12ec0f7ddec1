/*
 * Paints menu items by hand: a shared base sizes and paints the menu, while the derived menus fill
 * one item's rectangle from its command id. Create stores the first id and appends the items, a
 * proxy style reports the fixed item size to Qt, and paintEvent passes the items that need
 * painting to DrawItem. The picture shown depends on an id's distance from the first id, so ids
 * must run on without gaps. The field menu is an ordinary text menu, whose ids encode list
 * positions so that names can be looked up again.
 */
#include "dialogs/drawn_menus.h"

#include "dbengine/field_table.h"
#include "dialogs/font_marks.h"
#include "dialogs/swatch_drawing.h"
#include "docmodel/color_table.h"
#include "host/command_target.h"
#include "host/cp1252.h"

#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

namespace {

// Gives every item of a drawn menu its fixed size.
class DrawnMenuStyle : public QProxyStyle {
public:
    explicit DrawnMenuStyle(QSize size) : QProxyStyle(), size_(size) {}
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override {
        if (type == CT_MenuItem) {
            const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            // Separators fall through to the normal style, which keeps them thin instead of a full
            // item high.
            if (item && item->menuItemType != QStyleOptionMenuItem::Separator)
                return size_;
        }
        return QProxyStyle::sizeFromContents(type, option, contents, widget);
    }
    void setSize(QSize size) { size_ = size; }

private:
    QSize size_;
};

QColor MenuColor(const QPalette& pal) { return pal.color(QPalette::Window); }

}  // namespace

// ---- common ----

CDrawnMenu::CDrawnMenu(QWidget* parent) : QMenu(parent) {
    style_ = new DrawnMenuStyle(QSize(itemWidth_, itemHeight_));
    // QWidget::setStyle doesn't take ownership, so the menu is made the parent and deletes the
    // style with itself.
    style_->setParent(this);
    setStyle(style_);
}

CDrawnMenu::~CDrawnMenu() = default;

void CDrawnMenu::SetItemSize(int width, int height) {
    itemWidth_ = width;
    itemHeight_ = height;
    // The cast holds because the constructor is the one place that sets style_, and it puts a
    // DrawnMenuStyle there.
    static_cast<DrawnMenuStyle*>(style_)->setSize(QSize(width, height));
}

// Items get no text; the command id is what DrawItem later uses to tell them apart.
void CDrawnMenu::AppendItems(int first, int count) {
    for (int i = 0; i < count; ++i) {
        QAction* a = addAction(QString());
        host::SetCommandId(a, first + i);
    }
}

void CDrawnMenu::Draw(QPainter& painter, const QRect& rect, QAction* item, bool selected, bool greyed,
                      bool checked) const {
    // DrawItem may leave its own pen and brush behind; save and restore keep them from reaching
    // the next item.
    painter.save();
    DrawItem(painter, rect, host::CommandId(item), selected, greyed);
    painter.restore();
    // Drawn after the item, since DrawItem may fill the check mark's room with background.
    if (checked && checkIcon_)
        painter.drawPixmap(rect.topLeft(), fontmarks::CheckMark(palette().color(QPalette::WindowText)));
}

// Uses the same Draw as paintEvent, so the picture matches the menu on screen without the menu
// being shown.
QImage CDrawnMenu::ItemPicture(QAction* item, bool selected, bool greyed, bool checked) const {
    QImage image(itemWidth_, itemHeight_, QImage::Format_RGB32);
    image.fill(MenuColor(palette()));
    QPainter painter(&image);
    Draw(painter, image.rect(), item, selected, greyed, checked);
    return image;
}

void CDrawnMenu::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), MenuColor(palette()));
    for (QAction* a : actions()) {
        const QRect r = actionGeometry(a);
        if (r.isEmpty() || !event->rect().intersects(r))
            continue;
        // Uses the fixed size rather than that of r, because the layout may stretch an item and
        // DrawItem works out strip bands from the height it is given.
        Draw(painter, QRect(r.topLeft(), QSize(itemWidth_, itemHeight_)), a, a == activeAction(),
             !a->isEnabled(), a->isChecked());
    }
}

// ---- patterns and other strips ----

bool CBitmapMenu::Create(const QImage& strip, int itemCount, int itemWidth, int itemHeight, bool checkIcon,
                         int firstId, int lastId) {
    strip_ = strip.convertToFormat(QImage::Format_RGB32);
    SetItemSize(itemWidth, itemHeight);
    checkIcon_ = checkIcon;
    firstId_ = firstId;
    lastId_ = lastId;
    AppendItems(firstId, itemCount);
    return true;
}

void CBitmapMenu::DrawItem(QPainter& painter, const QRect& rect, int id, bool selected, bool greyed) const {
    if (id < firstId_ || id > lastId_)
        return;
    const QPalette& pal = palette();
    const QColor menu = MenuColor(pal);
    const QColor highlight = pal.color(QPalette::Highlight);
    // The highlight leaves the check mark's room in the menu colour. Greyed items get a checkered
    // brush in place of a solid one.
    if (selected)
        painter.fillRect(rect.adjusted(kCheckRoom, 0, 0, 0),
                         greyed ? CheckerBrush(highlight, menu) : QBrush(highlight));
    else
        painter.fillRect(rect, greyed ? CheckerBrush(menu, Qt::white) : QBrush(menu));
    // With firstId_ 100 and a height of 20, id 102 takes the band that starts at row 40. This
    // relies on the rectangle being exactly one item high.
    const int bandTop = (id - firstId_) * rect.height();
    // RGB32 has no alpha channel, so the band must become ARGB32 before pixels can be made
    // transparent.
    QImage band = strip_.copy(0, bandTop, rect.width(), rect.height()).convertToFormat(QImage::Format_ARGB32);
    // Selected: black shows white on the highlight; otherwise black stays
    // black on the menu colour. White always lets the background through.
    for (int y = 0; y < band.height(); ++y) {
        for (int x = 0; x < band.width(); ++x) {
            // Splits the strip into ink and background at mid grey, so its own colours are lost:
            // grey 127 counts as ink, 128 as background.
            const bool ink = qGray(band.pixel(x, y)) < 128;
            band.setPixelColor(
                x, y, ink ? (selected ? QColor(Qt::white) : QColor(Qt::black)) : QColor(Qt::transparent));
        }
    }
    painter.drawImage(QPoint(rect.left() + kCheckRoom, rect.top()), band);
}

// ---- colours ----

bool CColorMenu::Create(const CColorTable* colors, int itemWidth, int itemHeight, bool checkIcon,
                        int firstId) {
    // The pointer is read again at each paint, so the table must outlive the menu, and changed
    // colours show at the next repaint.
    colors_ = colors;
    SetItemSize(itemWidth, itemHeight);
    checkIcon_ = checkIcon;
    firstId_ = firstId;
    AppendItems(firstId, kColorTableEntries);
    return true;
}

void CColorMenu::DrawItem(QPainter& painter, const QRect& rect, int id, bool selected, bool greyed) const {
    // Stays white when there is no table.
    ColorRef ref = 0xFFFFFF;
    if (colors_)
        colors_->GetColor(id - firstId_, &ref);
    const QColor c = ColorFromRef(ref);
    const QRect swatch = rect.adjusted(kCheckRoom, 2, 0, -2);
    painter.fillRect(swatch, greyed ? CheckerBrush(c, MenuColor(palette())) : QBrush(c));
    // Hovering frames the swatch in the opposite colour.
    const QColor frame = selected ? QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()) : c;
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel past the rectangle's width and height, so it is shrunk by
    // one to keep the frame on the swatch.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

// ---- line styles ----

bool CLineStyleMenu::Create(int itemCount, int itemWidth, int itemHeight, bool checkIcon, int firstId,
                            int lastId) {
    SetItemSize(itemWidth, itemHeight);
    checkIcon_ = checkIcon;
    firstId_ = firstId;
    lastId_ = lastId;
    AppendItems(firstId, itemCount);
    return true;
}

void CLineStyleMenu::DrawItem(QPainter& painter, const QRect& rect, int id, bool selected,
                              bool greyed) const {
    const QPalette& pal = palette();
    const QColor menu = MenuColor(pal);
    QRect area = rect;
    QColor back = menu;
    QColor line = Qt::black;
    if (selected) {
        area = rect.adjusted(kCheckRoom, 0, 0, 0);
        back = pal.color(QPalette::Highlight);
        line = Qt::white;
    }
    // Clears the whole item first, because a selected sample's area leaves out the check mark's
    // room.
    painter.fillRect(rect, menu);
    // Samples are numbered from 1, so the item with the first id shows style 1. The line starts
    // after the check mark's room and ends 3 pixels short of the item's right edge.
    DrawLineSample(painter, area, rect.left() + kCheckRoom, rect.left() + rect.width() - 3, id - firstId_ + 1,
                   line, greyed, back);
}

// ---- fields ----

CFieldMenu::CFieldMenu(QWidget* parent) : QMenu(parent) {}

void CFieldMenu::Fill(int firstId, int32_t kind) {
    clear();
    firstId_ = firstId;
    kind_ = kind;
    // Remembered so that RefreshNames can tell whether the list has changed in length.
    filledCount_ = FieldListCount(kind);
    char name[256] = {};
    for (int32_t p = 1; p <= filledCount_; ++p) {
        const int32_t field = FieldAtListPos(p, kind);
        if (field == 0)
            continue;
        FieldName(field, name, NumberUnnamed::kYes, InBrackets::kNo);
        QAction* a = addAction(host::FromCp1252(name));
        // The id follows the position, not the number of items added: with firstId 500 and
        // position 2 empty, positions 1 and 3 get ids 500 and 502.
        host::SetCommandId(a, firstId + p - 1);
    }
}

void CFieldMenu::RefreshNames() {
    // Comparing lengths is enough to decide on a refill; with an equal length the items stay and
    // just their texts are replaced.
    if (FieldListCount(kind_) != filledCount_) {
        Fill(firstId_, kind_);
        return;
    }
    char name[256] = {};
    for (QAction* a : actions()) {
        // The inverse of the id given in Fill: id 502 with firstId_ 500 is position 3.
        const int32_t position = host::CommandId(a) - firstId_ + 1;
        const int32_t field = FieldAtListPos(position, kind_);
        // Emptied on each round, so that a position which no longer holds a field gets a blank
        // text and not the previous item's name.
        name[0] = 0;
        if (field != 0)
            FieldName(field, name, NumberUnnamed::kYes, InBrackets::kNo);
        a->setText(host::FromCp1252(name));
    }
}
