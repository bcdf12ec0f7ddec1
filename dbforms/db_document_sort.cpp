// The order of a database window's view and its categories: the sort
// commands, the bulk-mail presort, the categories viewed or changed and the
// names of categories and user fields.
#include "dbforms/db_document.h"

#include "dbengine/db_engine.h"
#include "dbengine/field_table.h"
#include "dbengine/progress_texts.h"
#include "dbforms/db_category_dialogs.h"
#include "dbforms/db_defaults_file.h"
#include "dbforms/db_sort_dialogs.h"
#include "dbforms/ps_data_entry.h"
#include "dbforms/view_browser.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/toolbar_db.h"
#include "editor/main_frame.h"
#include "host/cp1252.h"
#include "platform/alerts.h"
#include "platform/strings.h"

namespace {
// Entries 0 and 1 of the sort combo are fixed commands; the sortable fields start at entry 2.
constexpr int32_t kSortLeadingItems = 2;
// Level 1, for example, shows message 27.
constexpr int32_t kFewerThanMessage = 26;  // + the bulk-mail level
constexpr int32_t kCategoryCaption = 10;   // working text + the operation
}  // namespace

// Type 0 asks for up to three keys and a direction, type 1 sorts by the single field in value, and
// type 2 asks for a bulk-mail level. A result of 1 means that a bulk-mail sort was not applied or
// the type is unknown. 0 is also returned when the edits can't be stored or the criteria dialog is
// cancelled, so it does not prove that the view was sorted.
int32_t CDBDocument::SetSortOrder(int32_t type, int32_t value) {
    if (!StoreFormEdits(false))
        return 0;
    if (type == 0) {
        const int32_t words[5] = {header_.sortFields[0], header_.sortFields[1], header_.sortFields[2],
                                  header_.bulkMailLevel, header_.descending};
        CDlgSortCriteria dialog(words);
        if (RunModalDialog(dialog) != QDialog::Accepted)
            return 0;
        const auto& chosen = dialog.Words();
        // Word 3, the bulk-mail level, is not taken back: choosing sort keys switches the
        // bulk-mail order off.
        std::copy(chosen.begin(), chosen.begin() + 3, header_.sortFields);
        header_.descending = chosen[4];
        header_.bulkMailLevel = 0;
        GiveEngineSortKeys();
        RebuildView(1);
        UpdateDBToolbar();
        return 0;
    }
    if (type == 1) {
        header_.bulkMailLevel = 0;
        // The unused keys are set to -1; the direction in header_.descending stays as it was.
        header_.sortFields[0] = value;
        header_.sortFields[1] = header_.sortFields[2] = -1;
    } else if (type == 2) {
        CDlgBulkMailSort dialog;
        dialog.SetLevel(header_.bulkMailLevel);
        // The user may have come here by picking the combo's entry, so the toolbar is refreshed
        // even though the sort has not changed.
        if (RunModalDialog(dialog) != QDialog::Accepted) {
            UpdateDBToolbar();
            return 1;
        }
        const int32_t level = dialog.GetLevel();
        header_.bulkMailLevel = level;
        // The chosen level is already in the header at this point, so too few records must set it
        // back to 0 before leaving.
        if (engine_->LiveRecordCount() < BulkMailLeastRecords(level)) {
            ShowInfoAlertById(GroupDatabase, kFewerThanMessage + level, 0);
            header_.bulkMailLevel = 0;
            // A bulk-mail view left from before would stay in force while
            // the header allows editing: the engine follows the header.
            if (engine_->BulkMailLevel() != header_.bulkMailLevel ||
                engine_->SortField(0) != header_.sortFields[0] ||
                engine_->SortField(1) != header_.sortFields[1] ||
                engine_->SortField(2) != header_.sortFields[2] ||
                engine_->IsDescending() != (header_.descending != 0)) {
                GiveEngineSortKeys();
                RebuildView(2);
            }
            UpdateDBToolbar();
            return 1;
        }
    } else {
        return 1;
    }
    // The engine keeps its own copy of the sort keys, so it has to receive the header's before the
    // view is rebuilt.
    GiveEngineSortKeys();
    RebuildView(2);
    UpdateDBToolbar();
    return 0;
}

// Entry 0 passes field -1, which leaves no sort key. Entry 1 opens the bulk-mail dialog, where the
// value passed is ignored. A negative index, as from a combo without a selection, does nothing.
void CDBDocument::OnSortCriteria(int32_t index) {
    if (index >= kSortLeadingItems)
        SetSortOrder(1, FieldFromComboIndex(index, kSortLeadingItems, FieldListSort));
    else if (index == 1)
        SetSortOrder(2, 1);
    else if (index == 0)
        SetSortOrder(1, -1);
}

// Changes only which records the view shows; the header is left alone unless the dialog is
// accepted.
void CDBDocument::SelectViewCategories() {
    CDlgCategories dialog(QStringLiteral("Select Categories to View"), header_.categoryNames, true);
    dialog.SetChecks(header_.categoryChoice, header_.showAll);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    header_.showAll = dialog.ViewAll();
    std::copy(dialog.Checks().begin(), dialog.Checks().end(), header_.categoryChoice);
    RebuildView(1);
}

// The operation selects both the dialog's caption and what the engine does with the checked
// categories. Pending form edits are stored after OK but before the engine changes the records,
// and the form then shows the record as committed.
void CDBDocument::ChangeCategories(int32_t operation) {
    CDlgCategories dialog(QString::fromStdString(WorkingText(kCategoryCaption + operation)),
                          header_.categoryNames, false);
    if (RunModalDialog(dialog) != QDialog::Accepted || !StoreFormEdits(false))
        return;
    DBCategoryWords words;
    words.showAll = 0;
    std::copy(dialog.Checks().begin(), dialog.Checks().end(), words.chosen);
    engine_->ApplyCategoryChange(words, operation);
    ShowCommittedRecord();
}

void CDBDocument::NameCategories() {
    std::vector<std::string> names;
    // The length is bounded because a name that fills its array may have no terminator.
    for (const auto& name : header_.categoryNames)
        names.emplace_back(name, strnlen(name, sizeof name));
    CDlgNames dialog(QStringLiteral("Name User Categories"), names, 1072, true);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    for (size_t i = 0; i < names.size(); ++i)
        StrCopyBounded(header_.categoryNames[i], dialog.Names()[i].c_str(), sizeof header_.categoryNames[i]);
    ApplyHeaderToForm(false);
}

// List positions and field ids both count from 1, hence the two subtractions. Both loops walk the
// same positions, so entry pos - 1 of the dialog goes back to the slot it was read from.
void CDBDocument::NameUserFields() {
    std::vector<std::string> names;
    const int32_t count = FieldListCount(FieldListUserFields);
    for (int32_t pos = 1; pos <= count; ++pos) {
        const char* name = header_.userFieldNames[FieldAtListPos(pos, FieldListUserFields) - 1];
        names.emplace_back(name, strnlen(name, 32));
    }
    CDlgNames dialog(QStringLiteral("Name User Fields"), names, 1073, false);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    for (int32_t pos = 1; pos <= count; ++pos)
        StrCopyBounded(header_.userFieldNames[FieldAtListPos(pos, FieldListUserFields) - 1],
                       dialog.Names()[size_t(pos - 1)].c_str(), 32);
    ApplyHeaderToForm(false);
    if (CMainFrame* frame = TheMainFrame()) {
        // The menus and the toolbar lists show field names too, so they are filled again once the
        // header holds the new ones.
        frame->RefreshFieldMenus();
        if (frame->DatabaseToolBar())
            frame->DatabaseToolBar()->FillFieldLists();
    }
    UpdateDBToolbar();
}

// ---- Data-entry options

void CDBDocument::DataEntryOptions() {
    CPSDataEntry sheet(nullptr, false);
    sheet.LoadHeader(header_);
    // Stored in the date format it was typed in, before the options change.
    if (RunModalDialog(sheet) != QDialog::Accepted || !StoreFormEdits(true)) {
        // Brings the header's sort settings back to those the engine is using, so that the two
        // agree after a cancelled sheet or a failed store.
        header_.sortFields[0] = engine_->SortField(0);
        header_.sortFields[1] = engine_->SortField(1);
        header_.sortFields[2] = engine_->SortField(2);
        header_.bulkMailLevel = engine_->BulkMailLevel();
        header_.descending = engine_->IsDescending() ? 1 : 0;
        return;
    }
    sheet.StoreHeader(&header_);
    ShowCommittedRecord();
    // The engine still has the old keys here, which is what makes the comparison with the new
    // header possible.
    const bool sortChanged =
        engine_->SortField(0) != header_.sortFields[0] || engine_->SortField(1) != header_.sortFields[1] ||
        engine_->SortField(2) != header_.sortFields[2] || engine_->BulkMailLevel() != header_.bulkMailLevel ||
        engine_->IsDescending() != (header_.descending != 0);
    if (sortChanged) {
        GiveEngineSortKeys();
        RebuildView(1);
    } else if (header_.browseField == FieldDate && browser_) {
        // The order of the list still stands, but its dates may now need another format, so a
        // redraw is enough.
        browser_->RedrawList();
    }
    FocusFirstField(false);
}

// Edits the defaults, not the header of this document. If saving fails, the alert is shown but the
// new defaults stay in force in memory.
void CDBDocument::Preferences() {
    CPSDataEntry sheet(nullptr, true);
    sheet.LoadHeader(DefaultDBHeader());
    if (RunModalDialog(sheet) != QDialog::Accepted)
        return;
    sheet.StoreHeader(&DefaultDBHeader());
    if (const int32_t code = SaveDefaultDBHeader(); code != 0)
        ShowFileErrorAlert(code);
}
