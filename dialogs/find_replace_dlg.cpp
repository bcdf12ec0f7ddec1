/*
 * Keeps a modeless search dialog in step with the document's text selection. Edits and options are
 * stored in a record of length-prefixed strings, which is passed to the document's text manager
 * when a search or replace button is pressed. The current selection is copied into selection_ and
 * compared with the find text to decide whether Replace is available. Handlers therefore refresh
 * the selection and the record before they call UpdateButtons, which reads both and not the
 * controls. Setup must supply the document and the record first.
 */
#include "dialogs/find_replace_dlg.h"

#include "dialogs/dialog_placement.h"

#include "docmodel/story_table.h"
#include "editor/labels_doc.h"
#include "host/cp1252.h"
#include "text/text_manager.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace {

constexpr int16_t kTextToolIndex = 1;

void ToPString(const QString& text, unsigned char* out) {
    const std::string bytes = host::ToCp1252(text);
    // The first byte holds the length and the text follows without a terminator: "abc" becomes 3,
    // 'a', 'b', 'c'. Longer text is cut at kPStrMaxLength, so out needs room for one byte more
    // than that.
    out[0] = uint8_t(std::min<size_t>(bytes.size(), kPStrMaxLength));
    std::copy_n(bytes.begin(), out[0], out + 1);
}

QString FromPString(const unsigned char* text) {
    return host::FromCp1252(std::string_view(reinterpret_cast<const char*>(text + 1), text[0]));
}

}  // namespace

CDlgFindReplace::CDlgFindReplace(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Find/Replace Text"));
    // Closing destroys the dialog, so a pointer kept by a caller must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    findEdit_ = new QLineEdit(this);
    changeEdit_ = new QLineEdit(this);
    findNext_ = new QPushButton(QStringLiteral("Find Next"), this);
    replace_ = new QPushButton(QStringLiteral("Replace"), this);
    replaceAll_ = new QPushButton(QStringLiteral("Replace All"), this);
    wholeWord_ = new QCheckBox(QStringLiteral("Whole word"), this);
    ignoreCase_ = new QCheckBox(QStringLiteral("Ignore case"), this);
    close_ = new QPushButton(QStringLiteral("Close"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Find  What  :"), this), 0, 0);
    grid->addWidget(findEdit_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Change To :"), this), 1, 0);
    grid->addWidget(changeEdit_, 1, 1);
    grid->addWidget(wholeWord_, 2, 1);
    grid->addWidget(ignoreCase_, 3, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {findNext_, replace_, replaceAll_, close_})
        buttons->addWidget(button);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 4, 1);

    connect(findEdit_, &QLineEdit::textChanged, this, [this] { OnTextEdited(); });
    connect(changeEdit_, &QLineEdit::textChanged, this, [this] { OnTextEdited(); });
    connect(findNext_, &QPushButton::clicked, this, [this] { OnButton(kFindNext); });
    connect(replace_, &QPushButton::clicked, this, [this] { OnButton(kReplaceMatch); });
    connect(replaceAll_, &QPushButton::clicked, this, [this] { OnButton(kReplaceAll); });
    connect(close_, &QPushButton::clicked, this, [this] { close(); });
}

// Has to be true before StoryTable()->TextManager() is followed; it also covers the time before
// Setup, when there may be no document.
bool CDlgFindReplace::TextToolCurrent() const {
    return document_ && document_->currentTool == kTextToolIndex && document_->StoryTable();
}

void CDlgFindReplace::TakeSelection() {
    // Without the text tool, selection_ keeps what it last held.
    if (TextToolCurrent())
        document_->StoryTable()->TextManager()->GetSelectionSearchText(selection_);
}

void CDlgFindReplace::Setup(const FindReplaceRecord& record, CLabelsDoc* document) {
    document_ = document;
    TakeSelection();
    record_ = record;
    FillControls();
}

void CDlgFindReplace::FillControls() {
    // Without the blockers the first setText would run OnTextEdited, which saves both edits and
    // would overwrite the record's replacement text before it had been loaded.
    const QSignalBlocker findBlocker(findEdit_);
    const QSignalBlocker changeBlocker(changeEdit_);
    findEdit_->setText(FromPString(record_.findText));
    changeEdit_->setText(FromPString(record_.replaceText));
    wholeWord_->setChecked(record_.wholeWord != 0);
    ignoreCase_->setChecked(record_.ignoreCase != 0);
    UpdateButtons();
    FocusFindText();
}

void CDlgFindReplace::FocusFindText() {
    findEdit_->selectAll();
    findEdit_->setFocus();
}

void CDlgFindReplace::Reactivate() {
    // The selection may have changed while the user worked in the document, so it is read again
    // before the buttons are set.
    TakeSelection();
    UpdateButtons();
    show();
    raise();
    activateWindow();
    FocusFindText();
}

void CDlgFindReplace::SaveToRecord() {
    ToPString(findEdit_->text(), record_.findText);
    ToPString(changeEdit_->text(), record_.replaceText);
    record_.wholeWord = wholeWord_->isChecked() ? 1 : 0;
    record_.ignoreCase = ignoreCase_->isChecked() ? 1 : 0;
}

void CDlgFindReplace::UpdateButtons() {
    // Case always matters here, whatever the option says.
    const bool matches = selection_[0] > 0 && PStrCompare(selection_, record_.findText) == 0;
    // The text manager is told the result too, so it and the Replace button go by the same
    // comparison.
    if (TextToolCurrent())
        document_->StoryTable()->TextManager()->SetSelectionMatchesFind(matches);
    const bool hasFindText = record_.findText[0] > 0;
    findNext_->setEnabled(hasFindText);
    replaceAll_->setEnabled(hasFindText);
    // With a find text, the selection must equal it to be replaced; with an empty one, any
    // non-empty selection will do.
    replace_->setEnabled(hasFindText ? matches : selection_[0] > 0);
}

void CDlgFindReplace::OnTextEdited() {
    TakeSelection();
    SaveToRecord();
    UpdateButtons();
}

void CDlgFindReplace::OnButton(int32_t kind) {
    // The check boxes have no handlers of their own, so their state reaches the record here,
    // before the search uses it.
    SaveToRecord();
    if (TextToolCurrent()) {
        document_->StoryTable()->TextManager()->FindReplace(kind, record_);
        // A search or replacement can move the selection, so it is read again before the buttons
        // are judged.
        TakeSelection();
    }
    UpdateButtons();
}

void CDlgFindReplace::showEvent(QShowEvent* event) {
    // Centred when created; shown again where the user left it.
    if (!centred_) {
        // The dialog needs its final size first, because centring works from its width and height.
        adjustSize();
        CentreOnMainWindow(this);
        centred_ = true;
    }
    QDialog::showEvent(event);
}
