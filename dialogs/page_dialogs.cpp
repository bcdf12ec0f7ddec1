/*
 * Runs the small page, guide, ruler and zoom dialogs. The caller sets a dialog's public members,
 * DoModal copies them into the controls and runs it, and accept checks the entries, stores them
 * and closes. Insert Page stores the chosen position, and the guide dialog its distances and unit,
 * while the user is still working; the rest waits for OK. The shared base class supplies the
 * buttons and the grid.
 */
#include "dialogs/page_dialogs.h"

#include "dbforms/numeric_edits.h"
#include "dialogs/data_exchange.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/spin_arrows.h"
#include "dialogs/value_record.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

constexpr int32_t kEditLength = 10;

// The validator keeps out signs and letters but lets through an empty field and numbers of any
// size, so accept still has to run ReadInt on the text.
QLineEdit* DigitEdit(QWidget* parent, int id) {
    auto* edit = new QLineEdit(parent);
    SetControlId(edit, id);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

// Zero spacing makes the edit and its arrows look like one control. The arrows may be null, which
// leaves the edit alone in the row.
QHBoxLayout* WithArrows(QLineEdit* edit, CSpinArrows* arrows) {
    auto* field = new QHBoxLayout;
    field->setSpacing(0);
    field->addWidget(edit);
    if (arrows)
        field->addWidget(arrows);
    return field;
}

// Reads into a local first, so *value keeps its old number when the text cannot be read or is out
// of range. Callers pass their public members directly and rely on this.
bool ReadInt(QLineEdit* edit, int32_t* value, int32_t minimum, int32_t maximum) {
    int32_t read = 0;
    if (!ExchangeInt(edit, &read) || !CheckIntRange(edit, read, minimum, maximum))
        return false;
    *value = read;
    return true;
}

// Control ids.
constexpr int kGotoPageEditId = 1132;
constexpr int kGotoPageArrowsId = 1386;
constexpr int kGotoPageCountId = 1133;
constexpr int kInsertPageArrowsId = 1387;
constexpr int kInsertPagePositionsId = 1135;
constexpr int kGuidesShowId = 1140;
constexpr int kGuidesSnapId = 1141;
constexpr int kGuidesUnitsId = 1004;
constexpr int kRulerHorizontalId = 1168;
constexpr int kRulerVerticalId = 1207;
constexpr int kZoomArrowsId = 1385;
constexpr int kInsertCountId = 1134;
constexpr int kInsertAtPageId = 1136;
// The same number as kInsertCountId; the two controls belong to different dialogs, so a lookup
// within one dialog still finds a single match.
constexpr int kDeleteFirstId = 1134;
constexpr int kDeleteLastId = 1137;
constexpr int kZoomEditId = 1384;

}  // namespace

CSmallDialog::CSmallDialog(QWidget* parent) : QDialog(parent) {}

// To be called once per dialog, after its fields are created: Tab follows the order of creation,
// so OK and Cancel come last. The grid becomes the dialog's layout, and the buttons take rows 0
// and 1 of the given column, which must lie clear of the fields.
QGridLayout* CSmallDialog::MakeGrid(int buttonColumn) {
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok_, kOkId);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel_, kCancelId);
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    auto* grid = new QGridLayout(this);
    grid->addWidget(ok_, 0, buttonColumn);
    grid->addWidget(cancel_, 1, buttonColumn);
    return grid;
}

// ---- Goto Page ----

CDlgGotoPage::CDlgGotoPage(QWidget* parent) : CSmallDialog(parent) {
    setWindowTitle(QStringLiteral("Goto Page"));
    edit_ = new CIntEdit(this);
    SetControlId(edit_, kGotoPageEditId);
    edit_->SetControlId(kGotoPageEditId);
    arrows_ = new CSpinArrows(edit_, this);
    SetControlId(arrows_, kGotoPageArrowsId);
    count_ = new QLabel(this);
    SetControlId(count_, kGotoPageCountId);
    auto* grid = MakeGrid(4);
    grid->addWidget(new QLabel(QStringLiteral("Page:"), this), 0, 0);
    grid->addLayout(WithArrows(edit_, arrows_), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("of"), this), 0, 2);
    grid->addWidget(count_, 0, 3);
}

int CDlgGotoPage::DoModal() {
    count_->setText(QString::asprintf("%li", long(pageCount)));
    // The arrows and the edit get the same limits that accept checks, from 1 to pageCount, so
    // pageCount must be set before the dialog runs.
    arrows_->SetRange(1, pageCount);
    edit_->SetIntValueRange(page, 1, pageCount, 1, kEditLength, 0);
    edit_->setModified(false);
    return RunModalDialog(*this);
}

void CDlgGotoPage::accept() {
    if (!ReadInt(edit_, &page, 1, pageCount))
        return;
    QDialog::accept();
}

// ---- Insert Page ----

CDlgInsertPage::CDlgInsertPage(QWidget* parent) : CSmallDialog(parent) {
    setWindowTitle(QStringLiteral("Insert Page"));
    count_ = DigitEdit(this, kInsertCountId);
    arrows_ = new CSpinArrows(count_, this);
    SetControlId(arrows_, kInsertPageArrowsId);
    positions_ = new QComboBox(this);
    SetControlId(positions_, kInsertPagePositionsId);
    page_ = DigitEdit(this, kInsertAtPageId);
    auto* grid = MakeGrid(3);
    grid->addWidget(new QLabel(QStringLiteral("Insert :"), this), 0, 0);
    grid->addLayout(WithArrows(count_, arrows_), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Page(s)"), this), 0, 2);
    grid->addWidget(positions_, 1, 0, 1, 2);
    grid->addWidget(page_, 1, 2);
    // The activated signal comes from the user's choice and not from setCurrentIndex, which is why
    // DoModal calls OnPositionChosen itself.
    connect(positions_, &QComboBox::activated, this, [this](int index) { OnPositionChosen(index); });
}

int CDlgInsertPage::DoModal() {
    // Emptied first, so that a second run of the same dialog does not list the positions twice.
    // The order of the entries must match the position constants, since the index is stored as the
    // position.
    positions_->clear();
    for (const char* item : {"Into the beginning", "Before page", "After page", "Into the end"})
        positions_->addItem(QString::fromLatin1(item));
    positions_->setCurrentIndex(position);
    arrows_->SetRange(1, limit);
    count_->setText(QString::number(count));
    page_->setText(QString::number(page));
    OnPositionChosen(position);
    return RunModalDialog(*this);
}

// The position is stored as soon as an entry is chosen, without waiting for OK. The page number
// can be typed for the two choices beside a page; at the beginning or the end it is greyed out.
void CDlgInsertPage::OnPositionChosen(int index) {
    position = index;
    page_->setEnabled(index == kInsertBeforePage || index == kInsertAfterPage);
}

void CDlgInsertPage::accept() {
    // The count is stored as soon as it passes, before the page number is looked at. With a limit
    // of 50, an entry of 60 stops here and the dialog stays open.
    if (!ReadInt(count_, &count, 1, limit))
        return;
    // Only a position beside a page uses the number; it must name a page.
    if (position == kInsertBeforePage || position == kInsertAfterPage) {
        if (!ReadInt(page_, &page, 1, pageCount))
            return;
    }
    QDialog::accept();
}

// ---- Delete Pages ----

CDlgDeletePages::CDlgDeletePages(QWidget* parent) : CSmallDialog(parent) {
    setWindowTitle(QStringLiteral("Delete Pages"));
    first_ = DigitEdit(this, kDeleteFirstId);
    last_ = DigitEdit(this, kDeleteLastId);
    auto* grid = MakeGrid(2);
    grid->addWidget(new QLabel(QStringLiteral("Delete Page(s):"), this), 0, 0);
    grid->addWidget(first_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Thru:"), this), 1, 0);
    grid->addWidget(last_, 1, 1);
}

int CDlgDeletePages::DoModal() {
    first_->setText(QString::number(first));
    last_->setText(QString::number(last));
    return RunModalDialog(*this);
}

void CDlgDeletePages::accept() {
    // The last page is not read when the first one fails, so the user deals with one bad field at
    // a time.
    if (!ReadInt(first_, &first, 1, pageCount) || !ReadInt(last_, &last, 1, pageCount))
        return;
    QDialog::accept();
}

// ---- Guide settings ----

CDlgGuides::CDlgGuides(QWidget* parent) : CSmallDialog(parent) {
    setWindowTitle(QStringLiteral("Guide settings"));
    auto makeEdit = [this](int id) {
        auto* edit = new CFloatEdit(this);
        SetControlId(edit, id);
        edit->SetControlId(id);
        // Both edits report to one handler, which tells them apart by their modified flags.
        connect(edit, &CFilteredEdit::yubEditChanged, this, [this] { OnEditChanged(); });
        return edit;
    };
    horizontal_ = makeEdit(1138);
    vertical_ = makeEdit(1139);
    // Made in the order of their rows, which Tab follows.
    units_ = new QComboBox(this);
    SetControlId(units_, kGuidesUnitsId);
    show_ = new QCheckBox(QStringLiteral("Show Guide"), this);
    SetControlId(show_, kGuidesShowId);
    snap_ = new QCheckBox(QStringLiteral("Snap to Guide"), this);
    SetControlId(snap_, kGuidesSnapId);
    auto* grid = MakeGrid(2);
    grid->addWidget(new QLabel(QStringLiteral("Horizontal :"), this), 0, 0);
    grid->addWidget(horizontal_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Vertical :"), this), 1, 0);
    grid->addWidget(vertical_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Units :"), this), 2, 0);
    grid->addWidget(units_, 2, 1);
    grid->addWidget(show_, 3, 0, 1, 2);
    grid->addWidget(snap_, 4, 0, 1, 2);
    connect(units_, &QComboBox::currentIndexChanged, this, [this](int index) { OnUnitChanged(index); });
}

int CDlgGuides::DoModal() {
    // Filling the combo and the edits can send the same signals as the user's changes. While
    // ready_ is false both handlers return at once, so loading neither alters the record nor marks
    // it changed.
    ready_ = false;
    FillUnitsCombo(units_);
    units_->setCurrentIndex(data.unit);
    // The record holds points and the fields show units, so values are divided on the way in and
    // multiplied on the way out. If a unit were 72 points, 144 would show as 2, and typing 3 would
    // store 216.
    const double perUnit = PointsPerUnit(data.unit);
    horizontal_->SetFloatValueRange(data.horizontal / perUnit, 0, 1000, 0.01, kEditLength, 0);
    vertical_->SetFloatValueRange(data.vertical / perUnit, 0, 1000, 0.01, kEditLength, 0);
    horizontal_->setModified(false);
    vertical_->setModified(false);
    show_->setChecked(data.showGuide != 0);
    snap_->setChecked(data.snapToGuide != 0);
    ready_ = true;
    return RunModalDialog(*this);
}

void CDlgGuides::OnEditChanged() {
    if (!ready_)
        return;
    const double perUnit = PointsPerUnit(data.unit);
    for (auto [edit, field] :
         {std::pair{horizontal_, &data.horizontal}, std::pair{vertical_, &data.vertical}}) {
        // An edit the user has not touched is skipped, so its stored distance is not replaced by
        // the rounded number on show. The flag is cleared after reading, so a later change in the
        // other edit does not read this one again.
        if (!edit->isModified())
            continue;
        *field = edit->GetFloatValue() * perUnit;
        edit->setModified(false);
        data.changed = 1;
    }
}

void CDlgGuides::OnUnitChanged(int index) {
    // A combo box reports index -1 when it has no current entry; that must not become a unit.
    if (!ready_ || index < 0)
        return;
    data.unit = int16_t(index);
    const double perUnit = PointsPerUnit(data.unit);
    // The new numbers come from the stored points, not from the text on show, so switching units
    // back and forth adds no rounding error. Clearing the modified flags keeps the converted
    // numbers from being taken for typed ones.
    horizontal_->SetFloatValue(data.horizontal / perUnit);
    vertical_->SetFloatValue(data.vertical / perUnit);
    horizontal_->setModified(false);
    vertical_->setModified(false);
}

// The distances and the unit are already in the record through the two change handlers, so just
// the check boxes are left to collect.
void CDlgGuides::accept() {
    data.showGuide = show_->isChecked() ? 1 : 0;
    data.snapToGuide = snap_->isChecked() ? 1 : 0;
    QDialog::accept();
}

// ---- Ruler Settings ----

CDlgRulerSettings::CDlgRulerSettings(QWidget* parent) : CSmallDialog(parent) {
    setWindowTitle(QStringLiteral("Ruler Settings"));
    horizontal_ = new QComboBox(this);
    SetControlId(horizontal_, kRulerHorizontalId);
    vertical_ = new QComboBox(this);
    SetControlId(vertical_, kRulerVerticalId);
    auto* grid = MakeGrid(2);
    grid->addWidget(new QLabel(QStringLiteral("Horizontal Measure :"), this), 0, 0);
    grid->addWidget(horizontal_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Vertical Measure :"), this), 1, 0);
    grid->addWidget(vertical_, 1, 1);
}

int CDlgRulerSettings::DoModal() {
    FillUnitsCombo(horizontal_);
    FillUnitsCombo(vertical_);
    // A unit is its index in the list that FillUnitsCombo makes, so the list must be filled before
    // the selection is set, and accept can store the index as it is.
    horizontal_->setCurrentIndex(horizontalUnit);
    vertical_->setCurrentIndex(verticalUnit);
    return RunModalDialog(*this);
}

void CDlgRulerSettings::accept() {
    horizontalUnit = horizontal_->currentIndex();
    verticalUnit = vertical_->currentIndex();
    QDialog::accept();
}

// ---- Zoom ----

CDlgZoom::CDlgZoom(QWidget* parent) : CSmallDialog(parent) {
    setWindowTitle(QStringLiteral("Zoom"));
    edit_ = DigitEdit(this, kZoomEditId);
    arrows_ = new CSpinArrows(edit_, this);
    SetControlId(arrows_, kZoomArrowsId);
    auto* grid = MakeGrid(2);
    grid->addWidget(new QLabel(QStringLiteral("Zoom :"), this), 0, 0);
    grid->addLayout(WithArrows(edit_, arrows_), 0, 1);
}

int CDlgZoom::DoModal() {
    // The arrows stop at the same limits that accept tests, but a typed number can still lie
    // outside them and is then refused on OK.
    arrows_->SetRange(kZoomDialogMinimum, kZoomDialogMaximum);
    edit_->setText(QString::number(percent));
    edit_->selectAll();
    return RunModalDialog(*this);
}

void CDlgZoom::accept() {
    if (!ReadInt(edit_, &percent, kZoomDialogMinimum, kZoomDialogMaximum))
        return;
    QDialog::accept();
}

// *percent is both the starting value and the result. It must point to a valid number on entry and
// is left unchanged when the dialog is cancelled, in which case the function returns false.
bool RunZoomDialogBox(int32_t* percent) {
    CDlgZoom dialog;
    dialog.percent = *percent;
    if (dialog.DoModal() != QDialog::Accepted)
        return false;
    *percent = dialog.percent;
    return true;
}
