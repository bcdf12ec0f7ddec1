#include "editor/instance_channel.h"
#include "editor/labels_app.h"
#include "editor/shell_command.h"
#include "host/console_ui_sink.h"
#include "host/input.h"
#include "host/profile.h"

#include <QApplication>
#include <csignal>

int main(int argc, char** argv) {
    // A write past the file-size limit then fails (EFBIG) and is told as a
    // full disk is, instead of ending the program half way through a file.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(host::kCompanyKey);
    QApplication::setApplicationName(host::kApplicationTitle);
    host::InstallInputTracking();
    // Without a screen no one could answer a box: it would wait for good.
    static ConsoleUiSink console("zendrel");
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        host::SetUi(&console);

    const ShellCommand command = ParseShellCommand(QApplication::arguments().mid(1));
    // A file for the program that runs already goes to it.
    if (command.HandsOver() && CInstanceChannel::HandOver(command))
        return 0;

    CLabelsApp labels;
    return labels.Run(command);
}
