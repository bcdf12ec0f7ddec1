#include "dialogs/modal_dialog.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <utility>

namespace {

ModalScript& ActiveScript() {
    static ModalScript script;
    return script;
}

PopupScript& ActivePopupScript() {
    static PopupScript script;
    return script;
}

// The button Return presses: the one the dialog made its default, else its
// OK button.
QPushButton* DefaultButtonOf(QDialog& dialog) {
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (button->isDefault() && button->window() == &dialog)
            return button;
    }
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>()) {
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
            return ok;
    }
    // OK by its control number, in either way a dialog names its controls.
    for (QPushButton* button : buttons) {
        const QString name = button->objectName();
        if ((name == QLatin1String("1") || name == QLatin1String("id1")) && button->window() == &dialog)
            return button;
    }
    return nullptr;
}

// The widget the focus starts on: the one the dialog chose, else the first
// stop of its tab order.
QWidget* StartFocusOf(QDialog& dialog) {
    if (QWidget* chosen = dialog.focusWidget())
        return chosen;
    for (QWidget* w = dialog.nextInFocusChain(); w && w != &dialog; w = w->nextInFocusChain()) {
        if (w->window() == &dialog && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(&dialog))
            return w;
    }
    return nullptr;
}

// Typing over a field replaces what it shows, as when it is tabbed into.
void SelectWholeText(QWidget* field) {
    auto* spin = qobject_cast<QAbstractSpinBox*>(field);
    if (!spin && field->parentWidget())
        spin = qobject_cast<QAbstractSpinBox*>(field->parentWidget());
    if (spin)
        spin->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
}

}  // namespace

// A push button with the focus takes Return for itself: a dialog that
// would start on one other than its default starts on the default, so that
// Return presses OK as the dialog opens.
void StartKeyboard(QDialog& dialog) {
    QPushButton* button = DefaultButtonOf(dialog);
    if (button)
        button->setDefault(true);
    QWidget* start = StartFocusOf(dialog);
    if (button && qobject_cast<QPushButton*>(start))
        start = button;
    if (!start)
        return;
    start->setFocus();
    SelectWholeText(start);
}

void SetModalScript(ModalScript script) { ActiveScript() = std::move(script); }

bool HasModalScript() { return bool(ActiveScript()); }

int RunModalDialog(QDialog& dialog) {
    StartKeyboard(dialog);
    if (!ActiveScript())
        return dialog.exec();
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    // A copy: the script may install another for a nested dialog.
    const ModalScript script = ActiveScript();
    script(dialog);
    if (dialog.isVisible())
        dialog.reject();
    return dialog.result();
}

void SetPopupScript(PopupScript script) { ActivePopupScript() = std::move(script); }

QAction* RunPopupMenu(QMenu& menu, const QPoint& at) {
    if (!ActivePopupScript())
        return menu.exec(at);
    const PopupScript script = ActivePopupScript();
    return script(menu, at);
}
