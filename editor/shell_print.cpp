#include "editor/shell_print.h"

#include "editor/labels_app.h"
#include "editor/labels_doc.h"
#include "editor/print_manager.h"
#include "host/print_device.h"
#include "platform/alerts.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

QString FreePdfPathBeside(const QString& path) {
    const QFileInfo info(path);
    const QString base = info.absoluteDir().filePath(info.completeBaseName());
    QString candidate = base + QStringLiteral(".pdf");
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + QStringLiteral(" (%1).pdf").arg(n);
    return candidate;
}

bool PrintShellDocument(host::Document& document, const ShellCommand& command) {
    auto* labels = dynamic_cast<CLabelsDoc*>(&document);
    if (!labels)
        return false;
    CLabelsApp* app = TheApp();
    std::unique_ptr<QPrinter> own;
    QPrinter* printer = nullptr;
    if (command.kind == ShellCommand::FilePrintTo) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(command.printerName);
        if (info.isNull()) {
            ShowErrorAlert("Error while printing.", kPrintNotStarted);
            return false;
        }
        own = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        printer = own.get();
    } else if (app && app->HasSystemPrinter()) {
        printer = &app->Printer();
    } else {
        own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        own->setOutputFormat(QPrinter::PdfFormat);
        own->setResolution(300);
        own->setPageSize(QPageSize(QPageSize::Letter));
        own->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        own->setOutputFileName(FreePdfPathBeside(labels->GetPathName()));
        printer = own.get();
    }
    printer->setCopyCount(1);
    labels->PrintSheetOfActiveLabels(host::MakePrintDevice(*printer));
    return true;
}
