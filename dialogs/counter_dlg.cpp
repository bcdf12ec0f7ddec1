/*
 * Lets the user edit a CounterSpec in a modal dialog. SetCounterSpec takes the values in, DoModal
 * fills the controls and runs the dialog, and GetCounterSpec hands the result back. The controls
 * are read back in accept alone, after the checks have passed, so a cancelled run still returns
 * the values that were set. Preamble and postamble travel in strings of their own, beside the
 * spec.
 */
#include "dialogs/counter_dlg.h"

#include "dbforms/numeric_edits.h"
#include "dialogs/data_exchange.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/value_record.h"
#include "host/cp1252.h"
#include "platform/strings.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cfloat>
#include <climits>
#include <algorithm>
#include <cstring>

namespace {

constexpr int kLongestText = 254;

// An arrow steps its edit by the edit's own step.
void StepEdit(CFilteredEdit* edit, int direction) {
    // The two edit classes have separate step methods, so the real type is found at run time; an
    // edit of neither type is left alone.
    if (auto* f = dynamic_cast<CFloatEdit*>(edit))
        f->StepFloatValue(direction);
    else if (auto* i = dynamic_cast<CIntEdit*>(edit))
        i->StepIntValue(direction);
}

// Control ids.
constexpr int kPreambleId = 1121;
constexpr int kPostambleId = 1122;
constexpr int kStartId = 1123;
constexpr int kIncrementId = 1124;
constexpr int kRepeatId = 1125;
constexpr int kFixedLengthId = 1129;
// The three padding buttons take consecutive ids from here, 1126 to 1128, so the ids after this
// one must stay clear of that range.
constexpr int kFirstPaddingId = 1126;
constexpr int kFixedArrowsId = 1130;

}  // namespace

CDlgCounter::CDlgCounter(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Counter Specification"));
    preamble_ = new QLineEdit(this);
    SetControlId(preamble_, kPreambleId);
    postamble_ = new QLineEdit(this);
    SetControlId(postamble_, kPostambleId);
    start_ = new CFloatEdit(this);
    SetControlId(start_, kStartId);
    increment_ = new CFloatEdit(this);
    SetControlId(increment_, kIncrementId);
    repeat_ = new CIntEdit(this);
    SetControlId(repeat_, kRepeatId);
    fixedLength_ = new CIntEdit(this);
    SetControlId(fixedLength_, kFixedLengthId);
    // The same index links an edit to its arrows here and to its label and grid row further down,
    // so the order of these three must match the rows table.
    CFilteredEdit* edits[3] = {start_, increment_, repeat_};
    const int arrowIds[3] = {1131, 1119, 1120};
    for (int i = 0; i < 3; ++i) {
        // The edit pointer is captured by value, because the edits array is gone once the
        // constructor returns.
        arrows_[i] = MakeStepArrows(this, arrowIds[i],
                                    [edit = edits[i]](int direction) { StepEdit(edit, direction); });
    }
    fixedArrows_ =
        MakeStepArrows(this, kFixedArrowsId, [this](int direction) { StepEdit(fixedLength_, direction); });
    auto* paddingBox = new QGroupBox(QStringLiteral("Padding options"), this);
    auto* paddingLayout = new QHBoxLayout(paddingBox);
    auto* group = new QButtonGroup(this);
    const char* names[3] = {"None", "Zero", "Space"};
    for (int i = 0; i < 3; ++i) {
        padding_[i] = new QRadioButton(QString::fromLatin1(names[i]), paddingBox);
        SetControlId(padding_[i], kFirstPaddingId + i);
        // The group id equals the padding value, 0 for None, 1 for Zero and 2 for Space, which is
        // also the index into padding_.
        group->addButton(padding_[i], i);
        paddingLayout->addWidget(padding_[i]);
        connect(padding_[i], &QRadioButton::clicked, this, [this] { OnPadding(); });
    }
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok_, kOkId);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel_, kCancelId);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Preamble :"), this), 0, 0);
    grid->addWidget(preamble_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Postamble :"), this), 1, 0);
    grid->addWidget(postamble_, 1, 1, 1, 2);
    const std::pair<const char*, int> rows[3] = {
        {"Starting Number :", 0}, {"Increment by :", 1}, {"Use Same Value :", 2}};
    // The first two grid rows hold the texts, so number field i goes to row 2 + i: the repeat
    // count, with i = 2, lands in row 4, just above the padding box in row 5.
    for (const auto& [label, i] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), 2 + i, 0);
        auto* field = new QHBoxLayout;
        field->setSpacing(0);
        field->addWidget(edits[i]);
        field->addWidget(arrows_[i]);
        if (i == 2)
            field->addWidget(new QLabel(QStringLiteral("times"), this));
        grid->addLayout(field, 2 + i, 1);
    }
    grid->addWidget(paddingBox, 5, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Fixed Length With"), this), 6, 0);
    auto* fixed = new QHBoxLayout;
    fixed->setSpacing(0);
    fixed->addWidget(fixedLength_);
    fixed->addWidget(fixedArrows_);
    grid->addLayout(fixed, 6, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 3, 7, 1);
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

void CDlgCounter::SetCounterSpec(const CounterSpec& spec) {
    spec_ = spec;
    preambleText_ = spec.prefix;
    postambleText_ = spec.suffix;
}

void CDlgCounter::GetCounterSpec(CounterSpec* out) const {
    *out = spec_;
    // The copied spec still carries the prefix and suffix last passed to SetCounterSpec, so the
    // texts accepted since then are written over them.
    CopyToField(out->prefix, preambleText_.c_str());
    CopyToField(out->suffix, postambleText_.c_str());
}

// Loads the controls from spec_ and the two strings. The repeat count has 1 where the other
// numbers have 0, as a value must serve at least one label.
void CDlgCounter::InitDialog() {
    fixedLength_->SetIntValueRange(spec_.width, 0, INT_MAX, 1, 12, 0);
    start_->format = "%.0lf";
    start_->SetFloatValueRange(spec_.start, 0, DBL_MAX, 1, 12, 0);
    increment_->format = "%.0lf";
    increment_->SetFloatValueRange(spec_.step, 0, DBL_MAX, 1, 12, 0);
    repeat_->SetIntValueRange(spec_.labelsPerStep, 1, INT_MAX, 1, 12, 0);
    preamble_->setText(host::FromCp1252(preambleText_));
    postamble_->setText(host::FromCp1252(postambleText_));
    // A padding value out of range would index past the three buttons, so it is clamped: -1
    // selects None and 7 selects Space.
    const int padding = spec_.padding < 0 ? 0 : std::min(spec_.padding, 2);
    padding_[padding]->setChecked(true);
}

int CDlgCounter::DoModal() {
    InitDialog();
    return RunModalDialog(*this);
}

void CDlgCounter::OnPadding() {
    // A fixed length matters only when there is something to pad with, so None disables both the
    // edit and its arrows.
    const bool fixed = !padding_[0]->isChecked();
    fixedLength_->setEnabled(fixed);
    fixedArrows_->setEnabled(fixed);
}

void CDlgCounter::accept() {
    // A text that fails the length check ends accept early, which keeps the dialog open with
    // nothing stored.
    for (QLineEdit* edit : {preamble_, postamble_})
        if (!CheckTextLength(edit, kLongestText))
            return;
    // The numbers go into locals first, so when a later field fails to convert, spec_ is not left
    // half updated. The width is read even while its edit is disabled.
    double start = 0, increment = 0;
    int32_t repeat = 0, width = 0;
    if (!ExchangeDouble(start_, &start) || !ExchangeDouble(increment_, &increment) ||
        !ExchangeInt(repeat_, &repeat) || !ExchangeInt(fixedLength_, &width))
        return;
    preambleText_ = host::ToCp1252(preamble_->text());
    postambleText_ = host::ToCp1252(postamble_->text());
    spec_.start = start;
    spec_.step = increment;
    spec_.labelsPerStep = repeat;
    spec_.width = width;
    for (int i = 0; i < 3; ++i)
        if (padding_[i]->isChecked())
            spec_.padding = i;
    QDialog::accept();
}
