#pragma once
// What the memo windows share: the record form's navigation keys as they
// hand them to the database document (Return stores the record, with Shift
// a new one; the paging keys move through the records), and dropped files.
#include "platform/path_record.h"

#include <cstdint>

class CDBDocument;
class QDropEvent;
class QKeyEvent;
class QMimeData;

// The form key of a key press (13, 33-36, 38, 40, or with Ctrl the bracket
// codes 91, 93, 123, 125); 0 for any other key.
int FormNavigationKey(const QKeyEvent* e);
// What the document does for a form key.
void SendFormKey(CDBDocument* doc, int key, bool shift);

// The first dropped local file, or none.
bool DroppedPath(const QMimeData* data, PathRecord* path);
// Accepts a drag or a drop that brings a local file, and names it; ignores
// any other.
bool AcceptFileDrop(QDropEvent* e, PathRecord* path);
