/*
 * Shows a label preferences record in controls and reads it back with range checks. The
 * constructor only builds and connects the controls; DoModal fills them from prefs, so the caller
 * sets prefs before calling it. TakeControls is the way back, used by both OK and "Make Default",
 * and it changes prefs either completely or not at all. The guide colour is the exception: it has
 * no value in a control, so OnGuideColor writes it to prefs as soon as it is chosen.
 */
#include "dialogs/preferences_dlg.h"

#include "dialogs/data_exchange.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/pickers.h"
#include "dialogs/swatch_drawing.h"
#include "dialogs/value_record.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "platform/file_error_once.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>

namespace {

constexpr int kQuoteBandWidth = 34;
constexpr int kQuoteBandHeight = 19;
constexpr int kQuoteStyles = 8;
// The six number edits have consecutive ids from here, 1225 to 1230, and NumberEdit turns an id
// into an array index by subtraction.
constexpr int kFirstNumberEdit = 1225;

// Our picture of the quote pairs: one band per item, black on white.
QImage QuoteStrip() {
    // The order is that of prefs.quoteStyle, which is stored as the item's index: 0 is the first
    // pair, 3 the pair of double angle marks. Reordering the pairs would change what a stored
    // style means.
    static const char16_t* const kPairs[kQuoteStyles] = {
        u"\u201C  \u201D", u"\u201D  \u201D", u"\u201E  \u201C", u"\u00AB  \u00BB",
        u"\u00BB  \u00AB", u"(     )",        u"[     ]",        u"{     }"};
    // The strip is 34 x 152 pixels, 19 for each of 8 styles; band i starts at y = 19 * i, so style
    // 3 covers rows 57 to 75. InitDialog passes the same sizes to the combo box.
    QImage strip(kQuoteBandWidth, kQuoteBandHeight * kQuoteStyles, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    painter.setPen(Qt::black);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    painter.setFont(font);
    for (int i = 0; i < kQuoteStyles; ++i)
        painter.drawText(QRect(0, i * kQuoteBandHeight, kQuoteBandWidth, kQuoteBandHeight), Qt::AlignCenter,
                         QString::fromUtf16(kPairs[i]));
    return strip;
}

QCheckBox* MakeCheck(QWidget* parent, int id, const char* text) {
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    SetControlId(box, id);
    return box;
}

QRadioButton* MakeRadio(QWidget* parent, int id, const char* text) {
    auto* radio = new QRadioButton(QString::fromLatin1(text), parent);
    SetControlId(radio, id);
    return radio;
}

QLineEdit* MakeNumber(QWidget* parent, int id) {
    auto* edit = new QLineEdit(parent);
    SetControlId(edit, id);
    // The validator holds typing to an optional minus and digits, but it lets an empty text or a
    // lone "-" stand and knows no range, so ReadNumber still has to check. It is a child of the
    // edit and is deleted with it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), edit));
    return edit;
}

// The range is checked only after the text has been converted, and the field is written only when
// both steps succeed.
bool ReadNumber(QLineEdit* edit, int32_t* field, int32_t minimum, int32_t maximum) {
    int32_t value = 0;
    if (!ExchangeInt(edit, &value) || !CheckIntRange(edit, value, minimum, maximum))
        return false;
    *field = value;
    return true;
}

// Control ids.
constexpr int kSpeedId = 1170;
constexpr int kColorButtonId = 1173;
constexpr int kQuotesId = 1179;
constexpr int kHorizontalUnitId = 1180;
constexpr int kVerticalUnitId = 1181;
constexpr int kMakeDefaultId = 1169;
constexpr int kAutosaveId = 1171;
constexpr int kMinutesId = 1172;
constexpr int kSmartQuotesId = 1178;
constexpr int kForceJustifyId = 1174;
constexpr int kJustifyId = 1175;
constexpr int kTextWrapId = 1231;
constexpr int kHyphenationId = 1177;
constexpr int kGuidesInBackId = 1182;
constexpr int kSavePageScaleId = 1183;
constexpr int kPictureIntoDocumentId = 1184;

}  // namespace

CDlgPreferences::CDlgPreferences(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Preferences"));
    speed_ = new QSlider(Qt::Horizontal, this);
    SetControlId(speed_, kSpeedId);
    autosave_ = MakeCheck(this, kAutosaveId, "Auto Save");
    minutes_ = MakeNumber(this, kMinutesId);
    colorButton_ = new QPushButton(this);
    SetControlId(colorButton_, kColorButtonId);
    colorButton_->setFixedSize(48, 24);
    smartQuotes_ = MakeCheck(this, kSmartQuotesId, "Smart Quotes");
    quotes_ = new CBitmapStripCombo(this);
    SetControlId(quotes_, kQuotesId);
    forceJustify_ = MakeRadio(this, kForceJustifyId, "Force justify alignment");
    justify_ = MakeRadio(this, kJustifyId, "Justify alignment ");
    textWrap_ = MakeRadio(this, kTextWrapId, "Text Wrap");
    hyphenation_ = MakeRadio(this, kHyphenationId, "Hyphenation");
    // Qt treats radio buttons with the same parent as one exclusive set. These four share the
    // dialog as parent, so without the two groups a choice in one pair would clear the other pair.
    auto* justifyGroup = new QButtonGroup(this);
    justifyGroup->addButton(forceJustify_);
    justifyGroup->addButton(justify_);
    auto* lineEndGroup = new QButtonGroup(this);
    lineEndGroup->addButton(textWrap_);
    lineEndGroup->addButton(hyphenation_);
    guidesInBack_ = MakeCheck(this, kGuidesInBackId, "Guides in Back");
    savePageScale_ = MakeCheck(this, kSavePageScaleId, "Save Page Scale");
    pictureIntoDocument_ = MakeCheck(this, kPictureIntoDocumentId, "Picture into document");
    // The index into numbers_ has the same meaning in the labels below, in InitDialog's values and
    // in TakeControls' limits and fields; a change of order has to be made in all of them.
    for (int i = 0; i < 6; ++i)
        numbers_[i] = MakeNumber(this, kFirstNumberEdit + i);
    horizontalUnit_ = new QComboBox(this);
    SetControlId(horizontalUnit_, kHorizontalUnitId);
    verticalUnit_ = new QComboBox(this);
    SetControlId(verticalUnit_, kVerticalUnitId);
    makeDefault_ = new QPushButton(QStringLiteral("Make Default"), this);
    SetControlId(makeDefault_, kMakeDefaultId);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok_, kOkId);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel_, kCancelId);

    auto* grid = new QGridLayout(this);
    int row = 0;
    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(new QLabel(QStringLiteral("Slow"), this));
    speedRow->addWidget(speed_);
    speedRow->addWidget(new QLabel(QStringLiteral("Fast"), this));
    grid->addLayout(speedRow, row++, 0, 1, 4);
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(autosave_);
    saveRow->addWidget(new QLabel(QStringLiteral("Every"), this));
    saveRow->addWidget(minutes_);
    saveRow->addWidget(new QLabel(QStringLiteral("minutes"), this));
    grid->addLayout(saveRow, row++, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Guide"), this), row, 0);
    grid->addWidget(colorButton_, row, 1);
    grid->addWidget(smartQuotes_, row, 2);
    // The last widget of a grid row advances the row counter, so the widgets before it must use
    // plain row.
    grid->addWidget(quotes_, row++, 3);
    grid->addWidget(forceJustify_, row, 0, 1, 2);
    grid->addWidget(textWrap_, row++, 2, 1, 2);
    grid->addWidget(justify_, row, 0, 1, 2);
    grid->addWidget(hyphenation_, row++, 2, 1, 2);
    grid->addWidget(guidesInBack_, row, 0);
    grid->addWidget(savePageScale_, row, 1);
    grid->addWidget(pictureIntoDocument_, row++, 2, 1, 2);
    const char* labels[6] = {"Smallcaps",  "Superscript",      "Subscript",
                             "Tabs Width", "Pasteboard Width", "Pasteboard Height"};
    for (int i = 0; i < 6; ++i) {
        // Two label and edit pairs go on each row: for i = 3, "Tabs Width", the label lands in row
        // + 1, column 2, and its edit in column 3.
        grid->addWidget(new QLabel(QString::fromLatin1(labels[i]), this), row + i / 2, (i % 2) * 2);
        grid->addWidget(numbers_[i], row + i / 2, (i % 2) * 2 + 1);
    }
    // Six fields at two to a row have used three rows.
    row += 3;
    grid->addWidget(new QLabel(QStringLiteral("Horisontal Measure :"), this), row, 0);
    grid->addWidget(horizontalUnit_, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Vertical Measure :"), this), row, 2);
    grid->addWidget(verticalUnit_, row++, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(makeDefault_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    grid->addLayout(buttons, row, 0, 1, 4);

    // The clicked signal comes from the user's action and not from setChecked, which is why
    // InitDialog calls UpdateEnabling itself.
    connect(autosave_, &QCheckBox::clicked, this, [this] { UpdateEnabling(); });
    connect(smartQuotes_, &QCheckBox::clicked, this, [this] { UpdateEnabling(); });
    connect(colorButton_, &QPushButton::clicked, this, [this] { OnGuideColor(); });
    connect(makeDefault_, &QPushButton::clicked, this, [this] { OnMakeDefault(); });
    // The call goes to this class's accept, so a refused number keeps the dialog open.
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

QCheckBox* CDlgPreferences::Check(int id) const {
    // The numbers repeat the control id constants above, as they do in Radio and for the minutes
    // in NumberEdit; an id changed there must be changed here too. An unknown id gives null.
    switch (id) {
    case 1171: return autosave_;
    case 1178: return smartQuotes_;
    case 1182: return guidesInBack_;
    case 1183: return savePageScale_;
    case 1184: return pictureIntoDocument_;
    default: return nullptr;
    }
}

QLineEdit* CDlgPreferences::NumberEdit(int id) const {
    if (id == 1172)
        return minutes_;
    // For example, 1228 gives numbers_[3], the tab width; an id outside 1225 to 1230 gives null.
    return id >= kFirstNumberEdit && id < kFirstNumberEdit + 6 ? numbers_[id - kFirstNumberEdit] : nullptr;
}

QRadioButton* CDlgPreferences::Radio(int id) const {
    switch (id) {
    case 1174: return forceJustify_;
    case 1175: return justify_;
    case 1231: return textWrap_;
    case 1177: return hyphenation_;
    default: return nullptr;
    }
}

int CDlgPreferences::DoModal() {
    // The controls are filled again on each run, so they start from prefs and not from what an
    // earlier run left in them.
    InitDialog();
    return RunModalDialog(*this);
}

void CDlgPreferences::InitDialog() {
    // The unit lists must be filled before an index is set, because an empty combo box has no item
    // to select.
    FillUnitsCombo(horizontalUnit_);
    FillUnitsCombo(verticalUnit_);
    horizontalUnit_->setCurrentIndex(prefs.horizontalUnit);
    verticalUnit_->setCurrentIndex(prefs.verticalUnit);
    // A speed outside the slider's range (the file's 32) shows at the end.
    speed_->setRange(kScrollSpeedMin, kScrollSpeedMax);
    speed_->setValue(prefs.scrollSpeed);
    ShowGuideColor();
    quotes_->clear();
    // The items carry no text, as their pictures come from the strip, but they must exist before
    // the style can be selected by index.
    for (int i = 0; i < kQuoteStyles; ++i)
        quotes_->addItem(QString());
    quotes_->Setup(QuoteStrip(), kQuoteStyles, kQuoteBandWidth, kQuoteBandHeight);
    quotes_->setCurrentIndex(prefs.quoteStyle);
    autosave_->setChecked(prefs.autosaveOn != 0);
    smartQuotes_->setChecked(prefs.smartQuotes != 0);
    guidesInBack_->setChecked(prefs.guidesInBack != 0);
    savePageScale_->setChecked(prefs.savePageScale != 0);
    pictureIntoDocument_->setChecked(prefs.pictureIntoDocument != 0);
    (prefs.justifyMode == 0 ? forceJustify_ : justify_)->setChecked(true);
    (prefs.lineEndMode == 0 ? textWrap_ : hyphenation_)->setChecked(true);
    minutes_->setText(QString::number(prefs.autosaveMinutes));
    // Same order as numbers_ and its labels.
    const int32_t values[6] = {prefs.smallCapsPercent,       prefs.superscriptPercent,
                               prefs.subscriptPercent,       prefs.tabWidth,
                               prefs.pasteboardWidthPercent, prefs.pasteboardHeightPercent};
    for (int i = 0; i < 6; ++i)
        numbers_[i]->setText(QString::number(values[i]));
    UpdateEnabling();
}

void CDlgPreferences::UpdateEnabling() {
    // Disabling only stops input. TakeControls still reads both controls, so the quote style and
    // the minutes are kept while their switches are off.
    quotes_->setEnabled(smartQuotes_->isChecked());
    minutes_->setEnabled(autosave_->isChecked());
}

void CDlgPreferences::ShowGuideColor() {
    // The 48 x 24 button leaves a swatch of 38 x 14 pixels; the lower limit of 1 x 1 keeps the
    // pixmap from being empty if the button is made smaller.
    const QSize size = colorButton_->size() - QSize(10, 10);
    QPixmap picture(size.expandedTo(QSize(1, 1)));
    picture.fill(ColorFromRef(prefs.guideColor));
    colorButton_->setIcon(picture);
    colorButton_->setIconSize(picture.size());
}

void CDlgPreferences::OnGuideColor() {
    const QColor chosen = host::Ui().chooseColor(ColorFromRef(prefs.guideColor));
    // An invalid colour means that none was chosen, and prefs stays as it was.
    if (!chosen.isValid())
        return;
    prefs.guideColor = RefFromColor(chosen);
    ShowGuideColor();
}

bool CDlgPreferences::TakeControls(LabelPrefs* into) {
    // The work is done on a copy, so a number refused halfway leaves the caller's record
    // untouched. The copy also carries over what no control holds, such as the guide colour.
    LabelPrefs p = *into;
    p.scrollSpeed = speed_->value();
    const int32_t minimums[6] = {kTextPercentMin, kTextPercentMin, kTextPercentMin, kTabWidthMin, 0, 0};
    const int32_t maximums[6] = {kTextPercentMax, kTextPercentMax,       kTextPercentMax,
                                 kTabWidthMax,    kPasteboardPercentMax, kPasteboardPercentMax};
    int32_t* fields[6] = {&p.smallCapsPercent, &p.superscriptPercent,     &p.subscriptPercent,
                          &p.tabWidth,         &p.pasteboardWidthPercent, &p.pasteboardHeightPercent};
    // Stops at the first refused number, so the later ones are not checked in that round.
    for (int i = 0; i < 6; ++i)
        if (!ReadNumber(numbers_[i], fields[i], minimums[i], maximums[i]))
            return false;
    if (!ReadNumber(minutes_, &p.autosaveMinutes, 0, kAutosaveMinutesMax))
        return false;
    p.horizontalUnit = horizontalUnit_->currentIndex();
    p.verticalUnit = verticalUnit_->currentIndex();
    p.autosaveOn = autosave_->isChecked() ? 1 : 0;
    p.smartQuotes = smartQuotes_->isChecked() ? 1 : 0;
    p.guidesInBack = guidesInBack_->isChecked() ? 1 : 0;
    p.savePageScale = savePageScale_->isChecked() ? 1 : 0;
    p.pictureIntoDocument = pictureIntoDocument_->isChecked() ? 1 : 0;
    // InitDialog shows 0 as the first radio button and any other value as the second, so a mode
    // comes back as 0 or 1.
    p.justifyMode = forceJustify_->isChecked() ? 0 : 1;
    p.lineEndMode = textWrap_->isChecked() ? 0 : 1;
    // The flag is derived from the mode and always its opposite: "Text Wrap" gives lineEndMode 0
    // and textWrap 1, "Hyphenation" gives 1 and 0. Code that sets one must set the other.
    p.textWrap = p.lineEndMode == 0 ? 1 : 0;
    p.quoteStyle = quotes_->currentIndex();
    *into = p;
    return true;
}

void CDlgPreferences::OnMakeDefault() {
    // Takes the controls into prefs as well, so the record written to the file and the one in the
    // dialog agree; a refused number means that nothing is written.
    if (!TakeControls(&prefs))
        return;
    // A default that did not reach the file must not look stored.
    const int32_t code = WriteLabelPrefs(prefs);
    ShowFileErrorAlert(code);
    LabelPrefsFileAlert().Shown(code);
}

void CDlgPreferences::accept() {
    if (!TakeControls(&prefs))
        return;
    QDialog::accept();
}
