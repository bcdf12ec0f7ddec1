/*
 * Builds and runs a dialog that sets up a printer and, when given a job, the range, copies and
 * database of a label print. The constructor makes the controls and ends by sending an init
 * message to PrintDialogHook, which words them for the job; the two card buttons later send their
 * commands through the same hook. A changed database reaches the job at once, while range and
 * copies are written only in accept, after ApplyPrinter has succeeded. Without a job the job
 * controls stay null, so code that touches them depends on job_.
 */
#include "editor/print_dialog.h"

#include "dbengine/open_database_table.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/value_record.h"
#include "editor/app_extension_points.h"
#include "editor/print_manager.h"
#include "host/cp1252.h"
#include "host/print_device.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Control ids.
constexpr int kAllId = 1056;
constexpr int kRangeId = 1058;
constexpr int kFromId = 1152;
constexpr int kToId = 1153;
constexpr int kCopiesId = 1154;
constexpr int kCardsId = 1435;
constexpr int kDatabaseLabelId = 1431;
constexpr int kDatabaseNameId = 1432;
constexpr int kSkipId = 1433;
constexpr int kChangeDatabaseId = 1434;

// Command numbers for the hook, equal to the ids of the buttons that send them (kSkipId and
// kChangeDatabaseId); change them in pairs.
constexpr int kSkipCards = 1433;
constexpr int kChangeDatabase = 1434;

// Empty for an ordinal of zero or less and when the lookup fails, which callers use to show a "no
// database" text. The name arrives as Windows-1252 bytes and is converted here.
QString DatabaseFileName(int32_t ordinal) {
    char name[256] = {};
    if (ordinal <= 0 || OpenDatabaseName(ordinal, name) != 0)
        return {};
    return host::FromCp1252(name);
}

QString StateText(QPrinter::PrinterState state) {
    switch (state) {
    case QPrinter::Idle: return QStringLiteral("Ready");
    case QPrinter::Active: return QStringLiteral("Printing");
    case QPrinter::Aborted: return QStringLiteral("Aborted");
    case QPrinter::Error: return QStringLiteral("Error");
    }
    // Reached only for a state outside the four above; the status line is then blank.
    return {};
}

}  // namespace

// Both the job and the printer stay the caller's and must outlive the dialog, which keeps a
// pointer to one and a reference to the other.
CPrintDialog::CPrintDialog(PrintJobRecord* job, QPrinter& printer, QWidget* parent)
    : QDialog(parent), job_(job), printer_(printer) {
    setObjectName(job ? QStringLiteral("516") : QStringLiteral("PrintSetup"));
    setWindowTitle(job ? QStringLiteral("Print") : QStringLiteral("Print Setup"));
    auto* layout = new QVBoxLayout(this);

    auto* printerBox = new QGroupBox(QStringLiteral("Printer"), this);
    auto* printerForm = new QFormLayout(printerBox);
    auto* nameRow = new QHBoxLayout;
    printerName_ = new QComboBox(printerBox);
    printerName_->setObjectName(QStringLiteral("printerName"));
    printerName_->addItems(QPrinterInfo::availablePrinterNames());
    auto* properties = new QPushButton(QStringLiteral("Properties"), printerBox);
    properties->setObjectName(QStringLiteral("properties"));
    nameRow->addWidget(printerName_, 1);
    nameRow->addWidget(properties);
    printerForm->addRow(QStringLiteral("Name:"), nameRow);
    status_ = new QLabel(printerBox);
    type_ = new QLabel(printerBox);
    where_ = new QLabel(printerBox);
    comment_ = new QLabel(printerBox);
    printerForm->addRow(QStringLiteral("Status:"), status_);
    printerForm->addRow(QStringLiteral("Type:"), type_);
    printerForm->addRow(QStringLiteral("Where:"), where_);
    printerForm->addRow(QStringLiteral("Comment:"), comment_);
    printToFile_ = new QCheckBox(QStringLiteral("Print to file"), printerBox);
    printToFile_->setObjectName(QStringLiteral("printToFile"));
    printerForm->addRow(printToFile_);
    layout->addWidget(printerBox);

    // Without a system printer only a file can be printed to.
    if (printerName_->count() == 0) {
        // The box is checked and locked, so ApplyPrinter takes its file branch and does not need a
        // printer name from the empty list.
        printToFile_->setChecked(true);
        printToFile_->setEnabled(false);
        printerName_->setEnabled(false);
    } else {
        // findText returns -1 when the printer's current name is not in the list; the first entry
        // is chosen then.
        const int at = printerName_->findText(printer_.printerName());
        printerName_->setCurrentIndex(at >= 0 ? at : 0);
        printToFile_->setChecked(printer_.outputFormat() == QPrinter::PdfFormat);
    }
    // Connected after the initial choice, so filling the list does not trigger it; the direct call
    // below shows the first status.
    connect(printerName_, &QComboBox::currentIndexChanged, this, [this] { ShowPrinterStatus(); });
    connect(properties, &QPushButton::clicked, this, [this] {
        // The page setup works on the caller's printer itself, so what is accepted there does not
        // wait for this dialog's OK.
        QPageSetupDialog setup(&printer_, this);
        RunModalDialog(setup);
    });
    ShowPrinterStatus();

    if (job_) {
        auto* rangeBox = new QGroupBox(QStringLiteral("Print range"), this);
        auto* rangeLayout = new QHBoxLayout(rangeBox);
        all_ = new QRadioButton(QStringLiteral("All"), rangeBox);
        all_->setObjectName(QString::number(kAllId));
        range_ = new QRadioButton(QStringLiteral("Labels"), rangeBox);
        range_->setObjectName(QString::number(kRangeId));
        from_ = new QLineEdit(rangeBox);
        from_->setObjectName(QString::number(kFromId));
        to_ = new QLineEdit(rangeBox);
        to_->setObjectName(QString::number(kToId));
        for (QLineEdit* edit : {from_, to_}) {
            edit->setValidator(new QIntValidator(0, kMaxPrintNumber, edit));
            // textEdited fires for the user's typing but not for setText, so only typing a number
            // switches the choice from "All" to the range.
            connect(edit, &QLineEdit::textEdited, this, [this] { range_->setChecked(true); });
        }
        all_->setChecked(true);
        rangeLayout->addWidget(all_);
        rangeLayout->addWidget(range_);
        rangeLayout->addWidget(new QLabel(QStringLiteral("from:"), rangeBox));
        rangeLayout->addWidget(from_);
        rangeLayout->addWidget(new QLabel(QStringLiteral("to:"), rangeBox));
        rangeLayout->addWidget(to_);
        layout->addWidget(rangeBox);

        auto* copiesBox = new QGroupBox(QStringLiteral("Copies"), this);
        auto* copiesForm = new QFormLayout(copiesBox);
        copies_ = new QSpinBox(copiesBox);
        copies_->setObjectName(QString::number(kCopiesId));
        copies_->setRange(1, 9999);
        // A job with zero or negative copies starts at 1, and the spin box holds larger values to
        // 9999.
        copies_->setValue(std::max(job_->copies, 1));
        copiesForm->addRow(QStringLiteral("Number of copies:"), copies_);
        layout->addWidget(copiesBox);

        cards_ = new QGroupBox(QStringLiteral("Cards options"), this);
        cards_->setObjectName(QString::number(kCardsId));
        auto* cardsLayout = new QHBoxLayout(cards_);
        databaseLabel_ = new QLabel(QStringLiteral("Database :"), cards_);
        databaseLabel_->setObjectName(QString::number(kDatabaseLabelId));
        databaseName_ = new QLabel(cards_);
        databaseName_->setObjectName(QString::number(kDatabaseNameId));
        auto* skip = new QPushButton(QStringLiteral("Skip cards"), cards_);
        skip->setObjectName(QString::number(kSkipId));
        changeDatabase_ = new QPushButton(QStringLiteral("Change Database"), cards_);
        changeDatabase_->setObjectName(QString::number(kChangeDatabaseId));
        cardsLayout->addWidget(databaseLabel_);
        cardsLayout->addWidget(databaseName_, 1);
        cardsLayout->addWidget(skip);
        cardsLayout->addWidget(changeDatabase_);
        layout->addWidget(cards_);
        connect(skip, &QPushButton::clicked, this, [this] { PrintDialogHook(kHookCommand, kSkipCards); });
        connect(changeDatabase_, &QPushButton::clicked, this,
                [this] { PrintDialogHook(kHookCommand, kChangeDatabase); });
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(kOkId));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(kCancelId));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Has to come last: the hook writes to the range buttons and database labels, which must exist
    // by now.
    if (job_)
        PrintDialogHook(kHookInitDialog, 0);
}

// Returns 1 for the init message and the two card commands, and 0 for other input or when there is
// no job. A card command counts as handled even if its extension point is not set.
int CPrintDialog::PrintDialogHook(int message, int id) {
    if (!job_)
        return 0;
    if (message == kHookInitDialog) {
        all_->setText(QStringLiteral("All"));
        range_->setText(QStringLiteral("Labels"));
        // Without merging, the range counts labels and the database controls have no use, so they
        // are hidden; otherwise the same range fields count records. The skip button stays in both
        // cases.
        if (job_->noMerge) {
            changeDatabase_->hide();
            databaseLabel_->hide();
            databaseName_->hide();
        } else {
            all_->setText(QStringLiteral("All Records"));
            range_->setText(QStringLiteral("Records"));
            const QString name = DatabaseFileName(job_->databaseOrdinal);
            databaseName_->setText(name.isEmpty() ? QStringLiteral("No database is choosen") : name);
        }
        return 1;
    }
    if (message != kHookCommand)
        return 0;
    if (id == kSkipCards) {
        if (auto& firstLabel = ExtensionPoints().firstLabelDialog)
            firstLabel(*job_);
        return 1;
    }
    if (id == kChangeDatabase) {
        // The dialog gets a local copy, and the job takes the ordinal over only on a result of 1,
        // so a cancelled change leaves the job as it was.
        int16_t ordinal = job_->databaseOrdinal;
        auto& change = ExtensionPoints().changeDatabaseDialog;
        if (change && change(ordinal) == 1) {
            job_->databaseOrdinal = ordinal;
            if (ordinal > 0) {
                const QString name = DatabaseFileName(ordinal);
                databaseName_->setText(name.isEmpty() ? QStringLiteral("No database is chosen") : name);
            }
        }
        return 1;
    }
    return 0;
}

// Fills the four status lines for the selected printer. An empty list means output goes to a PDF
// file, for which fixed texts stand in.
void CPrintDialog::ShowPrinterStatus() {
    if (printerName_->count() == 0) {
        status_->setText(QStringLiteral("Ready"));
        type_->setText(QStringLiteral("PDF file"));
        where_->clear();
        comment_->clear();
        return;
    }
    // Queried again on each change of the selection, so the texts are a snapshot from that moment
    // and do not follow the printer's state.
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName_->currentText());
    status_->setText(StateText(info.state()));
    type_->setText(info.makeAndModel());
    where_->setText(info.location());
    comment_->setText(info.description());
}

bool CPrintDialog::ApplyPrinter() {
    if (printToFile_->isChecked()) {
        const QString last = printer_.outputFileName();
        // Asked before the printer is touched, so a cancelled prompt leaves its format and file
        // name unchanged. The last output file is offered as the starting point.
        const QString path = host::AskPrintFile(last, QFileInfo(last).fileName());
        if (path.isEmpty())
            return false;
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(path);
        return true;
    }
    // An empty file name ends Qt's printing to a file; otherwise a path from an earlier print to
    // file would stay in force for this print.
    printer_.setOutputFileName(QString());
    printer_.setOutputFormat(QPrinter::NativeFormat);
    printer_.setPrinterName(printerName_->currentText());
    return true;
}

// A cancelled file prompt closes the whole dialog as rejected, before anything is written to the
// job.
void CPrintDialog::accept() {
    if (!ApplyPrinter()) {
        reject();
        return;
    }
    if (job_) {
        if (range_->isChecked()) {
            // An empty field reads as 0, which the print manager takes as an open end: "from" 5
            // with an empty "to" prints from 5 up to the last record.
            job_->from = from_->text().toInt();
            job_->to = to_->text().toInt();
        } else {
            // Zero in both stands for everything; this also clears a range left in the job by an
            // earlier print.
            job_->from = 0;
            job_->to = 0;
        }
        job_->copies = copies_->value();
    }
    QDialog::accept();
}
