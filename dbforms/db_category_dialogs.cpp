/*
 * Builds dialogs of fourteen category check boxes or of one edit per name, each control carrying
 * its number as object name. Widget states reach the result members in accept, so a caller should
 * read the results only after the dialog was accepted. Texts are Windows-1252 outside the dialogs
 * and Unicode in the widgets, converted on the way in and out.
 */
#include "dbforms/db_category_dialogs.h"

#include "dialogs/value_record.h"
#include "host/cp1252.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kViewAllBox = 1149;
constexpr int kFirstBox = 1238;
constexpr size_t kNameLength = 31;

QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(kOkId));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(kCancelId));
    // accept is virtual, so this connection reaches the override of the derived dialog, which
    // collects the values before closing.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QString NameText(const char* name) {
    // Reads at most 32 bytes, so a name that fills its array without a closing null does not run
    // on into the next one.
    std::string text(name, strnlen(name, 32));
    if (text.size() > kNameLength)
        text.resize(kNameLength);
    return host::FromCp1252(text);
}

}  // namespace

CDlgCategories::CDlgCategories(const QString& caption, const char (*names)[32], bool withViewAll,
                               QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    auto* grid = new QGridLayout(this);
    int row = 0;
    if (withViewAll) {
        viewAllBox_ = new QCheckBox(QStringLiteral("View All Categories"), this);
        viewAllBox_->setObjectName(QString::number(kViewAllBox));
        grid->addWidget(viewAllBox_, row++, 0, 1, 2);
        connect(viewAllBox_, &QCheckBox::clicked, this, [this] { OnViewAll(); });
    }
    for (int i = 0; i < 14; ++i) {
        auto* box = new QCheckBox(NameText(names[i]), this);
        box->setObjectName(QString::number(kFirstBox + i));
        // Two columns of seven, filled downwards: box 9 stands in the second column, third row.
        grid->addWidget(box, row + i % 7, i / 7);
        boxes_[size_t(i)] = box;
    }
    grid->addWidget(OkCancel(this), row + 7, 0, 1, 2);
}

// Sets the boxes only; Checks() still gives its former values until accept.
void CDlgCategories::SetChecks(const int32_t* checks, int32_t viewAll) {
    for (int i = 0; i < 14; ++i)
        boxes_[size_t(i)]->setChecked(checks[i] != 0);
    viewAll_ = viewAll;
    if (viewAllBox_) {
        viewAllBox_->setChecked(viewAll != 0);
        // setChecked does not emit clicked, so the enabling of the boxes has to be brought up to
        // date by hand.
        OnViewAll();
    }
}

void CDlgCategories::OnViewAll() {
    const bool all = viewAllBox_->isChecked();
    for (QCheckBox* box : boxes_)
        box->setEnabled(!all);
}

void CDlgCategories::accept() {
    // Boxes disabled by "View All Categories" still give their check marks, so the single choices
    // survive.
    for (int i = 0; i < 14; ++i)
        checks_[size_t(i)] = boxes_[size_t(i)]->isChecked() ? 1 : 0;
    viewAll_ = viewAllBox_ && viewAllBox_->isChecked() ? 1 : 0;
    QDialog::accept();
}

CDlgNames::CDlgNames(const QString& caption, const std::vector<std::string>& names, int firstId,
                     bool numbered, QWidget* parent)
    : QDialog(parent), names_(names) {
    setWindowTitle(caption);
    auto* form = new QFormLayout(this);
    for (size_t n = 0; n < names.size(); ++n) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(firstId + int(n)));
        edit->setMaxLength(int(kNameLength));
        edit->setText(NameText(names[n].c_str()));
        form->addRow(numbered ? QStringLiteral("%1.").arg(n + 1) : QString(), edit);
        edits_.push_back(edit);
    }
    form->addRow(OkCancel(this));
    if (!edits_.empty()) {
        edits_.front()->setFocus();
        edits_.front()->selectAll();
    }
}

void CDlgNames::accept() {
    for (size_t n = 0; n < edits_.size(); ++n) {
        std::string text = host::ToCp1252(edits_[n]->text());
        // The edit limits characters; this limits the converted bytes, which are what the caller
        // stores.
        if (text.size() > kNameLength)
            text.resize(kNameLength);
        names_[n] = text;
    }
    QDialog::accept();
}
