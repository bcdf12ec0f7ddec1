/*
 * Runs the options sheet in three steps. LoadHeader copies the header and takes out the working
 * values, BuildPage makes a page's controls from them, and accept() gathers the controls back into
 * header_, which StoreHeader hands out. Pages affect each other through shared members: the
 * verification choice decides how the default date is shown, and the fast-fill choice can change
 * the field order and the sort fields. LoadHeader has to come before a page is built, since the
 * controls are filled at that moment.
 */
#include "dbforms/ps_data_entry.h"

#include "dbengine/db_record.h"
#include "dbengine/field_table.h"
#include "dbforms/field_order_lists.h"
#include "dbforms/record_edits.h"
#include "dialogs/value_record.h"
#include "host/cp1252.h"
#include "host/resources.h"
#include "platform/alerts.h"
#include "platform/dates.h"
#include "platform/strings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdlib>
#include <cstring>

namespace {

// Control ids.
constexpr int kOrderListId = 1038;
constexpr int kBrowseId = 1650;

constexpr size_t kDefaultText = 62;
constexpr int kFieldText = 255;
constexpr int32_t kFieldOrderQuestion = 33;
constexpr int kSheetCaption = 107;

// The edits of the Default Data page, by field id (0: no edit).
constexpr int kDefaultEditIds[28] = {1040, 1041, 1042, 1044, 1045, 1046, 1048, 1050, 1051, 1052,
                                     1043, 1053, 1054, 1056, 1058, 1060, 1062, 0,    1063, 1064,
                                     1065, 1066, 0,    0,    0,    0,    0,    0};

// In the order of the Page enum, whose values serve as tab indexes; the last caption is used only
// for preferences.
const char* const kPageCaptions[] = {"  Default Data  ", "  Field Order  ", "  Verification  ",
                                     "  Fast Fill  ", "  Browse Field    "};

QRadioButton* Radio(QWidget* parent, const char* text, int id) {
    auto* button = new QRadioButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::number(id));
    return button;
}

std::string DateShown(const char* stored, int32_t format) {
    char text[kFieldTextBufferSize] = {};
    StrCopyBounded(text, stored, sizeof text);
    StoredDateToText(text, format);
    return text;
}

}  // namespace

CPSDataEntry::CPSDataEntry(QWidget* parent, bool preferences) : QDialog(parent), preferences_(preferences) {
    setWindowTitle(preferences_ ? QStringLiteral("Preferences")
                                : host::FromCp1252(host::ResString(kSheetCaption)));
    tabs_ = new QTabWidget(this);
    const int pages = preferences_ ? 5 : 4;
    for (int i = 0; i < pages; ++i) {
        // Empty holders until a page is first shown.
        pages_[size_t(i)] = new QWidget;
        new QVBoxLayout(pages_[size_t(i)]);
        tabs_->addTab(pages_[size_t(i)], QString::fromLatin1(kPageCaptions[i]));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(kOkId));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(kCancelId));
    connect(buttons, &QDialogButtonBox::accepted, this, &CPSDataEntry::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPSDataEntry::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    // Connected only after the tabs are in: adding the first tab already changes the current
    // index, and its page would then be built from an empty header.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { BuildPage(index); });
}

CPSDataEntry::~CPSDataEntry() = default;

void CPSDataEntry::LoadHeader(const DBHeader& header) {
    header_ = header;
    pageDateFormat_ = header_.dateFormat;
    displayList_.fill(0);
    // Entries of the display list may be negative; the field number is the value without its sign,
    // so lookups go through std::abs.
    ConvertFieldOrder(displayList_.data(), FieldListCount(FieldListOrder), header_.formOrder,
                      FieldOrderToList);
    verification_ = header_.dateFormat;
    fastFill_ = header_.alwaysFastFill;
    browseIndex_ = header_.browseFieldIndex;
    BuildPage(tabs_->currentIndex());
}

void CPSDataEntry::StoreHeader(DBHeader* header) const { *header = header_; }

bool CPSDataEntry::event(QEvent* e) {
    if (preferences_ && e->type() == QEvent::WindowActivate)
        setWindowTitle(QStringLiteral("Preferences"));
    return QDialog::event(e);
}

void CPSDataEntry::ShowPage(Page page) {
    tabs_->setCurrentIndex(int(page));
    // setCurrentIndex sends no signal when the page is already the current one, so the page is
    // built here as well; built_ keeps a second call from building it twice.
    BuildPage(int(page));
}

void CPSDataEntry::BuildPage(int index) {
    if (index < 0 || index >= tabs_->count())
        return;
    if (!built_[size_t(index)]) {
        QWidget* content = nullptr;
        switch (index) {
        case DefaultDataPage: content = BuildDefaultData(); break;
        case FieldOrderPage: content = BuildFieldOrder(); break;
        case VerificationPage: content = BuildVerification(); break;
        case FastFillPage: content = BuildFastFill(); break;
        default: content = BuildBrowseField(); break;
        }
        pages_[size_t(index)]->layout()->addWidget(content);
        built_[size_t(index)] = true;
    }
    // Done at each showing, not just the first, because the date format may have been switched on
    // the verification page in the meantime.
    if (index == DefaultDataPage)
        OnDefaultDataShown();
}

QWidget* CPSDataEntry::BuildDefaultData() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    for (int32_t pos = 1; pos <= FieldListCount(FieldListForm); ++pos) {
        const int32_t field = FieldAtListPos(pos, FieldListForm);
        CFilteredEdit* edit =
            field == FieldDate ? static_cast<CFilteredEdit*>(new CDateEdit(page)) : new CTextEdit(page);
        edit->setObjectName(QString::number(kDefaultEditIds[field - 1]));
        const char* stored = header_.defaultData[field - 1];
        // strnlen ends at 64 bytes, so a stored text without a terminator is not read further.
        const std::string text = field == FieldDate ? DateShown(stored, pageDateFormat_)
                                                    : std::string(stored, strnlen(stored, 64));
        edit->SetupEdit(text, FieldMaxLength(field) > 0 ? FieldMaxLength(field) : kFieldText, std::string(),
                        nullptr);
        char name[kFieldNameBufferSize];
        FieldName(field, name, NumberUnnamed::kYes, InBrackets::kNo);
        auto* caption = new QLabel(host::FromCp1252(name), page);
        if (const int32_t userPos = FieldListPos(field, FieldListUserFields); userPos > 0)
            caption->setObjectName(QString::number(1648 + userPos - 1));
        form->addRow(caption, edit);
        defaults_[size_t(field - 1)] = edit;
    }
    return page;
}

// Rewrites the date from the format it is in now, pageDateFormat_, to the chosen one, by way of
// the stored form. The choice comes from the radio buttons once the verification page exists, and
// before that from the loaded header. pageDateFormat_ must change together with the text, because
// the next conversion and accept() read the text by it.
void CPSDataEntry::OnDefaultDataShown() {
    CFilteredEdit* date = defaults_[FieldDate - 1];
    if (!date)
        return;
    const int32_t choice = domestic_ ? (international_->isChecked() ? 1 : 0) : verification_;
    char text[kFieldTextBufferSize] = {};
    StrCopyBounded(text, date->Text1252().c_str(), sizeof text);
    NormalizeDateText(text, pageDateFormat_);
    StoredDateToText(text, choice);
    const std::string shown = text;
    date->SetTextAndCompletion(&shown, nullptr, ShowCompletion::kNo, RepaintNow::kYes);
    pageDateFormat_ = choice;
}

QWidget* CPSDataEntry::BuildFieldOrder() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        new QLabel(QStringLiteral("Drag the Fields into the Sequence You Prefer for Entry."), page));
    layout->addWidget(new QLabel(QStringLiteral("Double-click a field you Want to Skip."), page));
    orderList_ = new CFieldOrderList(page);
    orderList_->setObjectName(QString::number(kOrderListId));
    orderList_->Setup(FieldListCount(FieldListOrder), displayList_.data());
    orderList_->setMinimumHeight(orderList_->sizeHint().height());
    layout->addWidget(orderList_);
    return page;
}

QWidget* CPSDataEntry::BuildVerification() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // Qt makes radio buttons with the same parent exclusive, so both must sit on this page.
    // International is format 1; any other value, such as the initial -1, checks Domestic.
    domestic_ = Radio(page, "Domestic", 1068);
    international_ = Radio(page, "International", 1069);
    (verification_ == 1 ? international_ : domestic_)->setChecked(true);
    layout->addWidget(domestic_);
    layout->addWidget(international_);
    return page;
}

QWidget* CPSDataEntry::BuildFastFill() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    onCommand_ = Radio(page, "Fast Fill only on command", 1070);
    always_ = Radio(page, "Always fast fill automatically", 1071);
    (fastFill_ == 1 ? always_ : onCommand_)->setChecked(true);
    layout->addWidget(onCommand_);
    layout->addWidget(always_);
    // setChecked does not send clicked, so showing the stored choice above neither reorders the
    // fields nor asks the question.
    connect(always_, &QRadioButton::clicked, this, [this] { OnFastFillModeChosen(true); });
    connect(onCommand_, &QRadioButton::clicked, this, [this] { OnFastFillModeChosen(false); });
    return page;
}

QWidget* CPSDataEntry::BuildBrowseField() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    browse_ = new QComboBox(page);
    browse_->setObjectName(QString::number(kBrowseId));
    char name[kFieldNameBufferSize];
    // List positions count from 1 and combo indexes from 0. The items must keep the order of
    // FieldListSort, because accept() turns the index back into a field through that list.
    for (int32_t pos = 1; pos <= FieldListCount(FieldListSort); ++pos) {
        FieldName(FieldAtListPos(pos, FieldListSort), name, NumberUnnamed::kYes, InBrackets::kNo);
        browse_->addItem(host::FromCp1252(name));
    }
    browse_->setCurrentIndex(browseIndex_);
    form->addRow(QStringLiteral("Browse Field:"), browse_);
    return page;
}

// The field that held the place goes to where the moved one was, and the moved one loses a
// negative sign: moving field 1 to place 0 in {3, -1, 2} gives {1, 3, 2}. A field that is not in
// the list changes nothing.
void CPSDataEntry::MoveToPlace(int32_t field, int32_t place) {
    const int32_t count = FieldListCount(FieldListOrder);
    for (int32_t i = 0; i < count; ++i) {
        if (std::abs(displayList_[size_t(i)]) != field)
            continue;
        std::swap(displayList_[size_t(i)], displayList_[size_t(place)]);
        displayList_[size_t(place)] = field;
        orderChanged_ = true;
        return;
    }
}

// Choosing automatic fast fill makes the last name the only sort field, unless it already comes
// first, whatever the answer to the question; the answer only decides whether the entry order
// changes too. Choosing the other mode brings the first name to the front without asking and
// leaves the sort fields alone.
void CPSDataEntry::OnFastFillModeChosen(bool always) {
    if (always) {
        if (header_.sortFields[0] != FieldLastName) {
            header_.sortFields[0] = FieldLastName;
            header_.sortFields[1] = header_.sortFields[2] = -1;
        }
        if (std::abs(displayList_[0]) != FieldLastName &&
            ShowConfirmAlertById(GroupDatabase, kFieldOrderQuestion, 0) == 1) {
            const int32_t first[] = {FieldLastName, FieldFirstName, FieldTitle, FieldCompany, FieldStreet};
            // Places are filled from the front, so a later exchange does not disturb an earlier
            // one: the field it looks for is not in a place already filled.
            for (int32_t place = 0; place < 5; ++place)
                MoveToPlace(first[place], place);
        }
    } else if (std::abs(displayList_[0]) != FieldFirstName) {
        MoveToPlace(FieldFirstName, 0);
    }
    if (orderList_)
        orderList_->update();
}

void CPSDataEntry::accept() {
    if (built_[DefaultDataPage]) {
        for (int32_t pos = 1; pos <= FieldListCount(FieldListForm); ++pos) {
            const int32_t field = FieldAtListPos(pos, FieldListForm);
            CFilteredEdit* edit = defaults_[size_t(field - 1)];
            if (!edit)
                continue;
            char text[kFieldTextBufferSize] = {};
            StrCopyBounded(text, edit->Text1252().substr(0, kFieldText).c_str(), sizeof text);
            // Read by pageDateFormat_, not by the radio buttons: the format may have been switched
            // since the date was last shown, and the text is then still in the earlier one.
            if (field == FieldDate)
                NormalizeDateText(text, pageDateFormat_);
            char* slot = header_.defaultData[field - 1];
            // Zeroed first so that nothing of a longer earlier text stays behind the new one. A
            // text of 70 bytes keeps its first 62.
            std::memset(slot, 0, sizeof header_.defaultData[0]);
            std::memcpy(slot, text, std::min(std::strlen(text), kDefaultText));
        }
    }
    if (built_[FieldOrderPage] || orderChanged_)
        ConvertFieldOrder(displayList_.data(), FieldListCount(FieldListOrder), header_.formOrder,
                          FieldOrderToArray);
    if (built_[VerificationPage])
        header_.dateFormat = international_->isChecked() ? 1 : 0;
    if (built_[FastFillPage])
        header_.alwaysFastFill = always_->isChecked() ? 1 : 0;
    // Without a choice the combo's index is -1, and both browse values stay as loaded.
    if (built_[BrowseFieldPage] && browse_->currentIndex() >= 0) {
        header_.browseFieldIndex = browse_->currentIndex();
        header_.browseField = FieldFromComboIndex(header_.browseFieldIndex, 0, FieldListSort);
    }
    // Comes last because it closes the dialog and reports the acceptance; header_ must be complete
    // by then.
    QDialog::accept();
}
