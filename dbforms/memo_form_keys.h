#pragma once
// The record form's navigation keys as the memo windows hand them to the
// database document: Return stores the record (with Shift a new one), the
// paging keys move through the records.
#include <cstdint>

class CDBDocument;
class QKeyEvent;

// The form key of a key press (13, 33-36, 38, 40, or with Ctrl the bracket
// codes 91, 93, 123, 125); 0 for any other key.
int FormNavigationKey(const QKeyEvent* e);
// What the document does for a form key.
void SendFormKey(CDBDocument* doc, int key, bool shift);
