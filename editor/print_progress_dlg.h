#pragma once
// The window the print loop shows while it prints: the document's name, the
// page being printed, a progress bar and Cancel. It is application-modal, so
// nothing else can change the document in the middle of a job; Cancel only
// raises a flag the loop reads between pages.
#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

class CPrintProgressDlg : public QDialog {
public:
    // An empty name shows "One Moment Please...".
    CPrintProgressDlg(const QString& documentName, int32_t range, QWidget* owner = nullptr);
    ~CPrintProgressDlg() override;

    void SetPageText(int32_t page);
    // Lets waiting events (Cancel among them) run, then steps the bar.
    void PumpAndStep();
    bool Cancelled() const { return cancelled_; }

    QLabel* PageLabel() const { return pageText_; }
    QLabel* NameLabel() const { return nameText_; }
    QProgressBar* Bar() const { return bar_; }
    QPushButton* CancelButton() const { return cancel_; }

protected:
    void reject() override;

private:
    QLabel* nameText_;
    QLabel* pageText_;
    QLabel* percentText_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    bool cancelled_ = false;
    int32_t range_;
    int32_t position_ = 0;
};
