#include "fuzz/fuzz_support.h"

#include "host/input.h"
#include "host/ui_sink.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace zendrel::fuzz {

namespace {

std::unique_ptr<QTemporaryDir> gRun;
// Never destroyed: the harness ends by exiting, after which Qt may not be
// torn down in order.
QApplication* gApplication = nullptr;
std::unique_ptr<host::RecordingUiSink> gUi;
std::string gFolder;

}  // namespace

void Start(int* argc, char*** argv) {
    if (gApplication)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    gRun = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/zendrel-fuzz-XXXXXX");
    for (const char* sub : {"/data", "/profile", "/xdg-data", "/work"})
        QDir().mkpath(gRun->path() + sub);
    qputenv("ZENDREL_DATA_DIR", (gRun->path() + "/data").toUtf8());
    qputenv("ZENDREL_PROFILE_DIR", (gRun->path() + "/profile").toUtf8());
    qputenv("XDG_DATA_HOME", (gRun->path() + "/xdg-data").toUtf8());
    gFolder = QFile::encodeName(gRun->path() + "/work/").toStdString();
    gApplication = new QApplication(*argc, *argv);
    host::InstallInputTracking();
    gUi = std::make_unique<host::RecordingUiSink>();
}

const std::string& Folder() { return gFolder; }

std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = gFolder + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

PathRecord PathOf(const std::string& path) {
    PathRecord record;
    PathFromString(path.c_str(), &record);
    return record;
}

host::RecordingUiSink& Ui() { return *gUi; }

std::string ReadAll(const std::string& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

void Forget() {
    gUi->answers.clear();
    gUi->fileAnswers.clear();
    gUi->boxes.clear();
    gUi->beeps.clear();
    gUi->cursorChanges.clear();
    gUi->fileDialogs.clear();
}

}  // namespace zendrel::fuzz
