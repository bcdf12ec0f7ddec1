/*
 * Shows and changes the font, size, colour, shade and style of text, with a sample line. DoModal
 * loads data into the controls, and what the user does is written back there with bits in
 * data.mask, the record of which attributes were chosen. The sample draws from the same data
 * through a pointer, so Redraw only has to invalidate it. While the dialog is open data.font is an
 * index into the font catalogue; accept turns it back into a number of the document's font table,
 * so data is ready for use only after OK.
 */
#include "dialogs/char_info_dlg.h"

#include "dialogs/font_combo_box.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/pickers.h"
#include "dialogs/value_record.h"
#include "docmodel/color_table.h"
#include "docmodel/doc_font_table.h"
#include "docmodel/font_catalog.h"
#include "editor/labels_doc.h"
#include "host/draw_context.h"
#include "platform/strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kBoxIds[kCharStyleBoxes] = {1278, 1279, 1280, 1281, 1287, 1288, 1286, 1285, 1284, 1282, 1283};
constexpr const char* kBoxTexts[kCharStyleBoxes] = {"Plain",      "Bold",      "Italic",     "Underlined",
                                                    "Outlined",   "Shadowed",  "Condensed",  "Extended",
                                                    "Small Caps", "Subscript", "Superscript"};
constexpr int16_t kBlack = 15;
constexpr int16_t kSampleSize = 12;
constexpr int kSampleInset = 10;

// A whole number typed into a size or shade box, held to its range; an
// empty box stays mixed.
int16_t ReadBoxNumber(const QComboBox* box, int16_t low, int16_t high) {
    // strtol stops at the first character that can't belong to the number, so "12.5" reads as 12,
    // and text without digits reads as 0 and is then raised to low if need be. The range is
    // applied while the value is still a long, since 70000 wouldn't survive the cut to 16 bits.
    const std::string text = box->currentText().trimmed().toStdString();
    if (text.empty())
        return kCharMixed;
    const long read = std::strtol(text.c_str(), nullptr, 10);
    return int16_t(std::clamp<long>(read, low, high));
}

// Control ids.
constexpr int kSampleId = 1000;

}  // namespace

bool IsMixedCharValue(int32_t value) { return value == kCharMixed || value == kCharMixedAlt; }

// ---- sample ----

CCharSample::CCharSample(QWidget* parent) : host::SurfaceWidget(parent) { setMinimumSize(220, 60); }

// Keeps a pointer to data, not a copy, so later changes show at the next paint. The data must
// therefore live as long as the sample can be painted.
void CCharSample::Setup(CLabelsDoc* document, const CharInfoData* data, const char* text) {
    document_ = document;
    data_ = data;
    text_ = text;
    invalidateAll();
}

// Mixed values have no single look, so the sample falls back on fixed ones: colour kBlack, shade
// 100, size 12 and, for a font index out of range such as -1, the first font of the catalogue.
// Without a document or data only the background is filled.
void CCharSample::drawSurface(host::DrawContext& dc, const host::Region&) {
    const Rect client{0, 0, width(), height()};
    const QColor window = palette().color(QPalette::Base);
    dc.fillRect(client, host::Brush::solid(MakeColorRef(uint8_t(window.red()), uint8_t(window.green()),
                                                        uint8_t(window.blue()))));
    if (!document_ || !data_)
        return;
    const CharInfoData& d = *data_;
    const int16_t color = IsMixedCharValue(d.color) ? kBlack : d.color;
    const int16_t shade = IsMixedCharValue(d.shade) ? 100 : d.shade;
    ColorRef ink = 0;
    document_->ColorTable()->GetTintedColor(&ink, color, shade);

    host::FontSpec font;
    const CFontCatalog& catalog = GlobalFontCatalog();
    const int32_t index = d.font >= 0 && d.font < catalog.GetCount() ? d.font : 0;
    catalog.FillLogFont(index, host::charset::Default, font);
    // The face itself, so that the sample shows the chosen font.
    std::string face;
    catalog.GetFaceName(index, face);
    CopyToField(font.face, face.c_str());
    const int16_t size = IsMixedCharValue(d.size) ? kSampleSize : d.size;
    // Points become pixels here: size 12 at 96 dots per inch is 12 * 96 / 72 = 16. Small caps are
    // shown as capitals at a percentage of that, so 75 percent would give 12.
    int32_t height = size * dc.caps().logPixelsY / 72;
    std::string text = text_;
    if (d.boxes[kBoxSmallCaps]) {
        height = height * document_->textPreferences.smallCapsPercent / 100;
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return char(std::toupper(c)); });
    }
    font.height = -height;
    font.weight = d.boxes[kBoxBold] ? 700 : 400;
    font.italic = d.boxes[kBoxItalic];
    font.underline = d.boxes[kBoxUnderlined];
    lastFont_ = font;
    dc.setFont(font);

    const Size extent = dc.textExtent(text.c_str(), int32_t(text.size()));
    const host::TextMetrics metrics = dc.textMetrics();
    // Centres the text's height in the box and then goes down by the ascent: in a box 60 high,
    // with text 20 high and an ascent of 16, the baseline is 16 + (60 - 20) / 2 = 36. The line is
    // drawn there before the shift below, so a subscript or superscript can be judged against it.
    int32_t baseline = metrics.ascent + (client.top + client.bottom - extent.cy) / 2;
    host::Pen pen;
    pen.color = 0;
    pen.width = 1;
    const host::Pen previous = dc.setPen(pen);
    dc.moveTo(kSampleInset, baseline);
    dc.lineTo(client.right - kSampleInset, baseline);
    dc.setPen(previous);
    // Y grows downwards, so a subscript adds to the baseline. With text 20 high and 30 percent it
    // moves 6 pixels; the letters keep their size.
    if (d.boxes[kBoxSubscript])
        baseline += extent.cy * document_->textPreferences.subscriptPercent / 100;
    else if (d.boxes[kBoxSuperscript])
        baseline -= extent.cy * document_->textPreferences.superscriptPercent / 100;
    dc.setTextColor(ink);
    dc.setBkMode(host::BkMode::Transparent);
    const uint32_t align = dc.setTextAlign(host::kTextAlignCenter | host::kTextAlignBaseline);
    dc.textOut(client.right / 2, baseline, text.c_str(), int32_t(text.size()));
    dc.setTextAlign(align);
}

// ---- dialog ----

CDlgCharInfo::CDlgCharInfo(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Character Info"));
    auto* grid = new QGridLayout(this);
    font_ = new CFontComboBox(this);
    font_->setObjectName(QStringLiteral("fontCombo"));
    // Made in the order of their rows, which Tab follows.
    size_ = new QComboBox(this);
    size_->setObjectName(QStringLiteral("sizeCombo"));
    size_->setEditable(true);
    color_ = new CColorComboBox(this);
    color_->setObjectName(QStringLiteral("colorCombo"));
    shade_ = new QComboBox(this);
    shade_->setObjectName(QStringLiteral("shadeCombo"));
    shade_->setEditable(true);
    // The style boxes follow the font, so the keyboard starts on the font.
    for (int i = 0; i < kCharStyleBoxes; ++i) {
        boxes_[i] = new QCheckBox(QString::fromLatin1(kBoxTexts[i]), this);
        SetControlId(boxes_[i], kBoxIds[i]);
        // clicked is sent for the user's clicks and not for setChecked, so OnStyleBox can clear
        // other boxes without being called again for them.
        connect(boxes_[i], &QCheckBox::clicked, this, [this, i] { OnStyleBox(i); });
    }
    sample_ = new CCharSample(this);
    SetControlId(sample_, kSampleId);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok_, kOkId);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel_, kCancelId);

    const std::pair<const char*, QWidget*> rows[] = {
        {"Font :", font_}, {"Size :", size_}, {"Color :", color_}, {"Shade :", shade_}};
    int row = 0;
    for (const auto& [label, widget] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        grid->addWidget(widget, row++, 1);
    }
    for (int i = 0; i < kCharStyleBoxes; ++i)
        grid->addWidget(boxes_[i], i % 6, 2 + i / 6);
    grid->addWidget(sample_, row, 0, 2, 2);
    grid->addWidget(ok_, 6, 2);
    grid->addWidget(cancel_, 6, 3);
    // The four boxes that only outline fonts had stay out of sight.
    for (int box : {kBoxOutlined, kBoxShadowed, kBoxCondensed, kBoxExtended})
        boxes_[box]->hide();

    // activated and textEdited answer to the user alone. InitDialog and FillSizes can therefore
    // set the same controls without putting bits into data.mask for attributes nobody chose.
    connect(font_, &QComboBox::activated, this, [this] { OnFontChosen(); });
    connect(size_, &QComboBox::activated, this, [this](int index) {
        data.mask |= charmask::Size;
        data.size = int16_t(
            std::clamp(size_->itemText(index).toInt(), int(kSmallestTextSize), int(kLargestTextSize)));
        Redraw();
    });
    connect(shade_, &QComboBox::activated, this, [this](int index) {
        data.mask |= charmask::Shade;
        data.shade = int16_t(std::clamp(shade_->itemText(index).toInt(), 0, 100));
        Redraw();
    });
    connect(color_, &QComboBox::activated, this, [this] {
        data.mask |= charmask::Color;
        ReadControls();
        Redraw();
    });
    connect(size_->lineEdit(), &QLineEdit::textEdited, this, [this] {
        ReadControls();
        data.mask |= charmask::Size;
        Redraw();
    });
    connect(shade_->lineEdit(), &QLineEdit::textEdited, this, [this] {
        ReadControls();
        data.mask |= charmask::Shade;
        Redraw();
    });
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

int CDlgCharInfo::DoModal() {
    InitDialog();
    return RunModalDialog(*this);
}

void CDlgCharInfo::InitDialog() {
    ready_ = false;
    CLabelsDoc* doc = data.document;
    if (doc)
        color_->SetColors(*doc->ColorTable());
    font_->SetCatalog(&GlobalFontCatalog());
    font_->Fill();
    shade_->clear();
    for (int s = 0; s <= 100; s += 10)
        shade_->addItem(QString::number(s));
    sample_->Setup(doc, &data, "Example");
    if (!data.editingText)
        for (int box : {kBoxSubscript, kBoxSuperscript, kBoxSmallCaps, kBoxOutlined, kBoxShadowed,
                        kBoxCondensed, kBoxExtended})
            boxes_[box]->setEnabled(false);
    for (int i = 0; i < kCharStyleBoxes; ++i)
        boxes_[i]->setChecked(data.boxes[i] != 0);
    color_->setCurrentIndex(IsMixedCharValue(data.color) ? kBlack : data.color);
    // Saved because data.font changes its meaning just below, from a font table number to a
    // catalogue index.
    entryFont_ = data.font;
    int32_t index = -1;
    if (!IsMixedCharValue(data.font) && doc && !doc->FontTable()->FindInCatalog(data.font, &index))
        index = -1;
    // A mixed font, a missing document and a font the catalogue doesn't have end up as -1 here,
    // which leaves the font list without a selection.
    data.font = int16_t(index);
    font_->setCurrentIndex(index);
    // FillSizes reads the index of the font list and picks a size itself, so it has to run after
    // the font is set and before the size text is. Mixed values show as empty boxes, which
    // ReadBoxNumber reads back as kCharMixed.
    FillSizes();
    size_->setEditText(IsMixedCharValue(data.size) ? QString() : QString::number(data.size));
    shade_->setEditText(IsMixedCharValue(data.shade) ? QString() : QString::number(data.shade));
    ready_ = true;
}

// Reads the controls whether or not the user touched them, and leaves data.mask alone. A mixed
// colour was shown as kBlack and comes back as 15, so only charmask::Color tells whether that
// colour was chosen.
void CDlgCharInfo::ReadControls() {
    for (int i = 0; i < kCharStyleBoxes; ++i)
        data.boxes[i] = boxes_[i]->isChecked() ? 1 : 0;
    data.color = int16_t(color_->currentIndex());
    data.font = int16_t(font_->currentIndex());
    data.size = ReadBoxNumber(size_, kSmallestTextSize, kLargestTextSize);
    data.shade = ReadBoxNumber(shade_, 0, 100);
}

void CDlgCharInfo::Redraw() {
    if (!ready_)
        return;
    sample_->invalidateAll();
    sample_->update();
}

// Settles which boxes can be on together after a click and marks the changed group in data.mask.
// Plain rules out the visible styles, and subscript and superscript rule out each other.
void CDlgCharInfo::OnStyleBox(int box) {
    auto clear = [this](std::initializer_list<int> list) {
        for (int b : list)
            boxes_[b]->setChecked(false);
    };
    const bool checked = boxes_[box]->isChecked();
    switch (box) {
    case kBoxPlain:
        if (checked)
            clear({kBoxBold, kBoxItalic, kBoxUnderlined, kBoxSuperscript, kBoxSubscript, kBoxSmallCaps});
        data.mask |= charmask::Style;
        break;
    case kBoxSubscript:
        if (checked)
            clear({kBoxSuperscript, kBoxPlain});
        data.mask |= charmask::Position;
        break;
    case kBoxSuperscript:
        if (checked)
            clear({kBoxSubscript, kBoxPlain});
        data.mask |= charmask::Position;
        break;
    case kBoxSmallCaps: data.mask |= charmask::SmallCaps; break;
    default: {
        // Plain goes off as soon as one of these is on. When the last of them is turned off, Plain
        // isn't ticked in its place.
        bool any = false;
        for (int b : {kBoxBold, kBoxItalic, kBoxUnderlined, kBoxSuperscript, kBoxSubscript, kBoxSmallCaps})
            any = any || boxes_[b]->isChecked();
        if (any)
            clear({kBoxPlain});
        data.mask |= charmask::Style;
        break;
    }
    }
    // The controls are read after the clearing above, so that data also gets the boxes that were
    // taken off, not just the one clicked.
    ReadControls();
    Redraw();
}

// Refills the list for the current font and keeps the size if that font has it; with 14 remembered
// and sizes 10, 12 and 18, the first, 10, is picked. The text is saved first because clear()
// empties the edit box too. Without a font the list stays empty.
void CDlgCharInfo::FillSizes() {
    const QString remembered = size_->currentText();
    size_->clear();
    const int32_t index = font_->currentIndex();
    if (index < 0)
        return;
    std::vector<int32_t> sizes;
    GlobalFontCatalog().GetSizes(index, sizes);
    for (int32_t s : sizes)
        size_->addItem(QString::number(s));
    const int found = size_->findText(remembered);
    size_->setCurrentIndex(found >= 0 ? found : 0);
}

void CDlgCharInfo::OnFontChosen() {
    data.mask |= charmask::Font;
    data.font = int16_t(font_->currentIndex());
    FillSizes();
    Redraw();
}

void CDlgCharInfo::accept() {
    ReadControls();
    // Only a chosen face is looked up: a mixed font stays as each run has it.
    if ((data.mask & charmask::Font) && data.document) {
        // FindOrAdd can put a new font into the document's table, so this waits for OK instead of
        // running for each font tried in the list.
        const CFontCatalog& catalog = GlobalFontCatalog();
        const int32_t index = data.font >= 0 && data.font < catalog.GetCount() ? data.font : 0;
        FontDescriptor descriptor;
        if (catalog.GetDescriptor(index, host::charset::Default, descriptor))
            data.font = int16_t(data.document->FontTable()->FindOrAdd(&descriptor));
    } else {
        // ReadControls has just written the list's index into data.font, which isn't a font table
        // number, so the one saved at the start is put back.
        data.font = entryFont_;
    }
    QDialog::accept();
}
