/*
 * Asks for a text margin in points and one of three wrap modes, each offered as a radio button
 * with a small drawn picture. DoModal copies data into the controls, and accept copies them back
 * only after the margin has passed its checks. A mode's number is at once its index in modes_, its
 * button group id and the value kept in data.
 */
#include "dialogs/text_runaround_dlg.h"

#include "dialogs/data_exchange.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/spin_arrows.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The frames keep the margin in 16 bits.
constexpr int32_t kLargestMargin = 32767;

// Our pictures of the three modes: a block of text lines around a shape.
QPixmap ModePicture(int mode) {
    QImage image(48, 36, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    const QRect shape(16, 10, 16, 16);
    for (int y = 4; y < 34; y += 4) {
        // The shape covers rows 10 to 25. Modes 1 and 2 widen that by two pixels, so the lines at
        // 8, 12, 16, 20 and 24 are broken and those at 4, 28 and 32 run across. Mode 0 breaks
        // none, and the shape is painted over them.
        const bool beside = y >= shape.top() - (mode ? 2 : 0) && y <= shape.bottom() + (mode ? 2 : 0);
        if (mode == 0 || !beside) {
            painter.drawLine(3, y, 44, y);
            continue;
        }
        // The actual shape lets the lines come closer to the round object.
        const int gap = mode == 2 ? ((y - shape.center().y()) * (y - shape.center().y()) > 36 ? 2 : 0) : 0;
        // The centre row is 17, so in mode 2 only the lines at 8 and 24 (distances 9 and 7) get a
        // gap of 2. Their left part then ends at 15 instead of 13, following the ellipse where it
        // narrows.
        painter.drawLine(3, y, shape.left() - 3 + gap, y);
        painter.drawLine(shape.right() + 3 - gap, y, 44, y);
    }
    painter.setBrush(Qt::gray);
    if (mode == 2)
        painter.drawEllipse(shape);
    else
        painter.drawRect(shape);
    // Painting must be finished before the image is turned into a pixmap.
    painter.end();
    return QPixmap::fromImage(image);
}

}  // namespace

CDlgTextRunaround::CDlgTextRunaround(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Text Runaround"));
    // The margin comes first, so the keyboard starts on it.
    margin_ = new QLineEdit(this);
    margin_->setObjectName(QStringLiteral("id1222"));
    arrows_ = new CSpinArrows(margin_, this);
    arrows_->setObjectName(QStringLiteral("id1400"));
    // This limits the arrows only; a typed margin is checked in accept against the larger
    // kLargestMargin.
    arrows_->SetRange(0, 1000);
    auto* wrap = new QGroupBox(QStringLiteral("Wrap Around"), this);
    auto* wrapLayout = new QVBoxLayout(wrap);
    auto* group = new QButtonGroup(this);
    const char* labels[3] = {"None", "Rectangular Boundary of Object", "Actual Shape of Object"};
    for (int i = 0; i < 3; ++i) {
        modes_[i] = new QRadioButton(wrap);
        modes_[i]->setObjectName(QStringLiteral("id%1").arg(1219 + i));
        const QPixmap picture = ModePicture(i);
        modes_[i]->setIcon(picture);
        modes_[i]->setIconSize(picture.size());
        modes_[i]->setFixedSize(picture.size() + QSize(4, 4) + QSize(24, 0));
        modes_[i]->setToolTip(QString::fromLatin1(labels[i]));
        group->addButton(modes_[i], i);
        auto* row = new QHBoxLayout;
        row->addWidget(modes_[i]);
        row->addWidget(new QLabel(QString::fromLatin1(labels[i]), wrap));
        row->addStretch();
        wrapLayout->addLayout(row);
    }
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("id1"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("id2"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Margin :"), this), 0, 0);
    auto* field = new QHBoxLayout;
    field->setSpacing(0);
    field->addWidget(margin_);
    field->addWidget(arrows_);
    grid->addLayout(field, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("pt"), this), 0, 2);
    grid->addWidget(wrap, 1, 0, 1, 4);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    grid->addLayout(buttons, 2, 3);
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

int CDlgTextRunaround::DoModal() {
    margin_->setText(QString::number(data.margin));
    margin_->setModified(false);
    // A mode outside 0 to 2 would index past modes_, so it checks no button here.
    if (data.mode >= 0 && data.mode < 3)
        modes_[data.mode]->setChecked(true);
    return RunModalDialog(*this);
}

void CDlgTextRunaround::accept() {
    int32_t margin = 0;
    // A margin that is not a number or is out of range returns early: the dialog stays open and
    // data is unchanged.
    if (!ExchangeInt(margin_, &margin) || !CheckIntRange(margin_, margin, 0, kLargestMargin))
        return;
    data.margin = margin;
    // With no button checked the mode ends as 0, no wrapping.
    data.mode = 0;
    for (int i = 0; i < 3; ++i)
        if (modes_[i]->isChecked())
            data.mode = i;
    QDialog::accept();
}
