#include "dialogs/toolbar_db.h"

#include "dbengine/field_table.h"
#include "dialogs/toolbar_buttons.h"
#include "dialogs/toolbar_font.h"
#include "host/cp1252.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

constexpr int kComboWidth = 105;
constexpr int kDropHeight = 350;
const char* const kFindModes[] = {"Find One", "Find All", "Search All Fields", "Query", "Show All Records"};

}  // namespace

CToolBarDB::CToolBarDB(QWidget* parent) : QToolBar(QStringLiteral("Database"), parent) {
    setObjectName(QStringLiteral("toolbar196"));
}

bool CToolBarDB::Create() {
    setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    setIconSize(QSize(16, 15));
    setFont(ToolbarFont());
    toolbar::AddCaption(this, QStringLiteral("Find:"));
    toolbar::AddGap(this, 6);
    find_ = toolbar::AddCombo(this, 33240, kComboWidth, kDropHeight, true);
    for (const char* mode : kFindModes)
        find_->addItem(QString::fromLatin1(mode));
    find_->setCurrentIndex(-1);
    toolbar::AddGap(this, 12);
    toolbar::AddCaption(this, QStringLiteral("Sort by:"));
    toolbar::AddGap(this, 6);
    sort_ = toolbar::AddCombo(this, 33243, kComboWidth, kDropHeight, false);
    toolbar::AddGap(this, 15);
    for (int id : {33248, 33249, 33250, 33251})
        toolbar::AddCommandButton(this, id);
    toolbar::AddGap(this, 14);
    for (int id : {33252, 33254})
        toolbar::AddCommandButton(this, id);
    toolbar::AddGap(this, 10);
    toolbar::AddCaption(this, QStringLiteral("Insert Field:"));
    toolbar::AddGap(this, 6);
    insertField_ = toolbar::AddCombo(this, 33256, kComboWidth, kDropHeight, false);
    FillFieldLists();
    return true;
}

void CToolBarDB::FillFieldLists() {
    sort_->clear();
    insertField_->clear();
    sort_->addItem(QStringLiteral("None"));
    sort_->addItem(QStringLiteral("Bulk Mail"));
    char name[kFieldNameBufferSize];
    for (int32_t pos = 1; pos <= FieldListCount(FieldListSort); ++pos) {
        FieldName(FieldAtListPos(pos, FieldListSort), name, true, false);
        sort_->addItem(host::FromCp1252(name));
    }
    for (int32_t pos = 1; pos <= FieldListCount(FieldListMenu); ++pos) {
        FieldName(FieldAtListPos(pos, FieldListMenu), name, true, false);
        insertField_->addItem(host::FromCp1252(name));
    }
    sort_->setCurrentIndex(-1);
    insertField_->setCurrentIndex(-1);
}

void CToolBarDB::EnableControls(bool enable) {
    find_->setEnabled(enable);
    sort_->setEnabled(enable);
    insertField_->setEnabled(enable);
}

void CToolBarDB::EnableInsertField(bool enable) { insertField_->setEnabled(enable); }
