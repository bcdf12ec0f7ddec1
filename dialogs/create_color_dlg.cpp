/*
 * Edits a colour table through a grid of swatches, working on one copy while a second keeps the
 * colours as they were handed in. SetColors fills both copies, changes go to the edited one, and
 * the reset buttons copy entries back from the saved one. The panes report selection and colour
 * changes by signal, and the selected index decides which entry the buttons and the name edit act
 * on. A pane keeps its own colour, so code that changes an entry must also update its pane.
 */
#include "dialogs/create_color_dlg.h"

#include "dialogs/color_pane.h"
#include "dialogs/dialog_placement.h"
#include "dialogs/swatch_drawing.h"
#include "host/cp1252.h"
#include "host/ui_sink.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

namespace {

constexpr int32_t kColorGroup = 470;
constexpr int kNameLimit = 31;
constexpr int kSwatchSize = 34;
constexpr int kPaneInset = 2;

}  // namespace

CDlgCreateColor::CDlgCreateColor(QWidget* parent)
    : QDialog(parent), saved_(kColorGroup), edited_(kColorGroup) {
    setWindowTitle(QStringLiteral("Create Color"));
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    for (int i = 0; i < kColorTableEntries; ++i) {
        auto* frame = new QFrame(this);
        frame->setFrameShape(QFrame::Box);
        frame->setFixedSize(kSwatchSize, kSwatchSize);
        frames_[size_t(i)] = frame;
        // Eight swatches to a row: index 10 goes to row 1, column 2.
        grid->addWidget(frame, i / 8, i % 8);
        auto* pane = new CColorPane(frame);
        // The pane is a child of its frame and smaller by the inset on each side, 30 by 30 inside
        // 34 by 34, so the frame's box stays visible and can be clicked itself.
        pane->setGeometry(frame->rect().adjusted(kPaneInset, kPaneInset, -kPaneInset, -kPaneInset));
        panes_[size_t(i)] = pane;
        connect(pane, &CColorPane::selected, this, &CDlgCreateColor::OnPaneSelected);
        connect(pane, &CColorPane::changedColor, this, &CDlgCreateColor::OnPaneChangedColor);
    }
    setColor_ = new QPushButton(QStringLiteral("Set Color"), this);
    resetColor_ = new QPushButton(QStringLiteral("Reset Color"), this);
    resetAll_ = new QPushButton(QStringLiteral("Reset All"), this);
    name_ = new QLineEdit(this);
    name_->setMaxLength(kNameLimit);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    ok_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(setColor_);
    buttons->addWidget(resetColor_);
    buttons->addWidget(resetAll_);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Color Name :"), this));
    nameRow->addWidget(name_);
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(ok_);
    closing->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addLayout(nameRow);
    layout->addLayout(closing);

    connect(setColor_, &QPushButton::clicked, this, &CDlgCreateColor::OnSetColor);
    connect(resetColor_, &QPushButton::clicked, this, &CDlgCreateColor::OnResetColor);
    connect(resetAll_, &QPushButton::clicked, this, &CDlgCreateColor::OnResetAll);
    connect(name_, &QLineEdit::editingFinished, this, &CDlgCreateColor::OnNameDone);
    connect(ok_, &QPushButton::clicked, this, &CDlgCreateColor::accept);
    connect(cancel_, &QPushButton::clicked, this, &CDlgCreateColor::reject);
}

void CDlgCreateColor::SetColors(const CColorTable& colors) {
    saved_.CopyFrom(colors);
    edited_.CopyFrom(colors);
    for (int i = 0; i < kColorTableEntries; ++i) {
        ColorRef c = 0;
        edited_.GetColor(i, &c);
        panes_[size_t(i)]->SetColor(c);
    }
    ShowName();
}

void CDlgCreateColor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnMainWindow(this);
}

// Maps a signal's sender back to its table index; -1 means the pane is not one of this dialog's.
int CDlgCreateColor::IndexOf(const CColorPane* pane) const {
    for (int i = 0; i < kColorTableEntries; ++i) {
        if (panes_[size_t(i)] == pane)
            return i;
    }
    return -1;
}

// A negative index means that no swatch is selected, and the edit then keeps its text.
void CDlgCreateColor::ShowName() {
    if (selected_ < 0)
        return;
    name_->setText(host::FromCp1252(edited_.Entry(selected_).name));
}

void CDlgCreateColor::OnPaneSelected(CColorPane* pane) {
    const int i = IndexOf(pane);
    if (i < 0)
        return;
    // When the focus moves here from the name edit, that edit loses it first, so a typed name is
    // stored under the old index before selected_ changes.
    selected_ = i;
    ShowName();
}

void CDlgCreateColor::OnPaneChangedColor(CColorPane* pane, ColorRef color) {
    const int i = IndexOf(pane);
    if (i < 0)
        return;
    // The entry is copied, changed and written back whole, so its name survives. The pane has
    // already stored and painted the new colour itself.
    ColorEntry entry = edited_.Entry(i);
    entry.rgb = color;
    edited_.SetEntry(i, entry);
    selected_ = i;
    ShowName();
}

void CDlgCreateColor::OnNameDone() {
    if (selected_ < 0)
        return;
    ColorEntry entry = edited_.Entry(selected_);
    // The edit limits characters, while the cut here limits the converted bytes that are copied
    // into the entry.
    const std::string name = host::ToCp1252(name_->text()).substr(0, kNameLimit);
    // Clearing first removes the tail of a longer old name: without it, Red written over Green
    // would leave Reden.
    std::memset(entry.name, 0, sizeof entry.name);
    std::memcpy(entry.name, name.data(), name.size());
    edited_.SetEntry(selected_, entry);
}

void CDlgCreateColor::OnSetColor() {
    if (selected_ < 0)
        return;
    ColorEntry entry = edited_.Entry(selected_);
    const QColor chosen = host::Ui().chooseColor(ColorFromRef(entry.rgb));
    if (!chosen.isValid())
        return;
    entry.rgb = RefFromColor(chosen);
    edited_.SetEntry(selected_, entry);
    panes_[size_t(selected_)]->SetColor(entry.rgb);
    // SetColor only stores the value, so the swatch has to be repainted explicitly.
    panes_[size_t(selected_)]->repaint();
}

void CDlgCreateColor::OnResetColor() {
    if (selected_ < 0)
        return;
    // The whole saved entry comes back, name included, which is why the name edit is refreshed at
    // the end.
    edited_.SetEntry(selected_, saved_.Entry(selected_));
    panes_[size_t(selected_)]->SetColor(saved_.Entry(selected_).rgb);
    panes_[size_t(selected_)]->repaint();
    ShowName();
}

void CDlgCreateColor::OnResetAll() {
    edited_.CopyFrom(saved_);
    for (int i = 0; i < kColorTableEntries; ++i) {
        panes_[size_t(i)]->SetColor(edited_.Entry(i).rgb);
        panes_[size_t(i)]->repaint();
    }
    ShowName();
}

void CDlgCreateColor::mouseReleaseEvent(QMouseEvent* event) {
    // A click on a swatch's frame selects that swatch, so the buttons act
    // on the one shown focused.
    for (int i = 0; i < kColorTableEntries; ++i) {
        if (frames_[size_t(i)]->geometry().contains(event->position().toPoint())) {
            // The flag set by an earlier frame click is cleared before the new pane is marked,
            // otherwise two swatches could appear framed.
            if (selected_ >= 0) {
                panes_[size_t(selected_)]->SetFocused(false);
                panes_[size_t(selected_)]->update();
            }
            panes_[size_t(i)]->SetFocused(true);
            panes_[size_t(i)]->update();
            panes_[size_t(i)]->setFocus(Qt::MouseFocusReason);
            // A pane that already has the focus gets no new focus event and emits nothing, so the
            // selection is also made directly. For a newly focused pane this just repeats it.
            OnPaneSelected(panes_[size_t(i)]);
            return;
        }
    }
    QDialog::mouseReleaseEvent(event);
}

void CDlgCreateColor::accept() {
    // A name still being typed counts, as when the edit loses the focus.
    if (name_->isModified())
        OnNameDone();
    QDialog::accept();
}
