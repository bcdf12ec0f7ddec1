/*
 * Checks how command line arguments become a ShellCommand and how such a command is passed on as a
 * list of strings. ParseShellCommand picks the kind from the switch and fills in file, printer and
 * driver from the arguments after it. EncodeShellCommand and DecodeShellCommand must undo each
 * other, and a list that is not a command decodes to FileNew.
 */
#include "editor/shell_command.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

struct Case {
    QStringList args;
    ShellCommand::Kind kind;
    QString file;
    QString printer;
    QString driver;
};

TEST(ShellCommandTest, ReadsTheSwitchesOfTheCommandLine) {
    // Print switches are accepted in either case and with a slash, a dash or a long name. After
    // the print-to switch come file, printer, driver and port in that order, and the last two may
    // be left out.
    const Case cases[] = {
        {{}, ShellCommand::FileNew, {}, {}, {}},
        {{"/home/u/a.lbl"}, ShellCommand::FileOpen, "/home/u/a.lbl", {}, {}},
        {{"/p", "/home/u/a.lbl"}, ShellCommand::FilePrint, "/home/u/a.lbl", {}, {}},
        {{"-P", "/home/u/a.lbl"}, ShellCommand::FilePrint, "/home/u/a.lbl", {}, {}},
        {{"--print", "/home/u/a.lbl"}, ShellCommand::FilePrint, "/home/u/a.lbl", {}, {}},
        {{"/pt", "/home/u/a.lbl", "Office"}, ShellCommand::FilePrintTo, "/home/u/a.lbl", "Office", {}},
        {{"/PT", "/home/u/a.lbl", "Office", "drv", "port"},
         ShellCommand::FilePrintTo,
         "/home/u/a.lbl",
         "Office",
         "drv"},
        {{"--print-to", "/home/u/a.lbl", "Office"}, ShellCommand::FilePrintTo, "/home/u/a.lbl", "Office", {}},
        {{"/dde"}, ShellCommand::FileWait, {}, {}, {}},
        // A path beginning with a slash is a file, however short.
        {{"/pt.lbl"}, ShellCommand::FileOpen, "/pt.lbl", {}, {}},
        // Switches that are not ours are passed over.
        {{"--verbose", "/home/u/a.dbl"}, ShellCommand::FileOpen, "/home/u/a.dbl", {}, {}},
    };
    for (const Case& c : cases) {
        const ShellCommand got = ParseShellCommand(c.args);
        // The joined arguments name the failing row in the test output.
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(got.kind, c.kind) << what;
        EXPECT_EQ(got.fileName, c.file) << what;
        EXPECT_EQ(got.printerName, c.printer) << what;
        EXPECT_EQ(got.driverName, c.driver) << what;
    }
}

TEST(ShellCommandTest, ARelativeFileIsMadeAbsoluteForTheRunningProgram) {
    const ShellCommand got = ParseShellCommand({"labels/a.lbl"});
    EXPECT_EQ(got.fileName, QDir::current().absoluteFilePath("labels/a.lbl"));
    // A command with a file to open is handed over; waiting and a plain start are not.
    EXPECT_TRUE(got.HandsOver());
    EXPECT_FALSE(ParseShellCommand({"/dde"}).HandsOver());
    EXPECT_FALSE(ParseShellCommand({}).HandsOver());
}

TEST(ShellCommandTest, TravelsBetweenStartsUnchanged) {
    ShellCommand c;
    c.kind = ShellCommand::FilePrintTo;
    // A letter outside ASCII shows that the file name keeps its characters on the way.
    c.fileName = "/tmp/é.lbl";
    c.printerName = "Office";
    c.driverName = "d";
    c.portName = "p";
    const ShellCommand back = DecodeShellCommand(EncodeShellCommand(c));
    EXPECT_EQ(back.kind, c.kind);
    EXPECT_EQ(back.fileName, c.fileName);
    EXPECT_EQ(back.printerName, c.printerName);
    EXPECT_EQ(back.portName, c.portName);
    // Anything else is a plain start.
    EXPECT_EQ(DecodeShellCommand({"open"}).kind, ShellCommand::FileNew);
    // Five strings with a path among them are still no command when the first word is not a known
    // one.
    EXPECT_EQ(DecodeShellCommand({"run", "/x", "", "", ""}).kind, ShellCommand::FileNew);
}

}  // namespace
