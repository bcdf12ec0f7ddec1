#include "dialogs/modal_dialog.h"

#include <QDialog>

#include <utility>

namespace {

ModalScript& ActiveScript() {
    static ModalScript script;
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
