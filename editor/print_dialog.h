#pragma once
// The "Print" dialog of label printing: the printer and its status, print
// to file, the range (all, or labels or records from/to), the copies and
// the "Cards options" of the job. Print Setup shows its printer part only.
// Controls are named by their numbers (1056 "All", 1058 "Labels", 1152
// and 1153 the range, 1154 copies, 1431-1435 the cards options).
#include <QDialog>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;
struct PrintJobRecord;

// Messages the dialog hands to its hook.
constexpr int kHookInitDialog = 0x0110;
constexpr int kHookCommand = 0x0111;

class CPrintDialog : public QDialog {
public:
    // Without a job the dialog is Print Setup.
    CPrintDialog(PrintJobRecord* job, QPrinter& printer, QWidget* parent = nullptr);

    // The program's rules for the dialog's own controls: 1 when handled.
    int PrintDialogHook(int message, int id);

    QComboBox* PrinterCombo() const { return printerName_; }
    QCheckBox* PrintToFile() const { return printToFile_; }

protected:
    void accept() override;

private:
    void ShowPrinterStatus();
    // The chosen printer becomes the application's; false when the file
    // prompt of print-to-file was cancelled.
    bool ApplyPrinter();

    PrintJobRecord* job_;
    QPrinter& printer_;
    QComboBox* printerName_;
    QLabel* status_;
    QLabel* type_;
    QLabel* where_;
    QLabel* comment_;
    QCheckBox* printToFile_;
    QRadioButton* all_ = nullptr;
    QRadioButton* range_ = nullptr;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    QSpinBox* copies_ = nullptr;
    QGroupBox* cards_ = nullptr;
    QLabel* databaseLabel_ = nullptr;
    QLabel* databaseName_ = nullptr;
    QPushButton* changeDatabase_ = nullptr;
};
