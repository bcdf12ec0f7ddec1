#pragma once
// What the program was started to do, read from its command line: nothing
// (a plain start), open a file, print a file and end, print it on a named
// printer and end, or wait for another start's commands. The same record
// travels from a second start to the running program.
#include <QString>
#include <QStringList>

struct ShellCommand {
    enum Kind { FileNew, FileOpen, FilePrint, FilePrintTo, FileWait };
    Kind kind = FileNew;
    QString fileName;
    QString printerName;
    QString driverName;
    QString portName;

    // A command that a running program can carry out for this start.
    bool HandsOver() const { return kind == FileOpen || kind == FilePrint || kind == FilePrintTo; }
};

// Switches: /p (--print) prints the file, /pt (--print-to) prints it on the
// printer, driver and port that follow, /dde waits; also written with '-'
// and in any case. The first other argument is the file (made absolute);
// further ones only follow /pt. A path that merely begins with '/' is a
// file, never a switch. The program's own name is not among the arguments.
ShellCommand ParseShellCommand(const QStringList& arguments);

// The record as a list of strings and back, for the channel between starts;
// an unreadable list gives a plain start.
QStringList EncodeShellCommand(const ShellCommand& command);
ShellCommand DecodeShellCommand(const QStringList& fields);
