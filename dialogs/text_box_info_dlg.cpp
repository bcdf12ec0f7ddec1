#include "dialogs/text_box_info_dlg.h"

#include "dbforms/numeric_edits.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/value_record.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace valuemask;

CDlgTextBoxInfo::CDlgTextBoxInfo(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Text Box Information"));
    across_ = MakeRecordEdit(this, 1201);
    down_ = MakeRecordEdit(this, 1202);
    angle_ = MakeRecordEdit(this, 1203);
    height_ = MakeRecordEdit(this, 1003);
    width_ = MakeRecordEdit(this, 1002);
    inset_ = MakeRecordEdit(this, 1204);
    printable_ = MakeThreeState(this, 1197, "Printable");
    locked_ = MakeThreeState(this, 1198, "Locked");
    visible_ = MakeThreeState(this, 1199, "Visible");
    runaround_ = MakeThreeState(this, 1200, "Text Runaround");
    units_ = new QComboBox(this);
    SetControlId(units_, 1196);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok_, 1);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel_, 2);

    auto* grid = new QGridLayout(this);
    const std::pair<const char*, CFloatEdit*> rows[] = {{"Origin Across :", across_}, {"Origin Down :", down_},
                                                        {"Box Angle :", angle_},      {"Height :", height_},
                                                        {"Width :", width_},          {"Text Inset :", inset_}};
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
    grid->addWidget(runaround_, 3, 2);
    grid->addWidget(ok_, 4, 2);
    grid->addWidget(cancel_, 5, 2);

    for (CFloatEdit* edit : {across_, down_, angle_, height_, width_, inset_})
        connect(edit, &CFilteredEdit::yubEditChanged, this, [this] { OnEditChanged(); });
    connect(units_, &QComboBox::currentIndexChanged, this, [this](int index) { OnUnitChanged(index); });
    connect(printable_, &QCheckBox::clicked, this, [this] { OnCheckClicked(printable_, valuemask::Printable); });
    connect(locked_, &QCheckBox::clicked, this, [this] { OnCheckClicked(locked_, valuemask::Locked); });
    connect(visible_, &QCheckBox::clicked, this, [this] { OnCheckClicked(visible_, valuemask::Visible); });
    connect(runaround_, &QCheckBox::clicked, this, [this] { OnCheckClicked(runaround_, valuemask::TextRunaround); });
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

CFloatEdit* CDlgTextBoxInfo::Edit(int id) const {
    switch (id) {
    case 1201: return across_;
    case 1202: return down_;
    case 1203: return angle_;
    case 1003: return height_;
    case 1002: return width_;
    case 1204: return inset_;
    default: return nullptr;
    }
}

void CDlgTextBoxInfo::InitDialog() {
    ready_ = false;
    FillUnitsCombo(units_);
    units_->setCurrentIndex(data.unit);
    pointsPerUnit_ = PointsPerUnit(data.unit);
    const uint32_t known = data.mask;
    edits_ = CRecordEdits();
    edits_.Bind(across_, &data.originAcross, OriginAcross, true, 0, 1000, 0.01, known & OriginAcross, pointsPerUnit_);
    edits_.Bind(down_, &data.originDown, OriginDown, true, 0, 1000, 0.01, known & OriginDown, pointsPerUnit_);
    edits_.Bind(angle_, &data.angle, Angle, false, -359, 359, 0.01, known & Angle, pointsPerUnit_);
    edits_.Bind(height_, &data.height, Height, true, 0, 1000, 0.01, known & Height, pointsPerUnit_);
    edits_.Bind(width_, &data.width, Width, true, 0, 1000, 0.01, known & Width, pointsPerUnit_);
    edits_.Bind(inset_, &data.inset, TextInset, true, 0, 1000, 0.01, known & TextInset, pointsPerUnit_);
    ShowCheckState(printable_, data.printable, known & valuemask::Printable);
    ShowCheckState(locked_, data.locked, known & valuemask::Locked);
    ShowCheckState(visible_, data.visible, known & valuemask::Visible);
    ShowCheckState(runaround_, data.runaround, known & valuemask::TextRunaround);
    entryMask_ = known;
    data.mask = 0;
    ready_ = true;
}

int CDlgTextBoxInfo::DoModal() {
    InitDialog();
    return RunModalDialog(*this);
}

void CDlgTextBoxInfo::OnEditChanged() {
    if (ready_)
        edits_.ReadModified(&data.mask, pointsPerUnit_);
}

void CDlgTextBoxInfo::OnUnitChanged(int index) {
    if (!ready_ || index < 0 || index == data.unit)
        return;
    data.unit = int16_t(index);
    pointsPerUnit_ = PointsPerUnit(index);
    data.mask |= Unit;
    ready_ = false;
    edits_.RewriteLengths(entryMask_ | data.mask, pointsPerUnit_);
    ready_ = true;
}

void CDlgTextBoxInfo::OnCheckClicked(QCheckBox* box, uint32_t bit) {
    if (!ready_)
        return;
    if (box->checkState() == Qt::PartiallyChecked)
        data.mask &= ~bit;
    else
        data.mask |= bit;
}

void CDlgTextBoxInfo::accept() {
    edits_.TakeShownValues(data.mask, pointsPerUnit_);
    data.printable = CheckStateOf(printable_);
    data.locked = CheckStateOf(locked_);
    data.visible = CheckStateOf(visible_);
    data.runaround = CheckStateOf(runaround_);
    QDialog::accept();
}
