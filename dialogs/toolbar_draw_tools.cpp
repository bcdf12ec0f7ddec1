/*
 * Builds the tool palette from a range of consecutive command ids, so the buttons stand in id
 * order and follow cmd::ToolButtons when that range changes.
 */
#include "dialogs/toolbar_draw_tools.h"

#include "dialogs/toolbar_buttons.h"
#include "editor/command_ids.h"

CToolBarDrawTools::CToolBarDrawTools(QWidget* parent) : QToolBar(QStringLiteral("Tool Palette"), parent) {
    setObjectName(QStringLiteral("toolbar200"));
}

bool CToolBarDrawTools::Create() {
    setAllowedAreas(Qt::AllToolBarAreas);
    setFloatable(true);
    setIconSize(QSize(16, 15));
    for (int id = cmd::ToolButtons.first; id <= cmd::ToolButtons.last; ++id)
        toolbar::AddCommandButton(this, id);
    return true;
}
