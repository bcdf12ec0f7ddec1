// Whole records to and from other database files.
#include "dbforms/db_document.h"

#include "dbengine/database_paths.h"
#include "dbengine/db_engine.h"
#include "dbengine/db_error.h"
#include "dbengine/db_header_area.h"
#include "dbengine/memo_file.h"
#include "dbengine/progress_texts.h"
#include "dbforms/db_progress_dlg.h"
#include "dbforms/exchange_files.h"
#include "host/cp1252.h"
#include "host/doc_template.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "platform/input_state.h"

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>
#include <string>

namespace {

// Copies whole records between database files and holds the file dialogs shared with the text
// export. Merge opens a second engine on the chosen file and appends its live records to the open
// database; split creates a new database and fills it from the open one. Both store the form's
// edits and flush the engine's cache, then for each record copy the image, write its memo blocks
// anew and add it. That order matters, because a copied image still refers to blocks in the
// source's memo file.
constexpr int32_t kWorkingMerging = 6;
constexpr int32_t kWorkingSplitting = 7;
constexpr int32_t kShowThreshold = 100;
constexpr int32_t kMessageCannotMerge = 16;

// The fallback serves both when there is no template and when the template's string is empty.
std::string TemplateString(host::DocTemplate* t, host::DocTemplate::DocStringIndex index,
                           const char* fallback) {
    std::string text;
    if (t)
        t->GetDocString(text, index);
    return text.empty() ? fallback : text;
}

// The notes and picture of one record written anew into another memo file:
// the copy's references are dropped first, so it never points into the
// source's file. 0, or the error of a block not written: the copy then
// refers to no block, and the error has been shown.
int32_t CopyMemoBlocks(CDBRecord& source, CDBRecord& copy) {
    copy.FreeMemoBlocks(false);
    for (const int32_t field : {FieldImage, FieldNotes}) {
        int32_t kind = 0;
        int32_t tag = 0;
        MemHandle block = source.ReadMemo(field, &kind, &tag);
        // A field without a block counts as success and leaves the copy without a reference there.
        const int32_t code = block ? copy.WriteMemo(field, block, kind, tag) : 0;
        MemHandleFree(&block);
        if (code != 0) {
            // Here true is passed, unlike at the start: the picture may already be written when
            // the notes fail, and that block belongs to the copy. At the start the references were
            // still the source's, so its blocks must not be freed.
            copy.FreeMemoBlocks(true);
            ShowFileErrorAlert(code);
            return code;
        }
    }
    return 0;
}

}  // namespace

// With the fallbacks the filter reads "Database (*.dbl)|*.dbl||".
host::FileDialogRequest CDBDocument::DatabaseFileRequest(bool save, const char* title) const {
    const std::string extension = TemplateString(GetDocTemplate(), host::DocTemplate::filterExt, ".dbl");
    const std::string filter =
        TemplateString(GetDocTemplate(), host::DocTemplate::filterName, "Database (*.dbl)") + "|*" +
        extension + "||";
    host::FileDialogRequest request;
    request.save = save;
    request.title = QString::fromLatin1(title);
    request.filter = FileFilterForDialog(filter.c_str());
    // The extension carries its dot, which the suffix must not: ".dbl" becomes "dbl".
    request.defaultSuffix = QString::fromLatin1(extension.substr(1));
    return request;
}

// The suffix follows the database's name without its extension, so a database named clients
// suggests clients_exp for an export.
QString CDBDocument::DefaultFileName(const char* suffix) const {
    return QFile::decodeName(path_.name) + QString::fromLatin1(suffix);
}

// False means cancelled or a folder that cannot be written. In the second case target is already
// filled in, so callers must go by the result.
bool CDBDocument::ChooseFileBeside(host::FileDialogRequest request, PathRecord* target,
                                   QString* chosen) const {
    request.save = true;
    PathRecord folder = path_;
    // With name and extension blanked, the path leaves just the database's folder for the dialog
    // to start in.
    folder.name[0] = folder.extension[0] = '\0';
    request.folder = TextOfPath(folder);
    const QString name = host::Ui().chooseFile(request);
    if (name.isEmpty())
        return false;
    *target = PathOfText(name);
    if (CheckFolderWritable(*target, 1) != 0)
        return false;
    if (chosen)
        *chosen = name;
    return true;
}

// Null covers a cancelled dialog as well as a failed creation. The creation error has been shown
// by then, so callers can simply return.
std::unique_ptr<ExportFile> CDBDocument::CreateExportFile(const host::FileDialogRequest& request) const {
    PathRecord target;
    if (!ChooseFileBeside(request, &target))
        return nullptr;
    auto file = std::make_unique<ExportFile>(target);
    if (const int32_t code = file->Create(); code != 0) {
        ShowFileErrorAlert(code);
        return nullptr;
    }
    return file;
}

// The source's header is read and checked first, so an unusable file is turned down before the
// form's edits are stored or an engine is opened.
void CDBDocument::MergeDatabase() {
    if (IsBulkMail()) {
        host::Ui().beep(1);
        return;
    }
    const QString chosen = host::Ui().chooseFile(DatabaseFileRequest(false, "Select Database for Merge"));
    if (chosen.isEmpty())
        return;
    const PathRecord path = PathOfText(chosen);
    // Never records of one Save As with notes of another.
    if (const int32_t code = ReplacingDatabaseFiles(path).Settle(); code != 0) {
        ShowFileErrorAlert(code);
        return;
    }
    DBHeader header;
    {
        FileHandle file = kInvalidFileHandle;
        if (const int32_t code = FileOpenExisting(path, FileAccessRead, &file); code != 0) {
            ShowFileErrorAlert(code);
            return;
        }
        // The header check runs only if the area could be read, and the file is closed before the
        // result is acted on.
        const bool good = ReadDBHeaderArea(file, &header, CreateWhenShort::kNo, ReportDamaged::kYes) >= 0 &&
                          CheckDBHeader(header, true) == 0;
        FileClose(file);
        if (!good)
            return;
    }
    if (!StoreFormEdits(false))
        return;
    auto source = std::make_unique<CDBEngine>();
    if (source->Open(path, 0, 2) != 0) {
        ShowDBError(nullptr, kMessageCannotMerge);
        // Closed after a failed open as well, before the engine object goes.
        source->Close(DiscardIndex::kYes, ShowProgress::kNo);
        return;
    }
    // The keys come from the source's own header, not from the open database, whose sorting may
    // differ.
    source->SetSortKeys(header.sortFields[0], header.sortFields[1], header.sortFields[2],
                        header.bulkMailLevel, header.descending);
    source->SetDataStart(kDBHeaderAreaSize);
    const std::string name = QFileInfo(chosen).completeBaseName().toStdString();
    // Closed before the list is drawn again: the list keeps its picture
    // while a busy window is up.
    std::optional<CDlgDBProgress> progress;
    // The live records: 120 in total with 15 deleted gives 105 steps, matching the loop, which
    // does not step for skipped records.
    progress.emplace(name.c_str(), WorkingText(kWorkingMerging).c_str(),
                     header.totalRecords - header.deletedRecords, kShowThreshold, 0);
    engine_->FlushCache();
    engine_->AdjustCachedRows(-1, true);
    // Two records work together: this one reads from the source and its memo file, while copy is
    // the open database's current record, from which the new one is stored.
    CDBRecord record;
    record.SetMemoFile(&source->MemoFile());
    CDBRecord& copy = engine_->CurrentRecord();
    const int32_t size = source->RecordFileSize();
    int32_t added = 0;
    bool stopped = false;
    // Goes through the file by position instead of by index. ReadRecordImage returns where the
    // next record starts; a negative value or the end of the file stops the loop.
    for (int32_t position = kDBHeaderAreaSize; position >= 0 && position < size - 1;) {
        const int32_t next = source->ReadRecordImage(position, &record, -1);
        if (record.HasFlag(RecordEmpty) || record.HasFlag(RecordDeleted)) {
            position = next;
            continue;
        }
        engine_->GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
        copy.CopyFrom(record);
        // If the memo blocks fail, the append is not tried, so no record is stored without its
        // notes or picture.
        if (CopyMemoBlocks(record, copy) != 0 || !AppendImportedRecord()) {
            stopped = true;
            break;
        }
        ++added;
        progress->Step();
        // Asked after the append, so the count handed to FinishImport includes the last record.
        if (UserAbortRequested()) {
            stopped = true;
            break;
        }
        position = next;
    }
    source->Close(DiscardIndex::kYes, ShowProgress::kNo);
    progress.reset();
    FinishImport(added, stopped, 0);
}

// The open database keeps its records; they are copied, not moved. An abort or a failure midway
// leaves a new database with the records copied so far.
void CDBDocument::SplitDatabase() {
    if (engine_->LiveRecordCount() == 0) {
        ShowInfoAlert("No Records for split...", 0);
        return;
    }
    const std::string defaultName = host::ToCp1252(DefaultFileName("_spl"));
    host::FileDialogRequest request = DatabaseFileRequest(true, "Save current split file as:");
    request.fileName = DefaultFileName("_spl");
    PathRecord path;
    // The file is chosen first, so cancelling the dialog leaves the form's edits as they are.
    if (!ChooseFileBeside(request, &path) || !StoreFormEdits(false))
        return;
    // A new database that cannot be made whole is not left behind to fail
    // at its open; the engine has told why.
    auto target = std::make_unique<CDBEngine>();
    if (target->Create(path) != 0) {
        target->RemoveCreatedFiles();
        return;
    }
    engine_->SyncHeaderCounts(false, &header_);
    // A copy, so the new database takes over the settings while its own counts and row, set at the
    // end, stay out of header_.
    DBHeader written = header_;
    int32_t error = 0;
    // The header goes in before the records because its return value is where they start. On
    // failure the files just created are removed.
    const int32_t dataStart = WriteDBHeaderArea(target->RecordFile(), written, false, &error);
    if (dataStart < 0) {
        ShowFileErrorAlert(error);
        target->RemoveCreatedFiles();
        return;
    }
    target->SetDataStart(dataStart);
    target->SetSortKeys(header_.sortFields[0], header_.sortFields[1], header_.sortFields[2],
                        header_.bulkMailLevel, header_.descending);
    CDlgDBProgress progress(defaultName.c_str(), WorkingText(kWorkingSplitting).c_str(),
                            engine_->LiveRecordCount(), kShowThreshold, 0);
    engine_->FlushCache();
    CDBRecord record;
    record.SetMemoFile(&engine_->MemoFile());
    CDBRecord& copy = target->CurrentRecord();
    CDBIndex& index = engine_->Index();
    DBIndexEntry entry;
    bool told = false;
    if (index.Rewind() == 1) {
        // Follows the index, as the text export does, so records are added in index order and not
        // in the order of the file.
        while (index.Next(&entry) == kIndexFound) {
            progress.Step();
            engine_->ReadRecordImage(entry.record, &record, -1);
            if (record.HasFlag(RecordDeleted))
                continue;
            target->GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
            copy.CopyFrom(record);
            if (CopyMemoBlocks(record, copy) != 0) {
                // Set when an error has already been shown, so that a failing header write below
                // does not raise a second alert.
                told = true;
                break;
            }
            copy.SetFlag(RecordGrew | RecordChanged, false);
            // A full disk ends the split with the engine's file error; the
            // records written so far stay, and the header counts them.
            if (target->AddRecord(ComputeRow::kNo, KeepCurrent::kNo) < 0) {
                // The blocks are already in the new memo file, but no record was stored to refer
                // to them.
                copy.FreeMemoBlocks(true);
                told = true;
                break;
            }
            if (UserAbortRequested())
                break;
        }
    }
    // The first header was written before any record was added, so the counts are taken again from
    // the new engine. The row starts at 0, as the copied one belongs to the open database.
    target->SyncHeaderCounts(false, &written);
    written.currentRow = 0;
    // Left with the first header, the database still opens whole: its
    // records are counted again as it opens.
    if (WriteDBHeaderArea(target->RecordFile(), written, true, &error) < 0 && !told)
        ShowFileErrorAlert(error);
    target->Close(DiscardIndex::kYes, ShowProgress::kYes);
}
