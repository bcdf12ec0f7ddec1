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
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Control ids.
constexpr int kMemoDialogId = 569;

constexpr int32_t kDroppedTextMax = 32000;
constexpr QChar kParagraph = QChar(0x2029);

// The control's text in the stored form: lines joined by CR LF.
std::string StoredForm(QString text) {
    text.replace(kParagraph, QStringLiteral("\r\n"));
    text.replace(QChar(0x2028), QStringLiteral("\r\n"));
    return host::ToCp1252(text);
}

// Stored text as the control takes it: CR LF (and the line separators Qt
// knows) as its own line breaks.
QString DisplayForm(const std::string& text) {
    QString shown = host::FromCp1252(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

int32_t StoredLengthOf(const QString& text) {
    int32_t n = int32_t(text.size());
    for (QChar c : text)
        n += (c == kParagraph || c == QChar('\n') || c == QChar(0x2028)) ? 1 : 0;
    return n;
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

std::string WidenBareCarriageReturns(const std::string& text) {
    if (text.find('\r') == std::string::npos || text.find("\r\n") != std::string::npos)
        return text;
    std::string wide;
    wide.reserve(text.size() * 2);
    for (char c : text) {
        wide += c;
        if (c == '\r')
            wide += '\n';
    }
    return wide;
}

// ---- the notes edit base

CNotesEditBase::CNotesEditBase(QWidget* parent) : QPlainTextEdit(parent) {
    setAcceptDrops(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!settingText_)
            UserChanged();
    });
}

std::string CNotesEditBase::Text1252() const { return StoredForm(document()->toRawText()); }

int32_t CNotesEditBase::StoredLength() const { return StoredLengthOf(document()->toRawText()); }

void CNotesEditBase::SetText1252(const std::string& text) {
    settingText_ = true;
    setPlainText(DisplayForm(text));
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
        const int32_t selected = StoredLengthOf(textCursor().selectedText());
        const int32_t added =
            (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) ? 2 : int32_t(typed.size());
        if (StoredLength() - selected + added > limit_) {
            PlayBeep(BeepDefault);
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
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
    const int32_t room = limit_ - (StoredLength() - StoredLengthOf(textCursor().selectedText()));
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
    textCursor().insertText(text.left(keep));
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
    std::string text;
    if (notes_ && notes_->data)
        text.assign(static_cast<const char*>(notes_->data), MemHandleSize(notes_));
    // The control shows text up to a terminating zero.
    if (const size_t zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    const std::string wide = WidenBareCarriageReturns(text);
    if (wide.size() != text.size() && MemHandleResize(notes_, int64_t(wide.size())) == 0)
        std::memcpy(notes_->data, wide.data(), wide.size());
    SetText1252(wide);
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
        std::string text(static_cast<const char*>(text_->data), MemHandleSize(text_));
        if (const size_t zero = text.find('\0'); zero != std::string::npos)
            text.resize(zero);
        edit_->SetText1252(text);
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
