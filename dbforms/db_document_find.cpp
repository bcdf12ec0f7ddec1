// Searches and filters of the database document, and the database
// toolbar's find and sort boxes that show them.
#include "dbforms/db_document.h"

#include "dbengine/db_engine.h"
#include "dbengine/field_table.h"
#include "dbforms/db_find_dialogs.h"
#include "dbforms/view_browser.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/toolbar_db.h"
#include "editor/labels_app.h"
#include "editor/main_frame.h"
#include "platform/alerts.h"
#include "platform/strings.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {
// Runs searches and filters for the database document and shows their state in the toolbar boxes.
// The active filters are packed as decimal digits in header_.activeFilters; changing them is
// followed by RebuildView. Searches copy the text of an open search window into header_, store the
// form's edits, ask the engine, and then bring the browser and the form to the row found.
constexpr int32_t kFilterDigits = 3;
constexpr int32_t kSortLeadingItems = 2;

// Lowest digit first: 132 gives 2, 3, 1. Unused places come out as 0, which stands for no filter.
void Digits(int32_t word, int32_t* digits) {
    for (int32_t i = 0; i < kFilterDigits; ++i, word /= 10)
        digits[i] = word % 10;
}
}  // namespace

// Puts kind last, taking it out of its earlier place first, so no kind appears twice. With 21 the
// digits are 1, 2, 0; adding 1 closes the gap to 2, 0, 0, then fills the first free place to give
// 2, 1, 0, stored as 12.
void CDBDocument::AddActiveFilter(int32_t kind) {
    int32_t digits[kFilterDigits];
    Digits(header_.activeFilters, digits);
    for (int32_t i = 0; i < kFilterDigits; ++i) {
        if (digits[i] != kind)
            continue;
        for (int32_t j = i; j < kFilterDigits - 1; ++j)
            digits[j] = digits[j + 1];
        digits[kFilterDigits - 1] = 0;
        break;
    }
    for (int32_t i = 0; i < kFilterDigits; ++i) {
        if (digits[i] == 0) {
            digits[i] = kind;
            break;
        }
    }
    header_.activeFilters = digits[0] + digits[1] * 10 + digits[2] * 100;
}

// For a nonzero kind, returns that kind if active, else 0. For kind 0, returns the filter added
// last, which is the highest nonzero digit: 12 gives 1. No filter at all gives 0.
int32_t CDBDocument::IsFilterActive(int32_t kind) const {
    int32_t digits[kFilterDigits];
    Digits(header_.activeFilters, digits);
    if (kind != 0)
        return std::find(digits, digits + kFilterDigits, kind) != digits + kFilterDigits ? kind : 0;
    for (int32_t i = kFilterDigits - 1; i >= 0; --i) {
        if (digits[i] != 0)
            return digits[i];
    }
    return 0;
}

// Drops the filters but leaves their texts and query settings in header_.
void CDBDocument::ShowAllRecords() {
    header_.activeFilters = 0;
    RebuildView(1);
}

// Returns the engine's result, or -1 if nothing was found, the form refused to store its edits, or
// bulk mail rules out the direction.
int32_t CDBDocument::FindOneSearch(int32_t direction) {
    // With no window open, the texts already in header_ are searched for.
    if (CDlgFindOne* window = CDlgFindOne::Window())
        window->FieldValuesToSlots(header_.findOneTexts);
    if (IsBulkMail() && direction != FindFromFirst) {
        PlayBeep(BeepDefault);
        return -1;
    }
    // Edits are stored first, because a hit loads another record into the form.
    if (!StoreFormEdits(true))
        return -1;
    const int32_t r = engine_->Find(direction, FindOneKind, header_);
    if (r == -1) {
        PlayBeep(BeepDefault);
    } else {
        if (browser_) {
            browser_->EnsureRowVisible(engine_->CommittedRow());
            browser_->SelectRow(engine_->CommittedRow());
        }
        FocusFirstField(true);
        RecordToForm();
    }
    UpdateCounters(RepaintNow::kNo, UseWorkingRow::kNo);
    FocusFirstField(true);
    return r;
}

// Type 3 sets a filter, type 4 looks up the key text from the first record, and other values go to
// the engine as the search direction.
void CDBDocument::SearchAllFields(int32_t type) {
    if (CDlgSearchAll* window = CDlgSearchAll::Window())
        StrCopyBounded(header_.searchText, window->Text().c_str(), sizeof header_.searchText);
    // Handled before the bulk mail test, so the filter also works there.
    if (type == 3) {
        AddActiveFilter(2);
        RebuildView(1);
        UpdateDBToolbar();
        return;
    }
    if (IsBulkMail()) {
        PlayBeep(BeepDefault);
        return;
    }
    if (!StoreFormEdits(true))
        return;
    const int32_t r = type == 4 ? engine_->Find(FindFromFirst, FindKeyKind, header_)
                                : engine_->Find(type, FindSearchKind, header_);
    if (r == -1) {
        // A miss stays silent for type 4, which OnSearchOption sends while the user is typing.
        if (type != 4)
            PlayBeep(BeepDefault);
    } else {
        if (browser_) {
            browser_->EnsureRowVisible(engine_->CommittedRow());
            browser_->SelectRow(engine_->CommittedRow());
        }
        FocusFirstField(true);
        RecordToForm();
    }
    UpdateCounters(RepaintNow::kNo, UseWorkingRow::kNo);
    FocusFirstField(true);
}

void CDBDocument::OnSearchOption(int32_t choice, const std::string& text) {
    switch (choice) {
    case -1:
        // The box keeps what is being typed: no toolbar update here.
        StrCopyBounded(header_.keySearchText, text.c_str(), sizeof header_.keySearchText);
        // The key lookup follows the field being browsed, and must be set before SearchAllFields
        // hands header_ to the engine.
        header_.keySearchField = header_.browseField;
        SearchAllFields(4);
        return;
    case 0: OpenFindOne(); break;
    case 1: FindAll(); break;
    case 2: OpenSearchAll(); break;
    case 3: Query(); break;
    case 4: ShowAllRecords(); break;
    default: break;
    }
    // Also reached when a dialog was cancelled, so the find box returns to the state in force.
    UpdateDBToolbar();
}

void CDBDocument::UpdateDBToolbar() {
    const CLabelsApp* app = TheApp();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    CToolBarDB* bar = frame ? frame->DatabaseToolBar() : nullptr;
    if (!bar || !bar->SortCombo() || !bar->FindCombo())
        return;
    int32_t sort = 0;
    if (IsBulkMail()) {
        sort = 1;
    } else {
        // The first sort field that is not -1 decides the entry; with none set, entry 0 stays.
        for (int32_t field : header_.sortFields) {
            if (field != -1) {
                sort = FieldComboIndex(field, kSortLeadingItems, FieldListSort);
                break;
            }
        }
    }
    const int32_t filter = IsFilterActive(0);
    // Setting an index makes a combo box emit its change signal; blocked, it cannot be taken for a
    // choice by the user.
    const QSignalBlocker blockSort(bar->SortCombo());
    const QSignalBlocker blockFind(bar->FindCombo());
    bar->SortCombo()->setCurrentIndex(sort);
    // The entries match the choices of OnSearchOption: 0 for an open find window, 1 to 3 for the
    // newest filter, 4 for all records.
    bar->FindCombo()->setCurrentIndex(CDlgFindOne::Window() ? 0 : filter != 0 ? filter : 4);
}

void CDBDocument::OpenFindOne() { CDlgFindOne::Open(header_); }

void CDBDocument::FindAll() {
    std::array<std::string, 28> texts;
    // At most 40 characters are read from a slot, so a text that fills it without a terminator
    // still ends.
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i].assign(header_.findAllTexts[i], strnlen(header_.findAllTexts[i], 40));
    CDlgFindOne dialog(CDlgFindOne::FindAllMode, texts, header_.userFieldNames, header_.dateFormat);
    if (RunModalDialog(dialog) == QDialog::Accepted) {
        dialog.FieldValuesToSlots(header_.findAllTexts);
        AddActiveFilter(1);
        RebuildView(1);
    }
    UpdateDBToolbar();
}

void CDBDocument::OpenSearchAll() { CDlgSearchAll::Open(header_); }

void CDBDocument::Query() {
    CDlgQuery dialog(header_);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    // Stored once the dialog is accepted, and before the rebuild that applies the filter.
    header_.queryField = dialog.Field();
    header_.queryOperator = dialog.Operator();
    StrCopyBounded(header_.queryText, dialog.Text().c_str(), sizeof header_.queryText);
    AddActiveFilter(3);
    RebuildView(1);
    UpdateDBToolbar();
}

void CDBDocument::EditReturnAddress() {
    EditReturnAddressValues(header_.userFieldNames, header_.dateFormat, nullptr);
}
