#include "editor/shell_command.h"

#include <QDir>
#include <QFileInfo>

namespace {

enum class Switch { None, Print, PrintTo, Dde };

Switch SwitchOf(const QString& arg) {
    const QString s = arg.toLower();
    if (s == QLatin1String("--print"))
        return Switch::Print;
    if (s == QLatin1String("--print-to"))
        return Switch::PrintTo;
    if (!s.startsWith('/') && !s.startsWith('-'))
        return Switch::None;
    const QString name = s.mid(1);
    if (name == QLatin1String("p"))
        return Switch::Print;
    if (name == QLatin1String("pt"))
        return Switch::PrintTo;
    if (name == QLatin1String("dde"))
        return Switch::Dde;
    return Switch::None;
}

const char* KindName(ShellCommand::Kind kind) {
    switch (kind) {
    case ShellCommand::FileOpen: return "open";
    case ShellCommand::FilePrint: return "print";
    case ShellCommand::FilePrintTo: return "printto";
    case ShellCommand::FileWait: return "wait";
    default: return "new";
    }
}

}  // namespace

ShellCommand ParseShellCommand(const QStringList& arguments) {
    ShellCommand command;
    bool printTo = false;
    bool print = false;
    bool dde = false;
    QStringList params;
    for (const QString& arg : arguments) {
        switch (SwitchOf(arg)) {
        case Switch::Print: print = true; break;
        case Switch::PrintTo: printTo = true; break;
        case Switch::Dde: dde = true; break;
        case Switch::None:
            // Other switches are not ours; a path may well begin with '/'.
            if (!arg.startsWith('-'))
                params << arg;
            break;
        }
    }
    if (!params.isEmpty())
        command.fileName = QFileInfo(params.takeFirst()).absoluteFilePath();
    if (printTo) {
        command.kind = ShellCommand::FilePrintTo;
        command.printerName = params.value(0);
        command.driverName = params.value(1);
        command.portName = params.value(2);
    } else if (print) {
        command.kind = ShellCommand::FilePrint;
    } else if (dde) {
        command.kind = ShellCommand::FileWait;
    } else if (!command.fileName.isEmpty()) {
        command.kind = ShellCommand::FileOpen;
    }
    return command;
}

QStringList EncodeShellCommand(const ShellCommand& command) {
    return {QString::fromLatin1(KindName(command.kind)), command.fileName, command.printerName,
            command.driverName, command.portName};
}

ShellCommand DecodeShellCommand(const QStringList& fields) {
    ShellCommand command;
    if (fields.size() != 5)
        return command;
    for (ShellCommand::Kind k : {ShellCommand::FileOpen, ShellCommand::FilePrint, ShellCommand::FilePrintTo,
                                 ShellCommand::FileWait}) {
        if (fields[0] == QLatin1String(KindName(k)))
            command.kind = k;
    }
    command.fileName = fields[1];
    command.printerName = fields[2];
    command.driverName = fields[3];
    command.portName = fields[4];
    return command;
}
