// Records in and out of vCard and LDIF files.
#include "dbforms/db_document.h"

#include "dbengine/db_engine.h"
#include "dbengine/exchange_charset.h"
#include "dbengine/field_table.h"
#include "dbengine/ldif_file.h"
#include "dbengine/memo_file.h"
#include "dbengine/progress_texts.h"
#include "dbengine/vcard_file.h"
#include "dbengine/vcard_record.h"
#include "dbforms/db_progress_dlg.h"
#include "dbforms/exchange_files.h"
#include "host/cp1252.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "platform/input_state.h"
#include "platform/metafiles.h"
#include "platform/numbering.h"
#include "platform/picture_kind.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Passed to WorkingText to choose the progress window's text, as is the importing number below.
constexpr int32_t kWorkingExporting = 14;
constexpr int32_t kWorkingImporting = 15;
// Handed to the export's progress window, where both imports pass 1 in the same place.
constexpr int32_t kExportShowThreshold = 100;
// An LDIF value is cut to this many characters before it goes into a text field, so one of 300
// keeps its first 255. Notes and pictures are stored from the uncut value.
constexpr int32_t kMaxValue = 255;
// The bound CopyName hands to StrCopyBounded for category and user field names from an LDIF file.
constexpr int32_t kNameLength = 32;
// The record gives its date in the stored yyyymmdd form.
constexpr DateFormat kStoredDateForm = 3;

// Leaves the file name unset. The imports use the request as it is, while BeginExport adds the
// name it proposes.
host::FileDialogRequest FileRequest(const char* title, const char* suffix, const char* filter) {
    host::FileDialogRequest request;
    request.title = QString::fromLatin1(title);
    request.filter = FileFilterForDialog(filter);
    request.defaultSuffix = QString::fromLatin1(suffix);
    return request;
}

void CopyName(char* to, const std::string& from) { StrCopyBounded(to, from.c_str(), kNameLength); }

// Takes the length from the handle, not from a closing zero, so picture bytes with zeros inside
// survive, and so do zeros at the end. A null handle gives an empty text. The handle still belongs
// to the caller.
std::string ValueText(MemHandle value) {
    if (!value)
        return {};
    std::string text(static_cast<const char*>(value->data), MemHandleSize(value));
    return text;
}

}  // namespace

// The caller must close the handle it gets. A cancelled dialog returns the invalid handle without
// a message, and a failed open returns it after the alert, so callers just leave.
FileHandle CDBDocument::OpenImportFile(const char* title, const char* suffix, const char* filter) {
    const QString chosen = host::Ui().chooseFile(FileRequest(title, suffix, filter));
    if (chosen.isEmpty())
        return kInvalidFileHandle;
    FileHandle file = kInvalidFileHandle;
    if (const int32_t code = FileOpenExisting(PathOfText(chosen), FileAccessRead, &file); code != 0) {
        ShowFileErrorAlert(code);
        return kInvalidFileHandle;
    }
    return file;
}

// Works on the engine's current record, which the import loop must have filled beforehand. A false
// return ends the import, but the records added earlier stay.
bool CDBDocument::AppendImportedRecord() {
    CDBRecord& record = engine_->CurrentRecord();
    record.SetFlag(RecordGrew | RecordChanged | RecordEmpty, false);
    // The engine has told of its refusal or its failed write and left
    // nothing of the record in the file; its memo blocks go too.
    if (engine_->AddRecord(ComputeRow::kNo, KeepCurrent::kNo) < 0) {
        record.FreeMemoBlocks(true);
        return false;
    }
    return true;
}

// Must be asked before AppendImportedRecord. Both imports join the two with ||, so a record whose
// notes or picture failed never reaches AddRecord.
bool CDBDocument::MemoBlocksWritten(int32_t code) {
    if (code == 0)
        return true;
    // The record is not added: the blocks already written for it go.
    engine_->CurrentRecord().FreeMemoBlocks(true);
    ShowFileErrorAlert(code);
    return false;
}

// Runs after a stopped import too, since the records added up to then remain. The user field names
// are loaded from the header first because the import may have changed them, and the view and form
// are rebuilt after that. RebuildView gets 0, no commit, because the form's edits were stored
// before the first record was read.
void CDBDocument::FinishImport(int32_t added, bool tellCount, int32_t replacedRecords) {
    engine_->GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
    LoadUserFieldNames(header_.userFieldNames);
    RebuildView(0);
    ApplyHeaderToForm(true);
    TellImportOutcome(added, tellCount, replacedRecords);
}

// Loads the cards first, then fills the engine's current record from one card at a time and
// appends it. The small guard object closes the file on every way out, including the early return
// when the form's edits can't be stored.
void CDBDocument::ImportVCardFile() {
    const FileHandle file = OpenImportFile("Select vCard file for Import Database.", "vcf",
                                           "Text Files (*.vcf)|*.vcf|All Files (*.*)|*.*||");
    if (file == kInvalidFileHandle)
        return;
    struct Opened {
        FileHandle file;
        ~Opened() { FileClose(file); }
    } opened{file};
    // Gone before the imported record is shown, with the text it holds.
    std::optional<CVCardFile> reader(std::in_place);
    CVCardFile& cards = *reader;
    // No further than the card past the database's room, which the engine
    // refuses and tells of.
    cards.Load(file, std::max(0, kMaxDatabaseRecords - engine_->LiveRecordsInFile()) + 1);
    const int32_t count = cards.CountCards();
    // With no cards the header's category and user field names are left alone.
    if (count > 0) {
        cards.GetUserFields(header_.userFieldNames);
        cards.GetCategories(header_.categoryNames);
    }
    const std::string name = engine_->DatabaseName();
    // Closed before the list is drawn again: the list keeps its picture
    // while a busy window is up.
    std::optional<CDlgDBProgress> progress;
    progress.emplace(name.c_str(), WorkingText(kWorkingImporting).c_str(), count, 1, 0);
    // The form's edits have to be stored now, because the loop below reuses the engine's current
    // record for each card.
    if (!StoreFormEdits(false))
        return;
    engine_->FlushCache();
    // A reference to the engine's own record, not a copy: what is set here is what
    // AppendImportedRecord adds.
    CDBRecord& record = engine_->CurrentRecord();
    int32_t added = 0;
    int32_t replacedRecords = 0;
    bool stopped = false;
    // With no cards the loop is never entered, so an error met while loading has to be picked up
    // here.
    int32_t readError = count > 0 ? 0 : cards.ReadError();
    // The count does not change inside the loop, so it only decides whether the loop starts. After
    // that it ends through one of the breaks: no further card, a record not stored, or the user's
    // abort.
    for (int32_t n = 0; count > 0; ++n) {
        progress->Step();
        // Done before any field is set. The loop below skips fields the card lacks and does not
        // blank them itself.
        engine_->GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
        // A running total, so only the difference across SelectCard tells whether this card had
        // text replaced. A rise from 7 to 10 still counts as one record.
        const int64_t replacedBefore = ExchangedTextReplacements();
        if (cards.SelectCard(n) != 0) {
            // The cards ran out, or a read error cut the one after them.
            readError = cards.ReadError();
            break;
        }
        const bool replaced = ExchangedTextReplacements() != replacedBefore;
        int32_t memoError = 0;
        for (int32_t id = 1; id <= 28 && memoError == 0; ++id) {
            // The handle is this loop's to free. A memo error ends the loop only at its next test,
            // so the free below still runs.
            MemHandle value = cards.GetCardText(id);
            if (!value)
                continue;
            if (id == FieldNotes)
                memoError = record.WriteMemo(FieldNotes, value, kMemoNotes, 0);
            else if (id == FieldImage)
                memoError = record.WriteMemo(FieldImage, value, kMemoPicture, kPictureJpeg);
            else if (id == FieldDate)
                record.SetFieldText(id, StoredDateText(ValueText(value), header_.dateFormat).c_str());
            else
                record.SetField(id, value, kFieldSourceHandle, 0, 0);
            MemHandleFree(&value);
        }
        if (!MemoBlocksWritten(memoError) || !AppendImportedRecord()) {
            stopped = true;
            break;
        }
        ++added;
        replacedRecords += replaced ? 1 : 0;
        // Asked only after the record was appended and counted, so an abort never leaves half a
        // record.
        if (UserAbortRequested()) {
            stopped = true;
            break;
        }
    }
    reader.reset();
    progress.reset();
    // Also reached with 0 after a normal end, so this call counts on 0 showing nothing.
    ShowFileErrorAlert(readError);
    // The count is told when the import was cut short or added nothing. Twelve cards read to the
    // end pass false here, while the same twelve ended by an abort pass true.
    FinishImport(added, stopped || readError != 0 || added == 0, replacedRecords);
}

// Reads and appends one record at a time straight from the file. There is no guard object here, so
// each way out after the open must close the file itself.
void CDBDocument::ImportLdifFile() {
    const FileHandle file = OpenImportFile("Select LDIF file for Import Database.", "ldif",
                                           "Text Files (*.ldif)|*.ldif|All Files (*.*)|*.*||");
    if (file == kInvalidFileHandle)
        return;
    // Gone before the imported record is shown, with the values it holds.
    std::optional<CLdifFile> reader(std::in_place);
    CLdifFile& ldif = *reader;
    ldif.AttachFile(file);
    // A missing version line brings a message but does not end the import; records are still
    // looked for.
    const bool ldifData = ldif.SeekVersion();
    // A file that could not be read that far is told of when its records
    // come to the place.
    if (!ldifData && ldif.ReadError() == 0)
        ShowInfoAlert("The file is not LDIF data file", 0);
    const std::string name = engine_->DatabaseName();
    std::optional<CDlgDBProgress> progress;
    // The number of records in the file is not known yet, so the database's own record count
    // serves as the total.
    progress.emplace(name.c_str(), WorkingText(kWorkingImporting).c_str(), engine_->LiveRecordCount(), 1, 0);
    if (!StoreFormEdits(false)) {
        FileClose(file);
        return;
    }
    engine_->FlushCache();
    CDBRecord& record = engine_->CurrentRecord();
    int32_t added = 0;
    int32_t replacedRecords = 0;
    int32_t changeRecords = 0;
    bool stopped = false;
    int32_t readError = 0;
    for (;;) {
        progress->Step();
        // The end and a read failure both arrive here; ReadError tells them apart, being 0 at a
        // true end.
        if (ldif.AtEnd()) {
            readError = ldif.ReadError();
            break;
        }
        engine_->GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
        const int64_t replacedBefore = ExchangedTextReplacements();
        // A record a read error cut short is not added.
        if ((readError = ldif.ReadRecord()) != 0)
            break;
        // A change to a directory describes no one; it would be a blank
        // record.
        const bool change = ldif.IsChangeRecord();
        int32_t memoError = 0;
        for (int32_t id = 1; id <= 28 && memoError == 0 && !change; ++id) {
            char internal[kFieldNameBufferSize];
            FieldNameToBuffer(id, internal, false);
            // The attribute comes from the same field map the export writes with, so exported
            // files find their fields again. A negative result means the record lacks the field.
            if (ldif.FindEntry(BuildLdifFieldMap(internal, 0, nullptr), false) < 0)
                continue;
            const std::string& value = ldif.CurrentEntry().value;
            const std::string text = value.substr(0, kMaxValue);
            if (id == FieldNotes || id == FieldImage) {
                // An empty value writes no memo block, and the copy below always has bytes to work
                // on.
                if (value.empty())
                    continue;
                MemHandle bytes = MemHandleNew(uint32_t(value.size()));
                std::memcpy(bytes->data, value.data(), value.size());
                if (id == FieldNotes) {
                    memoError = record.WriteMemo(FieldNotes, bytes, kMemoNotes, 0);
                } else {
                    EnhMetafileHandle metafile;
                    // The conversion is only a test of the kind: bytes that convert are stored as
                    // a metafile, others as JPEG. The bytes in the handle are what gets written,
                    // not the converted picture.
                    const bool emf = BitsToEmf(&metafile, bytes) == 0;
                    memoError =
                        record.WriteMemo(FieldImage, bytes, kMemoPicture, emf ? kPictureWmf : kPictureJpeg);
                }
                MemHandleFree(&bytes);
            } else if (id == FieldCategories) {
                uint32_t bits = 0;
                TextToBits(text.c_str(), int16_t(kCategoryCount), 1, &bits);
                record.SetCategories(CategoryMask(bits));
                // A file without names leaves the database's own.
                for (int32_t j = 0; j < kCategoryCount; ++j) {
                    // Name parts count from 1 and the header's names from 0, so part 1 becomes
                    // category name 0. ExportLdifFile appends the names in this same order.
                    if (const std::string option = ldif.GetNamePart(j + 1); !option.empty())
                        CopyName(header_.categoryNames[j], option);
                }
            } else if (id >= FieldUserField1 && id <= FieldUserField4) {
                // The export appends a single name to a user field's value, so part 1 is the one
                // to read. An empty part keeps the name the database has.
                if (const std::string option = ldif.GetNamePart(1); !option.empty()) {
                    CopyName(header_.userFieldNames[id - 1], option);
                    SetFieldName(id, header_.userFieldNames[id - 1]);
                }
                record.SetFieldText(id, text.c_str());
            } else if (id == FieldDate) {
                record.SetFieldText(id, StoredDateText(text, header_.dateFormat).c_str());
            } else {
                record.SetFieldText(id, text.c_str());
            }
            // The loop goes up by field id, so this counts on FirstName having been set in an
            // earlier round.
            if (id == FieldLastName)
                DropLastNameFromFirstName(record);
        }
        const bool replaced = ExchangedTextReplacements() != replacedBefore;
        // A change record is counted and passed over without ending the import, whereas a record
        // that can't be stored ends it.
        if (change) {
            ++changeRecords;
        } else if (!MemoBlocksWritten(memoError) || !AppendImportedRecord()) {
            stopped = true;
            break;
        } else {
            ++added;
            replacedRecords += replaced ? 1 : 0;
        }
        if (UserAbortRequested()) {
            stopped = true;
            break;
        }
    }
    // The reader works on the attached file, so it goes before the file is closed.
    reader.reset();
    FileClose(file);
    progress.reset();
    ShowFileErrorAlert(readError);
    // A file that is no LDIF and gave nothing has been told of once.
    FinishImport(added, stopped || readError != 0 || (added == 0 && ldifData), replacedRecords);
    if (changeRecords > 0) {
        char text[96];
        std::snprintf(text, sizeof text, "%d record(s) that change or delete entries were skipped.",
                      int(changeRecords));
        ShowInfoAlert(text, 0);
    }
}

// Other address books put the full name where the first name goes: a
// FirstName that ends in a blank and the LastName keeps what comes before.
void CDBDocument::DropLastNameFromFirstName(CDBRecord& record) {
    // "Anna Maria Smith" with the LastName "Smith" has lengths 16 and 5, so the cut is at 11. The
    // text from there matches, the character before it is a blank, and trimming leaves "Anna
    // Maria".
    char first[kFieldTextBufferSize];
    char last[kFieldTextBufferSize];
    record.GetFieldText(FieldFirstName, first);
    const size_t lastLength = size_t(record.GetFieldText(FieldLastName, last));
    const size_t firstLength = std::strlen(first);
    // Requiring the first name to be longer keeps the cut at 1 or more, so looking at the
    // character before it stays inside the text. Equal names are left as they are.
    if (lastLength == 0 || firstLength <= lastLength)
        return;
    const size_t cut = firstLength - lastLength;
    // The blank is needed so that only a whole word is dropped: "Goldsmith" with "smith" stays.
    // The comparison minds upper and lower case.
    if (std::strcmp(first + cut, last) != 0 || first[cut - 1] != ' ')
        return;
    size_t end = cut;
    // Several blanks before the last name go together, and a first name of nothing but blanks and
    // the last name ends up empty.
    while (end > 0 && first[end - 1] == ' ')
        --end;
    first[end] = '\0';
    record.SetFieldText(FieldFirstName, first);
}

// When true is returned the export file has already been created, and the caller must pass it to
// ExportRecords or discard it.
bool CDBDocument::BeginExport(const char* title, const char* suffix, const char* filter,
                              std::unique_ptr<ExportFile>* out) {
    if (engine_->LiveRecordCount() == 0) {
        ShowInfoAlert("No Records in Database for EXPORT.", 0);
        return false;
    }
    host::FileDialogRequest request = FileRequest(title, suffix, filter);
    request.fileName = DefaultFileName("_exp");
    *out = CreateExportFile(request);
    return *out != nullptr;
}

// Walks the index and gives each record that is not deleted to write, which may add to the pending
// text or write to the file by itself. The first error code ends the walk, and then the file is
// discarded and the alert shown.
void CDBDocument::ExportRecords(ExportFile& out,
                                const std::function<int32_t(CDBRecord&, std::string&)>& write) {
    const std::string defaultName = host::ToCp1252(DefaultFileName("_exp"));
    CDlgDBProgress progress(defaultName.c_str(), WorkingText(kWorkingExporting).c_str(),
                            engine_->LiveRecordCount(), kExportShowThreshold, 0);
    // The failed commit has already told the user, so the file is dropped without a second
    // message.
    if (!StoreFormEdits(false)) {
        out.Discard();
        return;
    }
    engine_->FlushCache();
    // A record of its own, so the walk does not overwrite the engine's current one. It needs the
    // engine's memo file to reach notes and pictures.
    CDBRecord record;
    record.SetMemoFile(&engine_->MemoFile());
    record.SetDateFormat(kStoredDateForm);
    CDBIndex& index = engine_->Index();
    DBIndexEntry entry;
    std::string pending;
    int32_t code = 0;
    if (index.Rewind() == 1) {
        while (index.Next(&entry) == kIndexFound) {
            progress.Step();
            engine_->ReadRecordImage(entry.record, &record, -1);
            if (record.HasFlag(RecordDeleted))
                continue;
            // An error from write skips the file write and leaves its code for the steps after the
            // loop.
            if ((code = write(record, pending)) != 0 || (code = out.Write(pending, false)) != 0)
                break;
            // An abort leaves the code at 0, so the records written up to then are still committed
            // as the export file.
            if (UserAbortRequested())
                break;
        }
    }
    // The call with true comes once, after the last record, and must come before Commit. An export
    // whose write adds nothing to the pending text passes through here as well.
    if (code == 0)
        code = out.Write(pending, true);
    if (code == 0)
        code = out.Commit();
    if (code != 0) {
        out.Discard();
        ShowFileErrorAlert(code);
    }
}

void CDBDocument::ExportVCardFile() {
    std::unique_ptr<ExportFile> out;
    if (!BeginExport("Save currect export vCard file as:", "vcf",
                     "Export Files (*.vcf)|*.vcf|All Files (*.*)|*.*||", &out))
        return;
    // Each record becomes one card added to the pending text. It returns 0 because nothing is
    // written to the file here; write errors come from ExportRecords.
    ExportRecords(*out, [this](CDBRecord& record, std::string& pending) {
        VCardRecord card;
        card.SetCategoryNames(header_.categoryNames);
        card.SetUserFieldNames(header_.userFieldNames);
        for (int32_t id = 1; id <= 28; ++id) {
            int32_t length = 0, kind = 0, tag = 0;
            MemHandle value = record.GetFieldValue(id, &length, false, &kind, &tag);
            // The handle is freed at once, while the card's text is made only after all 28 fields
            // are set, so the card must not need the handle later.
            card.SetFieldValue(id, value);
            MemHandleFree(&value);
        }
        pending += card.WriteVCard();
        return 0;
    });
}

// Writes entries through the LDIF object straight to the export file's handle, so the pending text
// stays untouched. The version line must be out before ExportRecords starts on the records.
void CDBDocument::ExportLdifFile() {
    std::unique_ptr<ExportFile> out;
    if (!BeginExport("Save currect export LDIF file as:", "ldif",
                     "Export Files (*.ldif)|*.ldif|All Files (*.*)|*.*||", &out))
        return;
    CLdifFile ldif;
    ldif.AttachFile(out->Handle());
    if (const int32_t code = ldif.WriteVersionLine(); code != 0) {
        out->Discard();
        ShowFileErrorAlert(code);
        return;
    }
    ExportRecords(*out, [this, &ldif](CDBRecord& record, std::string&) {
        // The same LDIF object serves every record; without this the entries of the record before
        // would be written again.
        ldif.ClearEntries();
        for (int32_t id = 1; id <= 28; ++id) {
            int32_t length = 0, kind = 0, tag = 0;
            MemHandle value = record.GetFieldValue(id, &length, false, &kind, &tag);
            std::string text = ValueText(value);
            MemHandleFree(&value);
            if (id == FieldNotes) {
                // The text was taken by the handle's full size, so closing zeros are trimmed from
                // notes. Notes made only of zeros become empty and are skipped like other empty
                // fields.
                while (!text.empty() && text.back() == '\0')
                    text.pop_back();
            }
            if (text.empty())
                continue;
            char internal[kFieldNameBufferSize];
            FieldNameToBuffer(id, internal, false);
            int32_t attributeKind = LdifText;
            const std::string attribute = BuildLdifFieldMap(internal, 0, &attributeKind);
            ldif.SetEntry(attribute, text, attributeKind);
            if (id >= FieldUserField1 && id <= FieldUserField4) {
                char userName[kFieldNameBufferSize];
                FieldNameToBuffer(id, userName, true);
                // The user's own name for the field travels with its value, and ImportLdifFile
                // reads it back as name part 1.
                if (userName[0] != '\0')
                    ldif.AppendToValue(userName);
            } else if (id == FieldCategories) {
                // Empty names are appended too, so that each name keeps its place and the import
                // can match part j + 1 to category j.
                for (int32_t j = 0; j < kCategoryCount; ++j)
                    ldif.AppendToValue(header_.categoryNames[j]);
            }
            ldif.AddCurrentEntry(true);
        }
        // A write error returned here makes ExportRecords stop and discard the file.
        return ldif.WriteEntries();
    });
}
