/*
 * Fills the list controls of the property dialogs with small pictures, replacing what they held.
 * Colours come from the document's colour table, and patterns are drawn through the drawing
 * context into an image that becomes the item's icon.
 */
#include "dialogs/property_lists.h"

#include "docmodel/color_table.h"
#include "host/cp1252.h"
#include "host/draw_context.h"
#include "platform/state_savers.h"

#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QPixmap>

namespace {

// A ColorRef holds red in the low byte, then green, then blue: 0x00FF00 is green.
QColor ToQColor(ColorRef c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

}  // namespace

void FillColorCombo(QComboBox* combo, const CColorTable& colors) {
    combo->clear();
    for (int32_t i = 0; i < 16; ++i) {
        ColorRef rgb = 0;
        colors.GetColor(i, &rgb);
        QPixmap swatch(16, 12);
        swatch.fill(ToQColor(rgb));
        combo->addItem(QIcon(swatch), host::FromCp1252(colors.Entry(i).name));
    }
}

// An item's row number is its pattern index, as the items carry no text.
void FillPatternList(QListWidget* list, int32_t count, int32_t width, int32_t height) {
    list->clear();
    list->setIconSize(QSize(width, height));
    for (int32_t i = 0; i < count; ++i) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the savers and the context before the finished image is copied
            // into a pixmap.
            host::DrawContext dc(image);
            CBrushSaver brush(dc);
            brush.Set(0, 0xFFFFFF, i, kBrushSetText | kBrushSetBack);
            CPenSaver pen(dc);
            pen.Set(0, 1, kPenSetColor | kPenSetWidth, 0);
            dc.rectangle(0, 0, width, height);
        }
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(image)), QString(), list);
        item->setSizeHint(QSize(width, height + 2));
    }
}
