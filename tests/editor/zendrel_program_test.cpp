// The built program, started as a user's shell starts it: in a process of
// its own, with what the shell hands down (limits, signal dispositions).
#include "docmodel/picture_frame.h"
#include "platform/path_record.h"
#include "support/label_doc_fixture.h"
#include "support/picture_fixtures.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace zendrelprogramtest {

using zendrel::test::MakeTempFolder;

struct ProgramRun {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    std::string errors;
    // The lines of errors the program told, without Qt's own warnings.
    std::vector<std::string> Told() const {
        std::vector<std::string> told;
        for (size_t at = 0; at < errors.size();) {
            const size_t end = std::min(errors.find('\n', at), errors.size());
            if (errors.compare(at, 9, "zendrel: ") == 0)
                told.push_back(errors.substr(at, end - at));
            at = end + 1;
        }
        return told;
    }
};

// Runs the program with the arguments in a fresh data folder, profile and
// desktop of its own (so it hands nothing to a running copy) and without
// printers, each file it writes held to limitBytes and SIGXFSZ at its
// default disposition, as a shell's `ulimit -f` leaves it.
ProgramRun RunUnderFileSizeLimit(const QStringList& arguments, rlim_t limitBytes) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"ZENDREL_DATA_DIR", "ZENDREL_PROFILE_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                             "XDG_CACHE_HOME", "HOME"})
        environment.insert(name, MakeTempFolder());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("CUPS_SERVER", MakeTempFolder() + "/no-print-server");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setChildProcessModifier([limitBytes] {
        // The test program itself may be ignoring the signal.
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = limitBytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    program.start(QStringLiteral(ZENDREL_PROGRAM), arguments);
    ProgramRun run;
    if (!program.waitForFinished(120000)) {
        program.kill();
        program.waitForFinished();
        run.errors = "did not end";
        return run;
    }
    run.status = program.exitStatus();
    run.code = program.exitCode();
    run.errors = program.readAllStandardError().toStdString();
    return run;
}

TEST(ZendrelProgram, APrintPastTheFileSizeLimitIsToldAndTheProgramEndsItself) {
    const QString folder = MakeTempFolder();
    const QString sheet = folder + "/sheet.lbl";
    {
        const QString picture = zendrel::test::WriteFile(
            folder + "/noise.png", zendrel::test::EncodeWithQt(zendrel::test::NoisePicture(40, 40), "PNG"));
        auto doc = zendrel::test::MakeLabelDocument();
        auto* frame = dynamic_cast<CPictureFrame*>(
            zendrel::test::PlaceFrame(*doc, kFramePicture, Rect{300, 120, 400, 200}));
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->LoadFile(PathOfText(picture), true), kPictureLoaded);
        ASSERT_TRUE(doc->OnSaveDocument(sheet));
    }
    // Without a printer the sheet goes to a PDF beside it, which outgrows
    // the limit many times; what the program writes at start-up stays
    // within it.
    const ProgramRun run = RunUnderFileSizeLimit({"--print", sheet}, 16384);
    EXPECT_EQ(run.status, QProcess::NormalExit) << "signal " << run.code << "\n" << run.errors;
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.Told(), std::vector<std::string>{"zendrel: Error while printing. [112]"}) << run.errors;
    EXPECT_FALSE(QFileInfo::exists(folder + "/sheet.pdf"));
}

}  // namespace zendrelprogramtest
