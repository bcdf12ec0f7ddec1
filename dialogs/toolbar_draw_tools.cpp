#include "dialogs/toolbar_draw_tools.h"

#include "dialogs/toolbar_buttons.h"

CToolBarDrawTools::CToolBarDrawTools(QWidget* parent) : QToolBar(QStringLiteral("Tool Palette"), parent) {
    setObjectName(QStringLiteral("toolbar200"));
}

bool CToolBarDrawTools::Create() {
    setAllowedAreas(Qt::AllToolBarAreas);
    setFloatable(true);
    setIconSize(QSize(16, 15));
    for (int id = 33284; id <= 33295; ++id)
        toolbar::AddCommandButton(this, id);
    return true;
}
