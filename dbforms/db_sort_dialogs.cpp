/*
 * Lets the user pick sort fields with a direction, or a bulk-mail presort level. The criteria
 * dialog works on its own copy of the caller's words: the constructor turns them into control
 * states, and accept turns the controls back into words. Cancel therefore leaves the copy as it
 * came in, and the caller has to fetch the result itself. The presort dialog keeps no copy; its
 * radio buttons hold the level.
 */
#include "dbforms/db_sort_dialogs.h"

#include "dbengine/field_table.h"
#include "dialogs/value_record.h"
#include "host/cp1252.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// These numbers become object names in decimal text, by which Qt can find a child widget. The
// three combos take 1164 to 1166.
constexpr int kFirstCombo = 1164;
constexpr int kAscending = 1405;
constexpr int kDescending = 1406;
constexpr int kFirstClass = 1250;
constexpr int kStandard = 1224;

QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(kOkId));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(kCancelId));
    // QDialog::accept is virtual, so OK reaches the override in CDlgSortCriteria, while the
    // presort dialog gets the plain one.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

CDlgSortCriteria::CDlgSortCriteria(const int32_t* words, QWidget* parent) : QDialog(parent) {
    // The caller must pass at least five words. The fourth, words_[3], has no control here and
    // comes back unchanged.
    std::copy(words, words + 5, words_.begin());
    setWindowTitle(QStringLiteral("Sorting Criteria"));
    auto* grid = new QGridLayout(this);
    const char* captions[] = {"First :", "Second :", "Third :"};
    char name[kFieldNameBufferSize];
    for (int n = 0; n < 3; ++n) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QString::number(kFirstCombo + n));
        combo->addItem(QStringLiteral("None"));
        // List positions start at 1 and "None" takes index 0, so a combo index equals the field's
        // list position. A field at position 4 is selected with index 4, and accept looks up
        // position 4 again. The list must keep its order while the dialog is open.
        for (int32_t pos = 1; pos <= FieldListCount(FieldListSort); ++pos) {
            FieldName(FieldAtListPos(pos, FieldListSort), name, NumberUnnamed::kYes, InBrackets::kNo);
            combo->addItem(host::FromCp1252(name));
        }
        combo->setCurrentIndex(words_[size_t(n)] == -1 ? 0 : FieldListPos(words_[size_t(n)], FieldListSort));
        grid->addWidget(new QLabel(QString::fromLatin1(captions[n]), this), n, 0);
        grid->addWidget(combo, n, 1);
        combos_[size_t(n)] = combo;
    }
    ascending_ = new QRadioButton(QStringLiteral("Ascending Order"), this);
    ascending_->setObjectName(QString::number(kAscending));
    descending_ = new QRadioButton(QStringLiteral("Descending Order"), this);
    descending_->setObjectName(QString::number(kDescending));
    (words_[4] != 0 ? descending_ : ascending_)->setChecked(true);
    grid->addWidget(ascending_, 3, 0, 1, 2);
    grid->addWidget(descending_, 4, 0, 1, 2);
    grid->addWidget(OkCancel(this), 5, 0, 1, 2);
}

void CDlgSortCriteria::accept() {
    for (int n = 0; n < 3; ++n) {
        const int index = combos_[size_t(n)]->currentIndex();
        // Index 0 is "None" and -1 means no selection; both are stored as -1.
        words_[size_t(n)] = index <= 0 ? -1 : FieldAtListPos(index, FieldListSort);
    }
    // A nonzero direction other than 1 selected "Descending Order" too, and is stored as 1 after
    // OK.
    words_[4] = descending_->isChecked() ? 1 : 0;
    // Comes last, so the words are complete when the dialog reports that it was accepted.
    QDialog::accept();
}

CDlgBulkMailSort::CDlgBulkMailSort(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Bulk Mail Sorting"));
    auto* layout = new QVBoxLayout(this);
    firstClass_ = new QRadioButton(QStringLiteral("First Class Bulk Mail Presort"), this);
    firstClass_->setObjectName(QString::number(kFirstClass));
    standard_ = new QRadioButton(QStringLiteral("Standart Mail (A) Presort"), this);
    standard_->setObjectName(QString::number(kStandard));
    firstClass_->setChecked(true);
    layout->addWidget(firstClass_);
    layout->addWidget(standard_);
    layout->addWidget(OkCancel(this));
}

// Any level other than 2 selects the first class, so 0 and 3 both read back as 1.
void CDlgBulkMailSort::SetLevel(int32_t level) { (level == 2 ? standard_ : firstClass_)->setChecked(true); }

// Radio buttons under one parent exclude each other, so testing one of them is enough.
int32_t CDlgBulkMailSort::GetLevel() const { return standard_->isChecked() ? 2 : 1; }
