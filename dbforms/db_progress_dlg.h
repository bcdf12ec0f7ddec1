#pragma once
// The two busy windows of long database operations: "Database progress",
// which counts records and shows the database and the operation, and
// "Working. One Moment Please...", a bar with a text. Each pumps waiting
// events at every step, so the program stays responsive and the abort keys
// reach the loop. While any window of a kind is open, the busy input filter
// (input hook 6) is on.
#include "dbengine/db_host.h"

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;

class CDlgDBProgress : public QDialog, public DBProgress {
    Q_OBJECT
public:
    // Hidden until the count reaches the show threshold.
    CDlgDBProgress(const char* databaseName, const char* operation, int32_t total, int32_t showThreshold,
                   int32_t firstCount, QWidget* owner = nullptr);
    ~CDlgDBProgress() override;

    void Step() override;
    static int32_t OpenWindows();
    // Esc and the close box stop the operation; the window stays until it ends.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString databaseName_;
    QString operation_;
    int32_t total_;
    int32_t current_;
    int32_t showThreshold_;
    int32_t refreshCountdown_ = 0;
    QLabel* values_[4] = {};
};

class CDlgWorking : public QDialog, public DBProgress {
    Q_OBJECT
public:
    // With textOnly the bar is hidden and the text fills the window; a null
    // text shows "Working. One Moment Please...".
    CDlgWorking(bool textOnly, const char* caption, const char* text, int32_t steps,
                QWidget* owner = nullptr);
    ~CDlgWorking() override;

    void Step() override;
    static int32_t OpenWindows();
    int32_t Position() const;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* bar_ = nullptr;
};
