#pragma once
// Runs the real start-up and exit under the offscreen platform, each test
// with its own data folder, profile and desktop folder, and the boxes and
// file prompts scripted.
#include "editor/app_extension_points.h"
#include "editor/child_frames.h"
#include "editor/labels_app.h"
#include "editor/main_frame.h"
#include "host/ui_sink.h"

#include <QAction>
#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A command line's record.
inline ShellCommand Command(ShellCommand::Kind kind, const QString& file = {}, const QString& printer = {}) {
    ShellCommand c;
    c.kind = kind;
    c.fileName = file;
    c.printerName = printer;
    return c;
}

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh application through InitInstance.
    bool Start(const ShellCommand& command = {});
    // Closes the main window as the user does, then ExitInstance.
    int Stop();
    // Lets posted events and deferred deletions run.
    static void Flush();
    // "New Label" run as its command: the label window it made, or null.
    CChildFrame* NewLabelWindow();
    // The item of a command in the main window's menus, submenus included;
    // null when none has it.
    QAction* ItemOfCommand(int id) const;
    void SetEnv(const char* name, const QString& value);

    QString Data(const QString& name) const { return data + "/" + name; }
    // The texts of the boxes shown so far.
    std::vector<std::string> BoxTexts() const;

    std::unique_ptr<host::RecordingUiSink> ui;
    std::unique_ptr<CLabelsApp> app;
    QString data;
    QString profile;
    QString desktop;

private:
    std::map<QByteArray, QByteArray> savedEnv_;
    bool stopped_ = false;
};
