/*
 * Lays out the database toolbar and turns choices in its three combos into routed commands. A find
 * or sort choice is first stored on the main frame as a command object and then routed, so the
 * handler can fetch its details; an inserted field is told by the command number alone. Create
 * makes the combos and must run before the other methods that use them. FillFieldLists sets the
 * item order on which the sent indexes depend.
 */
#include "dialogs/toolbar_db.h"

#include "dbengine/field_table.h"
#include "dialogs/command_objects.h"
#include "editor/command_ids.h"
#include "editor/main_frame.h"
#include "host/command_target.h"
#include "dialogs/toolbar_buttons.h"
#include "dialogs/toolbar_font.h"
#include "host/cp1252.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <memory>

namespace {

constexpr int kComboWidth = 105;
constexpr int kDropHeight = 350;
const char* const kFindModes[] = {"Find One", "Find All", "Search All Fields", "Query", "Show All Records"};
// A line edit's own margin on each side of its text, and its caret.
constexpr int kEditTextMargin = 2;
constexpr int kCaretWidth = 1;

// The width at which an editable combo's edit shows its longest item whole;
// never less than the given width.
int WidthShowingItems(QComboBox* combo, int width) {
    // The style is asked how much of the given width it leaves for the edit field; the rest is
    // frame and arrow. If 105 pixels leave a field of 80 and the longest text is 90, needed is 90
    // + 4 + 1 = 95 without text margins, and the result is 105 - 80 + 95 = 120.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = true;
    option.rect = QRect(0, 0, width, combo->sizeHint().height());
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const QMargins margins = combo->lineEdit()->textMargins();
    int text = 0;
    for (int i = 0; i < combo->count(); ++i)
        text = std::max(text, combo->lineEdit()->fontMetrics().horizontalAdvance(combo->itemText(i)));
    const int needed = text + 2 * kEditTextMargin + kCaretWidth + margins.left() + margins.right();
    // When the text already fits, the sum falls below width and the maximum keeps the given width.
    return std::max(width, width - field.width() + needed);
}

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
    find_ = toolbar::AddCombo(this, cmd::FindBox, kComboWidth, kDropHeight, true);
    for (const char* mode : kFindModes)
        find_->addItem(QString::fromLatin1(mode));
    // The style's frame and arrow leave less room for text than 105 pixels
    // did: "Show All Records" must not lose its start.
    find_->setFixedWidth(WidthShowingItems(find_, kComboWidth));
    // Adding the first item to an empty combo selects it, so the selection is cleared to start
    // with an empty box.
    find_->setCurrentIndex(-1);
    toolbar::AddGap(this, 12);
    toolbar::AddCaption(this, QStringLiteral("Sort by:"));
    toolbar::AddGap(this, 6);
    sort_ = toolbar::AddCombo(this, cmd::SortBox, kComboWidth, kDropHeight, false);
    toolbar::AddGap(this, 15);
    for (int id : {cmd::NextRecord, cmd::PreviousRecord, cmd::LastRecord, cmd::FirstRecord})
        toolbar::AddCommandButton(this, id);
    toolbar::AddGap(this, 14);
    for (int id : {cmd::AddNewRecord, cmd::DeleteCurrentRecord})
        toolbar::AddCommandButton(this, id);
    toolbar::AddGap(this, 10);
    toolbar::AddCaption(this, QStringLiteral("Insert Field:"));
    toolbar::AddGap(this, 6);
    insertField_ = toolbar::AddCombo(this, cmd::InsertFieldBox, kComboWidth, kDropHeight, false);
    // Both list combos must exist by now, since this call clears and fills them.
    FillFieldLists();
    // The activated signal comes only from a user's choice, so refilling the lists or resetting
    // their index in code sends no command.
    connect(find_, &QComboBox::activated, this,
            [this](int index) { SendFind(index, find_->itemText(index)); });
    // Only typing raises textEdited, so text set by code does not start another search.
    connect(find_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // Typing goes on in the box while the database searches.
        QLineEdit* edit = find_->lineEdit();
        // The caret and selection are noted before the command runs, as handling it may move the
        // focus or change the box. Without a selection start is -1, which is why the length
        // decides what gets restored.
        const int start = edit->selectionStart();
        const int length = int(edit->selectedText().size());
        const int caret = edit->cursorPosition();
        // Index -1 marks typed text, as opposed to an item picked from the list.
        SendFind(-1, text);
        edit->setFocus();
        if (length > 0)
            edit->setSelection(start, length);
        else
            edit->setCursorPosition(caret);
    });
    connect(sort_, &QComboBox::activated, this, [this](int index) {
        CMainFrame* frame = TheMainFrame();
        if (!frame || index < 0)
            return;
        auto chosen = std::make_unique<CChoosenField>();
        // The index counts the two fixed entries: 0 is None, 1 is Bulk Mail, and the field at sort
        // position 1 has index 2.
        chosen->index = index;
        chosen->text = host::ToCp1252(sort_->itemText(index));
        frame->SetCommandObject(std::move(chosen));
        host::RouteCommand(cmd::SortBox);
    });
    // The same command as the field's Place Database Field item; no object goes with it.
    connect(insertField_, &QComboBox::activated, this, [this](int index) {
        CMainFrame* frame = TheMainFrame();
        if (!frame || index < 0)
            return;
        // Clearing the object keeps one left from an earlier find or sort from being taken as part
        // of this command.
        frame->SetCommandObject(nullptr);
        // The list has no fixed entries, so index 0 is the field at menu position 1 and sends the
        // first command of the range.
        host::RouteCommand(cmd::GraphicFields.first + index);
    });
    return true;
}

// Shared by list choices and typing. The frame takes ownership of the object, which must be in
// place before the command is routed. Without a main frame nothing is sent.
void CToolBarDB::SendFind(int index, const QString& text) {
    CMainFrame* frame = TheMainFrame();
    if (!frame)
        return;
    auto chosen = std::make_unique<CChoosenFind>();
    chosen->index = index;
    chosen->text = host::ToCp1252(text);
    frame->SetCommandObject(std::move(chosen));
    host::RouteCommand(cmd::FindBox);
}

// Rebuilds both lists from the field table, so it can be called again when the fields change. List
// positions count from 1, and the order must stay that of the table because only positions are
// sent on.
void CToolBarDB::FillFieldLists() {
    sort_->clear();
    insertField_->clear();
    sort_->addItem(QStringLiteral("None"));
    sort_->addItem(QStringLiteral("Bulk Mail"));
    char name[kFieldNameBufferSize];
    for (int32_t pos = 1; pos <= FieldListCount(FieldListSort); ++pos) {
        FieldName(FieldAtListPos(pos, FieldListSort), name, NumberUnnamed::kYes, InBrackets::kNo);
        sort_->addItem(host::FromCp1252(name));
    }
    for (int32_t pos = 1; pos <= FieldListCount(FieldListMenu); ++pos) {
        FieldName(FieldAtListPos(pos, FieldListMenu), name, NumberUnnamed::kYes, InBrackets::kNo);
        insertField_->addItem(host::FromCp1252(name));
    }
    // Filling selects the first item, so both boxes are set back to no choice; an earlier
    // selection is lost too.
    sort_->setCurrentIndex(-1);
    insertField_->setCurrentIndex(-1);
}

void CToolBarDB::EnableControls(bool enable) {
    find_->setEnabled(enable);
    sort_->setEnabled(enable);
    insertField_->setEnabled(enable);
}

// Sets the same state as EnableControls does for this combo, so whichever is called last decides.
void CToolBarDB::EnableInsertField(bool enable) { insertField_->setEnabled(enable); }
