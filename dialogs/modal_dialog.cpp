#include "dialogs/modal_dialog.h"

#include <QDialog>
#include <QMenu>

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

}  // namespace

void SetModalScript(ModalScript script) { ActiveScript() = std::move(script); }

bool HasModalScript() { return bool(ActiveScript()); }

int RunModalDialog(QDialog& dialog) {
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
