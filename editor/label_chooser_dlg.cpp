/*
 * Runs the dialog in which the user picks a label type, working on a list in memory that is loaded
 * when the dialog starts and saved on OK. The view, value and search controls decide which records
 * FillList copies into list entries, and each entry remembers the record it came from so that
 * edits and deletions find their way back. Every selection change goes through OnSelectionChanged,
 * which sets the current type, the preview and the buttons. DoModal must run the initialisation
 * first, because the mode handler ignores clicks until that has finished.
 */
#include "editor/label_chooser_dlg.h"

#include "dialogs/modal_dialog.h"
#include "editor/app_printer.h"
#include "editor/label_type_dlg.h"
#include "editor/labels_app.h"
#include "editor/main_frame.h"
#include "editor/sheet_preview.h"
#include "host/cp1252.h"
#include "host/data_folder.h"
#include "host/error_codes.h"
#include "host/input.h"
#include "host/resources.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "platform/input_state.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstring>

namespace {

// One script shared by all choosers. While it is empty, DoModal runs the dialog as an ordinary
// modal one.
CDlgLabelList2::Script& ActiveScript() {
    static CDlgLabelList2::Script script;
    return script;
}

constexpr const char* kCustom = "Custom";
constexpr int kViewCategories = 0;
constexpr int kViewType = 1;
constexpr int kViewAll = 2;
constexpr int kAppTitleString = 57344;

std::string DisplayName(const CLabelType& type) {
    char text[256];
    FormatLabelTypeName(type, text, sizeof text);
    return text;
}

// A list entry: the text it shows and its own copy of the label type, with
// the record of the list it was made from.
class TypeEntry : public QListWidgetItem {
public:
    // The type is a copy, so the entry can be shown and edited without touching the list. The
    // source pointer serves only as an identity to compare in SourceIndex.
    TypeEntry(const CLabelType& labelType, const CLabelType* from)
        : QListWidgetItem(host::FromCp1252(DisplayName(labelType))), type(labelType), source(from) {}
    // sortItems uses this operator. Comparing as Windows-1252 without case keeps the order in line
    // with the other text comparisons of the label list.
    bool operator<(const QListWidgetItem& other) const override {
        return host::CompareNoCase1252(host::ToCp1252(text()), host::ToCp1252(other.text())) < 0;
    }
    CLabelType type;
    const CLabelType* source;
};

// The cast holds because FillList is the only place that adds items to the list and it adds only
// TypeEntry objects. An item of another class would break it.
TypeEntry* EntryOf(QListWidgetItem* item) { return static_cast<TypeEntry*>(item); }

PathRecord ListFilePath() {
    PathRecord path;
    if (const CLabelsApp* app = TheApp())
        path = app->programPath;
    else
        path = PathOfText(host::ProgramFilePath());
    // Only the name and extension are replaced, so the folder of the program stays. Both fields
    // are zeroed whole first, leaving no tail of a longer program name behind the new text.
    std::memset(path.name, 0, sizeof path.name);
    std::memset(path.extension, 0, sizeof path.extension);
    std::strcpy(path.name, "BVLabels");
    std::strcpy(path.extension, ".dat");
    return path;
}

}  // namespace

void CDlgLabelList2::SetScript(Script script) { ActiveScript() = std::move(script); }

CDlgLabelList2::CDlgLabelList2(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select a Label"));
    current_.Clear();
    viewByRadio_ = new QRadioButton(QStringLiteral("View by:"), this);
    findRadio_ = new QRadioButton(QStringLiteral("Find by Product Number:"), this);
    recentRadio_ = new QRadioButton(QStringLiteral("Show Most Recent Labels"), this);
    viewCombo_ = new QComboBox(this);
    valueCombo_ = new QComboBox(this);
    findEdit_ = new QLineEdit(this);
    findButton_ = new QPushButton(QStringLiteral("Find"), this);
    list_ = new QListWidget(this);
    delete_ = new QPushButton(QStringLiteral("Delete"), this);
    new_ = new QPushButton(QStringLiteral("New.."), this);
    edit_ = new QPushButton(QStringLiteral("Edit..."), this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    readFromFile_ = new QPushButton(QStringLiteral("ReadFromFile"), this);
    preview_ = new CSheetPreview(this);
    preview_->setMinimumSize(220, 260);

    auto* grid = new QGridLayout;
    grid->addWidget(viewByRadio_, 0, 0);
    grid->addWidget(viewCombo_, 0, 1);
    grid->addWidget(valueCombo_, 0, 2);
    grid->addWidget(findRadio_, 1, 0);
    grid->addWidget(findEdit_, 1, 1);
    grid->addWidget(findButton_, 1, 2);
    grid->addWidget(recentRadio_, 2, 0);
    grid->addWidget(list_, 3, 0, 1, 3);
    grid->addWidget(preview_, 0, 3, 4, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {delete_, new_, edit_, readFromFile_})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);

    // The radio buttons report clicked, which setChecked does not emit. Code that checks a button
    // itself therefore has to set mode_ and refill the list as well.
    connect(viewByRadio_, &QRadioButton::clicked, this, [this] { OnModeChanged(ViewBy); });
    connect(findRadio_, &QRadioButton::clicked, this, [this] { OnModeChanged(FindByNumber); });
    connect(recentRadio_, &QRadioButton::clicked, this, [this] { OnModeChanged(MostRecent); });
    // The value combo is filled first because FillList filters by its current text. The activated
    // signal comes only from the user, so setCurrentIndex elsewhere does not start this chain.
    connect(viewCombo_, &QComboBox::activated, this, [this] {
        FillValueCombo();
        FillList(nullptr);
        UpdateButtons();
    });
    connect(valueCombo_, &QComboBox::activated, this, [this] {
        FillList(nullptr);
        UpdateButtons();
    });
    // A click on the row that is already current selects it without a row
    // change: follow the selection itself.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    connect(findButton_, &QPushButton::clicked, this, [this] { OnFind(); });
    connect(edit_, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(new_, &QPushButton::clicked, this, [this] { OnNew(); });
    connect(delete_, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(readFromFile_, &QPushButton::clicked, this, [this] { OnReadFromFile(); });
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

// The entries own their copies; the list closes its file with the object.
CDlgLabelList2::~CDlgLabelList2() = default;

int CDlgLabelList2::DoModal() {
    if (!OnInitDialog())
        return QDialog::Rejected;
    // Without a script the dialog runs its normal modal loop. With one it is only shown, the
    // script drives it through the public accessors, and a dialog the script left open is rejected
    // so that result() is settled.
    if (!ActiveScript())
        return RunModalDialog(*this);
    show();
    ActiveScript()(*this);
    if (isVisible())
        reject();
    return result();
}

int CDlgLabelList2::AskYesNo(const std::string& text) {
    host::BoxRequest box;
    box.text = text;
    box.caption = host::ResString(kAppTitleString);
    box.buttons = host::BoxButtons::YesNo;
    return host::Ui().showBox(box);
}

void CDlgLabelList2::ShowPlain(const std::string& text) {
    host::BoxRequest box;
    box.text = text;
    box.caption = host::ResString(kAppTitleString);
    host::Ui().showBox(box);
}

// A missing file is created and a bad one rewritten, each only after a yes. The list is then
// loaded back from what was just written. False means the user refused and the chooser does not
// open, while a failed load or write still returns true with an empty list.
bool CDlgLabelList2::OpenListFile() {
    const std::string file = kLabelTypeFileName;
    const PathRecord path = ListFilePath();
    int32_t code = 0;
    if (types_.OpenFile(path) != 0) {
        if (AskYesNo("File not found " + file + ". Create it? ") != host::BoxYes)
            return false;
        code = types_.CreateFile(path);
        if (code != 0) {
            ShowPlain("Failed to create " + file + ".");
        } else {
            code = types_.WriteBuiltInList();
            if (code == 0)
                code = types_.LoadFile();
        }
    } else {
        code = types_.LoadFile();
        // A list that ends before its last record (as one written in place
        // on a full disk ends) can only be made anew.
        if (code == kBadListFile || code == host::err::HandleEof) {
            if (AskYesNo("Incorrect file version " + file + ". Create new it? ") != host::BoxYes)
                return false;
            // Emptied first so that nothing read from the rejected file mixes with the built-in
            // records.
            types_.DeleteAll();
            code = types_.WriteBuiltInList();
            if (code == 0)
                code = types_.LoadFile();
        }
    }
    if (code != 0) {
        ShowPlain("Error reading " + file + " file.");
        types_.DeleteAll();
        // UpdateButtons and OnOK look at this flag: the dialog opens, but New, Edit, Delete and OK
        // stay disabled, so the empty list cannot be saved over the file.
        loadFailed_ = true;
    }
    return true;
}

bool CDlgLabelList2::OnInitDialog() {
    host::Ui().setWaitCursor(true);
    // These values stand when there is no application object to ask for the printer's metrics.
    // They are passed on to the preview here and later to each Label Type dialog.
    pageSize_ = kNoPrinterPageSize;
    printable_ = kNoPrinterPrintable;
    if (CLabelsApp* app = TheApp())
        app->GetPrinterPageMetrics(&pageSize_, &printable_);
    preview_->SetPageMetrics(pageSize_.cx, pageSize_.cy, printable_);
    if (!OpenListFile()) {
        // This early return needs its own reset, or the wait cursor would stay on after the
        // chooser is cancelled.
        host::Ui().setWaitCursor(false);
        return false;
    }
    viewCombo_->clear();
    viewCombo_->addItems({QStringLiteral("Categories"), QStringLiteral("Type"), QStringLiteral("All")});
    viewCombo_->setCurrentIndex(kViewCategories);
    FillValueCombo();
    FillList(nullptr);
    viewByRadio_->setChecked(true);
    mode_ = ViewBy;
    UpdateButtons();
    host::Ui().setWaitCursor(false);
    // Set only after the first fill, since OnModeChanged returns at once while it is false.
    initialised_ = true;
    readFromFile_->hide();
    return true;
}

// Offers each category or type found in the records once, in the order of first appearance. For
// the All view the combo is left empty and disabled, and FillList then ignores its value.
void CDlgLabelList2::FillValueCombo() {
    valueCombo_->clear();
    const int view = viewCombo_->currentIndex();
    valueCombo_->setEnabled(view != kViewAll);
    if (view == kViewCategories || view == kViewType) {
        std::vector<std::string> values;
        for (int32_t i = 0; i < types_.GetCount(); ++i) {
            const CLabelType* t = types_.ItemAt(i);
            const std::string value = view == kViewCategories ? t->category : t->type;
            bool known = false;
            for (const std::string& v : values)
                known = known || host::CompareNoCase1252(v, value) == 0;
            if (!known) {
                values.push_back(value);
                valueCombo_->addItem(host::FromCp1252(value));
            }
        }
    }
    if (valueCombo_->count() > 0)
        valueCombo_->setCurrentIndex(0);
}

void CDlgLabelList2::FillList(const char* select) {
    // Browsing needs a chosen view and, except for All, a chosen value. Without them there is no
    // filter to apply and the list stays as it is.
    if (mode_ == ViewBy && (viewCombo_->currentIndex() < 0 ||
                            (viewCombo_->currentIndex() != kViewAll && valueCombo_->currentIndex() < 0)))
        return;
    // Clearing the list and setting the row would each signal a selection change. They are held
    // back, and the single call at the end brings the current type, preview and buttons up to
    // date.
    const QSignalBlocker quiet(list_);
    list_->clear();
    const int view = viewCombo_->currentIndex();
    const std::string value = host::ToCp1252(valueCombo_->currentText());
    const std::string find = host::ToCp1252(findEdit_->text());
    for (int32_t i = 0; i < types_.GetCount(); ++i) {
        const CLabelType* t = types_.ItemAt(i);
        bool listed = false;
        // Browsing compares the whole category or type, whereas the search looks for a
        // case-sensitive part of the displayed name. An empty search text is found at position 0
        // and so lists every type.
        if (mode_ == ViewBy)
            listed = view == kViewAll || value == (view == kViewCategories ? t->category : t->type);
        else if (mode_ == FindByNumber)
            listed = DisplayName(*t).find(find) != std::string::npos;
        else
            listed = t->recent != 0;
        if (listed)
            list_->addItem(new TypeEntry(*t, t));
    }
    // Sorted before the search for the row to select, because sorting afterwards would change the
    // row numbers.
    list_->sortItems();
    if (select) {
        const QString start = host::FromCp1252(select);
        for (int row = 0; row < list_->count(); ++row) {
            // A prefix is enough and case does not matter, so of several matching names the first
            // in sorted order is selected.
            if (list_->item(row)->text().startsWith(start, Qt::CaseInsensitive)) {
                list_->setCurrentRow(row);
                break;
            }
        }
    }
    OnSelectionChanged();
}

void CDlgLabelList2::UpdateButtons() {
    QListWidgetItem* item = list_->currentItem();
    // Qt can keep a current item that is not selected, so both are tested here and in the
    // handlers.
    const bool selected = item && item->isSelected();
    ok_->setEnabled(selected && !loadFailed_);
    edit_->setEnabled(selected && !loadFailed_);
    // Outside the recent list only types of the Custom category can be deleted. In the recent list
    // any type qualifies, since there OnDelete clears just the recent mark.
    delete_->setEnabled(selected && !loadFailed_ &&
                        (std::strcmp(EntryOf(item)->type.category, kCustom) == 0 || mode_ == MostRecent));
    new_->setEnabled(!loadFailed_);
    viewCombo_->setEnabled(mode_ == ViewBy);
    valueCombo_->setEnabled(mode_ == ViewBy && viewCombo_->currentIndex() != kViewAll);
}

void CDlgLabelList2::OnModeChanged(int mode) {
    if (!initialised_)
        return;
    mode_ = mode;
    // Switching to the number search leaves the old list standing until Find is pressed, so that
    // the user can type the number first.
    if (mode != FindByNumber)
        FillList(nullptr);
    UpdateButtons();
}

void CDlgLabelList2::RefreshPreview() {
    preview_->SetLabelTypeOnly(current_);
    preview_->RedrawPrintable();
}

// The one place that follows the selection: the current type becomes a copy of the entry's type,
// or a cleared one without a selection, and the preview is drawn from it.
void CDlgLabelList2::OnSelectionChanged() {
    QListWidgetItem* item = list_->currentItem();
    if (item && item->isSelected())
        current_ = EntryOf(item)->type;
    else
        current_.Clear();
    RefreshPreview();
    UpdateButtons();
}

// Compares addresses and not item numbers, because two records may share a number. The result is
// valid only until records are added or removed, so callers look it up just before use.
int32_t CDlgLabelList2::SourceIndex(const QListWidgetItem* item) const {
    const CLabelType* source = static_cast<const TypeEntry*>(item)->source;
    for (int32_t i = 0; i < types_.GetCount(); ++i)
        if (types_.ItemAt(i) == source)
            return i;
    return -1;
}

void CDlgLabelList2::OnFind() {
    const QString find = findEdit_->text();
    if (mode_ == FindByNumber) {
        FillList(nullptr);
    } else {
        // In the other modes Find moves through the rows already listed. It starts below the
        // current row and does not wrap: from row 3 it begins at row 4, and with no current row
        // (-1) at row 0.
        for (int row = list_->currentRow() + 1; row < list_->count(); ++row) {
            if (list_->item(row)->text().contains(find, Qt::CaseSensitive)) {
                list_->setCurrentRow(row);
                break;
            }
        }
    }
    UpdateButtons();
}

void CDlgLabelList2::AddNewType(CLabelType start, bool confirmDuplicate) {
    // Each round opens a fresh dialog. Cancelling leaves the list unchanged, and an item number
    // already in use starts another round.
    for (;;) {
        CLabelTypeDlg dialog(this);
        dialog.SetLabelType(start);
        dialog.SetMode(CLabelTypeDlg::NewType);
        dialog.SetPageMetrics(pageSize_.cx, pageSize_.cy, printable_);
        if (dialog.DoModal() != QDialog::Accepted)
            return;
        const CLabelType result = dialog.GetLabelType();
        if (types_.FindByItemNumber(result.itemNumber) != -1) {
            constexpr const char* kExists = "The specified item number already exists.";
            if (confirmDuplicate)
                ShowConfirmAlert(kExists, 0);
            else
                ShowQuestionAlert(kExists, 0);
            // Keeps what the user entered, so only the number has to be corrected in the next
            // round.
            start = result;
            continue;
        }
        current_ = result;
        types_.Add(result);
        viewCombo_->setCurrentIndex(kViewCategories);
        FillValueCombo();
        int custom = -1;
        for (int i = 0; i < valueCombo_->count() && custom < 0; ++i)
            if (valueCombo_->itemText(i) == QLatin1String(kCustom))
                custom = i;
        // The combo holds only categories found in the records, so Custom is appended when it is
        // not among them.
        if (custom < 0) {
            valueCombo_->addItem(QString::fromLatin1(kCustom));
            custom = valueCombo_->count() - 1;
        }
        valueCombo_->setCurrentIndex(custom);
        FillList(DisplayName(result).c_str());
        return;
    }
}

void CDlgLabelList2::OnEdit() {
    QListWidgetItem* item = list_->currentItem();
    if (!item || !item->isSelected())
        return;
    TypeEntry* entry = EntryOf(item);
    // Custom types are changed in place. For all others the edit becomes a new type based on the
    // old one, unless Shift is held down to change the record itself.
    const bool inPlace = IsKeyDown(host::vk::Shift) || std::strcmp(entry->type.category, kCustom) == 0;
    if (inPlace) {
        CLabelTypeDlg dialog(this);
        dialog.SetLabelType(entry->type);
        dialog.SetMode(CLabelTypeDlg::EditInPlace);
        dialog.SetPageMetrics(pageSize_.cx, pageSize_.cy, printable_);
        if (dialog.DoModal() == QDialog::Accepted) {
            current_ = dialog.GetLabelType();
            // The record this entry came from, even where another one
            // shares its item number.
            const int32_t index = SourceIndex(item);
            if (index >= 0)
                types_.Replace(index, current_);
            // The list is not refilled here, so the entry's copy must follow the record. Otherwise
            // selecting the row again would bring back the old values.
            entry->type = current_;
            RefreshPreview();
        }
    } else {
        AddNewType(entry->type, false);
    }
    UpdateButtons();
}

// Starts from the selected type as a template, or from a cleared one when nothing is selected.
void CDlgLabelList2::OnNew() {
    CLabelType start;
    start.Clear();
    if (QListWidgetItem* item = list_->currentItem(); item && item->isSelected())
        start = EntryOf(item)->type;
    AddNewType(start, true);
    UpdateButtons();
}

void CDlgLabelList2::OnDelete() {
    QListWidgetItem* item = list_->currentItem();
    if (!item || !item->isSelected())
        return;
    const char* question = mode_ == MostRecent ? "Do You really want clear this Label Type from Recent list?"
                                               : "Do You really want delete this Label Type?";
    if (ShowConfirmAlert(question, 0) != 1)
        return;
    const int row = list_->row(item);
    const int32_t index = SourceIndex(item);
    if (index >= 0) {
        // The record stays in the list and only its recent mark goes, so the type can still be
        // found under its category.
        if (mode_ == MostRecent) {
            CLabelType cleared = *types_.ItemAt(index);
            cleared.recent = 0;
            types_.Replace(index, cleared);
        } else {
            types_.RemoveRecord(index);
        }
    }
    {
        // Taking the item out moves the current row, which would signal in the middle of the
        // removal. The selection then goes to the row that moved up, or to the new last one:
        // deleting row 4 of five leaves four rows, and min(4, 3) selects row 3.
        const QSignalBlocker quiet(list_);
        delete list_->takeItem(row);
        if (list_->count() > 0)
            list_->setCurrentRow(std::min(row, list_->count() - 1));
    }
    OnSelectionChanged();
}

void CDlgLabelList2::OnReadFromFile() {
    host::FileDialogRequest request;
    request.title = QStringLiteral("choose labels file");
    request.defaultSuffix = QStringLiteral("txt");
    request.filter = QStringLiteral("Text (*.txt);;All Files (*)");
    const QString chosen = host::Ui().chooseFile(request);
    // An empty name means the file dialog was cancelled.
    if (chosen.isEmpty())
        return;
    const PathRecord path = PathOfText(chosen);
    if (const int32_t code = types_.ImportText(path); code != 0) {
        ShowErrorAlert("Error read Txt file.", code);
        return;
    }
    // Checking the button in code emits no clicked signal, so the mode, both combos and the list
    // are brought in line by hand to show the imported types.
    viewByRadio_->setChecked(true);
    mode_ = ViewBy;
    viewCombo_->setCurrentIndex(kViewCategories);
    FillValueCombo();
    FillList(nullptr);
    UpdateButtons();
}

void CDlgLabelList2::OnOK() {
    QListWidgetItem* item = list_->currentItem();
    // A double click also ends here without passing the OK button, so the conditions that disable
    // the button are tested again.
    if (!item || !item->isSelected() || loadFailed_)
        return;
    current_ = EntryOf(item)->type;
    // Marks the chosen type for the recent list. The mark goes into the record before SaveFile,
    // which also writes the earlier additions, edits and deletions of this dialog.
    current_.recent = 1;
    if (const int32_t index = SourceIndex(item); index >= 0)
        types_.Replace(index, current_);
    // A failed write is reported, but the dialog still ends with OK and the caller gets the chosen
    // type.
    if (types_.SaveFile() != 0)
        ShowPlain(std::string("Error write ") + kLabelTypeFileName + " file.");
    accept();
}

// The output is written only after OK. On cancel the caller's value stays as it was.
bool ChooseLabelType(CLabelType* chosen) {
    CDlgLabelList2 dialog(TheApp() ? static_cast<QWidget*>(TheApp()->MainFrame()) : nullptr);
    if (dialog.DoModal() != QDialog::Accepted)
        return false;
    *chosen = dialog.CurrentLabelType();
    return true;
}
