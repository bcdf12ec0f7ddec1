#pragma once
// The one way the editor's modal dialogs run: the dialog's own event loop,
// or, while a script is installed, the script driving the real dialog
// through its controls (tests).
#include <functional>

class QDialog;

using ModalScript = std::function<void(QDialog&)>;

// Installs the script for the dialogs run from now on; none restores the
// modal loop.
void SetModalScript(ModalScript script);
bool HasModalScript();

// Shows the dialog modally; the dialog's result (QDialog::Accepted on OK).
int RunModalDialog(QDialog& dialog);
