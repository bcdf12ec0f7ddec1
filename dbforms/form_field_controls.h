#pragma once
// The edit control of one record field on the record form. Every place
// that makes, fills or reads a field's control goes through here, so the
// kind of control is chosen in one place.
#include "dbforms/filtered_edit.h"

#include <cstdint>
#include <string>

class CDBDocument;

using FieldEdit = CFilteredEdit;

// The filtered edit of a field's kind (date, state, zip code or free text),
// named by its control id, limited to the field's maximum length and in
// form navigation: its changes go to the owner document (none in dialogs),
// Tab and the navigation keys to the owner's form.
FieldEdit* CreateFieldControl(int32_t field, CDBDocument* owner, QWidget* parent);
// Text in the program's 8-bit form, also its completion (not shown); the
// caret goes to its end.
void SetFieldControlText(FieldEdit* edit, const char* text);
// At most 255 characters, in the program's 8-bit form.
std::string FieldControlText(const FieldEdit* edit);
