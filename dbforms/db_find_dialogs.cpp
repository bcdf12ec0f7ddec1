/*
 * Provides the windows that collect search terms: an edit for each form field, one text for all
 * fields, and a query made of field, operator and value. The windows opened by Open are modeless
 * and kept to one of each kind by a static pointer; their buttons pass the search to whichever
 * database is current at that moment, or beep if there is none. When closed they clear that
 * pointer, refresh the toolbar and delete themselves. The other modes of the field window and the
 * query run as ordinary dialogs, whose values the caller reads after OK. Dates are shown in the
 * database's format and turned back into stored form when read.
 */
#include "dbforms/db_find_dialogs.h"

#include "dbengine/db_engine.h"
#include "dbengine/db_header.h"
#include "dbengine/field_table.h"
#include "dbengine/merge_readers.h"
#include "dbengine/open_database_table.h"
#include "dbengine/return_address.h"
#include "dbforms/db_document.h"
#include "dbforms/record_edits.h"
#include "dialogs/modal_dialog.h"
#include "host/cp1252.h"
#include "host/mdi_frame.h"
#include "platform/alerts.h"
#include "platform/dates.h"
#include "platform/strings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// Control ids.
constexpr int kSearchTextId = 1163;
constexpr int kFieldsId = 1164;
constexpr int kOperatorsId = 1165;
constexpr int kQueryValueId = 1167;

constexpr int kFieldText = 255;
// A header slot has 40 bytes, one of them for the terminator, so longer entries are cut when
// copied there although the edit takes up to 255 characters.
constexpr size_t kSlotText = 39;
constexpr int kSearchText = 62;
constexpr int kNextButton = 1092;
constexpr int kPrevButton = 1093;
constexpr int kActivateButton = 1095;
constexpr int kFirstUserCaption = 1648;

// The edits of the field dialog, by field id (0: no edit).
constexpr int kEditIds[28] = {1635, 1636, 1637, 1638, 1639, 1640, 1641, 1642, 1643, 1644,
                              1089, 1645, 1646, 1647, 1086, 1087, 1088, 0,    1090, 1091,
                              1094, 1096, 0,    0,    0,    0,    0,    0};

// The index in this table is the operator number kept in the header, so entries must not be
// reordered. The two that need no text must stay last, because the value edit is enabled by
// position alone.
const char* const kOperators[] = {"Starts With",
                                  "Ends With",
                                  "Contains",
                                  "Does Not Contain",
                                  "Is Greater Than",
                                  "Is Less Than",
                                  "Length Equals",
                                  "Length does not Equal",
                                  "Length is Greater Than",
                                  "Length is Less Than",
                                  "Is Blank",
                                  "Is not Blank"};
constexpr int kOperatorsWithText = 10;

// A QPointer becomes null by itself when its window is destroyed. It is returned by reference so
// that opening and closing can assign it.
QPointer<CDlgFindOne>& FindOneWindow() {
    static QPointer<CDlgFindOne> window;
    return window;
}

QPointer<CDlgSearchAll>& SearchAllWindow() {
    static QPointer<CDlgSearchAll> window;
    return window;
}

QPushButton* Button(QWidget* parent, const char* text, int id) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::number(id));
    // Otherwise a focused button would become the default and take the Enter key from the one
    // marked as default.
    button->setAutoDefault(false);
    return button;
}

// The conversion works in place, so the text is first copied into a buffer of the full field size
// and cut if it is longer.
std::string DisplayDate(const std::string& stored, int32_t format) {
    char text[kFieldTextBufferSize] = {};
    StrCopyBounded(text, stored.c_str(), sizeof text);
    StoredDateToText(text, format);
    return text;
}

// The counterpart of DisplayDate; format must be the one the text was typed in, not a new one.
std::string StoredDate(const std::string& shown, int32_t format) {
    char text[kFieldTextBufferSize] = {};
    StrCopyBounded(text, shown.c_str(), sizeof text);
    NormalizeDateText(text, format);
    return text;
}

void UpdateCurrentToolbar() {
    if (CDBDocument* doc = CurrentDatabase())
        doc->UpdateDBToolbar();
}

}  // namespace

// ---- Find One, Find All, Return Address Info

CDlgFindOne::CDlgFindOne(int mode, const std::array<std::string, 28>& texts, const char (*userFieldNames)[32],
                         int32_t dateFormat, QWidget* parent)
    : QDialog(parent), mode_(mode), dateFormat_(dateFormat) {
    setWindowTitle(QStringLiteral("Find One"));
    auto* grid = new QGridLayout(this);
    const int32_t count = FieldListCount(FieldListForm);
    for (int32_t pos = 1; pos <= count; ++pos) {
        // Fields are placed by their position in the form list but stored by field id. Ids that
        // are not on the form keep a null edit, which the other methods have to check for.
        const int32_t field = FieldAtListPos(pos, FieldListForm);
        auto* edit = new CTextEdit(this);
        edit->setObjectName(QString::number(kEditIds[field - 1]));
        const std::string& text = texts[size_t(field - 1)];
        edit->SetupEdit(field == FieldDate ? DisplayDate(text, dateFormat_) : text, kFieldText, std::string(),
                        nullptr);
        edits_[size_t(field - 1)] = edit;
        char name[kFieldNameBufferSize];
        FieldName(field, name, NumberUnnamed::kYes, InBrackets::kNo);
        auto* caption = new QLabel(host::FromCp1252(name), this);
        const int32_t userPos = FieldListPos(field, FieldListUserFields);
        if (userPos > 0) {
            caption->setObjectName(QString::number(kFirstUserCaption + userPos - 1));
            captions_[size_t(userPos - 1)] = caption;
        }
        // Eleven fields go under one another before the next pair of columns begins: position 12
        // lands in row 0, with its caption in column 2 and its edit in column 3.
        const int row = (pos - 1) % 11;
        const int column = (pos - 1) / 11 * 2;
        grid->addWidget(caption, row, column);
        grid->addWidget(edit, row, column + 1);
    }
    // Runs after the captions exist, and replaces their general names with those the caller
    // passed.
    SetUserFieldNames(userFieldNames);

    ok_ = Button(this, "OK", 1);
    ok_->setDefault(true);
    auto* cancel = Button(this, "Cancel", 2);
    prev_ = Button(this, "Prev", kPrevButton);
    next_ = Button(this, "Next", kNextButton);
    activate_ = Button(this, "Activate Record", kActivateButton);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ok_, cancel, prev_, next_, activate_})
        buttons->addWidget(b);
    // Row 11 lies just below the field rows, which use 0 to 10.
    grid->addLayout(buttons, 11, 0, 1, 4);
    connect(ok_, &QPushButton::clicked, this, &CDlgFindOne::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgFindOne::reject);
    connect(next_, &QPushButton::clicked, this, [this] { Step(FindForward); });
    connect(prev_, &QPushButton::clicked, this, [this] { Step(FindBackward); });
    connect(activate_, &QPushButton::clicked, this, [this] { ActivateRecord(); });

    switch (mode_) {
    case FindOneMode:
        ok_->setText(QStringLiteral("Find"));
        activate_->hide();
        break;
    case FindAllMode:
        ok_->setText(QStringLiteral("Find All"));
        setWindowTitle(QStringLiteral("Find All"));
        next_->hide();
        prev_->hide();
        activate_->hide();
        break;
    case ReturnAddressMode:
        setWindowTitle(QStringLiteral("Return Address Info"));
        next_->hide();
        prev_->hide();
        activate_->setEnabled(CurrentDatabase() != nullptr);
        break;
    default:
        // An unknown mode becomes a Find One window without its Find button, where only Prev and
        // Next search. Setting mode_ makes closing it take the modeless path through Finish.
        mode_ = FindOneMode;
        ok_->hide();
        activate_->hide();
        break;
    }
}

// Find All and Return Address dialogs are destroyed here too, so the pointer is cleared only if it
// refers to this very window.
CDlgFindOne::~CDlgFindOne() {
    if (FindOneWindow() == this)
        FindOneWindow() = nullptr;
}

CDlgFindOne* CDlgFindOne::Window() { return FindOneWindow(); }

void CDlgFindOne::Open(const DBHeader& header) {
    if (CDlgFindOne* open = FindOneWindow()) {
        // A window that is already open keeps what the user typed; only its date is rewritten if
        // the format differs.
        open->SetDateFormat(header.dateFormat);
        open->showNormal();
        open->activateWindow();
        open->raise();
        return;
    }
    std::array<std::string, 28> texts;
    // A stored text may fill its slot without a terminator, so the length is bounded by the slot
    // size.
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i].assign(header.findOneTexts[i], strnlen(header.findOneTexts[i], 40));
    // Created on the heap because it outlives this call: Finish deletes it, or the main frame does
    // as its parent.
    auto* window =
        new CDlgFindOne(FindOneMode, texts, header.userFieldNames, header.dateFormat, host::MainFrame());
    FindOneWindow() = window;
    StartKeyboard(*window);
    window->show();
}

// Returns texts by field id - 1, cut to 255 characters, with the date in stored form. Fields
// without an edit come back empty.
std::array<std::string, 28> CDlgFindOne::FieldValues() const {
    std::array<std::string, 28> texts;
    for (int32_t field = 1; field <= kFieldCount; ++field) {
        const CFilteredEdit* edit = edits_[size_t(field - 1)];
        if (!edit)
            continue;
        std::string text = edit->Text1252().substr(0, kFieldText);
        texts[size_t(field - 1)] = field == FieldDate ? StoredDate(text, dateFormat_) : text;
    }
    return texts;
}

// Writes only the slots of fields that have an edit and leaves the others as they were. cells must
// have room for all field ids.
void CDlgFindOne::FieldValuesToSlots(char (*cells)[40]) const {
    const std::array<std::string, 28> texts = FieldValues();
    for (int32_t field = 1; field <= kFieldCount; ++field) {
        if (!edits_[size_t(field - 1)])
            continue;
        char* slot = cells[field - 1];
        // Clearing the whole slot first removes the rest of a longer old text and supplies the
        // terminator after at most 39 characters.
        std::memset(slot, 0, 40);
        std::memcpy(slot, texts[size_t(field - 1)].data(),
                    std::min(texts[size_t(field - 1)].size(), kSlotText));
    }
}

// Goes through the stored form: the date is read with the old format and shown with the new one.
// dateFormat_ may therefore change only after the edit has been rewritten.
void CDlgFindOne::SetDateFormat(int32_t format) {
    if (format == dateFormat_)
        return;
    if (CFilteredEdit* date = edits_[FieldDate - 1]) {
        const std::string stored = StoredDate(date->Text1252(), dateFormat_);
        date->SetText1252(DisplayDate(stored, format));
    }
    dateFormat_ = format;
}

// Captions are indexed by position among the user fields, names by field id. An empty name leaves
// the caption as it is, so an unnamed field keeps its general one.
void CDlgFindOne::SetUserFieldNames(const char (*names)[32]) {
    for (int32_t pos = 1; pos <= FieldListCount(FieldListUserFields); ++pos) {
        const int32_t field = FieldAtListPos(pos, FieldListUserFields);
        QLabel* caption = captions_[size_t(pos - 1)];
        if (!caption || !names)
            continue;
        const char* name = names[field - 1];
        if (name[0])
            caption->setText(host::FromCp1252(std::string(name, strnlen(name, 32))));
    }
}

// Searches on from here and leaves the window open, so the user can repeat Prev or Next.
void CDlgFindOne::Step(int32_t direction) {
    CDBDocument* doc = CurrentDatabase();
    if (!doc) {
        PlayBeep(BeepDefault);
        return;
    }
    doc->FindOneSearch(direction);
}

// Overwrites the form edits with the merge texts of the fields, including anything typed before;
// the date is put into the window's format on the way.
void CDlgFindOne::ActivateRecord() {
    if (!CurrentDatabase()) {
        PlayBeep(BeepDefault);
        return;
    }
    for (int32_t pos = 1; pos <= FieldListCount(FieldListForm); ++pos) {
        const int32_t field = FieldAtListPos(pos, FieldListForm);
        char text[kFieldTextBufferSize] = {};
        MergeFieldText(field, text, false);
        if (CFilteredEdit* edit = edits_[size_t(field - 1)])
            edit->SetText1252(field == FieldDate ? DisplayDate(text, dateFormat_) : text);
    }
}

// The modal modes just end with a result for their caller. Find One searches from the first record
// and then closes itself, but with no database open it beeps and stays, so the typed texts are not
// lost.
void CDlgFindOne::accept() {
    if (mode_ != FindOneMode) {
        QDialog::accept();
        return;
    }
    CDBDocument* doc = CurrentDatabase();
    if (!doc) {
        PlayBeep(BeepDefault);
        return;
    }
    doc->FindOneSearch(FindFromFirst);
    Finish();
}

// A Find One window has no modal loop waiting for a result, so it is taken down through Finish
// instead.
void CDlgFindOne::reject() {
    if (mode_ == FindOneMode)
        Finish();
    else
        QDialog::reject();
}

// The pointer is cleared before the toolbar is refreshed, so that Window() no longer returns a
// closing window. Deletion is deferred because this runs inside a signal from one of the window's
// own buttons.
void CDlgFindOne::Finish() {
    hide();
    if (FindOneWindow() == this)
        FindOneWindow() = nullptr;
    UpdateCurrentToolbar();
    deleteLater();
}

// The same function reads and writes the return address, depending on its flag. Writing happens
// only after OK, so Cancel leaves the address unchanged and returns false.
bool EditReturnAddressValues(const char (*userFieldNames)[32], int32_t dateFormat, QWidget* parent) {
    std::array<std::string, 28> texts;
    const int32_t count = FieldListCount(FieldListForm);
    for (int32_t pos = 1; pos <= count; ++pos) {
        const int32_t field = FieldAtListPos(pos, FieldListForm);
        char text[256] = {};
        ReturnAddressFieldText(field, false, text);
        texts[size_t(field - 1)] = text;
    }
    CDlgFindOne dialog(CDlgFindOne::ReturnAddressMode, texts, userFieldNames, dateFormat, parent);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    texts = dialog.FieldValues();
    for (int32_t pos = 1; pos <= count; ++pos) {
        const int32_t field = FieldAtListPos(pos, FieldListForm);
        // Holds the 255 characters FieldValues allows at most, plus the terminator.
        char text[256] = {};
        StrCopyBounded(text, texts[size_t(field - 1)].c_str(), sizeof text);
        ReturnAddressFieldText(field, true, text);
    }
    return true;
}

// ---- Search All Fields

CDlgSearchAll::CDlgSearchAll(const std::string& text, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Search All Fields"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QString::number(kSearchTextId));
    edit_->setMaxLength(kSearchText);
    edit_->setText(host::FromCp1252(text));
    searchAll_ = Button(this, "Search All", 1);
    searchAll_->setDefault(true);
    search_ = Button(this, "Search", 1162);
    auto* cancel = Button(this, "Cancel", 2);
    auto* layout = new QGridLayout(this);
    layout->addWidget(edit_, 0, 0, 1, 3);
    layout->addWidget(searchAll_, 1, 0);
    layout->addWidget(search_, 1, 1);
    layout->addWidget(cancel, 1, 2);
    connect(searchAll_, &QPushButton::clicked, this, &CDlgSearchAll::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgSearchAll::reject);
    // Search leaves the window open for another try, while Search All closes it. lastButton_ is
    // set before the document is called, so it already names the right button during the search.
    connect(search_, &QPushButton::clicked, this, [this] {
        lastButton_ = 1;
        if (CDBDocument* doc = CurrentDatabase())
            doc->SearchAllFields(1);
        else
            PlayBeep(BeepDefault);
    });
}

CDlgSearchAll::~CDlgSearchAll() {
    if (SearchAllWindow() == this)
        SearchAllWindow() = nullptr;
}

CDlgSearchAll* CDlgSearchAll::Window() { return SearchAllWindow(); }

// The header's text is used only for a new window; one that is already open is shown again with
// what it contains.
void CDlgSearchAll::Open(const DBHeader& header) {
    if (!SearchAllWindow()) {
        auto* window = new CDlgSearchAll(std::string(header.searchText, strnlen(header.searchText, 64)),
                                         host::MainFrame());
        SearchAllWindow() = window;
        StartKeyboard(*window);
    }
    SearchAllWindow()->show();
    SearchAllWindow()->raise();
}

std::string CDlgSearchAll::Text() const { return host::ToCp1252(edit_->text()).substr(0, kSearchText); }

// Without a database the window beeps and stays open. Otherwise it closes after the search,
// whatever that found.
void CDlgSearchAll::accept() {
    lastButton_ = 2;
    CDBDocument* doc = CurrentDatabase();
    if (!doc) {
        PlayBeep(BeepDefault);
        return;
    }
    doc->SearchAllFields(3);
    Finish();
}

void CDlgSearchAll::reject() { Finish(); }

// Follows the same order as CDlgFindOne::Finish, for the same reasons: pointer first, then
// toolbar, then deferred deletion.
void CDlgSearchAll::Finish() {
    hide();
    if (SearchAllWindow() == this)
        SearchAllWindow() = nullptr;
    UpdateCurrentToolbar();
    deleteLater();
}

// ---- Query

CDlgQuery::CDlgQuery(const DBHeader& header, QWidget* parent)
    : QDialog(parent),
      field_(header.queryField),
      operator_(header.queryOperator),
      text_(header.queryText, strnlen(header.queryText, 64)) {
    setWindowTitle(QStringLiteral("Query"));
    fields_ = new QComboBox(this);
    fields_->setObjectName(QString::number(kFieldsId));
    char name[kFieldNameBufferSize];
    for (int32_t pos = 1; pos <= FieldListCount(FieldListForm); ++pos) {
        FieldName(FieldAtListPos(pos, FieldListForm), name, NumberUnnamed::kYes, InBrackets::kNo);
        fields_->addItem(host::FromCp1252(name));
    }
    // List positions count from 1 and combo indexes from 0, hence the subtraction here and the
    // addition in accept.
    fields_->setCurrentIndex(FieldListPos(field_, FieldListForm) - 1);
    operators_ = new QComboBox(this);
    operators_->setObjectName(QString::number(kOperatorsId));
    for (const char* op : kOperators)
        operators_->addItem(QString::fromLatin1(op));
    // Brings an operator number outside the table, from the header, to the nearest valid entry, 0
    // to 11.
    operators_->setCurrentIndex(std::clamp(operator_, 0, int32_t(std::size(kOperators)) - 1));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QString::number(kQueryValueId));
    edit_->setMaxLength(kSearchText);
    edit_->setText(host::FromCp1252(text_));
    // The signal is connected only afterwards, so the starting state has to be set by hand.
    edit_->setEnabled(operators_->currentIndex() < kOperatorsWithText);
    connect(operators_, &QComboBox::currentIndexChanged, this,
            [this](int index) { edit_->setEnabled(index >= 0 && index < kOperatorsWithText); });
    auto* ok = Button(this, "OK", 1);
    ok->setDefault(true);
    auto* cancel = Button(this, "Cancel", 2);
    auto* layout = new QGridLayout(this);
    layout->addWidget(fields_, 0, 0);
    layout->addWidget(operators_, 0, 1);
    layout->addWidget(edit_, 0, 2);
    layout->addWidget(ok, 1, 1);
    layout->addWidget(cancel, 1, 2);
    connect(ok, &QPushButton::clicked, this, &CDlgQuery::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgQuery::reject);
}

// Keeps the choices in members so the caller can read them after the dialog has closed; the header
// is not written here. If no operator is selected, index -1 becomes 0. The text is kept even for
// operators that do not use it.
void CDlgQuery::accept() {
    field_ = FieldAtListPos(fields_->currentIndex() + 1, FieldListForm);
    operator_ = std::max(0, operators_->currentIndex());
    text_ = host::ToCp1252(edit_->text()).substr(0, kSearchText);
    QDialog::accept();
}

// Brings the captions of an open Find One window up to date with the current database; without
// either of the two it does nothing.
void UpdateFindDialogUserFields() {
    CDlgFindOne* window = FindOneWindow();
    CDBDocument* doc = CurrentDatabase();
    if (window && doc)
        window->SetUserFieldNames(doc->Header().userFieldNames);
}

// Goes through reject, not a direct delete, so that each window clears its pointer and refreshes
// the toolbar on the way out. The objects themselves are freed later, by the event loop.
void CloseFindWindows() {
    if (CDlgFindOne* w = FindOneWindow())
        w->reject();
    if (CDlgSearchAll* w = SearchAllWindow())
        w->reject();
}
