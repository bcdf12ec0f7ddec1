#include "host/ui_sink.h"

#include "support/test_environment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using host::BoxButtons;

host::BoxRequest Box(BoxButtons buttons, const char* text = "text") {
    host::BoxRequest r;
    r.text = text;
    r.caption = "Zendrel";
    r.buttons = buttons;
    return r;
}

TEST(RecordingUiSink, UnscriptedBoxesTakeTheFirstButton) {
    host::RecordingUiSink ui;
    struct Case {
        BoxButtons buttons;
        int result;
    } cases[] = {
        {BoxButtons::Ok, host::BoxOk},
        {BoxButtons::OkCancel, host::BoxOk},
        {BoxButtons::AbortRetryIgnore, host::BoxAbort},
        {BoxButtons::YesNoCancel, host::BoxYes},
        {BoxButtons::YesNo, host::BoxYes},
        {BoxButtons::RetryCancel, host::BoxRetry},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::Ui().showBox(Box(c.buttons)), c.result) << int(c.buttons);
    EXPECT_EQ(ui.boxes.size(), std::size(cases));
}

TEST(RecordingUiSink, ScriptedAnswersComeInOrderThenDefaults) {
    host::RecordingUiSink ui;
    ui.queueAnswer(host::BoxNo);
    ui.queueAnswer(host::BoxCancel);
    EXPECT_EQ(host::Ui().showBox(Box(BoxButtons::YesNoCancel, "first")), host::BoxNo);
    EXPECT_EQ(host::Ui().showBox(Box(BoxButtons::OkCancel, "second")), host::BoxCancel);
    EXPECT_EQ(host::Ui().showBox(Box(BoxButtons::YesNo, "third")), host::BoxYes);
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[0].request.text, "first");
    EXPECT_EQ(ui.boxes[0].answer, host::BoxNo);
    EXPECT_EQ(ui.boxes[2].request.text, "third");
    EXPECT_EQ(ui.boxes[2].answer, host::BoxYes);
}

TEST(RecordingUiSink, RecordsBeepsAndCursor) {
    host::RecordingUiSink ui;
    host::Ui().beep(4);
    host::Ui().beep(19);
    host::Ui().setWaitCursor(true);
    host::Ui().setWaitCursor(false);
    EXPECT_EQ(ui.beeps, (std::vector<int>{4, 19}));
    EXPECT_EQ(ui.cursorChanges, (std::vector<bool>{true, false}));
}

TEST(RecordingUiSink, FileDialogsAnswerFromTheQueueThenCancel) {
    host::RecordingUiSink ui;
    ui.fileAnswers.push_back("/tmp/a.lbl");
    host::FileDialogRequest r;
    r.title = "Open";
    r.defaultSuffix = "lbl";
    EXPECT_EQ(host::Ui().chooseFile(r), "/tmp/a.lbl");
    EXPECT_TRUE(host::Ui().chooseFile(r).isEmpty());
    ASSERT_EQ(ui.fileDialogs.size(), 2u);
    EXPECT_EQ(ui.fileDialogs[0].title, "Open");
    EXPECT_EQ(ui.fileDialogs[0].defaultSuffix, "lbl");
}

// The folder the real file dialog shows when it opens; closed unchosen, so
// the test never waits on the dialog reading a folder.
QString OpenedFolder(const host::FileDialogRequest& request) {
    QString shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        shown = dialog->directory().absolutePath();
        static_cast<QDialog*>(dialog)->reject();
    });
    poll.start(10);
    host::QtUiSink sink;
    EXPECT_TRUE(sink.chooseFile(request).isEmpty());
    return shown;
}

TEST(QtUiSink, FileDialogsStartInTheDocumentsFolderNotWhereTheProgramStarted) {
    const QString home = zendrel::test::MakeTempFolder();
    const QString started = zendrel::test::MakeTempFolder();
    QDir().mkpath(home + "/Documents");
    QDir().mkpath(home + "/asked");
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QString oldFolder = QDir::currentPath();
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toUtf8());
    // As under "make run": started in some other folder.
    QDir::setCurrent(started);

    host::FileDialogRequest request;
    request.title = "Open";
    EXPECT_EQ(OpenedFolder(request), home + "/Documents");
    request.folder = home + "/asked";
    EXPECT_EQ(OpenedFolder(request), home + "/asked");
    EXPECT_EQ(host::StartFolder(home + "/asked"), home + "/asked");

    QDir::setCurrent(oldFolder);
    qputenv("HOME", oldHome);
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

TEST(RecordingUiSink, NestedSinksRestoreTheOuterOne) {
    host::RecordingUiSink outer;
    {
        host::RecordingUiSink inner;
        host::Ui().beep(1);
        EXPECT_EQ(inner.beeps.size(), 1u);
    }
    host::Ui().beep(2);
    EXPECT_EQ(outer.beeps, (std::vector<int>{2}));
}

}  // namespace
