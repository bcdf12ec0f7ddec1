/*
 * Lets the user choose a field, an operation and its texts, and keeps that choice in one static
 * object that outlives the dialog. The constructor fills the controls from it, and ReadValues
 * writes them back on each combo change and on "Make". The two combos limit each other, since the
 * picture field goes with "Clear" alone; each handler therefore blocks the other combo's signals
 * while it edits that combo. DoModal either runs the dialog for the user or hands it to an
 * installed script.
 */
#include "dbforms/dlg_db_tools.h"

#include "dbengine/field_table.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/value_record.h"
#include "host/cp1252.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kMaxText = 255;
// The order matters: the index is the stored operation number, and Arrange and the handlers
// compare against it.
const char* const kOperations[] = {"Clear", "Trim Spaces", "Set Value", "Find/Replace"};

// Empty until SetScript is called, which makes DoModal run the dialog normally. Setting an empty
// script brings that back.
CDlgDBTools::Script& ActiveScript() {
    static CDlgDBTools::Script script;
    return script;
}

QString FieldDisplayName(int32_t field) {
    char name[kFieldNameBufferSize];
    FieldName(field, name, NumberUnnamed::kYes, InBrackets::kNo);
    return host::FromCp1252(name);
}

// The edits limit characters in the QString; this limits the converted bytes. Windows-1252 has one
// byte per character, so the cut splits none.
std::string Cut(const QString& text) {
    std::string bytes = host::ToCp1252(text);
    if (bytes.size() > size_t(kMaxText))
        bytes.resize(kMaxText);
    return bytes;
}

}  // namespace

FieldsOperationChoice& LastFieldsOperation() {
    static FieldsOperationChoice choice;
    return choice;
}

void CDlgDBTools::SetScript(Script script) { ActiveScript() = std::move(script); }

CDlgDBTools::CDlgDBTools(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Fields Operations"));
    fieldCombo_ = new QComboBox(this);
    fieldCombo_->setObjectName(QString::number(kFieldCombo));
    operationCombo_ = new QComboBox(this);
    operationCombo_->setObjectName(QString::number(kOperationCombo));
    findLabel_ = new QLabel(QStringLiteral("Find:"), this);
    findLabel_->setObjectName(QString::number(kFindLabel));
    replaceLabel_ = new QLabel(QStringLiteral("Replace:"), this);
    replaceLabel_->setObjectName(QString::number(kReplaceLabel));
    findEdit_ = new QLineEdit(this);
    findEdit_->setObjectName(QString::number(kFindEdit));
    findEdit_->setMaxLength(kMaxText);
    replaceEdit_ = new QLineEdit(this);
    replaceEdit_->setObjectName(QString::number(kReplaceEdit));
    replaceEdit_->setMaxLength(kMaxText);
    auto* make = new QPushButton(QStringLiteral("Make"), this);
    make->setObjectName(QString::number(kOkId));
    make->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(kCancelId));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Field:"), this), 0, 0);
    grid->addWidget(fieldCombo_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Operation:"), this), 0, 2);
    grid->addWidget(operationCombo_, 0, 3);
    grid->addWidget(findLabel_, 1, 0);
    grid->addWidget(findEdit_, 1, 1);
    grid->addWidget(replaceLabel_, 1, 2);
    grid->addWidget(replaceEdit_, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(make);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 4);

    // The picture field can only be cleared: it is offered while "Clear" is.
    for (int32_t pos = 1; pos <= FieldListCount(FieldListOrder); ++pos)
        fieldCombo_->addItem(FieldDisplayName(FieldAtListPos(pos, FieldListOrder)));
    for (const char* op : kOperations)
        operationCombo_->addItem(QString::fromLatin1(op));
    // This is a reference to the shared choice, not a copy. All four values must be in the
    // controls before the handlers below run, or ReadValues would overwrite the saved texts with
    // empty ones.
    const FieldsOperationChoice& last = LastFieldsOperation();
    // List positions start at 1 and combo indexes at 0: position 3 gives index 2, and position 0
    // would give -1, which is raised to 0.
    fieldCombo_->setCurrentIndex(std::max(0, FieldListPos(last.field, FieldListOrder) - 1));
    operationCombo_->setCurrentIndex(std::clamp(last.operation, 0, 3));
    findEdit_->setText(host::FromCp1252(last.text));
    replaceEdit_->setText(host::FromCp1252(last.replacement));
    Arrange();
    ready_ = true;
    OnOperationChanged();
    OnFieldChanged();

    // Connected after the filling, so the two direct calls above settle a restored choice once, in
    // a known order.
    connect(operationCombo_, &QComboBox::currentIndexChanged, this, [this] { OnOperationChanged(); });
    connect(fieldCombo_, &QComboBox::currentIndexChanged, this, [this] { OnFieldChanged(); });
    connect(make, &QPushButton::clicked, this, &CDlgDBTools::Make);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A script runs to its end on a window shown without a modal loop. If it leaves the window open,
// the dialog is rejected, so the caller gets a finished result either way.
int CDlgDBTools::DoModal() {
    if (!ActiveScript())
        return RunModalDialog(*this);
    show();
    ActiveScript()(*this);
    if (isVisible())
        reject();
    return result();
}

// Runs on combo changes as well as on "Make", so a choice made in a combo is kept even after
// Cancel. Texts of hidden edits are stored too.
void CDlgDBTools::ReadValues() {
    FieldsOperationChoice& last = LastFieldsOperation();
    last.operation = std::max(0, operationCombo_->currentIndex());
    last.field = FieldAtListPos(fieldCombo_->currentIndex() + 1, FieldListOrder);
    last.text = Cut(findEdit_->text());
    last.replacement = Cut(replaceEdit_->text());
}

// Operations 0 and 1 need no text, 2 uses the find edit as the value, and 3 uses both edits.
void CDlgDBTools::Arrange() {
    const int op = operationCombo_->currentIndex();
    findLabel_->setVisible(op >= 2);
    findEdit_->setVisible(op >= 2);
    replaceLabel_->setVisible(op == 3);
    replaceEdit_->setVisible(op == 3);
    findLabel_->setText(op == 2 ? QStringLiteral("Value:") : QStringLiteral("Find:"));
}

void CDlgDBTools::OnOperationChanged() {
    if (!ready_)
        return;
    const QSignalBlocker blocker(fieldCombo_);
    // The picture field must stand last in the list order, because it is removed and appended at
    // the end. With 20 fields it is index 19, and the other indexes stay valid without it.
    const int all = FieldListCount(FieldListOrder);
    if (operationCombo_->currentIndex() == 0) {
        if (fieldCombo_->count() < all)
            fieldCombo_->addItem(FieldDisplayName(FieldImage));
    } else if (fieldCombo_->count() == all) {
        // Read before the removal, since Qt then moves the selection by itself. A restored choice
        // that pairs the picture with "Set Value" ends up on the first field.
        const bool wasSelected = fieldCombo_->currentIndex() == all - 1;
        fieldCombo_->removeItem(all - 1);
        if (wasSelected)
            fieldCombo_->setCurrentIndex(0);
    }
    ReadValues();
    Arrange();
}

void CDlgDBTools::OnFieldChanged() {
    if (!ready_)
        return;
    ReadValues();
    // clear() sets the index to -1. Unblocked, that would run OnOperationChanged, which would take
    // it for an operation other than "Clear" and remove the picture field just chosen.
    const QSignalBlocker blocker(operationCombo_);
    if (LastFieldsOperation().field == FieldImage) {
        operationCombo_->clear();
        operationCombo_->addItem(QString::fromLatin1(kOperations[0]));
        operationCombo_->setCurrentIndex(0);
    } else if (operationCombo_->count() == 1) {
        for (int i = 1; i < 4; ++i)
            operationCombo_->addItem(QString::fromLatin1(kOperations[i]));
    }
    // Read again, because the rebuilt combo may have changed the operation.
    ReadValues();
    Arrange();
}

void CDlgDBTools::Make() {
    // Typing in the edits triggers no handler, so the texts must be fetched here before the dialog
    // closes.
    ReadValues();
    accept();
}
