/*
 * Lets the user pick which address fields appear and where lines break, with a live preview of the
 * result. DoModal loads the check boxes from the public spec; from then on a click on any box
 * makes Update copy all of them back into spec and hand it to the preview, which lays the field
 * names out again by the same flags.
 */
#include "dialogs/quick_address_dlg.h"

#include "dbengine/field_table.h"
#include "dialogs/dialog_placement.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/value_record.h"
#include "docmodel/barcode_postnet_fim_i25.h"
#include "host/cp1252.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <cstring>

namespace {

// These tables run in parallel with kAddressFieldIds and with the show and lineBreak arrays of the
// spec; one index means the same field in all of them, so they must be reordered together.
constexpr const char* kFieldTexts[kAddressFields] = {
    "Salutation", "First Name", "Last Name", "Title", "Company", "Street", "City", "State", "Zip Code"};
constexpr int kFieldIds[kAddressFields] = {1099, 1100, 1101, 1102, 1103, 1104, 1106, 1107, 1108};
constexpr int kNewLineIds[kAddressFields] = {1109, 1110, 1111, 1112, 1113, 1114, 1116, 1117, 1118};
constexpr char kSampleZip[] = "12345678912";

QCheckBox* MakeCheck(QWidget* parent, int id, const char* text) {
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    SetControlId(box, id);
    return box;
}

// Control ids.
constexpr int kPreviewPlaceId = 1205;
constexpr int kBlankSpaceId = 1097;
constexpr int kBlankLinesId = 1098;
constexpr int kBarcodeId = 1096;

}  // namespace

// The digit that brings the sum up to a multiple of ten. For 12345678912 the sum is 48, so it is
// 2; the outer modulo turns 10 into 0 when the sum already is a multiple. The text must hold
// digits only.
int PostnetCheckDigit(const char* digits) {
    int sum = 0;
    for (const char* c = digits; *c; ++c)
        sum += *c - '0';
    return (10 - sum % 10) % 10;
}

CQuickAddressPreview::CQuickAddressPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("id4096"));
    setMinimumSize(260, 120);
}

// Draws into an image and not straight to the widget, so the preview can be produced at a chosen
// size without being shown.
void CQuickAddressPreview::Render(QImage& image) const {
    image.fill(Qt::white);
    QPainter painter(&image);
    const QColor blue(0, 0, 255);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(blue);
    const QRect client(0, 0, image.width(), image.height());
    painter.setClipRect(client.adjusted(3, 3, -3, -3));
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.ascent() + metrics.descent() + metrics.leading();
    const int left = 10;
    int x = left;
    int top = 10;
    if (spec_.postnet) {
        // Bars 2 pixels apart, one more between digits; all end 5 below the top.
        const int bottom = top + 5;
        // With top at 10, a full bar runs from 10 to 15 and a short one from 13 to 15.
        auto bar = [&](bool full) {
            painter.drawLine(x, full ? top : top + 3, x, bottom);
            x += 2;
        };
        // A full bar frames the code at each end, with the check digit after the last zip digit.
        bar(true);
        auto digit = [&](int d) {
            for (char element : PostnetDigitPattern(d))
                bar(element == '1');
            x += 1;
        };
        for (const char* c = kSampleZip; *c; ++c)
            digit(*c - '0');
        digit(PostnetCheckDigit(kSampleZip));
        bar(true);
        top += 5;
    }
    x = left;
    int line = 0;
    // Tells whether something already stands before the current field, so that a line break on the
    // first shown field does not open with an empty line.
    bool written = false;
    for (int i = 0; i < kAddressFields; ++i) {
        char name[kFieldNameBufferSize] = {};
        FieldName(kAddressFieldIds[size_t(i)], name, NumberUnnamed::kNo, InBrackets::kYes);
        const QString text = host::FromCp1252(name) + QLatin1Char(' ');
        const int width = metrics.horizontalAdvance(text);
        const bool newLine = spec_.lineBreak[size_t(i)] != 0;
        if (spec_.show[size_t(i)]) {
            if (newLine && written) {
                ++line;
                x = left;
            }
            painter.drawText(x, top + line * lineHeight + metrics.ascent(), text);
            x += width;
            written = true;
        } else {
            if (!spec_.breaksOnlyOnFilledFields && newLine && i > 0) {
                ++line;
                x = left;
            }
            if (!spec_.breaksOnlyOnFilledFields)
                written = true;
            // Set, the flag closes the gap, contrary to what its name suggests; clear, a hidden
            // field leaves room as wide as its name.
            if (!spec_.keepHiddenWidths)
                x += width;
        }
    }
}

void CQuickAddressPreview::paintEvent(QPaintEvent*) {
    QImage image(size(), QImage::Format_RGB32);
    Render(image);
    QPainter(this).drawImage(0, 0, image);
}

CDlgQuickAddress::CDlgQuickAddress(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Quick Address Specification"));
    blankSpace_ = MakeCheck(this, kBlankSpaceId, "Eliminate blank space between fields.");
    blankLines_ = MakeCheck(this, kBlankLinesId, "Eliminate Blank Lines.");
    for (int i = 0; i < kAddressFields; ++i) {
        fields_[i] = MakeCheck(this, kFieldIds[i], kFieldTexts[i]);
        newLines_[i] = MakeCheck(this, kNewLineIds[i], "New Line");
    }
    barcode_ = MakeCheck(this, kBarcodeId, "Print Barcode.");
    previewPlace_ = new QGroupBox(this);
    SetControlId(previewPlace_, kPreviewPlaceId);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok_, kOkId);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel_, kCancelId);

    auto* grid = new QGridLayout(this);
    for (int i = 0; i < kAddressFields; ++i) {
        grid->addWidget(fields_[i], i, 0);
        grid->addWidget(newLines_[i], i, 1);
    }
    grid->addWidget(blankSpace_, kAddressFields, 0, 1, 2);
    grid->addWidget(blankLines_, kAddressFields + 1, 0, 1, 2);
    grid->addWidget(barcode_, kAddressFields + 2, 0, 1, 2);
    grid->addWidget(previewPlace_, 0, 2, kAddressFields + 3, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 3, kAddressFields + 3, 1);

    // Has to come after all the boxes are created. The clicked signal is used because setChecked
    // does not emit it, so DoModal can load the boxes one by one without Update overwriting a
    // half-loaded spec.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::clicked, this, [this] { Update(); });
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

int CDlgQuickAddress::DoModal() {
    CentreOnMainWindow(this);
    blankSpace_->setChecked(spec.keepHiddenWidths != 0);
    blankLines_->setChecked(spec.breaksOnlyOnFilledFields != 0);
    for (int i = 0; i < kAddressFields; ++i) {
        fields_[i]->setChecked(spec.show[size_t(i)] != 0);
        newLines_[i]->setChecked(spec.lineBreak[size_t(i)] != 0);
    }
    barcode_->setChecked(spec.postnet != 0);
    // Created on the first run only; later runs reuse it, as a widget takes just one layout.
    if (!preview_) {
        preview_ = new CQuickAddressPreview(previewPlace_);
        auto* layout = new QVBoxLayout(previewPlace_);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(preview_);
    }
    // Brings the enabled states and the preview in line with the loaded spec before the dialog
    // appears.
    Update();
    return RunModalDialog(*this);
}

// Writes to spec at once and not on OK, so spec holds the changes after Cancel too; a caller has
// to check the result of DoModal before using it.
void CDlgQuickAddress::Update() {
    spec.keepHiddenWidths = blankSpace_->isChecked() ? 1 : 0;
    spec.breaksOnlyOnFilledFields = blankLines_->isChecked() ? 1 : 0;
    for (int i = 0; i < kAddressFields; ++i) {
        spec.show[size_t(i)] = fields_[i]->isChecked() ? 1 : 0;
        spec.lineBreak[size_t(i)] = newLines_[i]->isChecked() ? 1 : 0;
        // A disabled box keeps its check and is still stored, since the break of a hidden field
        // counts when blank lines are kept.
        newLines_[i]->setEnabled(fields_[i]->isChecked());
    }
    spec.postnet = barcode_->isChecked() ? 1 : 0;
    if (preview_) {
        preview_->SetSpec(spec);
        preview_->repaint();
    }
}
