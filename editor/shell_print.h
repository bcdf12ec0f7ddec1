#pragma once
// Printing for the /p and /pt switches: the document's labels once each,
// without the dialog, on the named printer (/pt), else on the default
// printer, else into a PDF file beside the document that never replaces
// a file already there.
#include "editor/shell_command.h"

#include <QString>

namespace host {
class Document;
}

bool PrintShellDocument(host::Document& document, const ShellCommand& command);
// "name.pdf" beside the file, or "name (2).pdf" and on when that is taken.
QString FreePdfPathBeside(const QString& path);
