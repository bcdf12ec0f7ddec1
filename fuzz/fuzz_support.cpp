/*
 * Gives a harness its surroundings: a private temporary folder tree, an offscreen Qt application
 * and a recording message sink, all held in this file's globals. Start builds them once and has to
 * run before the rest, since Folder and WriteInput rely on gFolder, and Ui and Forget on gUi.
 * Inputs then go out through WriteFile and come back through ReadAll, both by native byte path.
 */
#include "fuzz/fuzz_support.h"

#include "host/input.h"
#include "host/ui_sink.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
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
    // Qt chooses its platform plugin while QApplication is constructed, so this must be set before
    // that line.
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

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        // An empty input may come with a null pointer, so the write is skipped; opening with "wb"
        // has already emptied the file.
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = gFolder + name;
    WriteFile(path, data, size);
    return path;
}

CLabelType AddressSheet() {
    CLabelType type;
    type.Clear();
    std::strcpy(type.itemNumber, "5160");
    std::strcpy(type.name, "Address");
    // Across, 0.1875 + 2 * 2.75 + 2.625 = 8.3125 in, which leaves 0.1875 in of an 8.5 in sheet as
    // the right margin.
    type.width = 2.625;
    type.height = 1;
    type.across = 3;
    type.down = 10;
    type.topMargin = 0.5;
    type.leftMargin = 0.1875;
    type.horizontalPitch = 2.75;
    type.verticalPitch = 1;
    type.unit = UnitInches;
    return type;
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
    // Answers still queued go too, or the next input would be given them.
    gUi->answers.clear();
    gUi->fileAnswers.clear();
    gUi->boxes.clear();
    gUi->beeps.clear();
    gUi->cursorChanges.clear();
    gUi->fileDialogs.clear();
}

}  // namespace zendrel::fuzz
