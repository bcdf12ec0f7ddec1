/*
 * Filters, reshapes and checks what is entered in the text, date, state, zip and picture path
 * fields of a record. IsValidChar judges single characters, AfterChange regroups the text and then
 * hands on to CFilteredEdit::AfterChange, and ValidateOnExit gives the verdict on the whole text.
 * The owner document sets how strict this is: state codes and zip lengths are checked only for a
 * domestic owner whose form is ready.
 */
#include "dbforms/record_edits.h"

#include "dbforms/db_document.h"
#include "editor/command_ids.h"
#include "editor/file_choosers.h"
#include "editor/labels_app.h"
#include "host/cp1252.h"
#include "platform/alerts.h"
#include "platform/dates.h"
#include "platform/file_functions.h"
#include "platform/path_record.h"

#include <QAction>
#include <QChar>
#include <array>
#include <cstring>

namespace {

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsDateSeparator(int c) { return c == '/' || c == ':' || c == '-'; }

std::string TrimTrailing(std::string text) {
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

// The size must match the number of entries: a missing one would leave a null pointer for the
// comparison in CStateEdit::ValidateOnExit. Entries are in capitals because the typed code is
// capitalized before it is compared.
constexpr std::array<const char*, 59> kStateCodes = {
    "AL", "AK", "AZ", "AS", "CA", "CO", "CT", "DE", "DC", "FM", "FL", "GA", "GU", "HI", "ID",
    "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MH", "MD", "MA", "MI", "MN", "MS", "MO", "MT",
    "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "MP", "OH", "OK", "OR", "PW", "PA", "PR",
    "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "VI", "WA", "WV", "WI", "WY", "AR"};

// Domestic checks run only once the owner's form is filled.
bool DomesticChecks(const CDBDocument* owner) { return IsDomesticOwner(owner) && OwnerFormReady(owner); }

}  // namespace

// ---- text ----

bool CTextEdit::IsValidChar(int c, int) {
    static constexpr const char* kPunctuation = " -+~`!@#$%^&*()_=,.:;\\|[]{}/?'\"<>";
    // Zero has to be refused here, since the strchr below would find it as the terminator of
    // kPunctuation.
    if (c <= 0 || c > 255)
        return false;
    if (QChar(host::Cp1252ToUnicode(uint8_t(c))).isLetterOrNumber())
        return true;
    return std::strchr(kPunctuation, c) != nullptr;
}

// ---- date ----

bool CDateEdit::IsValidChar(int c, int) {
    if (IsDigit(c))
        return true;
    if (!IsDateSeparator(c))
        return false;
    int separators = 0;
    for (char ch : Text1252())
        separators += IsDateSeparator(ch) ? 1 : 0;
    return separators < 2;
}

void CDateEdit::AfterChange() {
    if (Owner()) {
        const std::string text = Text1252();
        int separators = 0;
        size_t last = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (IsDateSeparator(text[i])) {
                ++separators;
                last = i;
            }
        }
        std::string grouped;
        // The separator goes in when the first digit after it is typed: "123" becomes "12/3", and
        // "12-345" becomes "12-34-5", the second separator repeating the first. Other lengths are
        // left alone, so short parts such as "1/2" can be typed.
        if (separators == 0 && text.size() == 3)
            grouped = text.substr(0, 2) + "/" + text.substr(2);
        else if (separators == 1 && text.size() == last + 4)
            grouped = text.substr(0, text.size() - 1) + text[last] + text.back();
        if (!grouped.empty()) {
            SetText1252(grouped);
            setCursorPosition(int(text.size()) + 1);
        }
    }
    CFilteredEdit::AfterChange();
}

bool CDateEdit::ValidateOnExit() {
    if (!OwnerFormReady(Owner()))
        return true;
    LeaveCheckOff off(this);
    char buffer[16] = {};
    // Ten characters at most keep the 16-byte buffer zero-terminated and leave CompleteDateText,
    // which works in place, some room to add to the text.
    const std::string text = Text1252().substr(0, 10);
    std::memcpy(buffer, text.data(), text.size());
    if (buffer[0] == 0)
        return true;
    const DateFormat format = Owner()->Header().dateFormat;
    CompleteDateText(buffer, format);
    if (IsValidDateText(buffer, format)) {
        // Only a valid date is written back in its completed form; a refused one stays as typed.
        SaveSelection();
        SetText1252(buffer);
        RestoreSelection();
        return true;
    }
    ShowErrorAlertById(GroupDatabase, 4, 0);
    return false;
}

// ---- state ----

bool CStateEdit::IsValidChar(int c, int) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void CStateEdit::AfterChange() {
    if (IsDomesticOwner(Owner())) {
        // The caret is noted before SetText1252 replaces the whole text, so that PlaceCaret can
        // put it back.
        const bool atEnd = CaretAtEnd();
        const int start = SelStart();
        std::string text = Text1252();
        for (char& ch : text)
            if (ch >= 'a' && ch <= 'z')
                ch = char(ch - 'a' + 'A');
        SetText1252(text);
        PlaceCaret(atEnd, start);
    }
    CFilteredEdit::AfterChange();
}

bool CStateEdit::ValidateOnExit() {
    if (!DomesticChecks(Owner()) || text().isEmpty())
        return true;
    LeaveCheckOff off(this);
    // The check works on a trimmed copy in capitals: "ny " passes as NY, and the text in the edit
    // is not changed.
    std::string code = TrimTrailing(Text1252());
    if (code.size() == 2) {
        for (char& ch : code)
            if (ch >= 'a' && ch <= 'z')
                ch = char(ch - 'a' + 'A');
        for (const char* known : kStateCodes)
            if (code == known)
                return true;
    }
    ShowQuestionAlertById(GroupDatabase, 6, 0);
    return false;
}

// ---- zip ----

bool CZipEdit::IsValidChar(int c, int) {
    if (!IsDomesticOwner(Owner()))
        return true;
    return IsDigit(c) || c == '-';
}

void CZipEdit::AfterChange() {
    if (IsDomesticOwner(Owner())) {
        const bool atEnd = CaretAtEnd();
        const int start = SelStart();
        std::string digits;
        for (char ch : Text1252())
            if (IsDigit(ch))
                digits += ch;
        // The text is rebuilt from its digits only at a full length: 123456789 becomes 12345-6789,
        // and eleven digits become five, a hyphen and six. At other lengths, such as seven digits,
        // it stays as typed.
        if (digits.size() == 5 || digits.size() == 9 || digits.size() == 11) {
            std::string grouped = digits.substr(0, 5);
            if (digits.size() > 5)
                grouped += "-" + digits.substr(5);
            SetText1252(grouped);
            PlaceCaret(atEnd, start);
        }
    }
    CFilteredEdit::AfterChange();
}

bool CZipEdit::ValidateOnExit() {
    if (!DomesticChecks(Owner()))
        return true;
    LeaveCheckOff off(this);
    size_t digits = 0;
    for (char ch : Text1252())
        digits += IsDigit(ch) ? 1 : 0;
    // Hyphens do not count, and no digits at all pass, so the field may be left empty.
    if (digits == 0 || digits == 5 || digits == 9 || digits == 11)
        return true;
    ShowErrorAlertById(GroupDatabase, 5, 0);
    return false;
}

// ---- picture path ----

CPictureEdit::CPictureEdit(QWidget* parent) : CFilteredEdit(parent) {
    auto* import = new QAction(this);
    import->setData(cmd::ImportGraphics);
    import->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    import->setShortcutContext(Qt::WidgetShortcut);
    // The shortcut works only while this edit has the focus, so several picture edits can use the
    // same keys. For that the action must also be added to the edit, as below.
    connect(import, &QAction::triggered, this, [this] { OnImportGraphics(); });
    addAction(import);
}

bool CPictureEdit::IsValidChar(int c, int) {
    // The folder separator here is "/", so the character Windows paths
    // refuse in its place is the backslash.
    if (Pasting() && (c < 32 || c > 125))
        return false;
    // strchr finds a zero as the end of the string, so zero needs its own test to pass.
    return std::strchr("\\*?\"<>|", c) == nullptr || c == 0;
}

// The result is true on every path: a picture that is not found is reported, once the owner's form
// is ready, but does not make the check fail.
bool CPictureEdit::ValidateOnExit() {
    const std::string text = TrimTrailing(Text1252());
    if (text.empty())
        return true;
    LeaveCheckOff off(this);
    PathRecord path;
    if (PathFromString(text.c_str(), &path) == 0 && FileExists(path, 0))
        return true;
    // As picture frames do for a missing picture: the same name in the
    // program's folder.
    if (const CLabelsApp* app = TheApp()) {
        PathRecord beside = app->programPath;
        std::memcpy(beside.name, path.name, sizeof beside.name);
        std::memcpy(beside.extension, path.extension, sizeof beside.extension);
        if (path.name[0] && FileExists(beside, 0))
            return true;
    }
    if (OwnerFormReady(Owner()))
        ShowErrorAlertById(GroupDatabase, 34, 0);
    return true;
}

void CPictureEdit::OnImportGraphics() {
    PathRecord path;
    if (!ChooseGraphicsFile(&path))
        return;
    char text[256] = {};
    PathToString(path, text);
    const std::string chosen = text;
    SetTextAndCompletion(&chosen, nullptr, ShowCompletion::kNo, RepaintNow::kNo);
    // Called by hand so that the step after a change also runs for a path chosen in the dialog.
    AfterChange();
}
