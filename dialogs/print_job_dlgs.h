#pragma once
// The two dialogs the print dialog's "Cards options" open on the job: the
// first label to print, picked on a sheet preview, and the open database
// to print from.
#include <QDialog>

#include <cstdint>

class CSheetPreview;
class QComboBox;
class QPushButton;
struct PrintJobRecord;

// "First Label": OK puts the clicked start cell into the job.
class CDlgFirstLabel : public QDialog {
public:
    explicit CDlgFirstLabel(PrintJobRecord* job, QWidget* parent = nullptr);

    int DoModal();
    void accept() override;

    CSheetPreview* Preview() const { return preview_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    PrintJobRecord* job_;
    CSheetPreview* preview_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// "Change Database": the open databases by file name in slot order.
class CDlgChangeDatabase : public QDialog {
public:
    explicit CDlgChangeDatabase(QWidget* parent = nullptr);

    int DoModal();
    void accept() override;

    // 1-based among the open databases, 0 none; in and out.
    int16_t ordinal = 0;

    QComboBox* Combo() const { return combo_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    void TakeSelection();

    QComboBox* combo_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// What the print dialog's "Skip cards" and "Change Database" run: true
// when the start cell was confirmed; 1 (OK) with the chosen ordinal.
bool RunFirstLabelDialog(PrintJobRecord& job);
int RunChangeDatabaseDialog(int16_t& ordinal);
