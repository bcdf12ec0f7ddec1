/*
 * Lets the user set a barcode's symbology, data, sizes and options, and redraws it along the way.
 * InitDialog fills the controls from spec; after that Redraw reads them back into spec and has the
 * preview paint from it, so spec is the state both share. ready_ holds that loop off while the
 * controls are being filled. A change of symbology goes through ApplySymbologyRules, which decides
 * what can be edited and the width limits. Because spec follows the edits, it still holds them
 * after Cancel and counts only once OK has closed the dialog.
 */
#include "dialogs/barcode_info_dlg.h"

#include "dbforms/numeric_edits.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/value_record.h"
#include "docmodel/barcode_draw.h"
#include "host/cp1252.h"
#include "host/draw_context.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// A mil is a thousandth of an inch and a point 1/72 inch, so one mil is 72 / 1000 points; a 13 mil
// bar comes to 0.936 points.
constexpr double kMilsToPoints = 0.072;
constexpr ColorRef kWindow = 0xFFFFFF;
constexpr ColorRef kWindowText = 0x000000;

constexpr const char* kHeights[9] = {"   1/8  inches", "   1/4  inches", "   1/2  inches",
                                     "   3/4  inches", "1         inch", "1 1/4  inches",
                                     "1 1/2  inches",  "1 3/4  inches",  "2         inches"};
constexpr const char* kGaps[5] = {"One   Bar Width", "1.5     Bar Width", "Two   Bar Widths",
                                  "2.5     Bar Widths", "Three Bar Widths"};
// The place in this list plus 1 is the symbology number kept in spec and compared with the
// kBarcode constants, so the order must follow them: "Code39" at index 6 is 7.
constexpr const char* kSymbologies[15] = {"PostNet",         "FIM A",  "FIM B",   "FIM C", "HorBars",
                                          "InterLeaved2of5", "Code39", "Code128", "UPC A", "UPC E",
                                          "EAN 13",          "EAN 8",  "ISBN",    "ISSN",  "CodeBar"};

struct CheckRow {
    int id;
    const char* text;
};
// checks_, kCheckEnables and the flags arrays in InitDialog and ReadSpec are matched to this list
// by index alone. A row moved here has to move in those too, or a box would set another box's
// option.
constexpr CheckRow kChecks[6] = {{1296, "Human Readable Text"}, {1193, "Prnt System Number"},
                                 {1194, "Print Check Char"},    {1195, "Print Start/End Char"},
                                 {1186, "Print check symbol"},  {1187, "Bearers"}};

// What each symbology lets the user set.
enum Enables : uint32_t {
    kData = 1,
    kHuman = 2,
    kHeight = 4,
    kWidth = 8,
    kAdjust = 0x10,
    kBearers = 0x20,
    kGap = 0x40,
    kStartEnd = 0x80,
    kCheckSymbol = 0x100,
    kSystem = 0x200,
    kCheckChar = 0x400,
};
constexpr uint32_t kSized = kData | kHuman | kHeight | kWidth | kAdjust;

// Answers with the controls a symbology leaves open, as a set of Enables bits. The FIM marks give
// 0, which shuts off data, sizes and check boxes alike. The EAN codes, ISBN and ISSN have no case
// of their own and take the default; the attachment list of ISBN is handled in
// ApplySymbologyRules.
uint32_t EnabledFor(int symbology) {
    switch (symbology) {
    case kBarcodePostnet: return kData;
    case kBarcodeFimA:
    case kBarcodeFimB:
    case kBarcodeFimC: return 0;
    case kBarcodeHorizontalBars: return kHeight;
    case kBarcodeInterleaved2of5: return kSized | kBearers;
    case kBarcodeCodabar: return kSized;
    case kBarcodeCode39: return kSized | kGap | kStartEnd | kCheckSymbol;
    case kBarcodeCode128: return kSized | kCheckSymbol;
    case kBarcodeUpcA:
    case kBarcodeUpcE: return kSized | kSystem | kCheckChar;
    default: return kSized;
    }
}

// The check boxes' enabling bits in the order of kChecks.
constexpr uint32_t kCheckEnables[6] = {kHuman, kSystem, kCheckChar, kStartEnd, kCheckSymbol, kBearers};

// A range test, so it relies on the symbologies from UPC A to ISSN being numbered in one run. In
// the order of kSymbologies that takes in the UPC and EAN codes, ISBN and ISSN, and leaves CodeBar
// out.
bool UsesRetailWidths(int symbology) { return symbology >= kBarcodeUpcA && symbology <= kBarcodeIssn; }

QComboBox* MakeList(QWidget* parent, int id, const char* const* items, int count) {
    auto* combo = new QComboBox(parent);
    SetControlId(combo, id);
    for (int i = 0; i < count; ++i)
        combo->addItem(QString::fromLatin1(items[i]));
    return combo;
}

// Control ids.
constexpr int kDataId = 1185;
constexpr int kBarWidthId = 1615;
constexpr int kAdjustId = 1616;
constexpr int kGapLabelId = 1292;
constexpr int kPreviewPlaceId = 1000;
constexpr int kHeightId = 1192;
constexpr int kWidthArrowsId = 1412;
constexpr int kAdjustArrowsId = 1414;
constexpr int kCharGapId = 1189;
constexpr int kSymbologyId = 1190;
constexpr int kAttachmentId = 1294;

}  // namespace

CBarcodePreview::CBarcodePreview(CDlgBarcodeInfo* dialog, QWidget* parent)
    : QWidget(parent), dialog_(dialog) {
    setObjectName(QStringLiteral("id4096"));
    setMinimumSize(240, 110);
}

// Measures the barcode at the origin first, then moves it to the middle of the image and draws it.
// It works on a copy, because the scaled widths and the screen position must not reach the spec
// that the dialog hands back.
void CBarcodePreview::Render(QImage& image) {
    image.fill(Qt::white);
    host::DrawContext dc(image);
    BarcodeSpec spec = dialog_->spec;
    // What the bars lose the spaces gain, so the pitch stays the same. With 13 mils and an
    // adjustment of -2 the bars become 11 mils and the spaces 15, still 26 for a pair.
    spec.narrowWidth = (spec.narrowWidth + spec.barWidthAdjust) * kMilsToPoints;
    spec.spaceWidth = (spec.spaceWidth - spec.barWidthAdjust) * kMilsToPoints;
    spec.angle = 0;
    // A 12-point font on the screen.
    spec.textSize = 16;
    host::FontSpec font;
    font.height = -16;
    font.weight = 400;
    std::strcpy(font.face, "Arial");
    dc.setFont(font);
    dc.setTextColor(kWindowText);
    dc.setBkColor(kWindow);
    dc.setBrush(host::Brush::solid(kWindowText));
    spec.x = 0;
    spec.y = 0;
    spec.centreX = 0;
    spec.centreY = 0;
    Rect bounds;
    CalcBarcodeBounds(dc, &spec, &bounds, 1, 1);
    // Taking off bounds.left makes up for a barcode whose bounds don't start at its origin. In an
    // image 240 wide, with bounds from -10 to 90, x is (240 - 100) / 2 + 10 = 80, which puts the
    // left edge at 70 and the right at 170.
    spec.x = (image.width() - (bounds.right - bounds.left)) / 2 - bounds.left;
    spec.y = (image.height() - (bounds.bottom - bounds.top)) / 2 - bounds.top;
    spec.centreX = spec.x;
    spec.centreY = spec.y;
    DrawBarcode(dc, spec, 1, 1);
}

void CBarcodePreview::paintEvent(QPaintEvent*) {
    QImage image(size(), QImage::Format_RGB32);
    Render(image);
    QPainter(this).drawImage(0, 0, image);
}

CDlgBarcodeInfo::CDlgBarcodeInfo(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Barcode Info"));
    // Made in the order of their rows, which Tab follows; each number's
    // arrows come right after it.
    symbology_ = MakeList(this, kSymbologyId, kSymbologies, 15);
    data_ = new QLineEdit(this);
    SetControlId(data_, kDataId);
    data_->setMaxLength(255);
    dataLabel_ = new QLabel(QStringLiteral("Data :"), this);
    height_ = MakeList(this, kHeightId, kHeights, 9);
    charGap_ = MakeList(this, kCharGapId, kGaps, 5);
    const char* attachments[2] = {"978", "979"};
    attachment_ = MakeList(this, kAttachmentId, attachments, 2);
    barWidth_ = new CIntEdit(this);
    SetControlId(barWidth_, kBarWidthId);
    barWidth_->SetControlId(kBarWidthId);
    widthArrows_ = MakeStepArrows(this, kWidthArrowsId, [this](int direction) { StepBarWidth(direction); });
    adjust_ = new CFloatEdit(this);
    SetControlId(adjust_, kAdjustId);
    adjust_->SetControlId(kAdjustId);
    adjust_->format = "%.1f";
    adjustArrows_ =
        MakeStepArrows(this, kAdjustArrowsId, [this](int direction) { StepAdjustment(direction); });
    gapLabel_ = new QLabel(QStringLiteral("Char Gap :"), this);
    SetControlId(gapLabel_, kGapLabelId);
    for (int i = 0; i < 6; ++i) {
        checks_[i] = new QCheckBox(QString::fromLatin1(kChecks[i].text), this);
        SetControlId(checks_[i], kChecks[i].id);
        connect(checks_[i], &QCheckBox::clicked, this, [this] { Redraw(); });
    }
    previewPlace_ = new QGroupBox(this);
    SetControlId(previewPlace_, kPreviewPlaceId);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok_, kOkId);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel_, kCancelId);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Bar Code :"), this), 0, 0);
    grid->addWidget(symbology_, 0, 1);
    grid->addWidget(dataLabel_, 1, 0);
    grid->addWidget(data_, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Bar Height :"), this), 2, 0);
    grid->addWidget(height_, 2, 1);
    grid->addWidget(gapLabel_, 3, 0);
    // The attachment combo takes the char gap combo's place.
    grid->addWidget(charGap_, 3, 1);
    grid->addWidget(attachment_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Bar Width :"), this), 4, 0);
    auto* width = new QHBoxLayout;
    width->setSpacing(0);
    width->addWidget(barWidth_);
    width->addWidget(widthArrows_);
    width->addWidget(new QLabel(QStringLiteral("mils"), this));
    grid->addLayout(width, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Adjust Width:"), this), 5, 0);
    auto* adjust = new QHBoxLayout;
    adjust->setSpacing(0);
    adjust->addWidget(adjust_);
    adjust->addWidget(adjustArrows_);
    adjust->addWidget(new QLabel(QStringLiteral("mils"), this));
    grid->addLayout(adjust, 5, 1);
    auto* checks = new QVBoxLayout;
    for (QCheckBox* check : checks_)
        checks->addWidget(check);
    grid->addLayout(checks, 2, 2, 4, 2);
    grid->addWidget(previewPlace_, 6, 0, 1, 4);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 4, 7, 1);

    // ApplySymbologyRules doesn't look at ready_ itself, so the test is made here; otherwise
    // choosing the item in InitDialog would run the rules before the other controls are filled.
    connect(symbology_, &QComboBox::currentIndexChanged, this, [this] {
        if (ready_)
            ApplySymbologyRules();
    });
    for (QComboBox* combo : {height_, charGap_, attachment_})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { Redraw(); });
    connect(data_, &QLineEdit::textChanged, this, [this] { Redraw(); });
    connect(barWidth_, &CFilteredEdit::yubEditChanged, this, [this] { OnBarWidthChanged(); });
    connect(adjust_, &CFilteredEdit::yubEditChanged, this, [this] {
        if (!ready_)
            return;
        // A half-typed number outside the range leaves the preview as it is.
        const double value = adjust_->GetFloatValue();
        if (value >= adjust_->Minimum() && value <= adjust_->Maximum())
            Redraw();
    });
    barWidth_->installEventFilter(this);
    adjust_->installEventFilter(this);
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

QCheckBox* CDlgBarcodeInfo::Check(int id) const {
    for (int i = 0; i < 6; ++i)
        if (kChecks[i].id == id)
            return checks_[i];
    return nullptr;
}

// std::clamp needs a low bound that isn't above the high one, so minimum must be 0 or less; the
// callers pass minus half a bar width. Clearing the modified flag keeps a number set by the
// program from passing for one the user typed.
void CDlgBarcodeInfo::SetAdjustRange(double minimum, double value) {
    adjust_->SetFloatValueRange(std::clamp(value, minimum, 0.0), minimum, 0, 1, 5, 0);
    adjust_->setModified(false);
}

void CDlgBarcodeInfo::InitDialog() {
    // Setting the lists and the data text below sends their change signals. With ready_ off these
    // stop short of ReadSpec, which would otherwise overwrite spec from controls that aren't
    // filled yet.
    ready_ = false;
    barWidth_->SetIntValueRange(int32_t(spec.narrowWidth), 4, 50, 1, 2, 0);
    SetAdjustRange(-spec.narrowWidth / 2, spec.barWidthAdjust);
    // Prefix 1 picks the first attachment and 2 the second. Any other value leaves the list
    // without a choice, index -1, which ReadSpec stores as 0.
    attachment_->setCurrentIndex(spec.isbnPrefix >= 1 && spec.isbnPrefix <= 2 ? spec.isbnPrefix - 1 : -1);
    int heightItem = 0;
    for (int i = 0; i < 9; ++i)
        if (kBarHeights[i] == spec.barHeight)
            heightItem = i;
    height_->setCurrentIndex(heightItem);
    const int gap = int(spec.charGap) - 1;
    charGap_->setCurrentIndex(gap >= 0 && gap < 5 ? gap : 0);
    symbology_->setCurrentIndex(spec.symbology >= 1 && spec.symbology <= 15 ? spec.symbology - 1 : 0);
    const uint8_t flags[6] = {spec.showText,      spec.showSystemDigit, spec.showCheckDigit,
                              spec.showStartStop, spec.addCheckChar,    spec.bearerBars};
    for (int i = 0; i < 6; ++i)
        checks_[i]->setChecked(flags[i] != 0);
    // spec.data is a counted string: byte 0 holds the length and the text starts at byte 1, so the
    // length is passed along and no ending zero is looked for.
    data_->setText(host::FromCp1252(std::string(reinterpret_cast<const char*>(spec.data + 1), spec.data[0])));
    if (!preview_) {
        preview_ = new CBarcodePreview(this, previewPlace_);
        auto* layout = new QVBoxLayout(previewPlace_);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(preview_);
    }
    ready_ = true;
    ApplySymbologyRules();
}

int CDlgBarcodeInfo::DoModal() {
    InitDialog();
    // The data is what a user comes to type, below the symbology.
    if (data_->isEnabled())
        data_->setFocus();
    return RunModalDialog(*this);
}

void CDlgBarcodeInfo::BarWidthRange(int32_t* minimum, int32_t* maximum) const {
    const bool retail = UsesRetailWidths(symbology_->currentIndex() + 1);
    *minimum = retail ? 5 : 4;
    *maximum = retail ? 26 : 50;
}

// Fits the controls to the chosen symbology. Those that don't apply are disabled but not emptied,
// and ReadSpec still reads them, so a check box ticked for Code39 is still ticked after a turn
// through FIM A.
void CDlgBarcodeInfo::ApplySymbologyRules() {
    const int symbology = symbology_->currentIndex() + 1;
    const bool isbn = symbology == kBarcodeIsbn;
    gapLabel_->setText(QString::fromLatin1(isbn ? "Attachment :" : "Char Gap :"));
    charGap_->setVisible(!isbn);
    attachment_->setVisible(isbn);
    if (isbn && attachment_->currentIndex() < 0)
        attachment_->setCurrentIndex(0);
    const uint32_t on = EnabledFor(symbology);
    data_->setEnabled(on & kData);
    dataLabel_->setVisible(on & kData);
    height_->setEnabled(on & kHeight);
    for (QWidget* w : {static_cast<QWidget*>(barWidth_), widthArrows_})
        w->setEnabled(on & kWidth);
    for (QWidget* w : {static_cast<QWidget*>(adjust_), adjustArrows_})
        w->setEnabled(on & kAdjust);
    charGap_->setEnabled(on & kGap);
    attachment_->setEnabled(isbn);
    for (int i = 0; i < 6; ++i)
        checks_[i]->setEnabled(on & kCheckEnables[i]);
    int32_t minimum = 0, maximum = 0;
    BarWidthRange(&minimum, &maximum);
    // A width the new symbology doesn't allow moves to the nearest limit: going from Code39 at 40
    // mils to UPC A leaves 26, and 4 mils becomes 5.
    const int32_t width = std::clamp(barWidth_->GetIntValue(), minimum, maximum);
    barWidth_->SetIntValueRange(width, minimum, maximum, 1, 2, 0);
    barWidth_->setModified(false);
    // The adjustment may go down to half the bar width last read.
    const double lowest = -spec.narrowWidth / 2;
    SetAdjustRange(lowest, std::max(adjust_->GetFloatValue(), lowest));
    Redraw();
}

void CDlgBarcodeInfo::ReadSpec() {
    spec.narrowWidth = barWidth_->GetIntValue();
    spec.barWidthAdjust = adjust_->GetFloatValue();
    spec.symbology = int16_t(symbology_->currentIndex() + 1);
    spec.isbnPrefix = uint8_t(attachment_->currentIndex() + 1);
    // The cut comes after the conversion to bytes, so that the count fits into data[0] and the
    // copy ends at data[255] at the latest.
    const std::string text = host::ToCp1252(data_->text()).substr(0, 255);
    spec.data[0] = uint8_t(text.size());
    std::memcpy(spec.data + 1, text.data(), text.size());
    spec.spaceWidth = spec.narrowWidth;
    spec.barHeight = kBarHeights[std::max(height_->currentIndex(), 0)];
    spec.charGap = std::max(charGap_->currentIndex(), 0) + 1;
    uint8_t* flags[6] = {&spec.showText,      &spec.showSystemDigit, &spec.showCheckDigit,
                         &spec.showStartStop, &spec.addCheckChar,    &spec.bearerBars};
    for (int i = 0; i < 6; ++i)
        *flags[i] = checks_[i]->isChecked() ? 1 : 0;
}

void CDlgBarcodeInfo::Redraw() {
    if (!ready_)
        return;
    ReadSpec();
    if (preview_)
        preview_->repaint();
}

// A new width puts the adjustment at the bottom of its new range. The half is taken in whole mils:
// 13 / 2 is 6, so the range runs from -6 to 0 and the box gets -6. A width outside the limits,
// such as the 1 typed on the way to 13, changes nothing yet.
void CDlgBarcodeInfo::OnBarWidthChanged() {
    if (!ready_)
        return;
    const int32_t width = barWidth_->GetIntValue();
    int32_t minimum = 0, maximum = 0;
    BarWidthRange(&minimum, &maximum);
    if (width < minimum || width > maximum)
        return;
    const double lowest = -double(width / 2);
    SetAdjustRange(lowest, lowest);
    Redraw();
}

// The typed text is settled before the step, as it is when the focus leaves the box. A successful
// step then takes the same path as a typed width, so it resets the adjustment too.
void CDlgBarcodeInfo::StepBarWidth(int direction) {
    barWidth_->ValidateOnExit();
    if (barWidth_->StepIntValue(direction))
        OnBarWidthChanged();
}

void CDlgBarcodeInfo::StepAdjustment(int direction) {
    adjust_->ValidateOnExit();
    if (adjust_->StepFloatValue(direction))
        Redraw();
}

// Watches the two number boxes for the loss of focus and settles their text before the preview is
// drawn again. The event goes on to the base class instead of being swallowed here, so the box can
// still handle it.
bool CDlgBarcodeInfo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && (watched == barWidth_ || watched == adjust_)) {
        static_cast<CFilteredEdit*>(watched)->ValidateOnExit();
        Redraw();
    }
    return QDialog::eventFilter(watched, event);
}

// Enter can press the default OK button while the focus is still in a number box. No FocusOut has
// come then, so the boxes are settled here before they are read for the last time.
void CDlgBarcodeInfo::accept() {
    barWidth_->ValidateOnExit();
    adjust_->ValidateOnExit();
    ReadSpec();
    QDialog::accept();
}
