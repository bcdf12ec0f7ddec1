/*
 * Holds two small dialogs of the print job and the functions that run them. Each dialog works on
 * its own state, the preview's start cell or the member ordinal, and the caller's value changes
 * only when the dialog is accepted. The run functions choose the owner window and turn the dialog
 * result into their return value.
 */
#include "dialogs/print_job_dlgs.h"

#include "dbengine/open_database_table.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/value_record.h"
#include "editor/app_printer.h"
#include "editor/labels_app.h"
#include "editor/main_frame.h"
#include "editor/print_manager.h"
#include "editor/sheet_preview.h"
#include "host/cp1252.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Control ids.
constexpr int kFirstLabelDialogId = 517;
constexpr int kPreviewId = 1000;
constexpr int kChangeDatabaseDialogId = 518;
constexpr int kComboId = 1436;

// The print dialog that opened them, else the main window.
QWidget* Owner() {
    // The modal window comes first, so that the new dialog lies above the one that opened it.
    // Without a modal window or an application object the dialog has no parent.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    CLabelsApp* app = TheApp();
    return app ? app->MainFrame() : nullptr;
}

}  // namespace

// ---- First Label ----

CDlgFirstLabel::CDlgFirstLabel(PrintJobRecord* job, QWidget* parent) : QDialog(parent), job_(job) {
    setObjectName(QString::number(kFirstLabelDialogId));
    setWindowTitle(QStringLiteral("First Label"));
    auto* layout = new QVBoxLayout(this);
    preview_ = new CSheetPreview(this);
    preview_->setObjectName(QString::number(kPreviewId));
    preview_->setFixedSize(236, 296);
    layout->addWidget(preview_, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QString::number(kOkId));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QString::number(kCancelId));
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    // These starting values stand when there is no application object to ask for the printer's
    // metrics.
    Size page = kNoPrinterPageSize;
    Rect printable = kNoPrinterPrintable;
    if (CLabelsApp* app = TheApp())
        app->GetPrinterPageMetrics(&page, &printable);
    preview_->SetLabelType(job_->labelType, job_->startColumn, job_->startRow);
    preview_->SetPageMetrics(page.cx, page.cy, printable);
}

int CDlgFirstLabel::DoModal() { return RunModalDialog(*this); }

void CDlgFirstLabel::accept() {
    int32_t column = 0;
    int32_t row = 0;
    // The job is written only here, so cancelling keeps its old start cell. The job must outlive
    // the dialog, which holds just a pointer to it.
    preview_->GetStartCell(&column, &row);
    job_->startColumn = column;
    job_->startRow = row;
    QDialog::accept();
}

// ---- Change Database ----

CDlgChangeDatabase::CDlgChangeDatabase(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(kChangeDatabaseDialogId));
    setWindowTitle(QStringLiteral("Change Database"));
    auto* layout = new QVBoxLayout(this);
    combo_ = new QComboBox(this);
    combo_->setObjectName(QString::number(kComboId));
    combo_->setMinimumWidth(220);
    layout->addWidget(combo_);
    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QString::number(kOkId));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QString::number(kCancelId));
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal comes from a choice by the user, so filling the list and setting the
    // index in DoModal do not overwrite ordinal.
    connect(combo_, &QComboBox::activated, this, [this] { TakeSelection(); });
}

int CDlgChangeDatabase::DoModal() {
    // The list is rebuilt on each run to match the databases open now.
    combo_->clear();
    const int32_t count = OpenDatabaseCount();
    for (int32_t n = 1; n <= count; ++n) {
        char name[256] = {};
        OpenDatabaseName(n, name);
        combo_->addItem(host::FromCp1252(name));
    }
    // Databases count from 1 and combo items from 0: ordinal 3 selects index 2. An ordinal of 0 or
    // beyond the count selects nothing.
    combo_->setCurrentIndex(ordinal > 0 && ordinal <= count ? ordinal - 1 : -1);
    return RunModalDialog(*this);
}

// With nothing selected the index is -1, which gives ordinal 0, the value for no database.
void CDlgChangeDatabase::TakeSelection() { ordinal = int16_t(combo_->currentIndex() + 1); }

void CDlgChangeDatabase::accept() {
    // Read once more, because an index set from code raises no activated signal.
    TakeSelection();
    QDialog::accept();
}

bool RunFirstLabelDialog(PrintJobRecord& job) {
    CDlgFirstLabel dialog(&job, Owner());
    return dialog.DoModal() == QDialog::Accepted;
}

int RunChangeDatabaseDialog(int16_t& ordinal) {
    CDlgChangeDatabase dialog(Owner());
    dialog.ordinal = ordinal;
    const int result = dialog.DoModal();
    // On cancel the caller's ordinal stays, even if another database was picked in the list.
    if (result == QDialog::Accepted)
        ordinal = dialog.ordinal;
    return result == QDialog::Accepted ? 1 : 2;
}
