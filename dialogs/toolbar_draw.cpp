/*
 * Builds the text toolbar and carries font choices both ways between it and the main frame. A
 * choice made here goes through SendFontCommand, which packs the face, size and style buttons into
 * one object, hands it to the frame and routes the command. In the other direction
 * ShowTextAttributes, SetAlignment and SetLineSpacing set the controls without sending a font
 * command. Create has to run first, because the other methods use face_ and size_ unchecked. An
 * index in the face list is also used as an index into the catalogue, so the two must keep the
 * same order.
 */
#include "dialogs/toolbar_draw.h"

#include "dialogs/command_objects.h"
#include "dialogs/font_combo_box.h"
#include "dialogs/toolbar_buttons.h"
#include "dialogs/toolbar_font.h"
#include "docmodel/font_catalog.h"
#include "editor/command_ids.h"
#include "editor/main_frame.h"
#include "host/command_target.h"
#include "host/cp1252.h"
#include "platform/strings.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <cstring>
#include <memory>

namespace {

// Pixels, turned into rows for the face list: with a font height of 13, 300 / 13 gives 23 visible
// items.
constexpr int kDropHeight = 300;
// Sizes have at most three digits.
constexpr int kSizeDigits = 3;

// Reads the leading digits of the first three characters and stops at anything else: "12pt" gives
// 12, "1200" gives 120, and empty text or "abc" gives 0.
int32_t SizeValue(const QString& text) {
    const QByteArray digits = text.left(kSizeDigits).toLatin1();
    int32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

void Check(QAction* button, bool on) {
    if (!button)
        return;
    // A QAction does not show as checked unless it is checkable, so this is set before the state.
    button->setCheckable(true);
    button->setChecked(on);
}

}  // namespace

CToolBarDraw::CToolBarDraw(QWidget* parent) : QToolBar(QStringLiteral("Label"), parent) {
    setObjectName(QStringLiteral("toolbar198"));
}

bool CToolBarDraw::Create(CFontCatalog* catalog) {
    // Kept as a plain pointer and read on later font choices, so the catalogue must outlive the
    // toolbar.
    catalog_ = catalog;
    setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    setIconSize(QSize(16, 15));
    setFont(ToolbarFont());
    face_ = new CFontComboBox(this);
    face_->setObjectName(QStringLiteral("combo%1").arg(kFaceCommand));
    face_->setFixedWidth(150);
    face_->setFont(ToolbarFont());
    face_->setMaxVisibleItems(kDropHeight / face_->fontMetrics().height());
    face_->setEnabled(false);
    face_->SetCatalog(catalog);
    addWidget(face_);
    // QComboBox emits activated for the user's choices but not for setCurrentIndex, so showing the
    // attributes of a selection does not send them back as a command.
    connect(face_, &QComboBox::activated, this, [this] { OnFontSelected(); });
    toolbar::AddGap(this, 6);
    size_ = toolbar::AddCombo(this, kSizeCommand, 40, kDropHeight, true);
    // A typed size must not join the list, which holds the sizes the catalogue gives for the face.
    size_->setInsertPolicy(QComboBox::NoInsert);
    size_->lineEdit()->installEventFilter(this);
    connect(size_, &QComboBox::activated, this, [this] { SendFontCommand(kSizeCommand, false); });
    addSeparator();
    for (int id : {cmd::BoldButton, cmd::ItalicButton, cmd::UnderlineButton})
        toolbar::AddCommandButton(this, id, true);
    addSeparator();
    for (int id : {cmd::AlignLeftButton, cmd::AlignCenterButton, cmd::AlignRightButton, cmd::JustifyButton})
        toolbar::AddCommandButton(this, id);
    addSeparator();
    for (int id : {cmd::SingleSpacingButton, cmd::DoubleSpacingButton})
        toolbar::AddCommandButton(this, id);
    addSeparator();
    for (int id : {cmd::Cut, cmd::Copy, cmd::Paste})
        toolbar::AddCommandButton(this, id);
    addSeparator();
    for (int id : {cmd::GroupButton, cmd::UngroupButton, cmd::SendToBackButton, cmd::BringToFrontButton})
        toolbar::AddCommandButton(this, id);
    addSeparator();
    for (int id : {cmd::BarcodeButton, cmd::AddressButton, cmd::CounterButton})
        toolbar::AddCommandButton(this, id);
    return true;
}

// Finds a button by its command id among the bar's actions, separators included; null when none
// carries the id, which Check and SendFontCommand both allow for.
QAction* CToolBarDraw::Button(int command) const {
    for (QAction* a : actions()) {
        if (host::CommandId(a) == command)
            return a;
    }
    return nullptr;
}

bool CToolBarDraw::eventFilter(QObject* watched, QEvent* event) {
    // Return in the size edit sends the typed size and goes no further, so
    // the list does not send its own choice as well.
    if (size_ && watched == size_->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SendFontCommand(kSizeCommand, true);
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}

void CToolBarDraw::InitFontList() {
    face_->Fill();
    if (face_->count() > 0) {
        face_->setCurrentIndex(0);
        // Called directly because setCurrentIndex emits no activated signal. An empty face list
        // selects and sends nothing.
        OnFontSelected();
    }
}

void CToolBarDraw::EnableFontControls(bool enable) {
    face_->setEnabled(enable);
    size_->setEnabled(enable);
}

void CToolBarDraw::FillSizes(int32_t face) {
    // Clearing also empties the edit, so a caller that wants the shown size must read it first.
    // Without a catalogue, or when GetSizes fails, the list stays empty.
    size_->clear();
    std::vector<int32_t> sizes;
    if (catalog_ && catalog_->GetSizes(face, sizes)) {
        for (int32_t s : sizes)
            size_->addItem(QString::number(s));
    }
}

void CToolBarDraw::OnFontSelected() {
    const int32_t face = face_->currentIndex();
    if (face < 0)
        return;
    // Taken before FillSizes wipes the edit. With "12" shown and a new face offering 10, 12 and
    // 14, index 1 is selected; if 12 were absent, the first size would be.
    const QString shown = size_->currentText().left(255);
    FillSizes(face);
    const int found = size_->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
    size_->setCurrentIndex(found >= 0 ? found : 0);
    SendFontCommand(kFaceCommand, true);
}

// With sizeTyped the size comes from the edit, otherwise from the selected list item. Without a
// main frame nothing is sent. A face index outside the catalogue leaves the name and type flags of
// the new object at their defaults.
void CToolBarDraw::SendFontCommand(int command, bool sizeTyped) {
    CMainFrame* frame = TheMainFrame();
    if (!frame)
        return;
    auto chosen = std::make_unique<CFontChoosen>();
    const int32_t face = face_->currentIndex();
    if (face >= 0 && catalog_ && face < catalog_->GetCount()) {
        const FontCatalogEntry& entry = catalog_->GetAt(face);
        CopyToField(chosen->faceName, entry.face);
        chosen->typeFlags = entry.typeFlags;
    }
    const QString sizeText = sizeTyped ? size_->lineEdit()->text() : size_->itemText(size_->currentIndex());
    chosen->size = SizeValue(sizeText);
    chosen->catalogIndex = face >= 0 ? face : -1;
    auto down = [this](int id) -> uint8_t {
        QAction* b = Button(id);
        return b && b->isChecked() ? 1 : 0;
    };
    chosen->bold = down(cmd::BoldButton);
    chosen->italic = down(cmd::ItalicButton);
    chosen->underline = down(cmd::UnderlineButton);
    // The frame takes ownership, and must hold the object before the command is routed, since the
    // command's handling relies on the choice being there.
    frame->SetCommandObject(std::move(chosen));
    host::RouteCommand(command);
}

void CToolBarDraw::ShowTextAttributes(int32_t flags, int32_t catalogIndex, int32_t size, uint8_t bold,
                                      uint8_t italic, uint8_t underline) {
    // The face part has to come before the size part: FillSizes rebuilds the size list and empties
    // the edit, which would wipe a size already shown.
    if (flags & ShowFace) {
        if (catalogIndex >= 0) {
            face_->setCurrentIndex(catalogIndex);
            FillSizes(catalogIndex);
        }
        // Any unknown face (unset, mixed or none) shows no face rather
        // than the last one shown.
        if (catalogIndex < 0 || size == -1)
            face_->setCurrentIndex(-1);
        face_->update();
    }
    if (flags & ShowSize) {
        if (size == -1 || size == kUnset) {
            size_->setCurrentIndex(-1);
            size_->lineEdit()->clear();
        } else {
            const QString text = QString::number(uint32_t(size));
            const int found = size_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (found >= 0) {
                size_->setCurrentIndex(found);
            } else {
                // A size the face does not list is still shown as text: 13 against a list of 10
                // and 12 gives index -1 and "13" in the edit. The index goes first because
                // selecting -1 clears the edit.
                size_->setCurrentIndex(-1);
                size_->lineEdit()->setText(text);
            }
        }
    }
    if (flags & ShowBold)
        Check(Button(cmd::BoldButton), bold != 0);
    if (flags & ShowItalic)
        Check(Button(cmd::ItalicButton), italic != 0);
    if (flags & ShowUnderline)
        Check(Button(cmd::UnderlineButton), underline != 0);
}

void CToolBarDraw::SetAlignment(int32_t code) {
    // Relies on the alignment ids being consecutive, as does the arithmetic below: code 3 checks
    // AlignLeftButton + 2. Code 0 counts as 1, and a code outside 0 to 5 leaves the four buttons
    // up.
    for (int id = cmd::AlignLeftButton; id <= cmd::JustifyButton; ++id)
        Check(Button(id), false);
    if (code == 0)
        code = 1;
    // The text engine reports justified text as 5 as well.
    if (code == 5)
        code = 4;
    if (code >= 1 && code <= 4)
        Check(Button(cmd::AlignLeftButton - 1 + code), true);
}

// Code 3 is single and 4 is double spacing; any other code leaves both buttons up.
void CToolBarDraw::SetLineSpacing(int32_t code) {
    Check(Button(cmd::SingleSpacingButton), code == 3);
    Check(Button(cmd::DoubleSpacingButton), code == 4);
}

// The name and type flags are kept beside the index because a rebuilt catalogue may hold the face
// at another position. The numeric size covers a typed value that has no list index.
void CToolBarDraw::SaveFontSelection() {
    kept_ = KeptSelection{};
    kept_.face = face_->currentIndex();
    kept_.size = size_->currentIndex();
    if (kept_.face >= 0 && catalog_ && kept_.face < catalog_->GetCount()) {
        const FontCatalogEntry& entry = catalog_->GetAt(kept_.face);
        CopyToField(kept_.faceName, entry.face);
        kept_.typeFlags = entry.typeFlags;
    }
    kept_.sizeValue = SizeValue(size_->lineEdit()->text());
}

void CToolBarDraw::RestoreFontSelection() {
    face_->Fill();
    const int32_t found = catalog_ ? catalog_->FindFont(kept_.faceName, kept_.typeFlags) : -1;
    if (kept_.face < 0) {
        // A mixed selection showed no face, and still shows none.
        face_->setCurrentIndex(-1);
    } else if (found < 0) {
        // Only what is shown changes: the selected text keeps its font.
        if (face_->count() > 0) {
            face_->setCurrentIndex(0);
            FillSizes(0);
            size_->setCurrentIndex(0);
        }
    } else {
        face_->setCurrentIndex(found);
        // This branch does not refill the size list, so the saved index counts on the list being
        // unchanged since SaveFontSelection. A size that was not in the list, index -1, is written
        // back as text.
        if (kept_.size >= 0)
            size_->setCurrentIndex(kept_.size);
        else
            size_->lineEdit()->setText(QString::number(uint32_t(kept_.sizeValue)));
    }
    // The saved selection serves one restore; another call without a new save would show no face.
    kept_ = KeptSelection{};
}
