#pragma once
// The edit control of one record field on the record form. Every place
// that makes, fills or reads a field's control goes through here, so the
// kind of control is chosen in one place.
#include <QLineEdit>
#include <cstdint>
#include <string>

class CDBDocument;

using FieldEdit = QLineEdit;

// The control of a field, named by its control id, holding at most the
// field's maximum length; each change the user makes is reported to the
// owner document (none in dialogs).
FieldEdit* CreateFieldControl(int32_t field, CDBDocument* owner, QWidget* parent);
// Text in the program's 8-bit form; the caret goes to its end.
void SetFieldControlText(FieldEdit* edit, const char* text);
// At most 255 characters, in the program's 8-bit form.
std::string FieldControlText(const FieldEdit* edit);
