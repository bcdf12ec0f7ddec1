/*
 * Makes the controls of the property dialogs and moves values between numeric edits and the
 * doubles of a record. CRecordEdits holds one binding per edit: Bind shows the field, ReadModified
 * collects changes and their mask bits, and TakeShownValues settles the marked fields at the end.
 * Length fields stay in points whatever unit is shown, so callers pass the current points per unit
 * each time. Edits and fields are held as plain pointers and must outlive the bindings.
 */
#include "dialogs/value_record.h"

#include "dbforms/numeric_edits.h"
#include "editor/units.h"

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int32_t kEditLength = 10;

}  // namespace

void FillUnitsCombo(QComboBox* combo) {
    combo->clear();
    for (const UnitInfo& unit : kUnitTable)
        combo->addItem(QString::fromLatin1(unit.name));
}

double PointsPerUnit(int32_t unit) {
    const UnitInfo* info = FindUnitInfo(unit);
    // The fallback of 1 keeps the divisions in Bind and RewriteLengths valid and treats the value
    // as points.
    return info ? double(info->pointsPerUnit) : 1.0;
}

void SetControlId(QWidget* widget, int id) { widget->setObjectName(QStringLiteral("id%1").arg(id)); }

CFloatEdit* MakeRecordEdit(QWidget* parent, int id) {
    auto* edit = new CFloatEdit(parent);
    SetControlId(edit, id);
    edit->SetControlId(id);
    return edit;
}

QCheckBox* MakeThreeState(QWidget* parent, int id, const char* text) {
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    SetControlId(box, id);
    box->setTristate(true);
    return box;
}

QComboBox* MakeNumberBox(QWidget* parent, int id, std::initializer_list<int> items) {
    auto* box = new QComboBox(parent);
    SetControlId(box, id);
    box->setEditable(true);
    for (int item : items)
        box->addItem(QString::number(item));
    return box;
}

QWidget* MakeStepArrows(QWidget* parent, int id, std::function<void(int)> step) {
    auto* arrows = new QWidget(parent);
    SetControlId(arrows, id);
    auto* layout = new QVBoxLayout(arrows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int direction : {1, -1}) {
        auto* button = new QToolButton(arrows);
        button->setArrowType(direction > 0 ? Qt::UpArrow : Qt::DownArrow);
        // Holding an arrow down repeats clicked, and so repeats the step.
        button->setAutoRepeat(true);
        button->setFixedSize(16, 11);
        QObject::connect(button, &QToolButton::clicked, arrows, [step, direction] { step(direction); });
        layout->addWidget(button);
    }
    return arrows;
}

void ShowCheckState(QCheckBox* box, int32_t state, bool known) {
    box->setTristate(true);
    // An unknown field shows as mixed whatever its state holds; any other nonzero state shows as
    // checked.
    if (!known || state == kIndeterminate)
        box->setCheckState(Qt::PartiallyChecked);
    else
        box->setCheckState(state ? Qt::Checked : Qt::Unchecked);
}

int32_t CheckStateOf(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Checked: return kChecked;
    case Qt::PartiallyChecked: return kIndeterminate;
    default: return kUnchecked;
    }
}

void CRecordEdits::Bind(CFloatEdit* edit, double* field, uint32_t bit, bool length, double minimum,
                        double maximum, double step, bool known, double pointsPerUnit) {
    bindings_.push_back(Binding{edit, field, bit, length});
    // With 72 points per unit a length of 144 is shown as 2. The minimum, maximum and step go to
    // the edit unconverted, so the caller gives them in the shown unit.
    const double shown = length ? *field / pointsPerUnit : *field;
    edit->SetFloatValueRange(shown, minimum, maximum, step, kEditLength, 0);
    if (!known)
        edit->SetText1252(std::string());
    // Keeps ReadModified from taking this first text for a change by the user.
    edit->setModified(false);
}

void CRecordEdits::ReadModified(uint32_t* mask, double pointsPerUnit) {
    for (const Binding& b : bindings_) {
        if (!b.edit->isModified())
            continue;
        const double value = b.edit->GetFloatValue();
        *b.field = b.length ? value * pointsPerUnit : value;
        // Clearing the flag makes the next call skip this edit until it changes again, while its
        // bit stays in the mask.
        b.edit->setModified(false);
        *mask |= b.bit;
    }
}

void CRecordEdits::TakeShownValues(uint32_t mask, double pointsPerUnit) {
    for (const Binding& b : bindings_) {
        if (!(mask & b.bit) || !b.edit->isEnabled())
            continue;
        // Must precede the read, because validation can change the value the edit shows. Disabled
        // edits are left out and their fields keep what they hold.
        b.edit->ValidateOnExit();
        const double value = b.edit->GetFloatValue();
        *b.field = b.length ? value * pointsPerUnit : value;
    }
}

void CRecordEdits::RewriteLengths(uint32_t shownMask, double pointsPerUnit) {
    for (const Binding& b : bindings_) {
        if (!b.length || !(shownMask & b.bit))
            continue;
        // Computed from the field and not from the old text, so rounding in the display does not
        // build up over several unit changes.
        b.edit->SetFloatValue(*b.field / pointsPerUnit);
        b.edit->setModified(false);
    }
}

void CRecordEdits::SetEnabled(uint32_t bits, bool enabled) {
    for (const Binding& b : bindings_)
        if (bits & b.bit)
            b.edit->setEnabled(enabled);
}
