#include "editor/file_choosers.h"

#include "dialogs/picture_open_dialog.h"
#include "dbengine/text_decoder.h"
#include "host/cp1252.h"
#include "host/regular_file.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "platform/file_functions.h"

#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string& LastGraphicsFile() {
    static std::string path;
    return path;
}

std::string& LastTextFolder() {
    static std::string folder;
    return folder;
}

}  // namespace

bool ChooseGraphicsFile(PathRecord* out) {
    OpenFileDialogState state;
    std::strcpy(state.title, "Select graphics file");
    state.showPreview = 1;
    state.pictureMode = 1;
    const std::string& last = LastGraphicsFile();
    if (!last.empty() && last.size() < sizeof state.filePath) {
        std::memcpy(state.filePath, last.data(), last.size());
        const std::string folder =
            QFile::encodeName(QFileInfo(QFile::decodeName(last.c_str())).absolutePath()).toStdString();
        if (folder.size() < sizeof state.initialFolder)
            std::memcpy(state.initialFolder, folder.data(), folder.size());
    }
    if (OpenFileWithPreview(&state) != 1)
        return false;
    const std::string text(state.filePath, strnlen(state.filePath, sizeof state.filePath));
    // A FIFO or a device node is no picture for the field to name.
    if (!host::IsRegularFile(QFile::decodeName(text.c_str())))
        return false;
    if (PathFromString(text.c_str(), out) != 0)
        return false;
    LastGraphicsFile() = text;
    return true;
}

int32_t ImportTextFile(MemHandle* out) {
    *out = nullptr;
    host::FileDialogRequest request;
    request.title = host::FromCp1252("Select text file");
    request.filter = FileFilterForDialog("All Files (*.*)|*.*|Text Files(*.txt)|*.txt||");
    request.folder = QFile::decodeName(LastTextFolder().c_str());
    const QString chosen = host::Ui().chooseFile(request);
    if (chosen.isEmpty())
        return 0;
    const QFileInfo info(chosen);
    LastTextFolder() = QFile::encodeName(info.absolutePath()).toStdString();
    int32_t code = 0;
    const PathRecord path = PathOfText(info.absoluteFilePath(), &code);
    if (code != 0)
        return 0;
    FileHandle file = kInvalidFileHandle;
    if (FileOpenExisting(path, FileAccessRead, &file) != 0)
        return 0;
    std::string text;
    int64_t replaced = 0;
    code = ReadDecodedText(file, DecodeTo::Cp1252, &text, &replaced);
    FileClose(file);
    if (code != 0 || text.size() >= UINT32_MAX)
        return 0;
    *out = MemHandleNewClear(uint32_t(text.size()));
    if (!*out)
        return 0;
    std::memcpy((*out)->data, text.data(), text.size());
    if (replaced > 0) {
        char told[160];
        std::snprintf(
            told, sizeof told,
            "%lld letter(s) of the file are not in the text's character set; each was replaced by its "
            "closest letter, or by \"?\".",
            static_cast<long long>(replaced));
        ShowInfoAlert(told, 0);
    }
    return 0;
}
