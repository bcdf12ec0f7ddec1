// The built program, with a stand-in xdg-open first on its PATH that
// records the arguments it gets.
#include "host/profile.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <optional>

namespace {

struct Outcome {
    int status = -1;
    QByteArray errors;
    qint64 milliseconds = 0;
};

class SorvikProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        profile_ = zendrel::test::MakeTempFolder();
        stubs_ = zendrel::test::MakeTempFolder();
        record_ = stubs_ + "/arguments";
        // Each argument is written with a NUL after it, so blanks or line ends inside one cannot
        // look like a boundary. The rename comes last, so Recorded finds either no file or a
        // complete one.
        const QString stub = zendrel::test::WriteFile(
            stubs_ + "/xdg-open", "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + record_.toStdString() +
                                      ".part'\nmv '" + record_.toStdString() + ".part' '" +
                                      record_.toStdString() + "'\n");
        QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void SetAddress(const QString& address) {
        // The profile folder is taken from this process's environment, so the variable is switched
        // just for the write and put back afterwards.
        const QByteArray saved = qgetenv("ZENDREL_PROFILE_DIR");
        qputenv("ZENDREL_PROFILE_DIR", profile_.toUtf8());
        host::WriteProfileString("Settings", "Company Web Address", address);
        qputenv("ZENDREL_PROFILE_DIR", saved);
    }

    Outcome Run(const QString& path, const QStringList& arguments = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ZENDREL_PROFILE_DIR", profile_);
        // Replaces the child's whole PATH, so the caller decides which xdg-open can be found.
        environment.insert("PATH", path);
        QProcess sorvik;
        sorvik.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        sorvik.start(QStringLiteral(SORVIK_PROGRAM), arguments);
        EXPECT_TRUE(sorvik.waitForFinished(20000));
        return {sorvik.exitCode(), sorvik.readAllStandardError(), timer.elapsed()};
    }

    QString WithStub() const { return stubs_ + ":" + qEnvironmentVariable("PATH"); }

    // The arguments the stand-in got, once it has written them; none when
    // it did not run.
    std::optional<QList<QByteArray>> Recorded(int waitMs) const {
        QElapsedTimer timer;
        timer.start();
        // The program may end before the opener has finished writing, so the file is polled every
        // 20 ms.
        while (!QFile::exists(record_) && timer.elapsed() < waitMs)
            QThread::msleep(20);
        if (!QFile::exists(record_))
            return std::nullopt;
        QByteArray bytes = QByteArray::fromStdString(zendrel::test::ReadFile(record_));
        // Without this the last NUL would split off an extra empty item. Just one byte goes, so an
        // empty last argument survives.
        if (bytes.endsWith('\0'))
            bytes.chop(1);
        return bytes.split('\0');
    }

    QString profile_;
    QString stubs_;
    QString record_;
};

TEST_F(SorvikProgramTest, TheOpenerGetsTheAddressAsItsOneArgument) {
    // A shell would break this at & and ; and expand $(id). The exact match below shows that the
    // address arrives whole and that the command line given to Run is not passed on.
    const QString address = "https://www.zendrel.example/labels?sheet=1&kind=a4;x=$(id)";
    SetAddress(address);
    const Outcome outcome = Run(WithStub(), {"--help", "https://elsewhere.example/", "; touch /tmp/x"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.errors.toStdString();
    // The run must last close to two seconds or more; the upper bound catches a stall before the
    // 20 second limit in Run.
    EXPECT_GE(outcome.milliseconds, 1900);
    EXPECT_LT(outcome.milliseconds, 10000);
    const auto recorded = Recorded(5000);
    ASSERT_TRUE(recorded.has_value());
    EXPECT_EQ(*recorded, QList<QByteArray>{address.toUtf8()});
}

TEST_F(SorvikProgramTest, AnAddressTypedIntoTheProfileIsOpenedWithItsCommasAndSemicolons) {
    const std::string address = "https://www.zendrel.example/find?in=a,b;sort=c";
    // Written directly, not through WriteProfileString, so the reader meets the value unquoted.
    zendrel::test::WriteFile(profile_ + "/Zendrel.conf",
                             "[Settings]\r\nCompany Web Address=" + address + "\r\n");
    const Outcome outcome = Run(WithStub());
    EXPECT_EQ(outcome.status, 0);
    const auto recorded = Recorded(5000);
    ASSERT_TRUE(recorded.has_value());
    EXPECT_EQ(*recorded, QList<QByteArray>{QByteArray::fromStdString(address)});
}

TEST_F(SorvikProgramTest, FailuresEndWithStatusOneAndOneLine) {
    const struct {
        const char* name;
        const char* address;
        bool stubOnPath;
    } cases[] = {
        {"refused address", "file:///etc/passwd", true},
        {"no opener", "https://www.zendrel.example/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetAddress(c.address);
        // The folder stubs_/empty is not created, so this PATH leads to no opener.
        const Outcome outcome = Run(c.stubOnPath ? WithStub() : stubs_ + "/empty");
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.errors.count('\n'), 1);
        EXPECT_TRUE(outcome.errors.endsWith('\n'));
        // Neither case may leave a record, so the second cannot be misled by the first; the 100 ms
        // give a wrongly started opener a moment to show itself.
        EXPECT_FALSE(Recorded(100).has_value());
    }
}

}  // namespace
