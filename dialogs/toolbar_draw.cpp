#include "dialogs/toolbar_draw.h"

#include "dialogs/toolbar_buttons.h"
#include "dialogs/toolbar_font.h"

#include <QComboBox>

namespace {

constexpr int kDropHeight = 300;

}  // namespace

CToolBarDraw::CToolBarDraw(QWidget* parent) : QToolBar(QStringLiteral("Label"), parent) {
    setObjectName(QStringLiteral("toolbar198"));
}

bool CToolBarDraw::Create(CFontCatalog* catalog) {
    catalog_ = catalog;
    setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    setIconSize(QSize(16, 15));
    setFont(ToolbarFont());
    face_ = toolbar::AddCombo(this, 33257, 150, kDropHeight, false);
    toolbar::AddGap(this, 6);
    size_ = toolbar::AddCombo(this, 33258, 40, kDropHeight, true);
    addSeparator();
    for (int id : {33260, 33261, 33262})
        toolbar::AddCommandButton(this, id, true);
    addSeparator();
    for (int id : {33263, 33264, 33265, 33266})
        toolbar::AddCommandButton(this, id);
    addSeparator();
    for (int id : {33267, 33268})
        toolbar::AddCommandButton(this, id);
    addSeparator();
    for (int id : {57635, 57634, 57637})
        toolbar::AddCommandButton(this, id);
    addSeparator();
    for (int id : {33273, 33274, 33276, 33278})
        toolbar::AddCommandButton(this, id);
    addSeparator();
    for (int id : {33280, 33281, 33474})
        toolbar::AddCommandButton(this, id);
    return true;
}

void CToolBarDraw::EnableFontControls(bool enable) {
    face_->setEnabled(enable);
    size_->setEnabled(enable);
}
