#include "editor/instance_channel.h"
#include "editor/labels_app.h"
#include "editor/shell_command.h"
#include "host/input.h"
#include "host/profile.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(host::kCompanyKey);
    QApplication::setApplicationName(host::kApplicationTitle);
    host::InstallInputTracking();

    const ShellCommand command = ParseShellCommand(QApplication::arguments().mid(1));
    // A file for the program that runs already goes to it.
    if (command.HandsOver() && CInstanceChannel::HandOver(command))
        return 0;

    CLabelsApp labels;
    return labels.Run(command);
}
