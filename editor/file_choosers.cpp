#include "editor/file_choosers.h"

#include "dialogs/picture_open_dialog.h"
#include "dbengine/text_decoder.h"
#include "host/cp1252.h"
#include "host/regular_file.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "platform/file_functions.h"
#include "text/text_manager.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string& LastGraphicsFile() {
    static std::string path;
    return path;
}

std::string& LastTextFolder() {
    static std::string folder;
    return folder;
}

struct ImportedText {
    MemHandle text = nullptr;
    int32_t readError = 0;
    // The first line left out for want of room, 0 when none was.
    int64_t stoppedAt = 0;
    int64_t replaced = 0;
};

// The file's text a piece at a time, no further than the story takes it:
// whole lines, each making the paragraphs the story's import makes of it.
ImportedText ReadImportedText(FileHandle file, int32_t room) {
    ImportedText result;
    result.text = MemHandleNew(0);
    if (!result.text)
        return result;
    TextFileDecoder decoder(file, DecodeTo::Cp1252);
    decoder.Rewind();
    TextDecoder& letters = decoder.Decoder();
    int64_t remaining = room;
    int64_t size = 0;
    // Where the line being read starts: the text before it is taken.
    int64_t lineStart = 0;
    int64_t line = 1;
    bool afterCr = false;
    const auto countReplaced = [&] {
        const std::vector<int64_t>& at = letters.ReplacedAt();
        result.replaced += std::lower_bound(at.begin(), at.end(), lineStart) - at.begin();
        letters.ForgetReplacedBefore(lineStart);
    };
    std::string piece;
    for (;;) {
        const int32_t code = decoder.Next(&piece);
        if (!piece.empty() && MemHandleAppendBytes(piece.data(), result.text, uint32_t(piece.size())) != 0) {
            MemHandleFree(&result.text);
            return result;
        }
        for (size_t i = 0; i < piece.size() && result.stoppedAt == 0; ++i) {
            const char c = piece[i];
            const int64_t at = size + int64_t(i);
            // CR LF is one line break.
            if (afterCr && c == '\n') {
                afterCr = false;
                lineStart = at + 1;
                continue;
            }
            afterCr = false;
            if (c != '\r' && c != '\n')
                continue;
            const int64_t paragraphs = ImportedParagraphs(at - lineStart);
            // Room for the line and a CR LF after it.
            if (paragraphs > remaining || at + 2 > kLongestImportedText) {
                result.stoppedAt = line;
                break;
            }
            remaining -= paragraphs;
            ++line;
            lineStart = at + 1;
            afterCr = c == '\r';
        }
        size += int64_t(piece.size());
        const bool ended = piece.empty() || code != 0;
        if (result.stoppedAt == 0 && !ended) {
            // A line longer than every paragraph left could hold never fits.
            if (size - lineStart > remaining * kImportLimit || size > kLongestImportedText)
                result.stoppedAt = line;
        } else if (result.stoppedAt == 0 && code == 0 && size > lineStart) {
            // The last line, without a line break.
            if (ImportedParagraphs(size - lineStart) > remaining || size > kLongestImportedText)
                result.stoppedAt = line;
            else
                lineStart = size;
        }
        countReplaced();
        if (result.stoppedAt > 0)
            break;
        if (ended) {
            result.readError = code;
            break;
        }
    }
    // The line being read is left out: no room for it, or a read error cut it.
    MemHandleResize(result.text, lineStart);
    return result;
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

int32_t ImportTextFile(MemHandle* out, int32_t room) {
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
    const ImportedText read = ReadImportedText(file, room);
    FileClose(file);
    *out = read.text;
    ShowFileErrorAlert(read.readError);
    char told[160];
    if (read.stoppedAt > 0) {
        std::snprintf(told, sizeof told, "The import stopped at line %lld: the text can hold no more.",
                      static_cast<long long>(read.stoppedAt));
        ShowInfoAlert(told, 0);
    }
    if (read.replaced > 0) {
        std::snprintf(
            told, sizeof told,
            "%lld letter(s) of the file are not in the text's character set; each was replaced by its "
            "closest letter, or by \"?\".",
            static_cast<long long>(read.replaced));
        ShowInfoAlert(told, 0);
    }
    return 0;
}
