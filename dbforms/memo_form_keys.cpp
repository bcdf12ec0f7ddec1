/*
 * Translates Qt key presses into form key codes, passes those codes to the database document, and
 * extracts a local file path from dropped data. The key functions work as a pair: a 0 from
 * FormNavigationKey means the press is no form key.
 */
#include "dbforms/memo_form_keys.h"

#include "dbforms/brs_list_box.h"
#include "dbforms/db_document.h"
#include "dbforms/view_browser.h"
#include "host/input.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

int FormNavigationKey(const QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return host::vk::Return;
    case Qt::Key_PageUp: return host::vk::Prior;
    case Qt::Key_PageDown: return host::vk::Next;
    case Qt::Key_End: return host::vk::End;
    case Qt::Key_Home: return host::vk::Home;
    case Qt::Key_Up: return host::vk::Up;
    case Qt::Key_Down: return host::vk::Down;
    // With Shift held, Qt may report either the bracket or the brace key, so both routes lead to
    // the same brace code.
    case Qt::Key_BracketLeft: return ctrl ? (shift ? '{' : '[') : 0;
    case Qt::Key_BracketRight: return ctrl ? (shift ? '}' : ']') : 0;
    case Qt::Key_BraceLeft: return ctrl ? '{' : 0;
    case Qt::Key_BraceRight: return ctrl ? '}' : 0;
    default: return 0;
    }
}

void SendFormKey(CDBDocument* doc, int key, bool shift) {
    if (!doc)
        return;
    // The window's own Shift, as the event had it; the rest as from a field.
    if (key == host::vk::Return && shift) {
        doc->NewRecord();
        return;
    }
    doc->OnFieldKey(key);
}

bool DroppedPath(const QMimeData* data, PathRecord* path) {
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return false;
    // Only the first URL counts; if it is not local, later ones are not tried.
    const QUrl url = data->urls().first();
    if (!url.isLocalFile())
        return false;
    int32_t code = 0;
    *path = PathOfText(url.toLocalFile(), &code);
    // The path has already been overwritten when the conversion fails, so callers may use it only
    // after true.
    return code == 0;
}

bool AcceptFileDrop(QDropEvent* e, PathRecord* path) {
    if (!DroppedPath(e->mimeData(), path)) {
        e->ignore();
        return false;
    }
    e->acceptProposedAction();
    return true;
}
