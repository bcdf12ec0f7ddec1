// Records in and out of delimited text files.
#include "dbforms/db_document.h"

#include "dbengine/db_engine.h"
#include "dbengine/delimited_reader.h"
#include "dbengine/field_table.h"
#include "dbengine/memo_file.h"
#include "dbengine/progress_texts.h"
#include "dbforms/db_exchange_dialogs.h"
#include "dbforms/db_progress_dlg.h"
#include "dbforms/exchange_files.h"
#include "dialogs/modal_dialog.h"
#include "host/cp1252.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "platform/file_functions.h"
#include "platform/input_state.h"
#include "platform/numbering.h"

#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

// Moves records between the open database and delimited text. Import takes the separator from the
// first line, lets the user map columns to fields, then goes back to the start and fills the
// engine's current record line by line, adding it after each line. Export walks the index, gathers
// the chosen fields of live records in a buffer and passes that to an ExportFile, which is
// committed at the end or discarded on error. Both take their field order from header_ and store
// the form's edits before they touch records. A user abort ends either one but keeps what was done
// so far.
constexpr int32_t kExchangeFields = 24;
constexpr int32_t kImportLineBuffer = 10000;
constexpr int32_t kImportColumnSlots = 24;
constexpr int32_t kWorkingExporting = 14;
constexpr int32_t kWorkingImporting = 15;
constexpr int32_t kExportShowThreshold = 100;
// Indexed by the separator choice. The comma stands at 1 and again at 5, so the byte alone does
// not tell whether columns are quoted; ExportTextFile compares the choice with
// kQuotedCommaSeparator for that.
constexpr const char kSeparatorBytes[kDelimiterChoices] = {' ', ',', '\t', ':', ';', ','};

// Only Notes is edited on several lines: elsewhere a line break (CR LF,
// CR or LF) becomes one space.
std::string OnOneLine(const char* text) {
    std::string line;
    for (const char* c = text; *c != '\0'; ++c) {
        // The CR has already given the space, so "A\r\nB" becomes "A B", while "A\n\nB" keeps two
        // spaces. The test against text keeps c[-1] from reading before the string.
        if (*c == '\n' && c != text && c[-1] == '\r')
            continue;
        line.push_back(*c == '\r' || *c == '\n' ? ' ' : *c);
    }
    return line;
}

}  // namespace

// Returns quietly when a dialog is cancelled; from the record loop on, the result goes to
// TellImportOutcome, also after an early stop.
void CDBDocument::ImportTextFile() {
    if (IsBulkMail()) {
        host::Ui().beep(1);
        return;
    }
    host::FileDialogRequest request;
    request.title = QStringLiteral("Select Text File for Importing into Database");
    request.filter = FileFilterForDialog("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    request.defaultSuffix = QStringLiteral("txt");
    const QString chosen = host::Ui().chooseFile(request);
    if (chosen.isEmpty())
        return;
    const PathRecord path = PathOfText(chosen);
    FileHandle file = kInvalidFileHandle;
    if (const int32_t code = FileOpenExisting(path, FileAccessRead, &file); code != 0) {
        ShowFileErrorAlert(code);
        return;
    }
    // Runs on each return from here on, and resets the reader before closing the file it reads
    // from. It is declared before the progress window, so it outlives it.
    struct Attached {
        FileHandle file;
        ~Attached() {
            DelimitedTextReset();
            FileClose(file);
        }
    } attached{file};
    if (!DelimitedTextOpen(file, kImportLineBuffer, kImportColumnSlots)) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "The file was not imported: its line %d is longer than %d characters.",
                      int(DelimitedTextOverlongLine()), int(kLongestTextLine));
        ShowInfoAlert(text, 0);
        return;
    }
    // This line is read just to find the separator; the rewind below makes it count as data too.
    DelimitedTextSetSeparator(DelimitedTextReadLine());
    const int32_t detected = DelimitedTextSeparatorIndex();

    int32_t order[kExchangeFields] = {};
    ConvertFieldOrder(order, kExchangeFields, header_.importOrder, FieldOrderToList);
    // mapping[field - 1] holds a column number counted from 1, or 0 for a field that is not
    // imported. With mapping[4] = 2, field 5 takes the second column, which the reader knows as
    // column 1.
    int32_t mapping[28] = {};
    int32_t choice = detected;
    {
        CDlgImportDB dialog;
        dialog.SetSource(QFileInfo(chosen).completeBaseName(),
                         host::FromCp1252(engine_->DatabaseName().c_str()), order, kExchangeFields, detected);
        if (RunModalDialog(dialog) != QDialog::Accepted)
            return;
        dialog.GetFieldMapping(mapping, &choice);
    }
    // The user's choice replaces the detected separator before the first record is cut into
    // columns.
    TextReaderSetSeparator(choice);
    DelimitedTextRewind();
    DelimitedTextSetTrim(true, true);

    const std::string name = engine_->DatabaseName();
    // Closed before the list is drawn again: the list keeps its picture
    // while a busy window is up.
    std::optional<CDlgDBProgress> progress;
    progress.emplace(name.c_str(), WorkingText(kWorkingImporting).c_str(), engine_->LiveRecordCount(), 1, 0);
    // Must come before the loop, which reuses the engine's current record; a refusal leaves the
    // database without new records.
    if (!StoreFormEdits(false))
        return;
    engine_->FlushCache();
    // A reference to the engine's own record, so the fields set below are what AddRecord stores.
    CDBRecord& record = engine_->CurrentRecord();
    int32_t added = 0;
    int32_t replacedRecords = 0;
    bool stopped = false;
    for (;;) {
        progress->Step();
        engine_->GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
        // False ends the loop without setting stopped. The reader's error queries after the loop
        // tell a plain end of the text from a broken one.
        if (!DelimitedTextClearColumns())
            break;
        const bool replaced = DelimitedTextLineReplacements() > 0;
        int32_t noteError = 0;
        for (int32_t field = 1; field <= 28; ++field) {
            const int32_t column = mapping[field - 1];
            // A line may be shorter than the mapping expects: with three columns, a field mapped
            // to column 5 is passed over and the rest of the line is still used.
            if (column == 0 || column > DelimitedTextColumnCount())
                continue;
            const char* text = DelimitedTextGetColumn(column - 1);
            if (!text)
                continue;
            if (field == FieldCategories) {
                uint32_t bits = 0;
                TextToBits(text, int16_t(kCategoryCount), 1, &bits);
                record.SetCategories(CategoryMask(bits));
            } else if (field == FieldDate) {
                record.SetFieldText(field, ImportedDateText(text, header_.dateFormat).c_str());
            } else if (field == FieldNotes) {
                const size_t length = std::strlen(text);
                if (length == 0) {
                    // An empty note gets reference 0 and no memo block.
                    record.SetMemoRef(FieldNotes, 0);
                } else {
                    // One byte more than the text, cleared beforehand, supplies the terminator:
                    // "abc" takes four bytes, of which three are copied.
                    MemHandle notes = MemHandleNewClear(uint32_t(length + 1));
                    std::memcpy(notes->data, text, length);
                    // The error is kept rather than acted on here, so that the handle is freed
                    // first; it is checked once the fields are done.
                    noteError = record.WriteMemo(FieldNotes, notes, kMemoNotes, 0);
                    MemHandleFree(&notes);
                }
            } else {
                record.SetFieldText(field, OnOneLine(text).c_str());
            }
        }
        // Checked before AddRecord, so a record whose notes could not be written is not added.
        if (!MemoBlocksWritten(noteError)) {
            stopped = true;
            break;
        }
        // The record now holds data. RecordEmpty has to go, since MergeDatabase passes over
        // records that carry it.
        record.SetFlag(RecordGrew | RecordChanged | RecordEmpty, false);
        // The engine has told of its refusal or its failed write, and left
        // nothing of the record in the file; its notes go too.
        if (engine_->AddRecord(ComputeRow::kNo, KeepCurrent::kNo) < 0) {
            record.FreeMemoRef(FieldNotes, true);
            stopped = true;
            break;
        }
        ++added;
        // Counted after the add has succeeded, so the figure covers stored records and not lines
        // read.
        replacedRecords += replaced ? 1 : 0;
        // Asked after the record is stored and counted, so an abort never leaves half a record.
        if (UserAbortRequested()) {
            stopped = true;
            break;
        }
    }
    const int32_t unclosedLine = DelimitedTextUnclosedQuoteLine();
    const int32_t overlongLine = DelimitedTextOverlongLine();
    const int32_t readError = DelimitedTextReadError();
    progress.reset();
    engine_->GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
    RebuildView(0);
    ShowFileErrorAlert(readError);
    if (unclosedLine > 0) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "The quote opened on line %d is never closed; its field ends with that line.",
                      int(unclosedLine));
        ShowInfoAlert(text, 0);
    }
    if (overlongLine > 0) {
        char text[128];
        std::snprintf(text, sizeof text, "The import stopped at line %d, which is longer than %d characters.",
                      int(overlongLine), int(kLongestTextLine));
        ShowInfoAlert(text, 0);
    }
    // Adding nothing is reported like a stop, even when the reader met no error.
    TellImportOutcome(added, stopped || readError != 0 || unclosedLine > 0 || overlongLine > 0 || added == 0,
                      replacedRecords);
}

// The field order and separator go into header_ as soon as the first dialog is accepted, so they
// are kept even if the file dialog is then cancelled.
void CDBDocument::ExportTextFile() {
    int32_t order[kExchangeFields] = {};
    ConvertFieldOrder(order, kExchangeFields, header_.exportOrder, FieldOrderToList);
    if (engine_->LiveRecordCount() == 0) {
        ShowInfoAlert("No Records in Database for EXPORT.", 0);
        return;
    }
    int32_t choice = header_.exportSeparator;
    {
        CDlgExportDB dialog;
        dialog.SetFieldList(order, kExchangeFields, choice);
        if (RunModalDialog(dialog) != QDialog::Accepted)
            return;
        dialog.GetChoices(order, &choice);
    }
    ConvertFieldOrder(order, kExchangeFields, header_.exportOrder, FieldOrderToArray);
    header_.exportSeparator = choice;
    const bool quoted = choice == kQuotedCommaSeparator;
    // A choice outside the table falls back to entry 0, the space; choice 2 gives a tab.
    const char separator = kSeparatorBytes[choice >= 0 && choice < kDelimiterChoices ? choice : 0];

    const std::string defaultName = host::ToCp1252(DefaultFileName("_exp"));
    host::FileDialogRequest request;
    request.title = QStringLiteral("Save current export file as:");
    request.filter = FileFilterForDialog("Export Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    request.defaultSuffix = QStringLiteral("txt");
    request.fileName = DefaultFileName("_exp");
    const std::unique_ptr<ExportFile> out = CreateExportFile(request);
    if (!out)
        return;
    CDlgDBProgress progress(defaultName.c_str(), WorkingText(kWorkingExporting).c_str(),
                            engine_->LiveRecordCount(), kExportShowThreshold, 0);
    if (!StoreFormEdits(false)) {
        // The output file has been created by now, so a refusal by the form has to discard it.
        out->Discard();
        return;
    }
    engine_->FlushCache();
    // A separate record, so that the walk does not overwrite the engine's current one. It needs
    // the engine's memo file to reach the notes.
    CDBRecord record;
    record.SetMemoFile(&engine_->MemoFile());
    record.SetDateFormat(header_.dateFormat);
    CDBIndex& index = engine_->Index();
    DBIndexEntry entry;
    std::string pending;
    int32_t code = 0;
    if (index.Rewind() == 1) {
        while (index.Next(&entry) == kIndexFound) {
            progress.Step();
            engine_->ReadRecordImage(entry.record, &record, -1);
            // An index entry can lead to a record marked as deleted; such a record gives no line.
            if (record.HasFlag(RecordDeleted))
                continue;
            bool first = true;
            // Columns follow the order list, and entries of 0 or less are hidden fields. The flag
            // first puts separators between written columns only: an order of 3, 0, 7 gives field
            // 3, one separator, field 7.
            for (const int32_t field : order) {
                if (field <= 0)
                    continue;
                if (!first)
                    pending.push_back(separator);
                // Quotes go round the column whatever it holds: 5" disk is written as "5"" disk",
                // and an empty column as "".
                if (quoted)
                    pending.push_back('"');
                first = false;
                int32_t length = 0;
                int32_t kind = 0;
                int32_t tag = 0;
                MemHandle value = record.GetFieldValue(field, &length, true, &kind, &tag);
                std::string_view text(value ? static_cast<const char*>(value->data) : "", size_t(length));
                // Notes are kept with their terminator.
                while (!text.empty() && text.back() == '\0')
                    text.remove_suffix(1);
                for (char c : text) {
                    // A quote inside a quoted column is doubled, as
                    // spreadsheets read it back.
                    if (quoted && c == '"')
                        pending.push_back('"');
                    pending.push_back(c);
                }
                // The text view points into this block, so it is freed after the characters have
                // been copied.
                MemHandleFree(&value);
                if (quoted)
                    pending.push_back('"');
            }
            // With every field hidden the file stays empty.
            if (!first)
                pending.append("\r\n");
            // The buffer is not cleared in this function; that is left to Write, which gets it
            // after each record and once more, with true, at the end.
            if ((code = out->Write(pending, false)) != 0)
                break;
            // An abort leaves code at 0, so the records exported so far are still written out and
            // committed below.
            if (UserAbortRequested())
                break;
        }
    }
    // Commit follows a successful last write; an error at either step, or in the loop, discards
    // the file and is shown once.
    if (code == 0)
        code = out->Write(pending, true);
    if (code == 0)
        code = out->Commit();
    if (code != 0) {
        out->Discard();
        ShowFileErrorAlert(code);
    }
}
