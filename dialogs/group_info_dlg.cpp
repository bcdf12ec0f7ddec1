#include "dialogs/group_info_dlg.h"

#include "dbforms/numeric_edits.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/value_record.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace valuemask;

CDlgGroupInfo::CDlgGroupInfo(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Group Information"));
    across_ = MakeRecordEdit(this, 1201);
    down_ = MakeRecordEdit(this, 1202);
    angle_ = MakeRecordEdit(this, 1203);
    printable_ = MakeThreeState(this, 1197, "Printable");
    locked_ = MakeThreeState(this, 1198, "Locked");
    visible_ = MakeThreeState(this, 1199, "Visible");
    units_ = new QComboBox(this);
    SetControlId(units_, 1196);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok_, 1);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel_, 2);

    auto* grid = new QGridLayout(this);
    const std::pair<const char*, CFloatEdit*> rows[] = {{"Origin Across :", across_}, {"Origin Down :", down_},
                                                        {"Box Angle :", angle_}};
    int row = 0;
    for (const auto& [label, edit] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        grid->addWidget(edit, row++, 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("Units :"), this), row, 0);
    grid->addWidget(units_, row++, 1);
    grid->addWidget(printable_, 0, 2);
    grid->addWidget(locked_, 1, 2);
    grid->addWidget(visible_, 2, 2);
    grid->addWidget(ok_, 3, 2);
    grid->addWidget(cancel_, 4, 2);

    for (CFloatEdit* edit : {across_, down_, angle_})
        connect(edit, &CFilteredEdit::yubEditChanged, this, [this] {
            if (ready_)
                edits_.ReadModified(&data.mask, pointsPerUnit_);
        });
    connect(units_, &QComboBox::currentIndexChanged, this, [this](int index) { OnUnitChanged(index); });
    connect(printable_, &QCheckBox::clicked, this, [this] { OnCheckClicked(printable_, valuemask::Printable); });
    connect(locked_, &QCheckBox::clicked, this, [this] { OnCheckClicked(locked_, valuemask::Locked); });
    connect(visible_, &QCheckBox::clicked, this, [this] { OnCheckClicked(visible_, valuemask::Visible); });
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

CFloatEdit* CDlgGroupInfo::Edit(int id) const {
    switch (id) {
    case 1201: return across_;
    case 1202: return down_;
    case 1203: return angle_;
    default: return nullptr;
    }
}

void CDlgGroupInfo::InitDialog() {
    ready_ = false;
    FillUnitsCombo(units_);
    units_->setCurrentIndex(data.unit);
    pointsPerUnit_ = PointsPerUnit(data.unit);
    const uint32_t known = data.mask;
    edits_ = CRecordEdits();
    edits_.Bind(across_, &data.originAcross, OriginAcross, true, 0, 1000, 0.01, known & OriginAcross, pointsPerUnit_);
    edits_.Bind(down_, &data.originDown, OriginDown, true, 0, 1000, 0.01, known & OriginDown, pointsPerUnit_);
    // A mixed field's edit gets its range too, or typing would be held to
    // the edit's default range.
    edits_.Bind(angle_, &data.angle, Angle, false, -359, 359, 0.01, known & Angle, pointsPerUnit_);
    ShowCheckState(printable_, data.printable, known & valuemask::Printable);
    ShowCheckState(locked_, data.locked, known & valuemask::Locked);
    ShowCheckState(visible_, data.visible, known & valuemask::Visible);
    entryMask_ = known;
    data.mask = 0;
    ready_ = true;
}

int CDlgGroupInfo::DoModal() {
    InitDialog();
    return RunModalDialog(*this);
}

void CDlgGroupInfo::OnUnitChanged(int index) {
    if (!ready_ || index < 0 || index == data.unit)
        return;
    data.unit = int16_t(index);
    pointsPerUnit_ = PointsPerUnit(index);
    data.mask |= Unit;
    ready_ = false;
    edits_.RewriteLengths(entryMask_ | data.mask, pointsPerUnit_);
    ready_ = true;
}

void CDlgGroupInfo::OnCheckClicked(QCheckBox* box, uint32_t bit) {
    if (!ready_)
        return;
    if (box->checkState() == Qt::PartiallyChecked)
        data.mask &= ~bit;
    else
        data.mask |= bit;
}

void CDlgGroupInfo::accept() {
    edits_.TakeShownValues(data.mask, pointsPerUnit_);
    data.printable = CheckStateOf(printable_);
    data.locked = CheckStateOf(locked_);
    data.visible = CheckStateOf(visible_);
    QDialog::accept();
}
