/*
 * Edits the six lengths of a paragraph in a unit the user picks, while data keeps them in points.
 * DoModal loads the widgets from data, with ready_ false so that the loading is not taken for
 * typing. From then on typing converts to points at once and marks the edit in typed_, and a unit
 * change rewrites the edits from the points. On OK the typed edits are checked and read once more,
 * then the flags, unit and alignment follow. So data changes while the dialog is open, not just on
 * OK.
 */
#include "dialogs/paragraph_info_dlg.h"

#include "dbforms/numeric_edits.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/value_record.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <iterator>

namespace {

constexpr int kFirstEdit = 1259;
constexpr int32_t kEditLength = 10;
// Edit ids in record order: left, right, first line, leading, before, after.
constexpr int kEditIds[6] = {1259, 1261, 1260, 1262, 1263, 1264};

// Control ids.
constexpr int kKeepWithNextId = 1265;
constexpr int kKeepTogetherId = 1150;
constexpr int kUnitsId = 1249;
constexpr int kAlignmentId = 1266;

}  // namespace

CDlgParagraphInfo::CDlgParagraphInfo(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Paragraph Info"));
    const char* labels[6] = {
        "Left Indent :", "Right Indent :", "First Line :", "Leading :", "Space Before :", "Space After :"};
    auto* grid = new QGridLayout(this);
    // The index i means the same length in labels, kEditIds, edits_, typed_ and Field(), so a
    // change of order must be made in each of them.
    for (int i = 0; i < 6; ++i) {
        edits_[i] = new CFloatEdit(this);
        SetControlId(edits_[i], kEditIds[i]);
        edits_[i]->SetControlId(kEditIds[i]);
        grid->addWidget(new QLabel(QString::fromLatin1(labels[i]), this), i, 0);
        grid->addWidget(edits_[i], i, 1);
        connect(edits_[i], &CFilteredEdit::yubEditChanged, this, [this] { OnEditChanged(); });
    }
    // Tab goes down the column of numbers, then down the side column.
    units_ = new QComboBox(this);
    SetControlId(units_, kUnitsId);
    alignment_ = new QComboBox(this);
    SetControlId(alignment_, kAlignmentId);
    keepWithNext_ = new QCheckBox(QStringLiteral("Keep With Next"), this);
    SetControlId(keepWithNext_, kKeepWithNextId);
    keepTogether_ = new QCheckBox(QStringLiteral("Keep Lines Together"), this);
    SetControlId(keepTogether_, kKeepTogetherId);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok_, kOkId);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel_, kCancelId);
    grid->addWidget(new QLabel(QStringLiteral("Units :"), this), 6, 0);
    grid->addWidget(units_, 6, 1);
    grid->addWidget(new QLabel(QStringLiteral("Alignment :"), this), 7, 0);
    grid->addWidget(alignment_, 7, 1);
    grid->addWidget(keepWithNext_, 0, 2);
    grid->addWidget(keepTogether_, 1, 2);
    grid->addWidget(ok_, 6, 2);
    grid->addWidget(cancel_, 7, 2);
    // Filling the combo in DoModal also emits this signal; OnUnitChanged ignores it until ready_
    // is set.
    connect(units_, &QComboBox::currentIndexChanged, this, [this](int index) { OnUnitChanged(index); });
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

// Searches kEditIds, so 1261 gives edits_[1]; an id that is not in the table gives nullptr.
CFloatEdit* CDlgParagraphInfo::Edit(int id) const {
    for (int i = 0; i < 6; ++i)
        if (kEditIds[i] == id)
            return edits_[i];
    return nullptr;
}

// The pointers lead into data itself, so writing through them edits the record. The index must be
// 0 to 5; it is not checked.
double* CDlgParagraphInfo::Field(int index) {
    double* fields[6] = {&data.leftIndent, &data.rightIndent, &data.firstIndent,
                         &data.leading,    &data.spaceBefore, &data.spaceAfter};
    return fields[index];
}

int CDlgParagraphInfo::DoModal() {
    ready_ = false;
    // Forgets what was typed in an earlier run, so accept() reads back just the edits typed in
    // this one.
    std::fill(std::begin(typed_), std::end(typed_), false);
    FillUnitsCombo(units_);
    units_->setCurrentIndex(data.unit);
    alignment_->clear();
    for (const char* item : {"None", "Left", "Center", "Right", "Justified"})
        alignment_->addItem(QString::fromLatin1(item));
    // A value outside the list is moved to its nearest end: -1 selects "None" and 7 selects
    // "Justified".
    alignment_->setCurrentIndex(std::clamp(data.alignment, 0, kParagraphAlignmentItems - 1));
    pointsPerUnit_ = PointsPerUnit(data.unit);
    for (int i = 0; i < 6; ++i) {
        // With 72 points per unit, 36 points are shown as 0.5. The limits 0 and 1000 are not
        // converted, so they are the same numbers in whichever unit is shown.
        edits_[i]->SetFloatValueRange(*Field(i) / pointsPerUnit_, 0, 1000, 0.01, kEditLength, 0);
        edits_[i]->setModified(false);
    }
    keepWithNext_->setChecked(data.keepWithNext != 0);
    keepTogether_->setChecked(data.keepTogether != 0);
    ready_ = true;
    return RunModalDialog(*this);
}

// One handler serves all six edits and finds the typed one by its modified flag. Clearing that
// flag readies it for the next change, while typed_ remembers the edit until OK.
void CDlgParagraphInfo::OnEditChanged() {
    if (!ready_)
        return;
    for (int i = 0; i < 6; ++i) {
        if (!edits_[i]->isModified())
            continue;
        *Field(i) = edits_[i]->GetFloatValue() * pointsPerUnit_;
        edits_[i]->setModified(false);
        typed_[i] = true;
    }
}

// The new texts come from the points in data, not from the old texts, so switching back and forth
// adds no rounding. The index is negative when the combo has no current item.
void CDlgParagraphInfo::OnUnitChanged(int index) {
    if (!ready_ || index < 0)
        return;
    data.unit = index;
    pointsPerUnit_ = PointsPerUnit(index);
    for (int i = 0; i < 6; ++i) {
        edits_[i]->SetFloatValue(*Field(i) / pointsPerUnit_);
        // The rewritten text is not typing. typed_ stays as it was, so a value typed before the
        // switch is still read on OK, in the new unit.
        edits_[i]->setModified(false);
    }
}

void CDlgParagraphInfo::accept() {
    // A typed value is held to its range as leaving the edit would; the
    // others keep their points exactly.
    for (int i = 0; i < 6; ++i) {
        if (!typed_[i])
            continue;
        // Must come before the read below, which takes the value the check leaves in the edit.
        edits_[i]->ValidateOnExit();
        *Field(i) = edits_[i]->GetFloatValue() * pointsPerUnit_;
    }
    data.keepWithNext = keepWithNext_->isChecked() ? 1 : 0;
    data.keepTogether = keepTogether_->isChecked() ? 1 : 0;
    data.unit = units_->currentIndex();
    // With no current item the index is -1, which is stored as 0, "None".
    data.alignment = std::clamp(alignment_->currentIndex(), 0, kParagraphAlignmentItems - 1);
    QDialog::accept();
}
