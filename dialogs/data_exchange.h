#pragma once
// Reading whole numbers out of dialog edits on OK, with the four standard
// refusals ("Please enter an integer." and the like) shown as warnings; a
// refused field gets the focus back so the dialog can stay open.
#include <cstdint>

class QLineEdit;

// The edit's text as a 32-bit integer; false, after the message, when it is
// not one.
bool ExchangeInt(QLineEdit* edit, int32_t* value);
// The edit's text as a number; false, after the message, when it is not one.
bool ExchangeDouble(QLineEdit* edit, double* value);
// minimum..maximum inclusive; false, after the message, outside.
bool CheckIntRange(QLineEdit* edit, int32_t value, int32_t minimum, int32_t maximum);
bool CheckDoubleRange(QLineEdit* edit, double value, double minimum, double maximum);
// At most maxLength characters; false, after the message, when longer.
bool CheckTextLength(QLineEdit* edit, int32_t maxLength);
