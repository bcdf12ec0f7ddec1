#include "dbforms/memo_text.h"

#include "dbforms/db_document.h"
#include "dbforms/memo_form_keys.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/value_record.h"
#include "host/cp1252.h"
#include "platform/alerts.h"
#include "platform/file_functions.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Control ids.
constexpr int kMemoDialogId = 569;

constexpr int32_t kDroppedTextMax = 32000;
constexpr QChar kLineSeparator = QChar(0x2028);

// A line longer than this is held as pieces of at most this many letters,
// a block each: the edit lays out a whole block as soon as any of it is
// seen, and wrapping a word longer than a line costs it the square of the
// word.
constexpr qsizetype kPieceLetters = 4096;
// Set on a piece that goes on from the block before it, with no line break
// between them.
constexpr int kPieceProperty = QTextFormat::UserProperty + 1;

bool IsPiece(const QTextBlock& block) {
    return block.isValid() && block.blockFormat().boolProperty(kPieceProperty);
}

// One stored line, in pieces when it is long, cut after a blank when the
// piece's last quarter has one.
void WriteLine(QTextCursor* cursor, std::string_view line) {
    QTextBlockFormat piece;
    piece.setProperty(kPieceProperty, true);
    while (line.size() > size_t(kPieceLetters)) {
        size_t cut = size_t(kPieceLetters);
        for (size_t i = cut; i > cut * 3 / 4; --i) {
            if (line[i - 1] == ' ' || line[i - 1] == '\t') {
                cut = i;
                break;
            }
        }
        cursor->insertText(host::FromCp1252(line.substr(0, cut)));
        cursor->insertBlock(piece);
        line.remove_prefix(cut);
    }
    cursor->insertText(host::FromCp1252(line));
}

// Stored text into the control: a block for each line, which ends at a CR
// LF or at a bare CR or LF, as the edit takes them.
void WriteDisplayForm(QTextCursor* cursor, std::string_view text) {
    for (;;) {
        size_t end = 0;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        WriteLine(cursor, text.substr(0, end));
        if (end == text.size())
            return;
        const bool pair = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        text.remove_prefix(end + (pair ? 2 : 1));
        cursor->insertBlock(QTextBlockFormat());
    }
}

// The text between two positions as it is stored, but with LF for CR LF:
// the break between two pieces of a line is no letter.
QString JoinedText(const QTextDocument* doc, int from, int to) {
    QString text;
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
        if (b.position() > from && !IsPiece(b))
            text += QChar('\n');
        const int start = std::max(from, b.position()) - b.position();
        const int end = std::min(to, b.position() + b.length() - 1) - b.position();
        text += QStringView(b.text()).mid(start, end - start);
    }
    text.replace(kLineSeparator, QChar('\n'));
    return text;
}

QString JoinedText(const QTextDocument* doc) { return JoinedText(doc, 0, doc->characterCount() - 1); }

// A line break is stored as two letters.
int32_t StoredLengthOf(const QString& joined) { return int32_t(joined.size() + joined.count(QChar('\n'))); }

// Typed or pasted lines: a new block is a line of its own, never a piece
// however long the block it was typed in.
void InsertLines(QTextCursor cursor, const QString& text) {
    cursor.beginEditBlock();
    const QStringList lines = text.split(QChar('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(QTextBlockFormat());
        cursor.insertText(lines[i]);
    }
    cursor.endEditBlock();
}

// What a handle holds as far as a control shows it: up to a terminating
// zero.
std::string_view HeldText(MemHandle handle) {
    if (!handle || !handle->data)
        return {};
    const std::string_view bytes(static_cast<const char*>(handle->data), MemHandleSize(handle));
    return bytes.substr(0, bytes.find('\0'));
}

}  // namespace

bool ReadDroppedTextFile(const PathRecord& path, std::string* text) {
    if (std::strcmp(path.extension, ".txt") != 0)
        return false;
    FileHandle file = kInvalidFileHandle;
    // Exclusive, so a file being written elsewhere is not read half done.
    if (FileOpenExisting(path, FileAccessRead, &file) != 0)
        return false;
    int32_t length = 0;
    FileGetLength(file, &length);
    length = std::clamp<int32_t>(length, 0, kDroppedTextMax);
    std::string bytes(size_t(length), '\0');
    int32_t count = length;
    int32_t got = 0;
    while (got < length) {
        count = length - got;
        if (FileReadSome(file, &count, bytes.data() + got) != 0 || count <= 0)
            break;
        got += count;
    }
    FileClose(file);
    bytes.resize(size_t(got));
    for (char& c : bytes) {
        const auto b = uint8_t(c);
        if (!(b == '\t' || b == '\n' || b == '\r' || (b >= 32 && b <= 127)))
            c = ' ';
    }
    *text = std::move(bytes);
    return true;
}

bool WidenBareCarriageReturns(std::string_view text, std::string* wide) {
    if (text.find('\r') == std::string_view::npos || text.find("\r\n") != std::string_view::npos)
        return false;
    wide->clear();
    wide->reserve(text.size() * 2);
    for (char c : text) {
        *wide += c;
        if (c == '\r')
            *wide += '\n';
    }
    return true;
}

// ---- the notes edit base

CNotesEditBase::CNotesEditBase(QWidget* parent) : QPlainTextEdit(parent) {
    setAcceptDrops(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!settingText_)
            UserChanged();
    });
}

std::string CNotesEditBase::Text1252() const {
    QString text = JoinedText(document());
    text.replace(QChar('\n'), QStringLiteral("\r\n"));
    return host::ToCp1252(text);
}

int32_t CNotesEditBase::StoredLength() const { return StoredLengthOf(JoinedText(document())); }

int32_t CNotesEditBase::SelectedLength() const {
    const QTextCursor cursor = textCursor();
    return StoredLengthOf(JoinedText(document(), cursor.selectionStart(), cursor.selectionEnd()));
}

void CNotesEditBase::SetText1252(std::string_view text) {
    settingText_ = true;
    setPlainText(QString());
    QTextDocument* doc = document();
    // Filling the control is no step to undo.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    WriteDisplayForm(&cursor, text);
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    moveCursor(QTextCursor::End);
    settingText_ = false;
}

void CNotesEditBase::keyPressEvent(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    const QString typed = e->text();
    const bool printable = !typed.isEmpty() && (typed.at(0).isPrint() || e->key() == Qt::Key_Return ||
                                                e->key() == Qt::Key_Enter || e->key() == Qt::Key_Tab);
    if (printable && !ctrl && !e->matches(QKeySequence::Paste)) {
        // A character the notes cannot store is refused aloud, not kept as
        // another.
        for (char32_t ch : typed.normalized(QString::NormalizationForm_C).toUcs4()) {
            if (host::UnicodeToCp1252(ch) < 0) {
                PlayBeep(BeepDefault);
                return;
            }
        }
        const bool lineBreak = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        const int32_t added = lineBreak ? 2 : int32_t(typed.size());
        if (StoredLength() - SelectedLength() + added > limit_) {
            PlayBeep(BeepDefault);
            return;
        }
        if (lineBreak && !(e->modifiers() & Qt::ShiftModifier) && !isReadOnly()) {
            InsertLines(textCursor(), QStringLiteral("\n"));
            ensureCursorVisible();
            return;
        }
    }
    StepOverPieceBreak(e);
    QPlainTextEdit::keyPressEvent(e);
}

// The break between two pieces of a line is no letter: the caret and the
// keys that delete pass over it.
void CNotesEditBase::StepOverPieceBreak(const QKeyEvent* e) {
    const int key = e->key();
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Delete;
    const bool backward = key == Qt::Key_Left || key == Qt::Key_Backspace;
    if (!(forward || backward) || (e->modifiers() & Qt::ControlModifier))
        return;
    const bool extend = (key == Qt::Key_Right || key == Qt::Key_Left) && (e->modifiers() & Qt::ShiftModifier);
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection() && !extend)
        return;
    const bool atBreak = forward ? cursor.atBlockEnd() && IsPiece(cursor.block().next())
                                 : cursor.atBlockStart() && IsPiece(cursor.block());
    if (!atBreak)
        return;
    cursor.movePosition(forward ? QTextCursor::NextCharacter : QTextCursor::PreviousCharacter,
                        extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
}

QMimeData* CNotesEditBase::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* mime = new QMimeData;
    mime->setText(JoinedText(document(), cursor.selectionStart(), cursor.selectionEnd()));
    return mime;
}

bool CNotesEditBase::canInsertFromMimeData(const QMimeData* source) const {
    return source && source->hasText();
}

void CNotesEditBase::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText())
        return;
    // As the clipboard's 8-bit text: letters the code page lacks come as
    // their closest letter; a character without one refuses the paste.
    std::vector<size_t> replacedAt;
    const std::string bytes = host::ToCp1252(source->text(), &replacedAt);
    for (size_t at : replacedAt) {
        if (bytes[at] == '?') {
            PlayBeep(BeepDefault);
            return;
        }
    }
    QString text = host::FromCp1252(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const int32_t room = limit_ - (StoredLength() - SelectedLength());
    if (room <= 0)
        return;
    // What fits of it, as a limited edit pastes.
    int32_t used = 0;
    qsizetype keep = 0;
    for (; keep < text.size(); ++keep) {
        const int32_t n = text.at(keep) == QChar('\n') ? 2 : 1;
        if (used + n > room)
            break;
        used += n;
    }
    InsertLines(textCursor(), text.left(keep));
    ensureCursorVisible();
}

void CNotesEditBase::dragEnterEvent(QDragEnterEvent* e) {
    PathRecord path;
    AcceptFileDrop(e, &path);
}

void CNotesEditBase::dragMoveEvent(QDragMoveEvent* e) {
    PathRecord path;
    AcceptFileDrop(e, &path);
}

void CNotesEditBase::dropEvent(QDropEvent* e) {
    PathRecord path;
    if (AcceptFileDrop(e, &path))
        TextDropped(path);
}

// ---- the form's notes window

CMemoText::CMemoText(CDBDocument* owner, int controlId, QWidget* parent)
    : CNotesEditBase(parent), owner_(owner), controlId_(controlId) {
    setObjectName(QString::number(controlId));
    // On a form, Tab follows the form's entry order (see keyPressEvent).
    setTabChangesFocus(owner == nullptr);
}

CMemoText::~CMemoText() { MemHandleFree(&notes_); }

void CMemoText::SetNotes(MemHandle handle, int32_t memoValue, bool modified) {
    MemHandleFree(&notes_);
    notes_ = handle;
    memoValue_ = memoValue;
    std::string_view text = HeldText(notes_);
    std::string wide;
    if (WidenBareCarriageReturns(text, &wide)) {
        text = wide;
        if (MemHandleResize(notes_, int64_t(wide.size())) == 0)
            std::memcpy(notes_->data, wide.data(), wide.size());
    }
    SetText1252(text);
    modified_ = modified;
}

MemHandle CMemoText::GetNotes(int32_t* memoValue) {
    if (memoValue)
        *memoValue = memoValue_;
    // Unchanged notes go back as they came, byte for byte.
    if (!modified_ && notes_)
        return notes_;
    const std::string text = Text1252();
    if (text.empty())
        return nullptr;
    if (!notes_)
        notes_ = MemHandleNew(uint32_t(text.size()));
    else if (MemHandleResize(notes_, int64_t(text.size())) != 0)
        return nullptr;
    if (!notes_)
        return nullptr;
    std::memcpy(notes_->data, text.data(), text.size());
    return notes_;
}

void CMemoText::ClearNotes() {
    SetText1252({});
    MemHandleFree(&notes_);
    modified_ = true;
}

void CMemoText::UserChanged() {
    modified_ = true;
    if (owner_)
        owner_->OnFieldEdited(controlId_);
}

void CMemoText::TextDropped(const PathRecord& path) {
    std::string text;
    if (!ReadDroppedTextFile(path, &text))
        return;
    SetText1252(text);
    UserChanged();
}

void CMemoText::keyPressEvent(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if (formNavigation_) {
        const int key = e->key();
        // Tab takes the form's entry order, as from any field.
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && owner_) {
            owner_->OnFieldTab(!(shift || key == Qt::Key_Backtab), controlId_);
            return;
        }
        const bool caretKey =
            key == Qt::Key_End || key == Qt::Key_Home || key == Qt::Key_Up || key == Qt::Key_Down;
        if (!(caretKey && !ctrl)) {
            if (const int vk = FormNavigationKey(e); vk != 0) {
                SendFormKey(owner_, vk, shift);
                return;
            }
        }
    }
    CNotesEditBase::keyPressEvent(e);
}

// ---- the Notes dialog

CMemoEdit::CMemoEdit(QWidget* parent) : CNotesEditBase(parent) {
    setObjectName(QString::number(CDlgMemo::kEditId));
    setTabChangesFocus(true);
}

void CMemoEdit::TextDropped(const PathRecord& path) {
    std::string text;
    if (ReadDroppedTextFile(path, &text))
        SetText1252(text);
    // Marked even when the file was not taken, as the dialog always did.
    modified_ = true;
}

void CMemoEdit::focusInEvent(QFocusEvent* e) {
    CNotesEditBase::focusInEvent(e);
    if (firstFocusDone_)
        return;
    firstFocusDone_ = true;
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        cursor.setPosition(cursor.selectionStart());
        setTextCursor(cursor);
        ensureCursorVisible();
    }
}

namespace {
QRect& LastNotesRect() {
    static QRect rect;
    return rect;
}
}  // namespace

QRect CDlgMemo::LastRect() { return LastNotesRect(); }

CDlgMemo::CDlgMemo(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Notes"));
    setObjectName(QString::number(kMemoDialogId));
    setMinimumSize(kMinimumSide, kMinimumSide);
    edit_ = new CMemoEdit(this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QString::number(kOkId));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QString::number(kCancelId));
    // The edit grows with the dialog; the buttons stay centred below it.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_, 1);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &CDlgMemo::accept);
    connect(cancel_, &QPushButton::clicked, this, &CDlgMemo::reject);
    resize(360, 280);
}

CDlgMemo::~CDlgMemo() { MemHandleFree(&text_); }

void CDlgMemo::SetText(MemHandle handle) {
    MemHandleFree(&text_);
    if (!handle)
        return;
    MemHandle copy = handle;
    if (MemHandleDuplicate(&copy) == 0)
        text_ = copy;
}

MemHandle CDlgMemo::GetText() const {
    if (!text_)
        return nullptr;
    MemHandle copy = text_;
    return MemHandleDuplicate(&copy) == 0 ? copy : nullptr;
}

int CDlgMemo::DoModal() {
    ready_ = false;
    edit_->SetTypingLimit(kMaxText);
    if (text_) {
        edit_->SetText1252(HeldText(text_));
        edit_->moveCursor(QTextCursor::Start);
        edit_->ensureCursorVisible();
    }
    edit_->ClearModified();
    QRect& last = LastNotesRect();
    if (last.isNull())
        last = geometry();
    else
        setGeometry(last);
    ready_ = true;
    result_ = false;
    return RunModalDialog(*this);
}

void CDlgMemo::Remember() {
    if (ready_)
        LastNotesRect() = geometry();
}

void CDlgMemo::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Remember();
}

void CDlgMemo::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    Remember();
}

void CDlgMemo::accept() {
    result_ = edit_->IsModified();
    if (result_) {
        MemHandleFree(&text_);
        const std::string text = edit_->Text1252();
        if (!text.empty()) {
            text_ = MemHandleNew(uint32_t(text.size()));
            if (text_)
                std::memcpy(text_->data, text.data(), text.size());
        }
    }
    QDialog::accept();
}

void CDlgMemo::reject() {
    result_ = false;
    QDialog::reject();
}
