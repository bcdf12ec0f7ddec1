#include "host/ui_sink.h"

#include "host/cp1252.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStandardPaths>

namespace host {

namespace {

UiSink* gSink = nullptr;

// The folder of the file chosen last in a file dialog during this run.
QString& LastChosenFolder() {
    static QString folder;
    return folder;
}

UiSink& DefaultSink() {
    static QtUiSink sink;
    return sink;
}

int FirstButtonResult(BoxButtons buttons) {
    switch (buttons) {
    case BoxButtons::AbortRetryIgnore: return BoxAbort;
    case BoxButtons::YesNoCancel:
    case BoxButtons::YesNo: return BoxYes;
    case BoxButtons::RetryCancel: return BoxRetry;
    default: return BoxOk;
    }
}

}  // namespace

UiSink& Ui() { return gSink ? *gSink : DefaultSink(); }

void SetUi(UiSink* sink) { gSink = sink; }

int QtUiSink::showBox(const BoxRequest& r) {
    QMessageBox box;
    box.setWindowTitle(FromCp1252(r.caption));
    box.setText(FromCp1252(r.text));
    switch (r.icon) {
    case BoxIcon::Information: box.setIcon(QMessageBox::Information); break;
    case BoxIcon::Question: box.setIcon(QMessageBox::Question); break;
    case BoxIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case BoxIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case BoxIcon::None: break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int result;
    };
    std::vector<Choice> choices;
    switch (r.buttons) {
    case BoxButtons::Ok: choices = {{QMessageBox::Ok, BoxOk}}; break;
    case BoxButtons::OkCancel: choices = {{QMessageBox::Ok, BoxOk}, {QMessageBox::Cancel, BoxCancel}}; break;
    case BoxButtons::AbortRetryIgnore:
        choices = {
            {QMessageBox::Abort, BoxAbort}, {QMessageBox::Retry, BoxRetry}, {QMessageBox::Ignore, BoxIgnore}};
        break;
    case BoxButtons::YesNoCancel:
        choices = {{QMessageBox::Yes, BoxYes}, {QMessageBox::No, BoxNo}, {QMessageBox::Cancel, BoxCancel}};
        break;
    case BoxButtons::YesNo: choices = {{QMessageBox::Yes, BoxYes}, {QMessageBox::No, BoxNo}}; break;
    case BoxButtons::RetryCancel:
        choices = {{QMessageBox::Retry, BoxRetry}, {QMessageBox::Cancel, BoxCancel}};
        break;
    }
    QMessageBox::StandardButtons all;
    for (const auto& c : choices)
        all |= c.button;
    box.setStandardButtons(all);
    if (r.defaultButton >= 0 && size_t(r.defaultButton) < choices.size())
        box.setDefaultButton(choices[size_t(r.defaultButton)].button);
    int clicked = box.exec();
    for (const auto& c : choices) {
        if (c.button == clicked)
            return c.result;
    }
    // Closed by Esc or the title bar: Cancel where there is one.
    return all.testFlag(QMessageBox::Cancel) ? BoxCancel : FirstButtonResult(r.buttons);
}

void QtUiSink::beep(int) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

void QtUiSink::setWaitCursor(bool wait) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (wait)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

QString StartFolder(const QString& asked) {
    if (!asked.isEmpty())
        return asked;
    if (!LastChosenFolder().isEmpty())
        return LastChosenFolder();
    // Never the folder the program happened to be started in.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString ChooseFileToWrite(FileDialogRequest request) {
    request.save = true;
    request.callerAsksToReplace = true;
    for (;;) {
        const QString path = Ui().chooseFile(request);
        const QFileInfo chosen(path);
        if (path.isEmpty() || !chosen.exists())
            return path;
        BoxRequest question;
        question.text =
            ToCp1252(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(chosen.fileName()));
        question.caption = ToCp1252(request.title);
        question.icon = BoxIcon::Warning;
        question.buttons = BoxButtons::YesNo;
        question.defaultButton = 1;
        if (Ui().showBox(question) == BoxYes)
            return path;
        request.folder = chosen.absolutePath();
        request.fileName = chosen.fileName();
    }
}

QString QtUiSink::chooseFile(const FileDialogRequest& r) {
    QFileDialog dialog(nullptr, r.title, StartFolder(r.folder), r.filter);
    dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!r.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(r.defaultSuffix);
    if (r.callerAsksToReplace)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!r.fileName.isEmpty())
        dialog.selectFile(r.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().front();
    LastChosenFolder() = QFileInfo(chosen).absolutePath();
    return chosen;
}

RecordingUiSink::RecordingUiSink() : previous_(gSink) { SetUi(this); }

RecordingUiSink::~RecordingUiSink() { SetUi(previous_); }

int RecordingUiSink::showBox(const BoxRequest& request) {
    int answer = FirstButtonResult(request.buttons);
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    boxes.push_back({request, answer});
    return answer;
}

void RecordingUiSink::beep(int kind) { beeps.push_back(kind); }

void RecordingUiSink::setWaitCursor(bool wait) { cursorChanges.push_back(wait); }

QString RecordingUiSink::chooseFile(const FileDialogRequest& request) {
    fileDialogs.push_back(request);
    if (fileAnswers.empty())
        return {};
    QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

QColor UiSink::chooseColor(const QColor&) { return {}; }

QColor QtUiSink::chooseColor(const QColor& initial) {
    const QColor chosen = QColorDialog::getColor(initial);
    return chosen.isValid() ? chosen : QColor();
}

QColor RecordingUiSink::chooseColor(const QColor& initial) {
    colorDialogs.push_back(initial);
    if (colorAnswers.empty())
        return {};
    QColor answer = colorAnswers.front();
    colorAnswers.pop_front();
    return answer;
}

}  // namespace host
