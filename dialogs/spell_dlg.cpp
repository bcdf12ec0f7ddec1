/*
 * Takes the user through suspect words one at a time. ShowWord loads the held word into the
 * controls; skipping or replacing it then either closes the dialog or asks the text engine for the
 * next misspelled word and loads that, so one dialog serves a whole pass. Adding and removing
 * change the user dictionary and the suggestions but stay on the same word. Words travel as
 * length-prefixed Windows-1252 bytes and become QString only at the controls. Setup has to run
 * before DoModal, which shows the word Setup stored.
 */
#include "dialogs/spell_dlg.h"

#include "dialogs/modal_dialog.h"
#include "docmodel/story_table.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "host/cp1252.h"
#include "platform/alerts.h"
#include "text/spell_check.h"
#include "text/text_manager.h"
#include "text/user_dictionary.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The template's 278 x 121 dialog units in pixels of the dialog face.
constexpr int kDialogWidth = 417;
constexpr int kDialogHeight = 197;
constexpr int kBeepAddRefused = 1;
constexpr int kBeepRemoveRefused = 15;

CSpellDlg::Script& ActiveScript() {
    static CSpellDlg::Script script;
    return script;
}

}  // namespace

void CSpellDlg::SetScript(Script script) { ActiveScript() = std::move(script); }

CSpellDlg::CSpellDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Spelling"));
    setFixedSize(kDialogWidth, kDialogHeight);
    suspect_ = new QLabel(this);
    edit_ = new QLineEdit(this);
    list_ = new QListWidget(this);
    skip_ = new QPushButton(QStringLiteral("Skip"), this);
    replace_ = new QPushButton(QStringLiteral("Replace"), this);
    add_ = new QPushButton(QStringLiteral("Add"), this);
    remove_ = new QPushButton(QStringLiteral("Remove"), this);
    close_ = new QPushButton(QStringLiteral("Close"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Suspect Word :"), this), 0, 0);
    grid->addWidget(suspect_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Replace With :"), this), 1, 0);
    grid->addWidget(edit_, 1, 1);
    grid->addWidget(list_, 2, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {skip_, replace_, add_, remove_, close_})
        buttons->addWidget(button);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 3, 1);

    connect(edit_, &QLineEdit::textEdited, this, [this] { OnEditChanged(); });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { OnSuggestionSelected(row); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnReplace(); });
    connect(skip_, &QPushButton::clicked, this, [this] { OnSkip(); });
    connect(replace_, &QPushButton::clicked, this, [this] { OnReplace(); });
    connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove_, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(close_, &QPushButton::clicked, this, [this] { reject(); });
}

void CSpellDlg::Setup(CLabelsDoc* document, const unsigned char* word, int32_t mode) {
    document_ = document;
    mode_ = mode;
    // The first byte is the length and the text follows without need of a terminator: 3, 'c', 'a',
    // 't' gives "cat".
    word_.assign(reinterpret_cast<const char*>(word + 1), word[0]);
}

int CSpellDlg::DoModal() {
    ShowWord();
    if (!ActiveScript())
        return RunModalDialog(*this);
    // A script runs to its end while the dialog is shown without a modal loop; a dialog it leaves
    // open is rejected, so that result() is that of a closed dialog.
    show();
    ActiveScript()(*this);
    if (isVisible())
        reject();
    return result();
}

// Null without a document or a story table; OnSkip then closes the dialog and OnReplace does
// nothing.
CTextManager* CSpellDlg::Engine() const {
    return document_ && document_->StoryTable() ? document_->StoryTable()->TextManager() : nullptr;
}

void CSpellDlg::FillSuggestions() {
    // Keeps the rebuilding of the list from reaching OnSuggestionSelected as if the user had
    // picked a row.
    const QSignalBlocker blocker(list_);
    list_->clear();
    const CUserDictionary& dictionary = UserDictionary();
    for (int32_t i = 0; i < dictionary.SuggestionCount(); ++i) {
        const unsigned char* s = dictionary.Suggestion(i);
        list_->addItem(host::FromCp1252(std::string_view(reinterpret_cast<const char*>(s + 1), s[0])));
    }
    list_->setCurrentRow(-1);
}

void CSpellDlg::ShowWord() {
    FillSuggestions();
    const QString word = host::FromCp1252(word_);
    suspect_->setText(word);
    // setText does not emit textEdited, so filling the box leaves Replace disabled until the user
    // types or picks a suggestion.
    edit_->setText(word);
    selected_ = -1;
    SetReplaceEnabled(false);
    edit_->setFocus();
}

// The default button moves along with the state: Enter skips the word while nothing has been
// changed, and replaces it once there is a replacement.
void CSpellDlg::SetReplaceEnabled(bool enabled) {
    replaceEnabled_ = enabled;
    replace_->setEnabled(enabled);
    replace_->setDefault(enabled);
    skip_->setDefault(!enabled);
}

void CSpellDlg::OnEditChanged() {
    if (!replaceEnabled_)
        SetReplaceEnabled(true);
}

void CSpellDlg::OnSuggestionSelected(int row) {
    selected_ = row;
    if (row < 0)
        return;
    // As setText emits no textEdited, Replace has to be enabled here as well.
    edit_->setText(list_->item(row)->text());
    SetReplaceEnabled(true);
    replace_->setFocus();
}

// Also the step that moves on after a replacement. A check of a single word ends here, while the
// other modes go on to the next suspect word in the same dialog.
void CSpellDlg::OnSkip() {
    if (replaceEnabled_)
        SetReplaceEnabled(false);
    CTextManager* engine = Engine();
    if (mode_ == kSpellWord || !engine) {
        accept();
        return;
    }
    PString word{};
    // A nonzero result means there is no further word to show, and the pass ends as accepted.
    if (engine->FindNextMisspelled(word) != 0) {
        accept();
        return;
    }
    word_.assign(reinterpret_cast<const char*>(word + 1), word[0]);
    ShowWord();
}

void CSpellDlg::OnReplace() {
    CTextManager* engine = Engine();
    if (!engine)
        return;
    std::string text = host::ToCp1252(edit_->text());
    // The smaller of the two sizes only ever shortens the text; a shorter word is not padded. The
    // limit counts bytes, which in Windows-1252 are characters.
    text.resize(std::min<size_t>(text.size(), kSpellWordLimit));
    engine->ClearSpellSelection();
    engine->ReplaceSuspectWord(text.c_str());
    if (mode_ == kSpellWord) {
        accept();
        return;
    }
    OnSkip();
}

void CSpellDlg::EditWord(unsigned char* out) const {
    const std::string text = host::ToCp1252(edit_->text());
    // The length must fit the prefix, so longer text is cut at the limit. No terminator is
    // written, and out needs room for the length byte besides the text.
    out[0] = uint8_t(std::min<size_t>(text.size(), kPStrMaxLength));
    std::copy_n(text.begin(), out[0], out + 1);
}

void CSpellDlg::OnAdd() {
    PString word{};
    EditWord(word);
    // A nonzero result is a refusal: it beeps and leaves the suggestions as they were.
    if (AddUserWord(word) != 0) {
        PlayBeep(kBeepAddRefused);
        return;
    }
    AddSuggestion(word);
    FillSuggestions();
    // Highlights the last suggestion with signals blocked, so that the edit box and the Replace
    // button stay as they are. With no suggestions the row is -1, which selects nothing.
    const QSignalBlocker blocker(list_);
    list_->setCurrentRow(UserDictionary().SuggestionCount() - 1);
}

void CSpellDlg::OnRemove() {
    PString word{};
    // The word to remove is the one in the edit box, not the highlighted row; picking a row copies
    // its text there first.
    EditWord(word);
    if (RemoveUserWord(word) != 0) {
        PlayBeep(kBeepRemoveRefused);
        return;
    }
    RemoveSuggestion(word);
    FillSuggestions();
}

void RunSpellDialog(CLabelsDoc* document, const unsigned char* word, int32_t mode) {
    CSpellDlg dialog(document ? document->View() : nullptr);
    dialog.Setup(document, word, mode);
    dialog.DoModal();
}
