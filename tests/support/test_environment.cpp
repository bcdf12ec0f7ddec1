/*
 * Gives a test run its own temporary folder and points the program's data, profile and desktop
 * folders into it through environment variables. PrepareEnvironment has to come first: it creates
 * the folder the other helpers build paths from, and Qt reads the platform variable when the
 * application object is constructed.
 */
#include "support/test_environment.h"

#include "docmodel/curr_page.h"
#include "host/input.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <memory>

namespace zendrel::test {

namespace {
// Null until PrepareEnvironment runs; its destructor at exit deletes the folder with its contents.
std::unique_ptr<QTemporaryDir> gRun;
std::atomic<int> gCounter{0};
}  // namespace

void PrepareEnvironment() {
    // A platform already set by the caller wins over offscreen.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    gRun = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/zendrel-test-XXXXXX");
    QDir().mkpath(gRun->path() + "/data");
    QDir().mkpath(gRun->path() + "/profile");
    qputenv("ZENDREL_DATA_DIR", (gRun->path() + "/data").toUtf8());
    qputenv("ZENDREL_PROFILE_DIR", (gRun->path() + "/profile").toUtf8());
    // The shell registration writes its desktop and type files here.
    QDir().mkpath(gRun->path() + "/xdg-data");
    qputenv("XDG_DATA_HOME", (gRun->path() + "/xdg-data").toUtf8());
}

void AfterApplication() {
    host::InstallInputTracking();
    // The library is built optimised, without its debug checks; the tests
    // want this one.
    CCurrPage::CheckKeptAreas(true);
}

QString RunFolder() { return gRun->path(); }

QString MakeTempFolder() {
    // The atomic counter gives concurrent callers different names, starting at t1.
    QString path = QStringLiteral("%1/t%2").arg(gRun->path()).arg(++gCounter);
    QDir().mkpath(path);
    return path;
}

FreshDataFolder::FreshDataFolder() : path_(MakeTempFolder()), saved_(qgetenv("ZENDREL_DATA_DIR")) {
    qputenv("ZENDREL_DATA_DIR", path_.toUtf8());
}

// Puts back the value seen at construction, so nested objects must end in reverse order.
FreshDataFolder::~FreshDataFolder() { qputenv("ZENDREL_DATA_DIR", saved_); }

QString WriteFile(const QString& path, const std::string& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes.data(), qsizetype(bytes.size()));
    return path;
}

// A file that cannot be opened reads the same as an empty one.
std::string ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray b = f.readAll();
    return std::string(b.constData(), size_t(b.size()));
}

}  // namespace zendrel::test
