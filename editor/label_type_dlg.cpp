/*
 * Runs the dialog that edits its own copy of one label type, with a sheet preview that follows the
 * edits. The caller sets the mode, label type and page metrics, calls DoModal, and reads the copy
 * back if the result is accepted. The copy keeps its unit while the fields may show another:
 * values are converted on the way to the screen and back, and OnOK finally moves the copy to the
 * unit shown. Measures and counts are written back when marked modified or changed by the closing
 * validation.
 */
#include "editor/label_type_dlg.h"

#include "dbforms/numeric_edits.h"
#include "dialogs/modal_dialog.h"
#include "editor/sheet_preview.h"
#include "editor/units.h"
#include "host/cp1252.h"
#include "platform/alerts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>
#include <tuple>
#include <algorithm>

namespace {

CLabelTypeDlg::Script& ActiveScript() {
    static CLabelTypeDlg::Script script;
    return script;
}

constexpr const char* kNoItemNumber = "Please assign new an item number to the new label.";
constexpr const char* kCustom = "Custom";
// These IDs, the labels below and Field share one index order. MeasureRange depends on it too,
// treating 0 and 1 as the label size and 2 as the corner radius.
constexpr int kMeasureIds[CLabelTypeDlg::kMeasures] = {1002, 1003, 1618, 1000, 1001, 1005, 1006};
constexpr const char* kMeasureLabels[CLabelTypeDlg::kMeasures] = {
    "Width:", "Height:", "Round Corners:", "Top:", "Left:", "Horizontal:", "Vertical:"};
constexpr int kAcrossId = 1008;
constexpr int kDownId = 1009;
constexpr double kMeasureStep = 0.005;
constexpr int32_t kFieldLength = 16;

// The range of a measure in the unit shown: the dialog's own limits,
// narrowed to what the editor's 16-bit point fields hold (a label at least
// one point each way), rounded inward to the three decimals shown.
void MeasureRange(int field, int32_t unit, double* minimum, double* maximum) {
    const double f = kUnitTable[unit].pointsPerUnit;
    // With 72 points to the inch, 32767 / 72 = 455.0972 is floored to 455.097, still within 16
    // bits; the smallest width is 1 / 72 = 0.01389, raised to 0.014, or 1.008 points. Rounding to
    // nearest could offer a limit that MeasuresFit refuses.
    const double high = std::floor(32767.0 * 1000.0 / f) / 1000.0;
    const double low = -std::floor(32768.0 * 1000.0 / f) / 1000.0;
    if (field <= 1) {
        *minimum = std::max(0.01, std::ceil(1000.0 / f) / 1000.0);
        *maximum = std::min(10000.0, high);
    } else if (field == 2) {
        // Held to what a stored label type may hold, so it loads again.
        *minimum = 0;
        *maximum = std::min(10000.0, high);
    } else {
        *minimum = std::max(-10000.0, low);
        *maximum = std::min(10000.0, high);
    }
}

std::string Trimmed(std::string text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

void CopyText(char* field, size_t size, const std::string& text, size_t limit) {
    // Zeroing the whole field matters because CLabelType::Equals compares the texts over their
    // full size. The copy is cut at the smallest of text, limit and size - 1, so at least one zero
    // remains as terminator.
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min({text.size(), limit, size - 1}));
}

}  // namespace

void CLabelTypeDlg::SetScript(Script script) { ActiveScript() = std::move(script); }

CLabelTypeDlg::CLabelTypeDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Label Type"));
    auto* grid = new QGridLayout;
    int row = 0;
    itemNumber_ = new QLineEdit(this);
    name_ = new QLineEdit(this);
    grid->addWidget(new QLabel(QStringLiteral("Item Number:"), this), row, 0);
    grid->addWidget(itemNumber_, row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Name :"), this), row, 0);
    grid->addWidget(name_, row++, 1, 1, 3);

    // Fields are numbered 0 to 6 for the measures, 7 for across and 8 for down; the click handlers
    // capture that number by value, so it outlives the loop.
    auto addSpins = [this](int field, QHBoxLayout* box) {
        spinUp_[size_t(field)] = new QToolButton(this);
        spinUp_[size_t(field)]->setArrowType(Qt::UpArrow);
        spinDown_[size_t(field)] = new QToolButton(this);
        spinDown_[size_t(field)]->setArrowType(Qt::DownArrow);
        box->addWidget(spinUp_[size_t(field)]);
        box->addWidget(spinDown_[size_t(field)]);
        connect(spinUp_[size_t(field)], &QToolButton::clicked, this, [this, field] { Spin(field, 1); });
        connect(spinDown_[size_t(field)], &QToolButton::clicked, this, [this, field] { Spin(field, -1); });
    };
    for (int i = 0; i < kMeasures; ++i) {
        measures_[size_t(i)] = new CFloatEdit(this);
        measures_[size_t(i)]->SetControlId(kMeasureIds[i]);
        auto* box = new QHBoxLayout;
        box->addWidget(measures_[size_t(i)]);
        addSpins(i, box);
        grid->addWidget(new QLabel(QString::fromLatin1(kMeasureLabels[i]), this), row, 0);
        grid->addLayout(box, row++, 1);
        connect(measures_[size_t(i)], &CFilteredEdit::yubEditChanged, this, [this] { ApplyEdits(); });
    }
    int field = kMeasures;
    // Each count is made before its arrows, so Tab reaches them after it.
    for (auto [slot, id, label] :
         {std::tuple{&across_, kAcrossId, "Across:"}, std::tuple{&down_, kDownId, "Down:"}}) {
        CIntEdit* edit = *slot = new CIntEdit(this);
        edit->SetControlId(id);
        auto* box = new QHBoxLayout;
        box->addWidget(edit);
        addSpins(field++, box);
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        grid->addLayout(box, row++, 1);
        connect(edit, &CFilteredEdit::yubEditChanged, this, [this] { ApplyEdits(); });
    }
    units_ = new QComboBox(this);
    // Item order equals unit number, which OnInitDialog and OnUnitsChanged rely on. The signal is
    // connected after filling, because the first item added becomes current and would set off
    // OnUnitsChanged too early.
    for (const UnitInfo& unit : kUnitTable)
        units_->addItem(QString::fromLatin1(unit.shortName));
    grid->addWidget(new QLabel(QStringLiteral("Units:"), this), row, 0);
    grid->addWidget(units_, row++, 1);
    connect(units_, &QComboBox::currentIndexChanged, this, [this](int index) { OnUnitsChanged(index); });

    preview_ = new CSheetPreview(this);
    preview_->setMinimumSize(220, 260);
    grid->addWidget(preview_, 0, 4, row, 1);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    connect(name_, &QLineEdit::textEdited, this, [this] { OnNameEdited(); });
    connect(itemNumber_, &QLineEdit::textEdited, this, [this] { OnItemNumberEdited(); });
}

void CLabelTypeDlg::SetPageMetrics(int32_t pageWidth, int32_t pageHeight, const Rect& printable) {
    preview_->SetPageMetrics(pageWidth, pageHeight, printable);
}

int CLabelTypeDlg::DoModal() {
    OnInitDialog();
    if (!ActiveScript())
        return RunModalDialog(*this);
    // The script runs with the dialog shown but without a modal loop; if it leaves the dialog
    // open, rejecting it makes the result a cancel and leaves no window behind.
    show();
    ActiveScript()(*this);
    if (isVisible())
        reject();
    return result();
}

void CLabelTypeDlg::OnInitDialog() {
    if (mode_ == NewType) {
        // Done before the test for a custom type below, so a new type counts as custom whatever it
        // was copied from. Its name and measures stay as starting values.
        CopyText(labelType_.category, sizeof labelType_.category, kCustom, sizeof labelType_.category);
        std::memset(labelType_.itemNumber, 0, sizeof labelType_.itemNumber);
    }
    const bool custom = std::strcmp(labelType_.category, kCustom) == 0;
    // With EditInPlace the item number is locked even for a custom type, while the name is open
    // for a custom one.
    itemNumber_->setEnabled(mode_ != EditInPlace);
    name_->setEnabled(mode_ != EditInPlace || custom);
    itemNumber_->setText(host::FromCp1252(labelType_.itemNumber));
    name_->setText(host::FromCp1252(labelType_.name));
    unitShown_ = IsKnownUnit(labelType_.unit) ? labelType_.unit : UnitPoints;
    {
        const QSignalBlocker quiet(units_);
        units_->setCurrentIndex(unitShown_);
    }
    ShowMeasures();
    preview_->SetLabelTypeOnly(labelType_);
}

double& CLabelTypeDlg::Field(int i) {
    double* fields[kMeasures] = {&labelType_.width,      &labelType_.height,     &labelType_.cornerRadius,
                                 &labelType_.topMargin,  &labelType_.leftMargin, &labelType_.horizontalGap,
                                 &labelType_.verticalGap};
    return *fields[i];
}

double CLabelTypeDlg::Shown(double value) const {
    const int32_t from = IsKnownUnit(labelType_.unit) ? labelType_.unit : UnitPoints;
    return ConvertMeasure(value, from, unitShown_);
}

double CLabelTypeDlg::FromShown(double value) const {
    const int32_t to = IsKnownUnit(labelType_.unit) ? labelType_.unit : UnitPoints;
    return ConvertMeasure(value, unitShown_, to);
}

void CLabelTypeDlg::ShowMeasures() {
    for (int i = 0; i < kMeasures; ++i) {
        double minimum = 0;
        double maximum = 0;
        MeasureRange(i, unitShown_, &minimum, &maximum);
        measures_[size_t(i)]->SetFloatValueRange(Shown(Field(i)), minimum, maximum, kMeasureStep,
                                                 kFieldLength, 0);
    }
    across_->SetIntValueRange(labelType_.across, 1, 100, 1, kFieldLength, 0);
    down_->SetIntValueRange(labelType_.down, 1, 100, 1, kFieldLength, 0);
}

void CLabelTypeDlg::Spin(int field, int delta) {
    const bool stepped = field < kMeasures ? measures_[size_t(field)]->StepFloatValue(delta)
                                           : (field == kMeasures ? across_ : down_)->StepIntValue(delta);
    if (stepped)
        ApplyEdits();
}

void CLabelTypeDlg::ApplyField(int field) {
    if (field < kMeasures) {
        Field(field) = FromShown(measures_[size_t(field)]->GetFloatValue());
        // Clearing the mark keeps a later ApplyEdits, perhaps after a change of unit, from writing
        // the field again from its rounded text.
        measures_[size_t(field)]->setModified(false);
    } else {
        CIntEdit* edit = field == kMeasures ? across_ : down_;
        (field == kMeasures ? labelType_.across : labelType_.down) = edit->GetIntValue();
        edit->setModified(false);
    }
}

void CLabelTypeDlg::ApplyEdits() {
    for (int i = 0; i < kMeasures + 2; ++i) {
        const QLineEdit* edit = i < kMeasures ? static_cast<QLineEdit*>(measures_[size_t(i)])
                                              : (i == kMeasures ? across_ : down_);
        // Writing back an untouched field could round it: 2.125 inches shown as 5.398 centimetres
        // would return as about 2.1252.
        if (edit->isModified())
            ApplyField(i);
    }
    preview_->SetLabelTypeOnly(labelType_);
    preview_->RedrawPrintable();
}

void CLabelTypeDlg::OnUnitsChanged(int index) {
    if (!IsKnownUnit(index))
        return;
    // Set before ShowMeasures, which takes both the ranges and the converted values from it. The
    // label type keeps its own unit until OnOK.
    unitShown_ = index;
    ShowMeasures();
}

// Editing in place updates the copy while typing and disables OK on an empty name; the other modes
// read the name in OnOK. Cancel does not restore the copy.
void CLabelTypeDlg::OnNameEdited() {
    if (mode_ != EditInPlace)
        return;
    CopyText(labelType_.name, sizeof labelType_.name, host::ToCp1252(name_->text()), 61);
    ok_->setEnabled(labelType_.name[0] != 0);
}

void CLabelTypeDlg::OnItemNumberEdited() {
    if (mode_ != EditInPlace)
        return;
    CopyText(labelType_.itemNumber, sizeof labelType_.itemNumber, host::ToCp1252(itemNumber_->text()), 15);
    ok_->setEnabled(labelType_.itemNumber[0] != 0);
}

void CLabelTypeDlg::OnOK() {
    // Every number is forced into its range as leaving its field would,
    // so no label type leaves here that the editor cannot lay out.
    for (int i = 0; i < kMeasures + 2; ++i) {
        CFilteredEdit* edit = i < kMeasures ? static_cast<CFilteredEdit*>(measures_[size_t(i)])
                                            : (i == kMeasures ? across_ : down_);
        // Read before ValidateOnExit, since setting the text of a QLineEdit clears its modified
        // mark. The text is compared as well, to catch a value that validation corrected in a
        // field not marked modified.
        const bool modified = edit->isModified();
        const QString before = edit->text();
        edit->ValidateOnExit();
        if (modified || edit->text() != before)
            ApplyField(i);
    }
    // Must follow the loop: ApplyField converts from the unit shown to the label type's old unit,
    // which this call replaces.
    labelType_.ConvertUnits(unitShown_);
    CopyText(labelType_.name, sizeof labelType_.name, host::ToCp1252(name_->text()), 126);
    // The cut to 13 bytes comes before trimming, so leading blanks use up room: three spaces and
    // 1234567890123 leave 1234567890.
    CopyText(labelType_.itemNumber, sizeof labelType_.itemNumber,
             Trimmed(host::ToCp1252(itemNumber_->text()).substr(0, 13)), 13);
    preview_->SetLabelTypeOnly(labelType_);
    if (labelType_.itemNumber[0] == 0) {
        ShowConfirmAlert(kNoItemNumber, 0);
        // The dialog stays open and keeps the values applied so far, so the user can fill in the
        // number and press OK again.
        return;
    }
    accept();
}
