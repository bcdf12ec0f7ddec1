/*
 * Builds the dialogs in which the user arranges fields for export, report and import, along with a
 * separator or a page layout. Each dialog copies the caller's field order, gives the list widget
 * access to that copy, and hands the outcome back through a getter once it is accepted. The import
 * dialog also drives the shared text reader: a new line number or separator moves the reader and
 * refills the rows shown beside the fields. Its SetSource must run before it is used, with the
 * reader already attached.
 */
#include "dbforms/db_exchange_dialogs.h"

#include "dbengine/delimited_reader.h"
#include "dbengine/field_table.h"
#include "dialogs/value_record.h"
#include "host/cp1252.h"
#include "platform/strings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// Control ids.
constexpr int kListId = 1407;
constexpr int kKindId = 1408;
constexpr int kLengthId = 1409;

constexpr int kFieldList = 1038;
constexpr int kImportList = 1030;
constexpr int kDelimiterCombo = 1037;
constexpr int kShownLine = 1028;
constexpr int kFileName = 1033;
constexpr int kDatabaseName = 1034;
// Least number of rows in the import list, even when both the text line and the field order are
// shorter.
constexpr int kImportFields = 24;
constexpr int kMaxShownLine = 32767;

// The buttons belong to the dialog through Qt's parent chain, so the caller must not delete them.
QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(kOkId));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(kCancelId));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

// The item's index is the separator choice itself and goes to the text reader unchanged, so the
// order of the items must not change, and their number must match kDelimiterChoices. A choice out
// of range falls back to Space.
void FillDelimiterCombo(QComboBox* combo, int32_t choice) {
    combo->setObjectName(QString::number(kDelimiterCombo));
    for (const char* item : {"Space", "Comma", "Tab", "Colon", "Semicolon", "Double Quotes AND Comma"})
        combo->addItem(QString::fromLatin1(item));
    combo->setCurrentIndex(choice >= 0 && choice < kDelimiterChoices ? choice : 0);
}

CDlgExportDB::CDlgExportDB(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Export database"));
    auto* layout = new QVBoxLayout(this);
    list_ = new CFieldOrderList(this);
    list_->setObjectName(QString::number(kFieldList));
    combo_ = new QComboBox(this);
    FillDelimiterCombo(combo_, 0);
    layout->addWidget(list_, 1);
    layout->addWidget(combo_);
    layout->addWidget(OkCancel(this));
}

// A negative count gives an empty order. Assigning order_ may move its storage, so Setup has to
// follow with the new address.
void CDlgExportDB::SetFieldList(const int32_t* order, int32_t count, int32_t choice) {
    order_.assign(order, order + std::max(count, 0));
    combo_->setCurrentIndex(choice >= 0 && choice < kDelimiterChoices ? choice : 0);
    list_->Setup(int32_t(order_.size()), order_.data());
}

// Reads order_, not the list widget, so the user's changes arrive here through the array handed to
// Setup. The caller's array needs room for as many entries as SetFieldList received.
void CDlgExportDB::GetChoices(int32_t* order, int32_t* choice) const {
    std::copy(order_.begin(), order_.end(), order);
    *choice = combo_->currentIndex();
}

CDlgReportDB::CDlgReportDB(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Report Database"));
    auto* grid = new QGridLayout(this);
    list_ = new CFieldOrderList(this);
    list_->setObjectName(QString::number(kListId));
    kind_ = new QComboBox(this);
    kind_->setObjectName(QString::number(kKindId));
    kind_->addItem(QStringLiteral("Tabular"));
    kind_->addItem(QStringLiteral("Roster"));
    length_ = new QSpinBox(this);
    length_->setObjectName(QString::number(kLengthId));
    // A roster line of no characters could never take a value's piece.
    length_->setRange(1, kLongestLine);
    grid->addWidget(list_, 0, 0, 1, 2);
    grid->addWidget(kind_, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Max String Length :"), this), 2, 0);
    grid->addWidget(length_, 2, 1);
    grid->addWidget(OkCancel(this), 3, 0, 1, 2);
    // The length applies only to rosters, which are index 1.
    connect(kind_, &QComboBox::currentIndexChanged, this,
            [this](int kind) { length_->setEnabled(kind == 1); });
}

void CDlgReportDB::SetFieldList(const int32_t* order, int32_t count, int32_t kind, int32_t maxLength) {
    order_.assign(order, order + std::max(count, 0));
    kind_->setCurrentIndex(kind == 1 ? 1 : 0);
    length_->setValue(maxLength);
    // Set directly because currentIndexChanged is not emitted when the index stays the same: a new
    // dialog already stands on Tabular, and its length box would otherwise remain enabled.
    length_->setEnabled(kind == 1);
    list_->Setup(int32_t(order_.size()), order_.data());
}

void CDlgReportDB::GetChoices(int32_t* order, int32_t* kind, int32_t* maxLength) const {
    std::copy(order_.begin(), order_.end(), order);
    *kind = kind_->currentIndex();
    *maxLength = length_->value();
}

CDlgImportDB::CDlgImportDB(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Import database"));
    auto* grid = new QGridLayout(this);
    fileLabel_ = new QLabel(this);
    fileLabel_->setObjectName(QString::number(kFileName));
    databaseLabel_ = new QLabel(this);
    databaseLabel_->setObjectName(QString::number(kDatabaseName));
    list_ = new CImportFieldList(this);
    list_->setObjectName(QString::number(kImportList));
    line_ = new QSpinBox(this);
    line_->setObjectName(QString::number(kShownLine));
    line_->setRange(1, kMaxShownLine);
    combo_ = new QComboBox(this);
    FillDelimiterCombo(combo_, 0);
    grid->addWidget(fileLabel_, 0, 0);
    grid->addWidget(databaseLabel_, 0, 1);
    grid->addWidget(list_, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Show record :"), this), 2, 0);
    grid->addWidget(line_, 2, 1);
    grid->addWidget(combo_, 3, 0, 1, 2);
    grid->addWidget(OkCancel(this), 4, 0, 1, 2);
    // Both signals already fire while SetSource fills the controls; ready_ keeps OnSourceChanged
    // from acting on them.
    connect(line_, &QSpinBox::valueChanged, this, [this] { OnSourceChanged(); });
    connect(combo_, &QComboBox::currentIndexChanged, this, [this] { OnSourceChanged(); });
}

// The separator is only shown here and not sent to the reader, so the reader must already be using
// the same choice.
void CDlgImportDB::SetSource(const QString& fileName, const QString& databaseName, const int32_t* order,
                             int32_t count, int32_t choice) {
    ready_ = false;
    order_.assign(order, order + std::max(count, 0));
    fieldCount_ = int32_t(order_.size());
    shownLine_ = 1;
    line_->setValue(1);
    combo_->setCurrentIndex(choice >= 0 && choice < kDelimiterChoices ? choice : 0);
    fileLabel_->setText(QStringLiteral("Contents of ") + fileName);
    databaseLabel_->setText(QStringLiteral("Contents of ") + databaseName);
    // The reader must stand on the line before BuildRows asks it for columns.
    TextReaderGoToLine(1);
    columns_.clear();
    fields_.clear();
    BuildRows(true);
    list_->Setup(columns_.data(), fields_.data(), RowCount());
    ready_ = true;
}

// Makes the text rows and field rows equally long and fills in the reader's current line. With
// afresh the field rows are rebuilt from order_; otherwise they stay as the user arranged them.
void CDlgImportDB::BuildRows(bool afresh) {
    // With 20 fields, a line of 30 columns gives 30 rows; a following line of 5 columns keeps 30,
    // because the present size counts too.
    const int32_t rows = std::max(
        {int32_t(columns_.size()), DelimitedTextColumnCount(), std::max(fieldCount_, kImportFields)});
    if (afresh) {
        columns_.clear();
        fields_.clear();
        char name[kFieldNameBufferSize];
        for (int32_t i = 0; i < rows; ++i) {
            columns_.emplace_back();
            ImportMapRow field;
            if (i < fieldCount_) {
                // Skipped fields have negative ids but still need their name and a row.
                const int32_t id = std::abs(order_[size_t(i)]);
                FieldName(id, name, NumberUnnamed::kNo, InBrackets::kNo);
                CopyToField(field.text, name);
                field.value = id;
            }
            fields_.push_back(field);
        }
    }
    // A line with more columns than any before makes the rows grow; they
    // never shrink, so the user's arrangement stays.
    while (int32_t(columns_.size()) < rows) {
        columns_.emplace_back();
        fields_.emplace_back();
    }
    const int32_t columnCount = DelimitedTextColumnCount();
    for (int32_t i = 0; i < RowCount(); ++i) {
        ImportMapRow& row = columns_[size_t(i)];
        CopyToField(row.text, i < columnCount ? DelimitedTextGetColumn(i) : nullptr);
        // A column with no value yet takes the id of the field beside it and so starts out
        // selected. A nonzero value is kept, so showing another line does not undo the user's
        // choice.
        if (row.value == 0)
            row.value = fields_[size_t(i)].value;
    }
}

void CDlgImportDB::OnSourceChanged() {
    if (!ready_)
        return;
    shownLine_ = line_->value();
    // The separator goes first so that the line is then split with it.
    TextReaderSetSeparator(combo_->currentIndex());
    TextReaderGoToLine(shownLine_);
    BuildRows(false);
    // Growing the rows may have moved both vectors, so the list is given their addresses again.
    list_->Setup(columns_.data(), fields_.data(), RowCount());
}

// Row i ties text column i + 1 to the field now standing there: field 5 in the third row gives
// mapping[4] = 3. Rows without a field, or whose column value is not positive, add nothing. If a
// field appeared twice, the later row would win.
void CDlgImportDB::GetFieldMapping(int32_t* mapping, int32_t* choice) const {
    std::fill(mapping, mapping + 28, 0);
    for (int32_t i = 0; i < RowCount(); ++i) {
        const int32_t field = fields_[size_t(i)].value;
        if (field >= 1 && field <= 28 && columns_[size_t(i)].value > 0)
            mapping[field - 1] = i + 1;
    }
    *choice = combo_->currentIndex();
}
