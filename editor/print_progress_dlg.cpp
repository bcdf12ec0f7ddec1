/*
 * Builds a small modal window from plain Qt widgets and shows it as soon as it is constructed. The
 * caller then sets the page text and pumps events in step with its own work, and reads the cancel
 * flag between steps. The Cancel button and reject() only set that flag, so the window stays up
 * until its owner closes or destroys it.
 */
#include "editor/print_progress_dlg.h"

#include "dialogs/value_record.h"
#include "editor/labels_app.h"
#include "editor/main_frame.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Control ids.
constexpr int kPrintProgressDlgDialogId = 532;
constexpr int kNameTextId = 1005;
constexpr int kPageTextId = 1461;
constexpr int kBarId = 1003;
constexpr int kPercentTextId = 1004;

// Without an owner the application's main frame becomes the parent; the result is null when there
// is no application object, and the dialog then has no parent to centre on.
QWidget* OwnerWindow(QWidget* owner) {
    if (owner)
        return owner->window();
    CLabelsApp* app = TheApp();
    return app ? app->MainFrame() : nullptr;
}

}  // namespace

CPrintProgressDlg::CPrintProgressDlg(const QString& documentName, int32_t range, QWidget* owner)
    : QDialog(OwnerWindow(owner)), range_(range) {
    setObjectName(QString::number(kPrintProgressDlgDialogId));
    setWindowTitle(QStringLiteral("Printing progress..."));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Documet:"), this), 0, 0);
    nameText_ =
        new QLabel(documentName.isEmpty() ? QStringLiteral("One Moment Please...") : documentName, this);
    nameText_->setObjectName(QString::number(kNameTextId));
    layout->addWidget(nameText_, 0, 1);
    pageText_ = new QLabel(this);
    pageText_->setObjectName(QString::number(kPageTextId));
    layout->addWidget(pageText_, 1, 0, 1, 2);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QString::number(kBarId));
    // A range of 0 makes Qt show a busy indicator, because minimum and maximum are then both 0.
    bar_->setRange(0, range);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    layout->addWidget(bar_, 2, 0, 1, 2);
    percentText_ = new QLabel(QStringLiteral(" 0 %"), this);
    percentText_->setObjectName(QString::number(kPercentTextId));
    percentText_->setEnabled(false);
    percentText_->hide();
    layout->addWidget(percentText_, 3, 0);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QString::number(kCancelId));
    layout->addWidget(cancel_, 3, 1, Qt::AlignRight);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    show();
    // Centring comes after show(), when the layout has given the window its size.
    if (QWidget* p = parentWidget())
        move(p->geometry().center() - rect().center());
}

CPrintProgressDlg::~CPrintProgressDlg() = default;

void CPrintProgressDlg::SetPageText(int32_t page) {
    // The range holds two steps for each page, so a range of 10 reads "of 5".
    pageText_->setText(QStringLiteral("Now printing page: %1 of %2").arg(page).arg(range_ / 2));
}

void CPrintProgressDlg::PumpAndStep() {
    // A waiting click on Cancel is handled inside this call, so the flag is current when the
    // function returns.
    QCoreApplication::processEvents();
    if (position_ < range_)
        bar_->setValue(++position_);
}

// Escape and the window's close box arrive here. The base class is not called, since it would hide
// the window while the job is still running.
void CPrintProgressDlg::reject() { cancelled_ = true; }
