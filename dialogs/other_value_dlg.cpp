/*
 * Asks for one whole number and hands it back in the data record. The constructor fills the record
 * with defaults, which the caller may overwrite before DoModal; InitDialog then copies texts,
 * range, step and value into the controls. On OK, accept stores the number if it passes the
 * checks.
 */
#include "dialogs/other_value_dlg.h"

#include "dialogs/data_exchange.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/spin_arrows.h"
#include "host/cp1252.h"
#include "platform/strings.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <cstring>

CDlgOtherValue::CDlgOtherValue(QWidget* parent) : QDialog(parent) {
    // The record has no initializers of its own; clearing it gives both text arrays a terminating
    // zero before the default texts are copied in.
    std::memset(&data, 0, sizeof data);
    CopyToField(data.title, "Other Value");
    CopyToField(data.prompt, "New Value");
    data.minimum = 0;
    data.maximum = 100;
    data.step = 10;
    data.value = 0;

    setWindowTitle(QStringLiteral("Other Value"));
    prompt_ = new QLabel(QStringLiteral("New Value:"), this);
    prompt_->setObjectName(QStringLiteral("id1410"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("id1411"));
    // Digits alone are accepted, so a minus sign cannot be typed. An empty field also matches the
    // pattern, and the range is not tested until accept.
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit_));
    arrows_ = new CSpinArrows(edit_, this);
    arrows_->setObjectName(QStringLiteral("id1412"));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("id1"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("id2"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(prompt_, 0, 0);
    auto* field = new QHBoxLayout;
    field->setSpacing(0);
    field->addWidget(edit_);
    field->addWidget(arrows_);
    grid->addLayout(field, 0, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    grid->addLayout(buttons, 0, 2);
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

void CDlgOtherValue::InitDialog() {
    arrows_->SetRange(data.minimum, data.maximum);
    arrows_->SetAcceleration(data.step);
    prompt_->setText(host::FromCp1252(data.prompt));
    setWindowTitle(host::FromCp1252(data.title));
    edit_->setText(QString::number(data.value));
    edit_->setModified(false);
    edit_->setFocus();
    edit_->selectAll();
}

int CDlgOtherValue::DoModal() {
    InitDialog();
    return RunModalDialog(*this);
}

void CDlgOtherValue::accept() {
    int32_t value = 0;
    // A failed check returns before the record is touched and leaves the dialog open. With the
    // default range of 0 to 100, typing 150 keeps the old value.
    if (!ExchangeInt(edit_, &value) || !CheckIntRange(edit_, value, data.minimum, data.maximum))
        return;
    data.value = value;
    QDialog::accept();
}
