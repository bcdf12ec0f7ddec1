/*
 * Keeps the controls shared by several information dialogs in step with a record handed in by the
 * derived class. The derived constructor calls UseRecord, LayOut and WatchEdits; each run then
 * goes through BeginInit, the binding of the edits, and EndInit. Until EndInit the record's mask
 * names the known fields, and after it the changed ones. The change handlers act only while ready_
 * is true.
 */
#include "dialogs/frame_place_dlg.h"

#include "dbforms/numeric_edits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <vector>

namespace {

// Control ids.
constexpr int kUnitsId = 1196;
constexpr int kAcrossId = 1201;
constexpr int kDownId = 1202;
constexpr int kAngleId = 1203;
constexpr int kPrintableId = 1197;
constexpr int kLockedId = 1198;
constexpr int kVisibleId = 1199;

}  // namespace

CFramePlaceDlg::CFramePlaceDlg(const QString& title, QWidget* parent) : QDialog(parent) {
    setWindowTitle(title);
    across_ = MakeRecordEdit(this, kAcrossId);
    down_ = MakeRecordEdit(this, kDownId);
    angle_ = MakeRecordEdit(this, kAngleId);
    printable_ = MakeThreeState(this, kPrintableId, "Printable");
    locked_ = MakeThreeState(this, kLockedId, "Locked");
    visible_ = MakeThreeState(this, kVisibleId, "Visible");
    units_ = new QComboBox(this);
    SetControlId(units_, kUnitsId);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok_, kOkId);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel_, kCancelId);

    connect(units_, &QComboBox::currentIndexChanged, this, [this](int index) { OnUnitChanged(index); });
    WatchBox(printable_, valuemask::Printable);
    WatchBox(locked_, valuemask::Locked);
    WatchBox(visible_, valuemask::Visible);
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

// Keeps the pointers, not copies, so the record has to live as long as the dialog. Must come
// before BeginInit, which reads through them.
void CFramePlaceDlg::UseRecord(int16_t* unit, uint32_t* mask, int32_t* printable, int32_t* locked,
                               int32_t* visible) {
    unit_ = unit;
    mask_ = mask;
    printableValue_ = printable;
    lockedValue_ = locked;
    visibleValue_ = visible;
}

void CFramePlaceDlg::WatchEdits(std::initializer_list<CFloatEdit*> edits) {
    for (CFloatEdit* edit : edits)
        connect(edit, &CFilteredEdit::yubEditChanged, this, [this] { OnEditChanged(); });
}

void CFramePlaceDlg::WatchBox(QCheckBox* box, uint32_t bit) {
    connect(box, &QCheckBox::clicked, this, [this, box, bit] { OnCheckClicked(box, bit); });
}

// Installs the dialog's layout, so it is called once.
void CFramePlaceDlg::LayOut(std::initializer_list<std::pair<const char*, CFloatEdit*>> rows,
                            std::initializer_list<QCheckBox*> boxes) {
    auto* grid = new QGridLayout(this);
    int row = 0;
    for (const auto& [label, edit] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        grid->addWidget(edit, row++, 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("Units :"), this), row, 0);
    grid->addWidget(units_, row, 1);
    int side = 0;
    for (QCheckBox* box : {printable_, locked_, visible_})
        grid->addWidget(box, side++, 2);
    for (QCheckBox* box : boxes)
        grid->addWidget(box, side++, 2);
    grid->addWidget(ok_, side++, 2);
    grid->addWidget(cancel_, side, 2);

    // Tab goes down the column of numbers and its units, then down the side
    // column.
    std::vector<QWidget*> order;
    for (const auto& row : rows)
        order.push_back(row.second);
    order.insert(order.end(), {units_, printable_, locked_, visible_});
    order.insert(order.end(), boxes.begin(), boxes.end());
    order.insert(order.end(), {ok_, cancel_});
    // Each call links two neighbours, so the chain has to be walked in order from the second
    // widget.
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

uint32_t CFramePlaceDlg::BeginInit() {
    ready_ = false;
    FillUnitsCombo(units_);
    units_->setCurrentIndex(*unit_);
    pointsPerUnit_ = PointsPerUnit(*unit_);
    // A fresh set drops the bindings of an earlier run before the derived class binds again.
    edits_ = CRecordEdits();
    return *mask_;
}

// Needs the mask BeginInit returned, since the record's own is cleared here to collect changes.
void CFramePlaceDlg::EndInit(uint32_t known) {
    ShowCheckState(printable_, *printableValue_, known & valuemask::Printable);
    ShowCheckState(locked_, *lockedValue_, known & valuemask::Locked);
    ShowCheckState(visible_, *visibleValue_, known & valuemask::Visible);
    entryMask_ = known;
    *mask_ = 0;
    ready_ = true;
}

// Check states are stored whatever their bits say, the third state included, so the caller has to
// go by the mask.
void CFramePlaceDlg::TakeShownValues() {
    edits_.TakeShownValues(*mask_, pointsPerUnit_);
    *printableValue_ = CheckStateOf(printable_);
    *lockedValue_ = CheckStateOf(locked_);
    *visibleValue_ = CheckStateOf(visible_);
}

void CFramePlaceDlg::OnEditChanged() {
    if (ready_)
        edits_.ReadModified(mask_, pointsPerUnit_);
}

void CFramePlaceDlg::OnUnitChanged(int index) {
    if (!ready_ || index < 0 || index == *unit_)
        return;
    *unit_ = int16_t(index);
    pointsPerUnit_ = PointsPerUnit(index);
    *mask_ |= valuemask::Unit;
    // Rewriting the edits for the new unit isn't an edit by the user: with ready_ off,
    // OnEditChanged ignores it and no field is marked.
    ready_ = false;
    // Takes in the fields known at entry as well as those given a value since.
    edits_.RewriteLengths(entryMask_ | *mask_, pointsPerUnit_);
    ready_ = true;
}

// The third state takes the bit back, so a box clicked round to it counts as unchanged.
void CFramePlaceDlg::OnCheckClicked(QCheckBox* box, uint32_t bit) {
    if (!ready_)
        return;
    if (box->checkState() == Qt::PartiallyChecked)
        *mask_ &= ~bit;
    else
        *mask_ |= bit;
}
