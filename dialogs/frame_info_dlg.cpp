/*
 * Runs the modal dialog that edits the border attributes of frames and paints a live sample of the
 * result. InitDialog loads the controls from the public record data, whose mask at that point
 * names the fields with a known value, and then clears the mask. Afterwards the handlers write
 * their fields into data and set the matching bits, so on return the mask names what the user set.
 * The sample widget points at the same record, so a repaint is enough to show a change.
 */
#include "dialogs/frame_info_dlg.h"

#include "dialogs/fill_info_dlg.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/property_lists.h"
#include "dialogs/value_record.h"
#include "docmodel/color_table.h"
#include "host/draw_context.h"
#include "platform/border_drawing.h"
#include "platform/state_savers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

using namespace valuemask;

namespace {

constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kLightGrey = 0xC0C0C0;
// These arrays share one index order, above, below, left, right, which sides_ and the local arrays
// in Render, InitDialog and OnSide follow too; reorder one and all must change.
constexpr int kSideIds[4] = {1254, 1150, 1152, 1151};
constexpr const char* kSideNames[4] = {"Above", "Below", "Left", "Right"};
constexpr uint32_t kSideBits[4] = {TopSide, BottomSide, LeftSide, RightSide};
// Visible-side flags of a geometry: top, bottom, left, right.
constexpr uint8_t kSideFlags[4] = {8, 2, 1, 4};

// Without a colour table the result is 0, which is black.
ColorRef Tinted(const CColorTable* colors, int32_t index, int32_t shade) {
    ColorRef rgb = 0;
    if (colors)
        colors->GetTintedColor(&rgb, index, shade);
    return rgb;
}

QComboBox* NumberBox(QWidget* parent, int id, std::initializer_list<int> items) {
    auto* box = new QComboBox(parent);
    SetControlId(box, id);
    box->setEditable(true);
    for (int item : items)
        box->addItem(QString::number(item));
    return box;
}

// Control ids.
constexpr int kStylesId = 1251;
constexpr int kPatternsId = 1252;
constexpr int kColorId = 1277;
constexpr int kSamplePlaceId = 1000;
constexpr int kWidthId = 1248;
constexpr int kShadeId = 1275;

}  // namespace

CFrameSample::CFrameSample(FrameInfoData* data, const CColorTable* colors, QWidget* parent)
    : QWidget(parent), data_(data), colors_(colors) {
    setObjectName(QStringLiteral("id4096"));
}

// Paints back to front: a grey block, the box over it, the border, then the fill in what the
// border leaves. Reads the record afresh on each call and changes nothing in it.
void CFrameSample::Render(QImage& image) {
    image.fill(Qt::white);
    host::DrawContext dc(image);
    const int32_t l = 3, t = 3, r = image.width() - 3, b = image.height() - 3;
    {
        CPenSaver pen(dc);
        pen.Set(0, 2, kPenSetColor | kPenSetWidth, 0);
        CBrushSaver brush(dc);
        brush.Set(kLightGrey, kWhite, 0, kBrushSetText | kBrushSolid);
        // Stands behind the box and sticks out to its right and below it. In a 200 by 110 image it
        // spans 73,38 to 192,102, and the box 8,8 to 162,92.
        dc.rectangle(l + 70, t + 35, r - 5, b - 5);
    }
    Rect box{l + 5, t + 5, r - 35, b - 15};
    if (data_->hasBackground)
        dc.fillRect(box, host::Brush::solid(kWhite));
    // The sample draws width 0 as 2 and anything above 20 as 20, so 50 shows as 20; the record
    // keeps the real number.
    const int32_t width = data_->penWidth == 0 ? 2 : std::min<int32_t>(data_->penWidth, 20);
    uint8_t sides = 0;
    const uint8_t shown[4] = {data_->top, data_->bottom, data_->left, data_->right};
    // Only the exact value 1 counts as shown; a side in any other state is left out.
    for (int i = 0; i < 4; ++i)
        if (shown[i] == 1)
            sides |= kSideFlags[i];
    {
        FrameGeometry g{};
        g.x = box.left;
        g.y = box.top;
        g.width = int16_t(box.right - box.left);
        g.height = int16_t(box.bottom - box.top);
        g.penWidth = int16_t(width);
        g.style = data_->style;
        g.flags = sides;
        const ColorRef color = Tinted(colors_, data_->lineColor, data_->lineShade);
        CBrushSaver brush(dc);
        CPenSaver pen(dc);
        brush.Set(color, kWhite, data_->pattern, kBrushSetText | kBrushSetBack);
        pen.Set(color, 0, kPenSetColor, 0);
        DrawFrameBorder(dc, g);
    }
    // The fill inside the visible sides.
    if (sides & 8)
        box.top += width;
    // An edge moves in by the drawn width, and only where its side is shown: at width 4 the top
    // goes from 8 to 12, while a hidden side lets the fill reach the box's edge.
    if (sides & 2)
        box.bottom -= width;
    if (sides & 1)
        box.left += width;
    if (sides & 4)
        box.right -= width;
    // A pattern number outside the brush table, such as -1 or the count itself, is drawn as
    // pattern 0.
    const int32_t pattern =
        data_->fillPattern < 0 || data_->fillPattern >= GetBrushPatternCount() ? 0 : data_->fillPattern;
    CBrushSaver brush(dc);
    const ColorRef back = data_->hasBackground ? Tinted(colors_, data_->background, 100) : kWhite;
    brush.Set(Tinted(colors_, data_->fillColor, data_->fillShade), back, pattern,
              kBrushSetText | kBrushSetBack);
    dc.fillRect(box, dc.brush());
}

// Drawn into an off-screen image first and put on the widget in one step, so half-painted stages
// don't show.
void CFrameSample::paintEvent(QPaintEvent*) {
    QImage image(size(), QImage::Format_RGB32);
    Render(image);
    QPainter(this).drawImage(0, 0, image);
}

CDlgFrameInfo::CDlgFrameInfo(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Frame Information"));
    styles_ = new QListWidget(this);
    SetControlId(styles_, kStylesId);
    patterns_ = new QListWidget(this);
    SetControlId(patterns_, kPatternsId);
    color_ = new QComboBox(this);
    SetControlId(color_, kColorId);
    width_ = NumberBox(this, kWidthId, {0, 1, 2, 4, 8, 12, 20});
    shade_ = NumberBox(this, kShadeId, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    for (int i = 0; i < 4; ++i) {
        sides_[i] = new QCheckBox(QString::fromLatin1(kSideNames[i]), this);
        SetControlId(sides_[i], kSideIds[i]);
        sides_[i]->setTristate(true);
        // clicked comes from the user's clicks and not from setCheckState, so showing a value
        // doesn't mark it.
        connect(sides_[i], &QCheckBox::clicked, this, [this, i] { OnSide(i); });
    }
    samplePlace_ = new QGroupBox(QStringLiteral("Sample"), this);
    SetControlId(samplePlace_, kSamplePlaceId);
    samplePlace_->setMinimumSize(200, 110);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok_, kOkId);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel_, kCancelId);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Border Style"), this), 0, 0);
    grid->addWidget(styles_, 1, 0, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Pattern"), this), 0, 1);
    grid->addWidget(patterns_, 1, 1, 3, 1);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Color :"), this), 0, 0);
    fields->addWidget(color_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Width :"), this), 1, 0);
    fields->addWidget(width_, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Shade :"), this), 2, 0);
    fields->addWidget(shade_, 2, 1);
    for (int i = 0; i < 4; ++i)
        fields->addWidget(sides_[i], 3 + i / 2, i % 2);
    grid->addLayout(fields, 1, 2);
    grid->addWidget(samplePlace_, 2, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 3, 4, 1);

    // Row -1 means the selection was cleared. Styles count from 1, so row 0 gives style 1; a
    // pattern's number is its row.
    connect(styles_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!ready_ || row < 0)
            return;
        data.style = int16_t(row + 1);
        Changed(Style, true);
    });
    connect(patterns_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!ready_ || row < 0)
            return;
        data.pattern = int16_t(row);
        Changed(LinePattern, true);
    });
    // The row is stored as the colour's index, so the combo has to list the colours in table
    // order.
    connect(color_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!ready_ || index < 0)
            return;
        data.lineColor = int16_t(index);
        Changed(LineColor, true);
    });
    auto shade = [this](const QString& text) {
        if (!ready_)
            return;
        data.lineShade = int16_t(ClampedPercent(text));
        Changed(LineShade, true);
    };
    connect(shade_, &QComboBox::textActivated, this, shade);
    connect(shade_->lineEdit(), &QLineEdit::textEdited, this, shade);
    // A width chosen from the list redraws the sample; a typed one waits.
    auto width = [this](const QString& text, bool redraw) {
        if (!ready_)
            return;
        data.penWidth = int16_t(ClampedPercent(text));
        Changed(PenWidth, redraw);
    };
    connect(width_, &QComboBox::textActivated, this, [width](const QString& text) { width(text, true); });
    connect(width_->lineEdit(), &QLineEdit::textEdited, this,
            [width](const QString& text) { width(text, false); });
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

void CDlgFrameInfo::InitDialog() {
    // Filling the lists and setting their rows sends the same signals as a user's choice; with
    // ready_ off they neither change the record nor set mask bits.
    ready_ = false;
    // Only boxes draw the styles made of separate lines.
    FillPatternList(styles_, 0, 208, 20);
    for (int i = 0; i < (data.isBox ? 9 : 6); ++i)
        new QListWidgetItem(QStringLiteral("Style %1").arg(i + 1), styles_);
    FillPatternList(patterns_, GetBrushPatternCount(), 246, 20);
    if (colors_)
        FillColorCombo(color_, *colors_);
    // Made once and kept for later runs. It takes the colour table pointer as it is now, so
    // SetColorTable has to come before the first DoModal.
    if (!sample_) {
        sample_ = new CFrameSample(&data, colors_, samplePlace_);
        auto* layout = new QVBoxLayout(samplePlace_);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(sample_);
    }
    // A field missing from the mask gets a plain default in the record, such as style 1, shade 100
    // or width 1, so that the sample still has something to draw. The defaults set no bit.
    const uint32_t known = data.mask;
    if (known & Style) {
        styles_->setCurrentRow(data.style - 1);
    } else {
        data.style = 1;
        styles_->setCurrentRow(-1);
    }
    if (known & LinePattern) {
        patterns_->setCurrentRow(data.pattern);
    } else {
        data.pattern = 0;
        patterns_->setCurrentRow(-1);
    }
    if (!(known & LineColor))
        data.lineColor = 0;
    color_->setCurrentIndex(data.lineColor);
    // The index is cleared before the text is written, because changing the index rewrites the
    // edit's text. A value not in the list, such as 35, can be shown this way.
    shade_->setCurrentIndex(-1);
    if (known & LineShade) {
        shade_->setEditText(QString::number(data.lineShade));
    } else {
        shade_->setEditText(QString());
        data.lineShade = 100;
    }
    width_->setCurrentIndex(-1);
    if (known & PenWidth) {
        width_->setEditText(QString::number(data.penWidth));
    } else {
        data.penWidth = 1;
        width_->setEditText(QString());
    }
    const uint8_t values[4] = {data.top, data.bottom, data.left, data.right};
    for (int i = 0; i < 4; ++i) {
        ShowCheckState(sides_[i], values[i], known & kSideBits[i]);
        sides_[i]->setEnabled(data.isBox);
    }
    // The fill can't be edited here; its fields are read by the sample and need defaults just the
    // same.
    if (!(known & FillColor))
        data.fillColor = 0;
    if (!(known & FillShade))
        data.fillShade = 100;
    if (!(known & Background))
        data.background = 0;
    if (!(known & FillPattern))
        data.fillPattern = 0;
    entryMask_ = known;
    // From here on a set bit means a changed field, no longer a known one.
    data.mask = 0;
    ready_ = true;
}

int CDlgFrameInfo::DoModal() {
    InitDialog();
    return RunModalDialog(*this);
}

void CDlgFrameInfo::Changed(uint32_t bit, bool redraw) {
    data.mask |= bit;
    if (redraw && sample_)
        sample_->repaint();
}

void CDlgFrameInfo::OnSide(int index) {
    if (!ready_)
        return;
    uint8_t* fields[4] = {&data.top, &data.bottom, &data.left, &data.right};
    const int32_t state = CheckStateOf(sides_[index]);
    // Going back to the third state withdraws the change: the bit goes and the field keeps its
    // last value, which the sample goes on drawing.
    if (state == kIndeterminate) {
        data.mask &= ~kSideBits[index];
    } else {
        *fields[index] = uint8_t(state);
        data.mask |= kSideBits[index];
    }
    if (sample_)
        sample_->repaint();
}
