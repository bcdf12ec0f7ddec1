/*
 * Lets the user edit a fill record through lists, combos and radio buttons while a sample repaints
 * from that same record. On opening, the record's mask says which values are to be shown; it is
 * then cleared and gathers a bit for each value the user changes, so afterwards it tells the
 * caller what to apply. Control handlers write into the record and then call Changed, which sets
 * the bit and redraws the sample. The ready_ flag keeps the handlers quiet while the code itself
 * sets the controls. The colour table has to be set before the dialog is run.
 */
#include "dialogs/fill_info_dlg.h"

#include "dialogs/modal_dialog.h"
#include "dialogs/property_lists.h"
#include "dialogs/value_record.h"
#include "docmodel/color_table.h"
#include "host/draw_context.h"
#include "platform/state_savers.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

using namespace valuemask;

namespace {

constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kLightGrey = 0xC0C0C0;

ColorRef Tinted(const CColorTable* colors, int32_t index, int32_t shade) {
    // Without a table the colour stays 0, which is black.
    ColorRef rgb = 0;
    if (colors)
        colors->GetTintedColor(&rgb, index, shade);
    return rgb;
}

// Control ids.
constexpr int kPatternsId = 1252;
constexpr int kColorId = 1277;
constexpr int kBackgroundId = 1257;
constexpr int kShadeId = 1275;
constexpr int kOpaqueId = 1258;
constexpr int kClearId = 1413;
constexpr int kSamplePlaceId = 1000;

}  // namespace

int32_t ClampedPercent(const QString& text) {
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    // "150" gives 100 and "-5" gives 0; text that isn't a whole number, such as "12.5" or an empty
    // box, also gives 0.
    return ok ? int32_t(std::clamp<long long>(value, 0, 100)) : 0;
}

// Keeps a pointer to the dialog's record, not a copy, so a repaint is enough to show a change.
CFillSample::CFillSample(FillInfoData* data, const CColorTable* colors, QWidget* parent)
    : QWidget(parent), data_(data), colors_(colors) {
    setObjectName(QStringLiteral("id4096"));
}

void CFillSample::Render(QImage& image) {
    image.fill(Qt::white);
    host::DrawContext dc(image);
    const int32_t l = 0, t = 0, r = image.width(), b = image.height();
    {
        // An object behind the sample, to show what a clear fill lets through.
        CPenSaver pen(dc);
        pen.Set(0, 2, kPenSetColor | kPenSetWidth, 0);
        CBrushSaver brush(dc);
        brush.Set(kLightGrey, kWhite, 0, kBrushSetText | kBrushSolid);
        // In a 200 by 110 image this object spans x 70 to 195 and y 35 to 105, and the fill below
        // spans x 5 to 150 and y 5 to 95. They overlap from 70 to 150 and 35 to 95, where opaque
        // and clear fills look different.
        dc.rectangle(l + 70, t + 35, r - 5, b - 5);
    }
    // The correction is written to the dialog's record itself, so the caller sees pattern 1 as
    // well.
    if (data_->pattern < 0 || data_->pattern >= GetBrushPatternCount())
        data_->pattern = 1;
    CPenSaver pen(dc);
    pen.Set(0, 2, kPenSetColor | kPenSetWidth, 0);
    CBrushSaver brush(dc);
    CRop2Saver mix(dc);
    const ColorRef fill = Tinted(colors_, data_->color, data_->shade);
    if (data_->opaque) {
        brush.Set(fill, Tinted(colors_, data_->background, 100), data_->pattern,
                  kBrushSetText | kBrushSetBack);
    } else {
        brush.Set(fill, kWhite, data_->pattern, kBrushSetText | kBrushSetBack);
        // Masking combines colours by bitwise AND. White has all bits set, so the white parts of
        // the pattern leave the grey object as it is: 0xFFFFFF & 0xC0C0C0 is 0xC0C0C0.
        mix.Set(int32_t(host::MixMode::MaskPen));
    }
    dc.rectangle(l + 5, t + 5, r - 50, b - 15);
}

void CFillSample::paintEvent(QPaintEvent*) {
    QImage image(size(), QImage::Format_RGB32);
    Render(image);
    QPainter(this).drawImage(0, 0, image);
}

CDlgFillInfo::CDlgFillInfo(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Fill Information"));
    patterns_ = new QListWidget(this);
    SetControlId(patterns_, kPatternsId);
    color_ = new QComboBox(this);
    SetControlId(color_, kColorId);
    background_ = new QComboBox(this);
    SetControlId(background_, kBackgroundId);
    shade_ = new QComboBox(this);
    SetControlId(shade_, kShadeId);
    shade_->setEditable(true);
    for (int i = 0; i <= 100; i += 10)
        shade_->addItem(QString::number(i));
    auto* visibility = new QGroupBox(QStringLiteral("Visibility"), this);
    opaque_ = new QRadioButton(QStringLiteral("Opaque"), visibility);
    SetControlId(opaque_, kOpaqueId);
    clear_ = new QRadioButton(QStringLiteral("Clear"), visibility);
    SetControlId(clear_, kClearId);
    auto* radios = new QVBoxLayout(visibility);
    radios->addWidget(opaque_);
    radios->addWidget(clear_);
    auto* group = new QButtonGroup(this);
    group->addButton(opaque_);
    group->addButton(clear_);
    samplePlace_ = new QGroupBox(QStringLiteral("Sample"), this);
    SetControlId(samplePlace_, kSamplePlaceId);
    samplePlace_->setMinimumSize(200, 110);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok_, kOkId);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel_, kCancelId);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Pattern"), this), 0, 0);
    grid->addWidget(patterns_, 1, 0, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Color :"), this), 0, 1);
    grid->addWidget(color_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Shade :"), this), 1, 1);
    grid->addWidget(shade_, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Background :"), this), 2, 1);
    grid->addWidget(background_, 2, 2);
    grid->addWidget(visibility, 3, 1, 1, 2);
    grid->addWidget(samplePlace_, 4, 1, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 3, 5, 1);

    connect(patterns_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means that no pattern is selected, and must not get into the record.
        if (!ready_ || row < 0)
            return;
        data.pattern = row;
        Changed(FillPattern);
    });
    connect(color_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!ready_)
            return;
        data.color = index;
        Changed(FillColor);
    });
    connect(background_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!ready_)
            return;
        data.background = index;
        Changed(Background);
    });
    // Two signals are needed: textActivated reports an entry picked from the list, textEdited
    // reports typing. Neither is sent when the code sets the text.
    connect(shade_, &QComboBox::textActivated, this, [this](const QString& text) { OnShade(text); });
    connect(shade_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { OnShade(text); });
    // clicked reports user actions only, so setChecked in InitDialog doesn't trigger it.
    connect(opaque_, &QRadioButton::clicked, this, [this] { OnVisibility(true); });
    connect(clear_, &QRadioButton::clicked, this, [this] { OnVisibility(false); });
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

// Loads the controls from the record. A value whose mask bit is clear is set to 0 for pattern and
// colours; the pattern list then shows no selection and the shade box stays empty.
void CDlgFillInfo::InitDialog() {
    // Filling the lists and setting rows sends the same signals as the user does; with ready_
    // false they neither change the record nor set mask bits.
    ready_ = false;
    FillPatternList(patterns_, GetBrushPatternCount(), 246, 20);
    if (colors_) {
        FillColorCombo(color_, *colors_);
        FillColorCombo(background_, *colors_);
    }
    // Made once, with the table known at the first call, so SetColorTable has to come before
    // DoModal.
    if (!sample_) {
        sample_ = new CFillSample(&data, colors_, samplePlace_);
        auto* layout = new QVBoxLayout(samplePlace_);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(sample_);
    }
    if (data.mask & FillPattern) {
        patterns_->setCurrentRow(data.pattern);
    } else {
        data.pattern = 0;
        patterns_->setCurrentRow(-1);
    }
    if (!(data.mask & FillColor))
        data.color = 0;
    color_->setCurrentIndex(data.color);
    if (!(data.mask & Background))
        data.background = 0;
    background_->setCurrentIndex(data.background);
    // With the bit clear neither button is touched, so a new dialog opens with both off.
    if (data.mask & Visible)
        (data.opaque ? opaque_ : clear_)->setChecked(true);
    shade_->setCurrentIndex(-1);
    shade_->setEditText((data.mask & FillShade) ? QString::number(data.shade) : QString());
    entryMask_ = data.mask;
    // Must follow the tests above, which still read the incoming bits. From here on the mask
    // records changes.
    data.mask = 0;
    ready_ = true;
}

int CDlgFillInfo::DoModal() {
    InitDialog();
    return RunModalDialog(*this);
}

void CDlgFillInfo::Changed(uint32_t bit) {
    data.mask |= bit;
    // repaint draws at once, where update would wait for the event loop.
    if (sample_)
        sample_->repaint();
}

void CDlgFillInfo::OnShade(const QString& text) {
    if (!ready_)
        return;
    // The record gets the limited value but the box keeps the typed text: "150" stays visible
    // while 100 is stored.
    data.shade = ClampedPercent(text);
    Changed(FillShade);
}

void CDlgFillInfo::OnVisibility(bool opaque) {
    if (!ready_)
        return;
    data.opaque = opaque ? 1 : 0;
    if (!opaque) {
        // A clear fill is drawn hollow.
        data.pattern = 1;
        // Keeps the row handler from running, which would redraw the sample an extra time. It is
        // also what normally sets the FillPattern bit, so that bit is set by hand below.
        ready_ = false;
        patterns_->setCurrentRow(1);
        ready_ = true;
        data.mask |= FillPattern;
    }
    Changed(Visible);
}
