#pragma once
// Every message box, beep and cursor change of the program goes through one
// sink, so tests can script the answers and read back what was shown.
#include <QColor>
#include <QString>
#include <deque>
#include <string>
#include <vector>

namespace host {

enum class BoxIcon { None, Information, Question, Warning, Error };
enum class BoxButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

// The button numbers callers compare against.
enum BoxResult : int {
    BoxOk = 1,
    BoxCancel = 2,
    BoxAbort = 3,
    BoxRetry = 4,
    BoxIgnore = 5,
    BoxYes = 6,
    BoxNo = 7,
};

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString folder;         // initial folder
    QString fileName;       // initial name in the name field
    QString filter;         // Qt filter text: "Label (*.lbl);;All Files (*)"
    QString defaultSuffix;  // without the dot
    // Save: the caller asks before an existing file is replaced, so the
    // dialog does not ask itself.
    bool callerAsksToReplace = false;
};

struct BoxRequest {
    std::string text;     // Windows-1252
    std::string caption;  // Windows-1252
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    int defaultButton = 0;  // 0-based index of the default button
};

class UiSink {
public:
    virtual ~UiSink() = default;
    virtual int showBox(const BoxRequest& request) = 0;
    // Kinds: 1 default, 2 question, 3 exclamation, 4 information, other: simple beep.
    virtual void beep(int kind) = 0;
    virtual void setWaitCursor(bool wait) = 0;
    // The chosen path, or empty when cancelled.
    virtual QString chooseFile(const FileDialogRequest& request) = 0;
    // The colour dialog, open on its custom colours; an invalid colour when
    // cancelled. Sinks without dialogs cancel.
    virtual QColor chooseColor(const QColor& initial);
};

// The installed sink; the message-box sink on Qt widgets unless replaced.
UiSink& Ui();
// Installs a sink (not owned); null restores the default.
void SetUi(UiSink* sink);

// The save dialog for a file that is about to be written: an existing file
// is taken only after Yes to the question whether to replace it, asked
// through the sink; No asks for the file again. Empty when cancelled.
QString ChooseFileToWrite(FileDialogRequest request);

// The folder a file dialog opens in: the one asked for, else the folder of
// the file chosen last, else the user's documents folder (the home folder
// when there is none).
QString StartFolder(const QString& asked);

// Shows real message boxes; beeps with the desktop's bell.
class QtUiSink : public UiSink {
public:
    int showBox(const BoxRequest& request) override;
    void beep(int kind) override;
    void setWaitCursor(bool wait) override;
    QString chooseFile(const FileDialogRequest& request) override;
    QColor chooseColor(const QColor& initial) override;
};

// Records what was shown and answers from a script; installed by tests.
class RecordingUiSink : public UiSink {
public:
    struct Shown {
        BoxRequest request;
        int answer = 0;
    };
    RecordingUiSink();
    ~RecordingUiSink() override;

    int showBox(const BoxRequest& request) override;
    void beep(int kind) override;
    void setWaitCursor(bool wait) override;
    // Answers from fileAnswers in order; cancelled when none is queued.
    QString chooseFile(const FileDialogRequest& request) override;
    // Answers from colorAnswers in order; cancelled when none is queued.
    QColor chooseColor(const QColor& initial) override;

    // Answers for the next boxes in order; when none is queued, the first
    // button's result (OK, Abort, Yes or Retry) is given.
    void queueAnswer(int result) { answers.push_back(result); }

    std::vector<Shown> boxes;
    std::vector<int> beeps;
    std::vector<bool> cursorChanges;
    std::deque<int> answers;
    std::vector<FileDialogRequest> fileDialogs;
    std::deque<QString> fileAnswers;
    std::vector<QColor> colorDialogs;
    std::deque<QColor> colorAnswers;

private:
    UiSink* previous_;
};

}  // namespace host
