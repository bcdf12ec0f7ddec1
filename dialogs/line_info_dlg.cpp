/*
 * Edits the attributes of a line in a modal dialog, where data.mask changes its meaning on the
 * way. On entry its bits say which values are known; InitDialog fills the controls from them,
 * keeps the bits in entryMask_ and clears the mask, after which the handlers set a bit for what
 * the user changes. The ready_ flag holds those handlers back while code fills the controls.
 * Changes that affect the preview pass through Changed to the pane, and clicks on the pane come
 * back through capsClicked to open a cap menu. Accepting stores the remaining shown values before
 * the dialog closes.
 */
#include "dialogs/line_info_dlg.h"

#include "dbforms/numeric_edits.h"
#include "dialogs/fill_info_dlg.h"
#include "dialogs/dialog_placement.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/property_lists.h"
#include "host/draw_context.h"
#include "platform/line_ends.h"
#include "platform/state_savers.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

using namespace valuemask;

namespace {

constexpr ColorRef kWindow = 0xFFFFFF;
// Left across, left down, right across, right down. ends_ uses the same order, so a field's index
// is side * 2, plus 1 for down.
constexpr int kEndIds[4] = {1241, 1242, 1243, 1244};
// Caps run from 0 to 6. This count sizes the menus, clamps what the pane draws and bounds the
// commands OnCapCommand accepts.
constexpr int kCapCount = 7;

ColorRef Tinted(const CColorTable& colors, int32_t index, int32_t shade) {
    ColorRef rgb = 0;
    colors.GetTintedColor(&rgb, index, shade);
    return rgb;
}

// Pen and brush both take the line's colour, with back as the brush's second colour. The two
// savers stay alive until the function ends, so they span the drawing call.
void DrawLine(host::DrawContext& dc, const LineGeometry& line, ColorRef color, int32_t pattern,
              ColorRef back) {
    CPenSaver pen(dc);
    pen.Set(color, 1, kPenSetColor | kPenSetWidth, 0);
    CBrushSaver brush(dc);
    brush.Set(color, back, pattern, kBrushSetText | kBrushSetBack);
    DrawStyledLine(dc, line, false);
}

// Control ids.
constexpr int kStylesId = 1239;
constexpr int kPatternsId = 1240;
constexpr int kColorId = 1277;
constexpr int kUnitsId = 1249;
constexpr int kCapsPlaceId = 1000;
constexpr int kShadeId = 1275;
constexpr int kWidthId = 1248;
constexpr int kPrintableId = 1197;
constexpr int kLockedId = 1198;
constexpr int kVisibleId = 1199;

}  // namespace

// Menu icon for one cap. The line is shifted away from the end that carries the cap, to leave it
// room: for side 0 it runs from x 6 to 23 of the 25 pixels, for the other side from 2 to 19.
QImage CapPicture(int side, int cap) {
    QImage image(25, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    host::DrawContext dc(image);
    LineGeometry line;
    line.x1 = side == 0 ? 6 : 2;
    line.x2 = side == 0 ? 23 : 19;
    line.y1 = line.y2 = 10;
    line.penWidth = 4;
    line.style = 1;
    (side == 0 ? line.startCap : line.endCap) = uint8_t(cap);
    DrawLine(dc, line, 0, 0, kWindow);
    return image;
}

CLineCapsPane::CLineCapsPane(const CColorTable* colors, QWidget* parent) : QWidget(parent), colors_(colors) {
    setObjectName(QStringLiteral("id4096"));
    setMinimumSize(180, 70);
}

// Draws a sample, not the real line: the width is fixed at 10, so a change of data.width needs no
// redraw. In an image 70 high the line lies at y = 70 / 2 + 7 = 42, with the hint text below it.
void CLineCapsPane::Render(QImage& image) const {
    image.fill(Qt::white);
    const int32_t w = image.width(), h = image.height();
    {
        host::DrawContext dc(image);
        LineGeometry line;
        line.x1 = 7;
        line.x2 = w - 7;
        line.y1 = line.y2 = h / 2 + 7;
        // Clamped before the cast, since a cap of -1 would otherwise wrap to 255; here it becomes
        // 0, and 9 becomes 6.
        line.startCap = uint8_t(std::clamp(data_.leftCap, 0, kCapCount - 1));
        line.endCap = uint8_t(std::clamp(data_.rightCap, 0, kCapCount - 1));
        line.penWidth = 10;
        line.style = int16_t(data_.style);
        const ColorRef color = colors_ ? Tinted(*colors_, data_.color, data_.shade) : 0;
        // Unlike a cap, a pattern index out of range is not moved to the nearest valid one but
        // drawn as pattern 0.
        const int32_t pattern =
            data_.pattern >= 0 && data_.pattern < GetBrushPatternCount() ? data_.pattern : 0;
        DrawLine(dc, line, color, pattern, kWindow);
    }
    // The block above has ended the draw context, so the painter opens on the image after the line
    // is finished.
    QPainter painter(&image);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("Click Left\\Right Caps");
    painter.setPen(Qt::black);
    painter.drawText((w - metrics.horizontalAdvance(text)) / 2, h - 5 - metrics.descent() - metrics.leading(),
                     text);
}

void CLineCapsPane::paintEvent(QPaintEvent*) {
    QImage image(size(), QImage::Format_RGB32);
    Render(image);
    QPainter(this).drawImage(0, 0, image);
}

// Splits the pane down the middle. With a width of 181 the left half covers x 0 to 89 and the
// right half takes the odd pixel, 90 to 180. The point is passed on in screen coordinates because
// the menu is placed on the screen.
void CLineCapsPane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !capsClicked)
        return;
    const QPoint p = event->position().toPoint();
    const QRect left(0, 0, width() / 2, height());
    const QRect right(width() / 2, 0, width() - width() / 2, height());
    if (left.contains(p))
        capsClicked(mapToGlobal(p), true);
    else if (right.contains(p))
        capsClicked(mapToGlobal(p), false);
}

CDlgLineInfo::CDlgLineInfo(QWidget* parent) : QDialog(parent), colors_(0) {
    setWindowTitle(QStringLiteral("Line Information"));
    styles_ = new QListWidget(this);
    SetControlId(styles_, kStylesId);
    patterns_ = new QListWidget(this);
    SetControlId(patterns_, kPatternsId);
    color_ = new QComboBox(this);
    SetControlId(color_, kColorId);
    shade_ = MakeNumberBox(this, kShadeId, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    width_ = MakeNumberBox(this, kWidthId, {1, 2, 4, 8, 12, 20});
    units_ = new QComboBox(this);
    SetControlId(units_, kUnitsId);
    printable_ = MakeThreeState(this, kPrintableId, "Printable");
    locked_ = MakeThreeState(this, kLockedId, "Locked");
    visible_ = MakeThreeState(this, kVisibleId, "Visible");
    for (int i = 0; i < 4; ++i)
        ends_[i] = MakeRecordEdit(this, kEndIds[i]);
    // The doubled ampersand shows as a single one; one alone would mark a shortcut key.
    capsPlace_ = new QGroupBox(QStringLiteral("Caps && Way"), this);
    SetControlId(capsPlace_, kCapsPlaceId);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok_, kOkId);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel_, kCancelId);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Style"), this), 0, 0);
    grid->addWidget(styles_, 1, 0, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Pattern"), this), 0, 1);
    grid->addWidget(patterns_, 1, 1, 3, 1);
    auto* fields = new QGridLayout;
    const std::pair<const char*, QWidget*> rows[] = {
        {"Color :", color_}, {"Shade :", shade_}, {"Width :", width_}, {"Units :", units_}};
    int row = 0;
    for (const auto& [label, control] : rows) {
        fields->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        fields->addWidget(control, row++, 1);
    }
    fields->addWidget(printable_, row++, 0);
    fields->addWidget(locked_, row++, 0);
    fields->addWidget(visible_, row++, 0);
    grid->addLayout(fields, 1, 2);
    for (int side = 0; side < 2; ++side) {
        auto* box =
            new QGroupBox(QString::fromLatin1(side == 0 ? "Left End Point" : "Right End Point"), this);
        auto* layout = new QGridLayout(box);
        layout->addWidget(new QLabel(QStringLiteral("Across :"), box), 0, 0);
        layout->addWidget(ends_[side * 2], 0, 1);
        layout->addWidget(new QLabel(QStringLiteral("Down :"), box), 1, 0);
        layout->addWidget(ends_[side * 2 + 1], 1, 1);
        grid->addWidget(box, 4, side);
    }
    grid->addWidget(capsPlace_, 2, 2, 3, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 3, 5, 1);

    // Both menus use the same command numbers, kFirstCapCommand plus the cap, so a command does
    // not tell which end it is for; pendingSide_ supplies that.
    for (int side = 0; side < 2; ++side) {
        auto* menu = new QMenu(this);
        auto* group = new QActionGroup(menu);
        group->setExclusive(true);
        for (int cap = 0; cap < kCapCount; ++cap) {
            QAction* item = menu->addAction(QIcon(QPixmap::fromImage(CapPicture(side, cap))), QString());
            item->setData(kFirstCapCommand + cap);
            item->setCheckable(true);
            group->addAction(item);
        }
        capMenus_[side] = menu;
    }

    // Styles count from 1 and rows from 0, so row 2 stores style 3. Row -1 means that nothing is
    // selected and must not be stored as style 0.
    connect(styles_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!ready_ || row < 0)
            return;
        data.style = row + 1;
        Changed(Style, true);
    });
    connect(patterns_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!ready_ || row < 0)
            return;
        data.pattern = row;
        Changed(LinePattern, true);
    });
    connect(color_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!ready_ || index < 0)
            return;
        data.color = index;
        Changed(LineColor, true);
    });
    auto shade = [this](const QString& text) {
        if (!ready_)
            return;
        data.shade = ClampedPercent(text);
        Changed(LineShade, true);
    };
    // Two signals are needed: one for a pick from the list, the other for typing. Neither is sent
    // when InitDialog sets the text from code.
    connect(shade_, &QComboBox::textActivated, this, shade);
    connect(shade_->lineEdit(), &QLineEdit::textEdited, this, shade);
    auto width = [this](const QString& text) {
        if (!ready_)
            return;
        data.width = ClampedPercent(text);
        Changed(PenWidth, false);
    };
    connect(width_, &QComboBox::textActivated, this, width);
    connect(width_->lineEdit(), &QLineEdit::textEdited, this, width);
    for (CFloatEdit* edit : ends_)
        connect(edit, &CFilteredEdit::yubEditChanged, this, [this] {
            if (!ready_)
                return;
            const uint32_t before = data.mask;
            edits_.ReadModified(&data.mask, pointsPerUnit_);
            // The pane is refreshed only when reading the fields altered the mask; further typing
            // that leaves the mask as it was causes no repaint.
            if (data.mask != before && caps_) {
                caps_->SetData(data);
                caps_->repaint();
            }
        });
    connect(units_, &QComboBox::currentIndexChanged, this, [this](int index) { OnUnitChanged(index); });
    connect(printable_, &QCheckBox::clicked, this,
            [this] { OnCheckClicked(printable_, valuemask::Printable); });
    connect(locked_, &QCheckBox::clicked, this, [this] { OnCheckClicked(locked_, valuemask::Locked); });
    connect(visible_, &QCheckBox::clicked, this, [this] { OnCheckClicked(visible_, valuemask::Visible); });
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

CDlgLineInfo::~CDlgLineInfo() = default;

CFloatEdit* CDlgLineInfo::Edit(int id) const {
    for (int i = 0; i < 4; ++i)
        if (kEndIds[i] == id)
            return ends_[i];
    return nullptr;
}

// Must run before the dialog is shown, with data and its mask filled in. It can run again for a
// new showing: the pane is created once, while the lists and the field bindings are set up afresh.
void CDlgLineInfo::InitDialog() {
    ready_ = false;
    CentreOnMainWindow(this);
    FillUnitsCombo(units_);
    units_->setCurrentIndex(data.unit);
    // Set here by hand because OnUnitChanged returns at once while ready_ is false. The Bind calls
    // below need it.
    pointsPerUnit_ = PointsPerUnit(data.unit);
    FillPatternList(styles_, 0, 208, 20);
    for (int i = 0; i < 9; ++i)
        new QListWidgetItem(QStringLiteral("Style %1").arg(i + 1), styles_);
    FillPatternList(patterns_, GetBrushPatternCount(), 246, 20);
    FillColorCombo(color_, colors_);
    // Copied first, as data.mask is cleared at the end while the tests below still need the entry
    // bits.
    const uint32_t known = data.mask;
    if (known & Style) {
        styles_->setCurrentRow(data.style - 1);
    } else {
        // An unknown style still needs a value the preview can draw, so data gets 1 while the list
        // shows no selection. No mask bit is set for it, so it does not count as a change. Pattern
        // 0 and shade 100 serve the same purpose.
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
        data.color = 0;
    color_->setCurrentIndex(data.color);
    if (!(known & LineShade))
        data.shade = 100;
    if (!caps_) {
        caps_ = new CLineCapsPane(&colors_, capsPlace_);
        auto* layout = new QVBoxLayout(capsPlace_);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(caps_);
        caps_->capsClicked = [this](const QPoint& at, bool left) { OnCapsClicked(at, left); };
    }
    caps_->SetData(data);
    edits_ = CRecordEdits();
    edits_.Bind(ends_[0], &data.leftAcross, OriginAcross, true, 0, 1000, 0.01, known & OriginAcross,
                pointsPerUnit_);
    edits_.Bind(ends_[1], &data.leftDown, OriginDown, true, 0, 1000, 0.01, known & OriginDown,
                pointsPerUnit_);
    // The right end point has no bits of its own: its across value goes under Width and its down
    // value under Height.
    edits_.Bind(ends_[2], &data.rightAcross, Width, true, 0, 1000, 0.01, known & Width, pointsPerUnit_);
    edits_.Bind(ends_[3], &data.rightDown, Height, true, 0, 1000, 0.01, known & Height, pointsPerUnit_);
    shade_->setCurrentIndex(-1);
    shade_->setEditText(known & LineShade ? QString::number(data.shade) : QString());
    width_->setCurrentIndex(-1);
    width_->setEditText(known & PenWidth ? QString::number(data.width) : QString());
    ShowCheckState(printable_, data.printable, known & valuemask::Printable);
    ShowCheckState(locked_, data.locked, known & valuemask::Locked);
    ShowCheckState(visible_, data.visible, known & valuemask::Visible);
    // The right end can be edited only when the data stands for at most one frame.
    const bool oneLine = data.frameCount <= 1;
    ends_[2]->setEnabled(oneLine);
    ends_[3]->setEnabled(oneLine);
    entryMask_ = known;
    // From here on the mask records changes. It has to be cleared before ready_ lets the handlers
    // add bits.
    data.mask = 0;
    ready_ = true;
}

int CDlgLineInfo::DoModal() {
    InitDialog();
    return RunModalDialog(*this);
}

// Marks a value as changed. The caller stores the value in data first, because the pane is given
// data here and repainted at once, not at the next pass of the event loop.
void CDlgLineInfo::Changed(uint32_t bit, bool redraw) {
    data.mask |= bit;
    if (redraw && caps_) {
        caps_->SetData(data);
        caps_->repaint();
    }
}

// Choosing the current unit again is no change and leaves the Unit bit clear.
void CDlgLineInfo::OnUnitChanged(int index) {
    if (!ready_ || index < 0 || index == data.unit)
        return;
    data.unit = index;
    pointsPerUnit_ = PointsPerUnit(index);
    data.mask |= Unit;
    // Rewriting the lengths changes the text of the edits; with ready_ off, their handler does not
    // take that for typing and mark the end points as changed.
    ready_ = false;
    // Covers the fields known on entry as well as those filled in since.
    edits_.RewriteLengths(entryMask_ | data.mask, pointsPerUnit_);
    ready_ = true;
}

// The partial state means the value is to be left alone, so returning to it withdraws the change;
// checked and unchecked both mark one.
void CDlgLineInfo::OnCheckClicked(QCheckBox* box, uint32_t bit) {
    if (!ready_)
        return;
    if (box->checkState() == Qt::PartiallyChecked)
        data.mask &= ~bit;
    else
        data.mask |= bit;
}

// The pending side must be set before the menu runs and is cleared afterwards, also when the menu
// is dismissed without a choice.
void CDlgLineInfo::OnCapsClicked(const QPoint& screenPoint, bool left) {
    const int side = left ? 0 : 1;
    QMenu* menu = capMenus_[side];
    const int current = left ? data.leftCap : data.rightCap;
    const QList<QAction*> items = menu->actions();
    for (int i = 0; i < items.size(); ++i)
        items[i]->setChecked(i == current);
    pendingSide_ = side;
    QAction* chosen = RunPopupMenu(*menu, screenPoint + QPoint(5, 5));
    if (chosen)
        OnCapCommand(chosen->data().toInt());
    pendingSide_ = -1;
}

// Ignored unless a click on the pane has named a side. The side is cleared after use, so one click
// serves one command.
void CDlgLineInfo::OnCapCommand(int id) {
    const int cap = id - kFirstCapCommand;
    if (pendingSide_ < 0 || cap < 0 || cap >= kCapCount)
        return;
    if (pendingSide_ == 0) {
        data.leftCap = cap;
        Changed(LeftSide, true);
    } else {
        data.rightCap = cap;
        Changed(RightSide, true);
    }
    pendingSide_ = -1;
}

// The box states are stored whether clicked or not; data.mask tells which of them the user
// changed. The values are taken before the base class closes the dialog with an accepted result.
void CDlgLineInfo::accept() {
    edits_.TakeShownValues(data.mask, pointsPerUnit_);
    data.printable = CheckStateOf(printable_);
    data.locked = CheckStateOf(locked_);
    data.visible = CheckStateOf(visible_);
    QDialog::accept();
}
