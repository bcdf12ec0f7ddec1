#include "support/app_fixture.h"

#include "editor/command_ids.h"
#include "host/command_target.h"
#include "host/doc_manager.h"
#include "host/input_hook.h"
#include "host/mdi_frame.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>

void AppFixture::SetEnv(const char* name, const QString& value) {
    if (!savedEnv_.count(name))
        savedEnv_[name] = qgetenv(name);
    qputenv(name, value.toUtf8());
}

void AppFixture::SetUp() {
    ResetExtensionPoints();
    // "New Label" lays out on the first built-in type without asking,
    // except in the tests of the chooser itself.
    ExtensionPoints().chooseLabelType = [](CLabelType& type) { return FirstBuiltInLabelType(&type); };
    host::HookCalls().clear();
    data = zendrel::test::MakeTempFolder();
    profile = zendrel::test::MakeTempFolder();
    desktop = zendrel::test::MakeTempFolder();
    SetEnv("ZENDREL_DATA_DIR", data);
    SetEnv("ZENDREL_PROFILE_DIR", profile);
    SetEnv("XDG_DATA_HOME", desktop);
    ui = std::make_unique<host::RecordingUiSink>();
}

void AppFixture::TearDown() {
    if (app && !stopped_)
        Stop();
    app.reset();
    ui.reset();
    ResetExtensionPoints();
    for (const auto& [name, value] : savedEnv_)
        qputenv(name.constData(), value);
}

bool AppFixture::Start(const ShellCommand& command) {
    stopped_ = false;
    app = std::make_unique<CLabelsApp>();
    return app->InitInstance(command);
}

int AppFixture::Stop() {
    stopped_ = true;
    if (CMainFrame* frame = app->MainFrame())
        frame->close();
    // A frame that refused to close (start-up ended early) goes anyway.
    if (CMainFrame* frame = app->MainFrame())
        delete frame;
    Flush();
    const int code = app->ExitInstance();
    Flush();
    return code;
}

CChildFrame* AppFixture::NewLabelWindow() {
    host::SendCommand(cmd::NewLabel);
    QMdiSubWindow* sub = app->MainFrame()->MdiArea()->activeSubWindow();
    return sub ? qobject_cast<CChildFrame*>(sub->widget()) : nullptr;
}

namespace {

QAction* FindInMenu(const QMenu* menu, int id) {
    for (QAction* a : menu->actions()) {
        if (host::CommandId(a) == id)
            return a;
        if (QAction* inner = a->menu() ? FindInMenu(a->menu(), id) : nullptr)
            return inner;
    }
    return nullptr;
}

}  // namespace

QAction* AppFixture::ItemOfCommand(int id) const {
    for (const QMenu* popup : app->MainFrame()->MenuPopups())
        if (QAction* a = FindInMenu(popup, id))
            return a;
    return nullptr;
}

std::vector<std::string> AppFixture::BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : ui->boxes)
        texts.push_back(box.request.text);
    return texts;
}

void AppFixture::Flush() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
