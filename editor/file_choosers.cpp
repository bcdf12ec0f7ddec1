#include "editor/file_choosers.h"

#include "host/cp1252.h"
#include "host/ui_sink.h"
#include "platform/file_functions.h"

#include <QFile>
#include <QFileInfo>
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
    host::FileDialogRequest request;
    request.title = host::FromCp1252("Select graphics file");
    request.filter = FileFilterForDialog("All Files (*.*)|*.*||");
    if (!LastGraphicsFile().empty()) {
        const QFileInfo last(QFile::decodeName(LastGraphicsFile().c_str()));
        request.folder = last.absolutePath();
        request.fileName = last.fileName();
    }
    const QString chosen = host::Ui().chooseFile(request);
    if (chosen.isEmpty())
        return false;
    const std::string text = QFile::encodeName(QFileInfo(chosen).absoluteFilePath()).toStdString();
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
    PathRecord path;
    if (PathFromString(QFile::encodeName(info.absoluteFilePath()).constData(), &path) != 0)
        return 0;
    FileHandle file = kInvalidFileHandle;
    if (FileOpenExisting(path, FileAccessRead, &file) != 0)
        return 0;
    int32_t length = 0;
    if (FileGetLength(file, &length) == 0 && length >= 0) {
        MemHandle text = MemHandleNewClear(uint32_t(length));
        if (text && (length == 0 || FileRead(file, text->data, length) == 0))
            *out = text;
        else
            MemHandleFree(&text);
    }
    FileClose(file);
    return 0;
}
