/*
 * Filters what is typed or pasted into a single-line edit, paints the untyped rest of a completion
 * and checks the field when the focus leaves. A key passes through event to keyPressEvent, which
 * hands navigation keys to the form, sends pastes to PasteFiltered and characters to
 * TypeCharacter; what they accept goes on to QLineEdit. Text changes come back through
 * OnTextChanged to AfterChange, which may reformat the text. Two flags shared by all these edits
 * keep reformatting and focus checks from re-entering. Qt holds the text as Unicode, while the
 * filter and the callers work in Windows-1252.
 */
#include "dbforms/filtered_edit.h"

#include "dbforms/db_document.h"
#include "host/cp1252.h"
#include "host/input.h"
#include "host/mdi_frame.h"
#include "platform/alerts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <vector>

namespace {

// Shared by every edit of the family: text set while reformatting must not
// reformat again, and the focus put back after a failed check must not be
// checked again.
bool inChange = false;
bool restoringFocus = false;

// The Windows-1252 code of the one character a key typed, -1 when it has none.
int TypedCode(const QString& text) {
    // A character outside the basic plane takes two UTF-16 units and therefore counts as having no
    // code.
    if (text.size() != 1)
        return -1;
    return host::UnicodeToCp1252(text[0].unicode());
}

}  // namespace

CFilteredEdit::CFilteredEdit(QWidget* parent) : QLineEdit(parent) {
    completionFont_.setFamily(QStringLiteral("Ms Sans Serif"));
    completionFont_.setPixelSize(11);
    completionFont_.setWeight(QFont::Normal);
    // Every way text comes in passes the filter; drops and composed input
    // would not.
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // textChanged is emitted for setText as well as for user input, so AfterChange runs for both.
    connect(this, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
}

CFilteredEdit::~CFilteredEdit() = default;

void CFilteredEdit::SetupEdit(const std::string& text, int32_t maxLength, const std::string& completion,
                              CDBDocument* owner) {
    // The owner is set before the text, because setting the text can already run AfterChange,
    // which reports to owner_.
    owner_ = owner;
    maxLength_ = maxLength;
    SetTextAndCompletion(&text, &completion, ShowCompletion::kNo, RepaintNow::kYes);
}

void CFilteredEdit::SetTextAndCompletion(const std::string* text, const std::string* completion,
                                         ShowCompletion show, RepaintNow repaintNow) {
    completionShown_ = show == ShowCompletion::kYes;
    if (text)
        SetText1252(*text);
    if (completion)
        completion_ = *completion;
    setCursorPosition(int(QLineEdit::text().size()));
    if (repaintNow == RepaintNow::kYes)
        repaint();
    else
        update();
}

void CFilteredEdit::SaveSelection() {
    keptStart_ = SelStart();
    keptEnd_ = SelEnd();
}

void CFilteredEdit::RestoreSelection() {
    const int length = int(text().size());
    // The text may have become shorter since the selection was saved. A kept range of 3 to 8 on 5
    // characters selects 3 to 5; a range of 7 to 9 collapses to a caret at 5.
    const int start = std::min(keptStart_, length);
    const int end = std::min(keptEnd_, length);
    if (end > start)
        setSelection(start, end - start);
    else
        setCursorPosition(start);
}

std::string CFilteredEdit::GetTextBeforeCaret() const {
    std::string text = Text1252().substr(0, 255);
    const int caret = cursorPosition();
    // The caret can serve as a byte index because Windows-1252 uses one byte per character. A
    // caret at 255 or beyond leaves the 255-character cut as it is.
    if (caret >= 0 && caret <= 254 && size_t(caret) < text.size())
        text.resize(size_t(caret));
    return text;
}

// The text position is ignored here and serves overrides only. With an empty allowed set every
// character put to this filter is refused.
bool CFilteredEdit::IsValidChar(int c, int) { return c > 0 && allowed_.find(char(c)) != std::string::npos; }

void CFilteredEdit::AfterChange() {
    if (owner_)
        owner_->OnFieldEdited(controlId_);
}

void CFilteredEdit::NotifyParent() { emit yubEditChanged(controlId_); }

std::string CFilteredEdit::Text1252() const { return host::ToCp1252(text()); }

void CFilteredEdit::SetText1252(const std::string& text) { setText(host::FromCp1252(text)); }

int CFilteredEdit::SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

int CFilteredEdit::SelEnd() const { return hasSelectedText() ? selectionEnd() : cursorPosition(); }

bool CFilteredEdit::CaretAtEnd() const {
    return !hasSelectedText() && cursorPosition() == int(text().size());
}

void CFilteredEdit::PlaceCaret(bool atEnd, int position) {
    const int length = int(text().size());
    setCursorPosition(atEnd ? length : std::min(position, length));
}

void CFilteredEdit::PasteFiltered() {
    const QString clipboard = QApplication::clipboard()->text();
    if (clipboard.isEmpty())
        return;
    // The clipboard's 8-bit text: letters the code page lacks come as their
    // closest letter; a character with none cannot be stored and is refused
    // aloud rather than pasted as "?".
    std::vector<size_t> replacedAt;
    const std::string pasted = host::ToCp1252(clipboard, &replacedAt);
    for (size_t at : replacedAt) {
        // Only replaced positions are looked at, so a question mark that was really on the
        // clipboard does not refuse the paste.
        if (pasted[at] == '?') {
            PlayBeep(BeepDefault);
            return;
        }
    }
    const int start = SelStart();
    // The selection is about to be overwritten and does not count: 10 characters with 4 selected
    // keep 6, so a limit of 8 leaves room for 2.
    const int kept = int(text().size()) - (SelEnd() - start);
    if (kept + int(pasted.size()) > maxLength_)
        return;
    pasting_ = true;
    bool accepted = true;
    // Each character is checked at the position it would take in the text. The bypass that typing
    // allows does not apply, so control codes in a pasted text must pass the filter too.
    for (size_t i = 0; i < pasted.size() && accepted; ++i)
        accepted = IsValidChar(uint8_t(pasted[i]), start + int(i));
    pasting_ = false;
    // insert replaces the selection and triggers the change handling, by which time Pasting() is
    // false again.
    if (accepted)
        insert(host::FromCp1252(pasted));
}

bool CFilteredEdit::event(QEvent* e) {
    // A menu key is the menu's, not one of the line edit's editing keys.
    if (e->type() == QEvent::ShortcutOverride && host::MenuAccelerator(this, static_cast<QKeyEvent*>(e))) {
        // An ignored ShortcutOverride lets Qt go on to run the key as a menu shortcut.
        e->ignore();
        return true;
    }
    // In the record form Tab belongs to the form, not to the focus chain.
    if (formNavigation_ && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Tab has to be caught here, since QWidget::event tries to move the focus before
        // keyPressEvent is called. Shift+Tab may arrive as Backtab or as Tab with Shift, and both
        // go backward.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            emit formTab(controlId_, key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QLineEdit::event(e);
}

void CFilteredEdit::keyPressEvent(QKeyEvent* e) {
    // Only the key of a disabled menu command gets here.
    if (host::MenuAccelerator(this, e))
        return;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if (formNavigation_) {
        // Zero means the key is not a navigation key and is treated as ordinary input.
        int navigation = 0;
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: navigation = host::vk::Return; break;
        case Qt::Key_PageUp: navigation = host::vk::Prior; break;
        case Qt::Key_PageDown: navigation = host::vk::Next; break;
        case Qt::Key_End: navigation = host::vk::End; break;
        case Qt::Key_Home: navigation = host::vk::Home; break;
        case Qt::Key_Up: navigation = host::vk::Up; break;
        case Qt::Key_Down: navigation = host::vk::Down; break;
        // Ctrl+Shift with a bracket key may be reported as the bracket or as the brace, so both
        // forms lead to the same code. Without Ctrl the character is simply typed.
        case Qt::Key_BracketLeft: navigation = ctrl ? (shift ? '{' : '[') : 0; break;
        case Qt::Key_BracketRight: navigation = ctrl ? (shift ? '}' : ']') : 0; break;
        case Qt::Key_BraceLeft: navigation = ctrl ? '{' : 0; break;
        case Qt::Key_BraceRight: navigation = ctrl ? '}' : 0; break;
        default: break;
        }
        if (navigation) {
            emit formKey(navigation);
            return;
        }
    }
    // Delete only removes text, so neither the filter nor the length limit is consulted.
    if (e->key() == Qt::Key_Delete) {
        QLineEdit::keyPressEvent(e);
        if (formNavigation_)
            NotifyParent();
        return;
    }
    // QLineEdit's own paste would insert the clipboard unfiltered.
    if (e->matches(QKeySequence::Paste)) {
        PasteFiltered();
        return;
    }
    // Keys without text, such as the left and right arrows, cannot add characters and need no
    // filtering.
    if (e->text().isEmpty()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    TypeCharacter(e);
}

void CFilteredEdit::TypeCharacter(QKeyEvent* e) {
    const int c = TypedCode(e->text());
    if (c < 0) {
        PlayBeep(BeepDefault);
        return;
    }
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool alt = e->modifiers() & Qt::AltModifier;
    const bool tabOrReturn = c == '\t' || c == '\r';
    if (tabOrReturn && !ctrl && !alt) {
        // Return belongs to the dialog's default button.
        e->ignore();
        return;
    }
    // Ctrl with [ or ] produces the control codes 27 and 29, which would otherwise skip the filter
    // below.
    if (tabOrReturn || (ctrl && (c == 27 || c == 29)))
        return;
    // Backspace is a control code and skips the block by default, so it still works when the text
    // is at its limit.
    if (!ctrl && !alt && !BypassesFilter(c)) {
        // The length after typing, with the selection replaced: 8 characters with 3 selected give
        // 6. Exceeding the limit is silent, while a refused character beeps.
        const int length = int(text().size()) - (SelEnd() - SelStart()) + 1;
        if (length > maxLength_)
            return;
        if (!IsValidChar(c, SelStart())) {
            PlayBeep(BeepDefault);
            return;
        }
    }
    // The base class changes the text first, so AfterChange has already run when the parent is
    // notified.
    QLineEdit::keyPressEvent(e);
    NotifyParent();
}

void CFilteredEdit::OnTextChanged() {
    // The flag is shared, so when AfterChange sets the text of another edit, that edit's own
    // AfterChange does not run.
    if (inChange)
        return;
    inChange = true;
    AfterChange();
    inChange = false;
}

void CFilteredEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (!validateOnLeave_)
        return;
    // Qt has already moved the focus when this event arrives, so this is the widget gaining it, or
    // null when the application loses it.
    const QWidget* next = QApplication::focusWidget();
    if (!next || next->parentWidget() != parentWidget() || !IsFilteredEditWindow(next) ||
        e->reason() == Qt::MouseFocusReason) {
        // Leaving the form or clicking elsewhere: the check informs only.
        ValidateOnExit();
        return;
    }
    // Only a move other than by mouse to another filtered edit with the same parent gets here, and
    // only then does a failed check take the focus back.
    if (restoringFocus || ValidateOnExit())
        return;
    restoringFocus = true;
    // This makes the neighbour lose the focus in turn; the flag skips its check, so two invalid
    // fields cannot pass the focus back and forth.
    setFocus(Qt::OtherFocusReason);
    restoringFocus = false;
}

void CFilteredEdit::mouseReleaseEvent(QMouseEvent* e) {
    // The middle button pastes the selection unfiltered.
    if (e->button() == Qt::MiddleButton)
        return;
    QLineEdit::mouseReleaseEvent(e);
}

void CFilteredEdit::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = createStandardContextMenu();
    if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        // The standard action is connected to QLineEdit's unfiltered paste; that connection is
        // removed so the menu follows the same rules as the keyboard.
        paste->disconnect();
        connect(paste, &QAction::triggered, this, [this] { PasteFiltered(); });
    }
    menu->exec(e->globalPos());
    delete menu;
}

void CFilteredEdit::paintEvent(QPaintEvent* e) {
    // The base class paints first, as its background would cover the completion.
    QLineEdit::paintEvent(e);
    PaintCompletion();
}

void CFilteredEdit::PaintCompletion() {
    if (!completionShown_)
        return;
    const QString typed = text();
    const QString hint = host::FromCp1252(completion_);
    const qsizetype n = typed.size();
    // Only lengths are compared: with "Lon" typed and "London" as completion, "don" is painted.
    // Whoever sets the completion must make sure it begins with the typed text.
    if (hint.size() <= n)
        return;
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // The typed text starts 2 pixels into the contents.
    int x = 1;
    if (n > 0)
        x = contents.left() + textMargins().left() + 2 + fontMetrics().horizontalAdvance(typed.left(n - 1)) +
            QFontMetrics(completionFont_).horizontalAdvance(typed[n - 1]);
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setFont(completionFont_);
    painter.setPen(QColor(255, 0, 0));
    painter.drawText(QRect(x, 1, width(), height() - 1), Qt::AlignLeft | Qt::AlignVCenter, hint.mid(n));
}

void CFilteredEdit::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange) {
        // The completion uses the constructor's font until the edit's font first changes, and
        // follows the edit's font from then on.
        completionFont_ = font();
        update();
    }
    QLineEdit::changeEvent(e);
}

bool IsFilteredEditWindow(const QWidget* window) {
    // A null window gives false, as qobject_cast passes null through.
    return qobject_cast<const CFilteredEdit*>(window) != nullptr;
}

bool IsDomesticOwner(const CDBDocument* owner) {
    if (!owner)
        return false;
    const int32_t word = owner->Header().dateFormat;
    // Every value other than 1, E and e counts as domestic, zero included.
    return word != 1 && word != 'E' && word != 'e';
}

bool OwnerFormReady(const CDBDocument* owner) { return owner && owner->FormReady(); }
