/*
 * Describes the toolbar font, with a sans serif hint for substitution.
 */
#include "dialogs/toolbar_font.h"

QFont ToolbarFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    return font;
}
