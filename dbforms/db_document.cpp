/*
 * Joins one database engine to the entry form and the record list, and carries out the window's
 * commands. The engine holds one current record: RecordToForm shows it, FormToRecord puts the
 * typed values back, and RefreshRecordView stores them. formDirty_ says that there is something to
 * store, shownPosition_ which record the form shows, and commitFailed_ whether the last store
 * failed. Commands that leave the record call StoreFormEdits first and stop when it returns false.
 * Creating or opening only prepares header_ and the engine; the first record appears when both
 * views have reported to OnViewsReady.
 */
#include "dbforms/db_document.h"

#include "dbengine/database_paths.h"
#include "dbengine/db_engine.h"
#include "dbengine/db_header_area.h"
#include "dbengine/db_recover.h"
#include "dbengine/field_table.h"
#include "dbengine/memo_file.h"
#include "dbengine/open_database_table.h"
#include "dbengine/progress_texts.h"
#include "dbforms/brs_list_box.h"
#include "dbforms/db_defaults_file.h"
#include "dbforms/db_progress_dlg.h"
#include "dbforms/db_find_dialogs.h"
#include "dbforms/dlg_db_tools.h"
#include "dbforms/memo_picture.h"
#include "dbforms/memo_text.h"
#include "dbforms/view_browser.h"
#include "dbforms/view_data_entry.h"
#include "dialogs/command_objects.h"
#include "editor/command_ids.h"
#include "editor/main_frame.h"
#include "host/cp1252.h"
#include "host/doc_template.h"
#include "host/error_codes.h"
#include "host/resources.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "platform/dates.h"
#include "platform/file_functions.h"
#include "platform/strings.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr const char* kOpenError = "Erorr Open Database.";
constexpr const char* kRecoverError = "Erorr Recover Database.";
constexpr const char* kIndexError = "Erorr Create/Open Database Index file.";
constexpr int32_t kMessageCopyFailed = 7;
constexpr int32_t kMessageBulkMailEdit = 31;
constexpr int32_t kWorkingCopying = 4;
constexpr int16_t kCopyBufferKilobytes = 50;
constexpr int32_t kShortRead = 38;

// 0 when the copied record file has a database header and the copied
// memo file opens as one.
// Read through the copy's own handles: they hold the files' locks.
int32_t CheckCopyOpens(FileHandle records, FileHandle memos) {
    DBHeader header;
    const bool read = ReadDBHeaderArea(records, &header, CreateWhenShort::kNo, ReportDamaged::kNo) >= 0;
    // A damaged mark travels with the copy; only a header that is no
    // database's refuses it.
    header.damaged = 0;
    // Headers that an ordinary open would reset, convert or recover pass here as well.
    const bool good = read && CheckDBHeader(header, false) != DBHeaderRefused;
    if (!good)
        return host::err::InvalidData;
    CDBMemoFile memo;
    return memo.OpenShared(memos);
}
constexpr int32_t kBrowseCommands = 30;

// Null without a main frame, or when the current command object is of another kind; the command
// then does nothing.
const CChoosenFind* ChosenFind() {
    CMainFrame* frame = TheMainFrame();
    return frame ? dynamic_cast<const CChoosenFind*>(frame->CommandObject()) : nullptr;
}

const CChoosenField* ChosenField() {
    CMainFrame* frame = TheMainFrame();
    return frame ? dynamic_cast<const CChoosenField*>(frame->CommandObject()) : nullptr;
}

// The fallback serves both a missing template and an empty template string.
std::string DocString(host::DocTemplate* t, host::DocTemplate::DocStringIndex index, const char* fallback) {
    std::string text;
    if (t)
        t->GetDocString(text, index);
    return text.empty() ? fallback : text;
}

}  // namespace

// The result of loading the defaults is not looked at: as long as they are not loaded,
// ApplyDefaultDBHeader leaves a new header as it is.
CDBDocument::CDBDocument()
    : fastFill_(std::make_unique<DBFastFillTexts>()), engine_(std::make_unique<CDBEngine>()) {
    engine_->SetOwner(this);
    LoadDefaultDBHeader();
}

// Writes the header while the engine still has the record file open, and closes the engine after
// that. The counts are first taken over from the engine, so the header in the file matches the
// records.
CDBDocument::~CDBDocument() {
    if (notOpened_) {
        // Neither flush nor pack a file that never opened.
        header_.totalRecords = 0;
        engine_->SyncHeaderCounts(true, &header_);
        header_.discardIndex = 1;
    } else {
        engine_->SyncHeaderCounts(false, &header_);
        header_.currentRow = engine_->CurrentRow(true);
        int32_t code = 0;
        const bool written = WriteDBHeaderArea(engine_->RecordFile(), header_, true, &code) >= 0;
        // Told unless the form's last edits, stored as the window closed,
        // already failed on the same file; the file is then in doubt too.
        if (!commitFailed_)
            ShowFileErrorAlert(code);
        if (!written || header_.damaged != 0 || header_.indexOutOfStep != 0) {
            // Committed edits still reach the file (the close flushes the
            // cache), but a file in doubt is not packed.
            DBHeader empty = header_;
            // Zero goes into a copy, so header_ itself keeps the true counts.
            empty.totalRecords = 0;
            engine_->SyncHeaderCounts(true, &empty);
            header_.discardIndex = 1;
        }
    }
    engine_->Close(header_.discardIndex != 0 ? DiscardIndex::kYes : DiscardIndex::kNo, ShowProgress::kYes);
    // The document leaves the table before the count is read; otherwise the last database would
    // still count itself and the find windows would stay open.
    UnregisterDatabase(this);
    engine_.reset();
    // The find windows search "the current database": none is left.
    if (OpenDatabaseCount() == 0)
        CloseFindWindows();
}

bool CDBDocument::Fail(const char* text, int32_t code) {
    ShowErrorAlert(text, code);
    return false;
}

// Gives four fields the ranks 1 to 4 in the order they are filled in. Fields count from 1 and the
// array from 0, hence the - 1; every other field keeps 0.
void CDBDocument::SetFastFillKeys() {
    fastFillKeys_.fill(0);
    fastFillKeys_[FieldLastName - 1] = 1;
    fastFillKeys_[FieldFirstName - 1] = 2;
    fastFillKeys_[FieldTitle - 1] = 3;
    fastFillKeys_[FieldCompany - 1] = 4;
}

// Finds the field of a rank and returns its position in the form's list, or 0 when there is none.
// Ranks below 1 are turned away first, because 0 marks the fields without a rank and would match
// the first of them.
int32_t CDBDocument::FastFillFieldPos(int32_t rank) const {
    if (rank < 1)
        return 0;
    for (size_t i = 0; i < fastFillKeys_.size(); ++i) {
        if (fastFillKeys_[i] == rank)
            return FieldListPos(int32_t(i + 1), FieldListForm);
    }
    return 0;
}

// The keys live in the engine object, so each newly created, opened or swapped engine needs this
// call before its view is built.
void CDBDocument::GiveEngineSortKeys() {
    engine_->SetSortKeys(header_.sortFields[0], header_.sortFields[1], header_.sortFields[2],
                         header_.bulkMailLevel, header_.descending);
}

bool CDBDocument::OnNewDocument() {
    if (!Document::OnNewDocument())
        return false;
    const std::string extension = DocString(GetDocTemplate(), host::DocTemplate::filterExt, ".dbl");
    const std::string filter =
        DocString(GetDocTemplate(), host::DocTemplate::filterName, "Database (*.dbl)") + "|*" + extension +
        "|All Files (*.*)|*.*||";
    host::FileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Create New Database As:");
    request.filter = FileFilterForDialog(filter.c_str());
    // The dialog wants the suffix without its dot: ".dbl" becomes "dbl".
    request.defaultSuffix = QString::fromLatin1(extension.substr(1));
    const QString chosen = host::Ui().chooseFile(request);
    if (chosen.isEmpty())
        return false;
    SetPathName(chosen);
    path_ = PathOfText(GetPathName());
    if (engine_->Create(path_) != 0)
        return false;
    // The order matters: built-in defaults first, then the user's own on top, then the header goes
    // to the file. ApplyDefaultDBHeader also reads the record counts, so they must be set by then.
    SetDBHeaderDefaults(&header_, true);
    SetFastFillKeys();
    ApplyDefaultDBHeader(&header_);
    const int32_t dataStart = WriteDBHeaderArea(engine_->RecordFile(), header_, true);
    // The written length of the header area is where the records begin. A failed write gives a
    // negative value and ends the creation just below.
    engine_->SetDataStart(dataStart);
    GiveEngineSortKeys();
    if (dataStart < 0 || CheckDBHeader(header_, true) != DBHeaderGood)
        return false;
    header_.damaged = 0;
    // Cleared only after every step has succeeded. The returns above leave it as it was, so the
    // destructor treats the file as one that never opened.
    notOpened_ = false;
    formDirty_ = false;
    RegisterDatabase(this);
    openState_ = 1;
    return true;
}

bool CDBDocument::OnOpenDocument(const QString& path) {
    path_ = PathOfText(path);
    // A memo file opens its database.
    if (std::string(path_.extension) == ".mbl")
        std::strcpy(path_.extension, ".dbl");
    // Checked before anything else, because the settling below may already have to rename files in
    // this folder.
    if (CheckFolderWritable(path_, 1) != 0)
        return false;
    // A Save As over this database that stopped half way is finished or
    // undone before anything of it is read.
    ReplacingFiles stopped = ReplacingDatabaseFiles(path_);
    if (const int32_t code = stopped.Settle(); code != 0) {
        // Where only the marker keeps the database shut, the user can mend
        // it: once every file is in place the marker must go, lest it switch
        // later copies. One that cannot be read may go, keeping the old
        // files, while no new file has taken its place; once one has, the
        // switch it began is to be finished, so it must be read.
        if (!stopped.OnlyMarkerLeft() && !stopped.MarkerUnread())
            return Fail(kOpenError, code);
        const std::string marker =
            "\"" + host::ToCp1252(QFile::decodeName(stopped.MarkerText().c_str())) + "\"";
        const std::string opens =
            stopped.OnlyMarkerLeft() ? "The database opens once " + marker + " is removed."
            : stopped.NoneSwitched() ? "The old version of the database opens once " + marker + " is removed."
                                     : "The database opens once " + marker + " can be read.";
        const std::string text = std::string(kOpenError) + " [" + std::to_string(code) + "]\n" + opens;
        ShowErrorAlertText(text.c_str());
        return false;
    }
    // Gives header_ a complete set of values before the file's own header is read over it.
    SetDBHeaderDefaults(&header_, true);
    SetFastFillKeys();
    SetModifiedFlag(false);

    // This handle serves only to read the header. It is closed before the recovery or the engine
    // opens the same file.
    FileHandle file = kInvalidFileHandle;
    if (const int32_t code = FileOpenExisting(path_, 0, &file); code != 0)
        return Fail(kOpenError, code);
    const int32_t area = ReadDBHeaderArea(file, &header_, CreateWhenShort::kNo, ReportDamaged::kNo);
    FileClose(file);
    if (area < 0)
        return Fail(kOpenError, 0);

    // The check decides how far the header in the file can be used: as it is, replaced by
    // defaults, or with its record count as the guide for a recovery. Any other result refuses the
    // file, and its value is shown as the code.
    switch (const int32_t check = CheckDBHeader(header_, true)) {
    case DBHeaderGood: break;
    case DBHeaderReset:
        SetDBHeaderDefaults(&header_, false);
        SetFastFillKeys();
        break;
    case DBHeaderConvert:
        SetDBHeaderDefaults(&header_, true);
        SetFastFillKeys();
        break;
    case DBHeaderRecover: {
        const int32_t code = RecoverDatabaseFile(path_, kDBHeaderAreaSize, header_.totalRecords);
        // Filters and category choice are switched off, so that after a recovery the view lists
        // all records.
        header_.activeFilters = 0;
        header_.showAll = 1;
        if (code != 0)
            return Fail(kRecoverError, code);
        break;
    }
    default: return Fail(kOpenError, check);
    }

    if (engine_->Open(path_, 0, 0) != 0)
        return Fail(kOpenError, 0);
    // The first view could not be built: the open fails here, before
    // anything of the files is changed.
    if (!engine_->CheckDiskSpace(CDBEngine::kRebuildDiskReserve))
        return false;
    // The engine needs the start of the records and their counts before the index is opened on
    // them.
    engine_->SetDataStart(kDBHeaderAreaSize);
    engine_->SyncHeaderCounts(true, &header_);
    header_.discardIndex = 1;
    if (engine_->OpenIndex(path_) != 0)
        return Fail(kIndexError, 0);
    header_.damaged = 0;
    notOpened_ = false;
    formDirty_ = false;
    // Comes after the last step that can fail, so a database that did not open never stands in the
    // table of open ones.
    RegisterDatabase(this);
    GiveEngineSortKeys();
    openState_ = 2;
    return true;
}

// There is no whole-document save: each record is stored as it is committed, FileSave is disabled
// in OnUpdateCommand, and Save As has its own path in OnFileSaveAs.
bool CDBDocument::OnSaveDocument(const QString&) { return false; }

// The views may report in either order; the work is done when the second one does. A new database
// (openState_ 1) gets its first empty record, an opened one (2) gets its view built and goes to
// the row kept in the header.
void CDBDocument::OnViewsReady(ReadyView view) {
    (view == BrowserView ? browserViewReady_ : formViewReady_) = true;
    if (!browserViewReady_ || !formViewReady_)
        return;
    formDirty_ = false;
    if (openState_ == 1) {
        ApplyHeaderToForm(true);
        NewRecord();
        FocusFirstField(false);
        UpdateDBToolbar();
    } else if (openState_ == 2) {
        // The first rebuild after opening drops the empty records the file
        // still holds.
        engine_->SetDropEmpty(true);
        formReady_ = false;
        RebuildView(1);
        ApplyHeaderToForm(true);
        // RebuildView has already shown row 0. If the kept row no longer exists, GoToRow refuses
        // and the form simply stays there.
        GoToRow(header_.currentRow, CommitEdits::kNo, FocusEmptyRecord::kYes);
        FocusFirstField(false);
        formReady_ = true;
    }
}

// ---- The form's controls

void CDBDocument::OnChangedViewList() {
    // Looks at which views are left. When the form's view is gone but its controls are still
    // registered, the typed values are stored first, as RefreshRecordView reads them from those
    // controls; only then are the pointers dropped.
    bool formView = false;
    bool browserView = false;
    for (host::View* v : Views()) {
        formView = formView || dynamic_cast<CViewDataEntry*>(v) != nullptr;
        browserView = browserView || v == browser_;
    }
    if (!formView && std::any_of(fieldEdits_.begin(), fieldEdits_.end(), [](FieldEdit* e) { return e; })) {
        RefreshRecordView(false);
        ForgetFormControls();
    }
    if (!browserView)
        browser_ = nullptr;
    Document::OnChangedViewList();
}

void CDBDocument::ForgetFormControls() {
    fieldEdits_.fill(nullptr);
    userCaptions_.fill(nullptr);
    entryWindows_.fill(nullptr);
    categoryButtons_.fill(nullptr);
    notesWindow_ = nullptr;
    pictureWindow_ = nullptr;
}

void CDBDocument::SetMemoWindows(CMemoText* notes, CMemoPict* picture) {
    notesWindow_ = notes;
    pictureWindow_ = picture;
    // entryWindows_ holds only the windows whose field is in the order list, so a field that is
    // left out never receives the focus from here.
    entryWindows_[size_t(FieldNotes - 1)] = FieldListPos(FieldNotes, FieldListOrder) != 0 ? notes : nullptr;
    entryWindows_[size_t(FieldImage - 1)] = FieldListPos(FieldImage, FieldListOrder) != 0 ? picture : nullptr;
}

// The handle passes to the picture window. Without a window nobody would take it over, so it is
// freed here; SetNotesValue does the same.
void CDBDocument::SetPictureValue(MemHandle handle, int32_t kind, bool modified) {
    if (pictureWindow_)
        pictureWindow_->SetPicture(handle, kind, modified);
    else
        MemHandleFree(&handle);
}

void CDBDocument::SetNotesValue(MemHandle handle, int32_t memoValue, bool modified) {
    if (notesWindow_)
        notesWindow_->SetNotes(handle, memoValue, modified);
    else
        MemHandleFree(&handle);
}

// The value is set to 0 first, so a caller gets a defined result even without a notes window.
MemHandle CDBDocument::GetNotesValue(int32_t* memoValue) const {
    if (memoValue)
        *memoValue = 0;
    return notesWindow_ ? notesWindow_->GetNotes(memoValue) : nullptr;
}

MemHandle CDBDocument::GetPictureValue(int32_t* kind) const {
    if (kind)
        *kind = 0;
    return pictureWindow_ ? pictureWindow_->GetPicture(kind) : nullptr;
}

void CDBDocument::ClearPictureValue() {
    if (pictureWindow_)
        pictureWindow_->ClearPicture();
}

void CDBDocument::ClearNotesValue() {
    if (notesWindow_)
        notesWindow_->ClearNotes();
}

bool CDBDocument::IsNotesModified() const { return notesWindow_ && notesWindow_->IsModified(); }

bool CDBDocument::IsPictureModified() const { return pictureWindow_ && pictureWindow_->IsModified(); }

// Edits the notes in a dialog of their own. Cancelling changes nothing. Otherwise the value kept
// beside the text is read back and set again with the new text, and the notes count as modified,
// so the next commit writes them.
void CDBDocument::EditNotes() {
    if (!notesWindow_)
        return;
    CDlgMemo dialog(notesWindow_->window());
    dialog.SetText(notesWindow_->GetNotes(nullptr));
    dialog.DoModal();
    if (!dialog.Result())
        return;
    formDirty_ = true;
    int32_t memoValue = 0;
    notesWindow_->GetNotes(&memoValue);
    notesWindow_->SetNotes(dialog.GetText(), memoValue, true);
}

// Fields run from 1 to kFieldCount and the arrays from 0; numbers outside are ignored.
void CDBDocument::SetFieldControls(int32_t field, FieldEdit* edit, QLabel* userCaption) {
    if (field < 1 || field > kFieldCount)
        return;
    fieldEdits_[size_t(field - 1)] = edit;
    userCaptions_[size_t(field - 1)] = userCaption;
    entryWindows_[size_t(field - 1)] = FieldListPos(field, FieldListOrder) != 0 ? edit : nullptr;
}

void CDBDocument::SetCategoryButton(int32_t index, CFVButton* box) {
    if (index >= 0 && index < kCategoryBoxes)
        categoryButtons_[size_t(index)] = box;
}

FieldEdit* CDBDocument::FieldEditOf(int32_t field) const {
    return field >= 1 && field <= kFieldCount ? fieldEdits_[size_t(field - 1)] : nullptr;
}

QLabel* CDBDocument::UserCaption(int32_t field) const {
    return field >= 1 && field <= kFieldCount ? userCaptions_[size_t(field - 1)] : nullptr;
}

QWidget* CDBDocument::FocusedFieldWindow() const {
    const QWidget* focus = QApplication::focusWidget();
    for (QWidget* w : entryWindows_) {
        if (w && w == focus)
            return w;
    }
    return nullptr;
}

// Picks the window with the smallest positive formOrder; 0 or less leaves a field out. With orders
// 3, 1 and 0 the second field wins. With preferFocus, an ordered window that already has the focus
// is returned instead, so the user's place in the form is kept.
QWidget* CDBDocument::FirstEntryWindow(bool preferFocus) const {
    QWidget* first = nullptr;
    int32_t best = 0;
    const QWidget* focus = QApplication::focusWidget();
    for (int32_t i = 0; i < kFieldCount; ++i) {
        QWidget* w = entryWindows_[size_t(i)];
        const int32_t order = header_.formOrder[i];
        if (!w || order <= 0)
            continue;
        if (preferFocus && w == focus)
            return w;
        if (!first || order < best) {
            first = w;
            best = order;
        }
    }
    return first;
}

void CDBDocument::FocusFirstField(bool preferFocus) {
    if (QWidget* w = FirstEntryWindow(preferFocus))
        w->setFocus(Qt::OtherFocusReason);
}

// ---- Moving records between the engine and the form

void CDBDocument::ApplyHeaderToForm(bool dateDefault) {
    LoadUserFieldNames(header_.userFieldNames);
    for (int32_t pos = 1; pos <= FieldListCount(FieldListUserFields); ++pos) {
        const int32_t field = FieldAtListPos(pos, FieldListUserFields);
        QLabel* caption = UserCaption(field);
        if (!caption)
            continue;
        const char* name = header_.userFieldNames[field - 1];
        const QString text = host::FromCp1252(name[0] ? name : kUnnamedUserField);
        // Sets the caption only when it differs, which spares the label a needless repaint.
        if (caption->text().left(255) != text)
            caption->setText(text);
    }
    for (int32_t i = 0; i < kCategoryBoxes; ++i) {
        if (CFVButton* box = categoryButtons_[size_t(i)])
            box->setText(host::FromCp1252(header_.categoryNames[i]));
    }
    // Today's date becomes the default of the date field, in the header itself.
    // ApplyDefaultsToRecord copies it from there into new records, so this has to run before the
    // first NewRecord.
    if (dateDefault) {
        char* date = header_.defaultData[FieldDate - 1];
        FormatToday(date, DateInternational);
        NormalizeDateText(date, DateInternational);
    }
    // Index 0 is treated as no choice made: the list then browses by last name, and field and
    // index are set together so that they agree.
    if (header_.browseFieldIndex == 0) {
        header_.browseField = FieldLastName;
        header_.browseFieldIndex = FieldComboIndex(FieldLastName, 0, FieldListSort);
    }
}

// Fills the controls from the engine's current record. While formLoading_ is set, a change of the
// category boxes does not mark the form as edited.
void CDBDocument::RecordToForm() {
    formLoading_ = true;
    CDBRecord& record = engine_->CurrentRecord();
    for (int32_t pos = 1; pos <= FieldListCount(FieldListForm); ++pos) {
        const int32_t field = FieldAtListPos(pos, FieldListForm);
        FieldEdit* edit = FieldEditOf(field);
        if (!edit)
            continue;
        char text[kFieldTextBufferSize] = {};
        record.GetFieldText(field, text);
        if (field == FieldDate)
            StoredDateToText(text, header_.dateFormat);
        SetFieldControlText(edit, text);
    }
    const CategoryMask mask = record.GetCategories();
    // Bit i of the mask belongs to box i: a mask of 5 checks the boxes 0 and 2.
    for (int32_t i = 0; i < kCategoryBoxes; ++i) {
        if (CFVButton* box = categoryButtons_[size_t(i)])
            box->setChecked((mask & (1u << i)) != 0);
    }
    // Remembers where the shown record stands, so that a later commit finds it even after the
    // engine has moved elsewhere.
    shownPosition_ = engine_->WorkingPosition();
    formDirty_ = false;
    // Only a block of the wrong kind counts as a change: the next commit
    // then drops it. Notes shown as they are stored are not written back.
    int32_t kind = 0;
    int32_t tag = 0;
    MemHandle picture = record.ReadMemo(FieldImage, &kind, &tag);
    SetPictureValue(picture, picture ? tag : 0, kind == kMemoWrongKind);
    formDirty_ = formDirty_ || kind == kMemoWrongKind;
    tag = 0;
    MemHandle notes = record.ReadMemo(FieldNotes, &kind, &tag);
    SetNotesValue(notes, tag, kind == kMemoWrongKind);
    formDirty_ = formDirty_ || kind == kMemoWrongKind;
    formLoading_ = false;
}

// Puts the form's values into the engine's current record without storing that record; new notes
// or a new picture are written to the memo file at once. blocks tells the caller what to free: the
// written blocks if the record is not stored, the replaced ones if it is. Returns 0 or the code of
// the failed memo write, and an unedited form leaves the record alone.
int32_t CDBDocument::FormToRecord(FormMemoBlocks* blocks) {
    *blocks = FormMemoBlocks{};
    if (!formDirty_)
        return 0;
    CDBRecord& record = engine_->CurrentRecord();
    for (int32_t pos = 1; pos <= FieldListCount(FieldListForm); ++pos) {
        const int32_t field = FieldAtListPos(pos, FieldListForm);
        FieldEdit* edit = FieldEditOf(field);
        if (!edit)
            continue;
        char text[kFieldTextBufferSize] = {};
        StrCopyBounded(text, FieldControlText(edit).c_str(), sizeof text);
        // The opposite of the step in RecordToForm: the typed date goes back to the form in which
        // dates are stored.
        if (field == FieldDate)
            NormalizeDateText(text, header_.dateFormat);
        record.SetFieldText(field, text);
    }
    CategoryMask mask = 0;
    bool boxes = false;
    for (int32_t i = 0; i < kCategoryBoxes; ++i) {
        if (CFVButton* box = categoryButtons_[size_t(i)]) {
            boxes = true;
            if (box->isChecked())
                mask |= CategoryMask(1u << i);
        }
    }
    // Without any category box on the form the record keeps its categories; an empty mask would
    // wipe them.
    if (boxes)
        record.SetCategories(mask);
    // A reference to a block of the other kind (or to none) is dropped
    // before the write, which would otherwise free the other field's block.
    auto dropForeignReference = [&record](int32_t field, int32_t expected) {
        const int32_t offset = record.MemoBlockOffset(field);
        if (offset == 0 || !record.MemoFile())
            return;
        int32_t kind = 0;
        int32_t tag = 0;
        record.MemoFile()->BlockInfo(offset, &kind, &tag);
        if (kind != expected)
            record.SetMemoRef(field, 0);
    };
    // The stored copy keeps its blocks until the record is stored anew.
    auto write = [&record, blocks](size_t slot, int32_t field, MemHandle data, int32_t kind, int32_t tag) {
        const int32_t before = record.MemoBlockOffset(field);
        const int32_t code = record.WriteMemo(field, data, kind, tag, &blocks->replaced[slot]);
        const int32_t after = record.MemoBlockOffset(field);
        // Only a new offset counts as written. An unchanged one is still the stored record's own
        // block and must not be freed after a failure.
        if (after != before)
            blocks->written[slot] = after;
        return code;
    };
    if (IsPictureModified()) {
        dropForeignReference(FieldImage, kMemoPicture);
        int32_t kind = 0;
        MemHandle picture = GetPictureValue(&kind);
        // Slot 0 of the block lists is the picture, slot 1 the notes.
        if (const int32_t code = write(0, FieldImage, picture, kMemoPicture, kind); code != 0)
            return code;
    }
    if (IsNotesModified()) {
        dropForeignReference(FieldNotes, kMemoNotes);
        int32_t memoValue = 0;
        MemHandle notes = GetNotesValue(&memoValue);
        if (const int32_t code = write(1, FieldNotes, notes, kMemoNotes, memoValue); code != 0)
            return code;
    }
    return 0;
}

void CDBDocument::ClearForm() {
    formLoading_ = true;
    for (int32_t pos = 1; pos <= FieldListCount(FieldListForm); ++pos) {
        if (FieldEdit* edit = FieldEditOf(FieldAtListPos(pos, FieldListForm)))
            SetFieldControlText(edit, "");
    }
    for (CFVButton* box : categoryButtons_) {
        if (box)
            box->setChecked(false);
    }
    // No record is shown: a commit adds one.
    shownPosition_ = -1;
    ClearPictureValue();
    ClearNotesValue();
    FocusFirstField(false);
    // Reset after the controls were emptied, so nothing they set on the way leaves an edit mark.
    formDirty_ = false;
    formLoading_ = false;
}

// Stores the edits, then loads the committed record again, so the form shows what was really
// stored. After a failed store the typed values stay.
void CDBDocument::ShowCommittedRecord() {
    if (!StoreFormEdits(true))
        return;
    engine_->RevertCurrentRecord(true);
    RecordToForm();
}

bool CDBDocument::CommitFormEdit() {
    // Has to be worked out before the store: in bulk mail RefreshRecordView drops the edits and
    // clears formDirty_ without reporting a failure.
    const bool refused = formDirty_ && engine_->IsOpen() && IsBulkMail();
    return StoreFormEdits(true) && !refused;
}

void CDBDocument::ShowRecord(bool focus) {
    RecordToForm();
    UpdateCounters(RepaintNow::kNo, UseWorkingRow::kNo);
    if (focus)
        FocusFirstField(true);
}

// Makes the current record a fresh one with the default texts, for the fields that have a control
// on the form. Both flags are cleared at the end, so a record holding nothing but defaults does
// not count as changed by the user.
void CDBDocument::ApplyDefaultsToRecord() {
    CDBRecord& record = engine_->CurrentRecord();
    record.Clear();
    for (int32_t pos = 1; pos <= FieldListCount(FieldListForm); ++pos) {
        const int32_t field = FieldAtListPos(pos, FieldListForm);
        if (FieldEditOf(field))
            record.SetFieldText(field, header_.defaultData[field - 1]);
    }
    ClearPictureValue();
    ClearNotesValue();
    record.SetFlag(RecordGrew, false);
    record.SetFlag(RecordChanged, false);
}

// True also when there was nothing to store. RefreshRecordView's own result says something else,
// namely whether a record was changed, so callers that only need to know if they may go on use
// this one.
bool CDBDocument::StoreFormEdits(bool refreshList) {
    RefreshRecordView(refreshList);
    return !commitFailed_;
}

bool CDBDocument::RefreshRecordView(bool refreshList) {
    // Asked before the next lines clear the fast-fill state it is about.
    const bool fastFill = FastFillPending();
    fastFillStartRow_ = -1;
    fastFillArmed_ = false;
    commitFailed_ = false;
    if (!formDirty_ || !engine_->IsOpen()) {
        // Nothing was typed, but the form may show fast-fill texts; loading the record again
        // removes them.
        if (fastFill && engine_->IsOpen())
            RecordToForm();
        return false;
    }
    // Bulk mail takes no edits: the user is told and the typed values are given up.
    if (IsBulkMail()) {
        ShowInfoAlertById(GroupDatabase, kMessageBulkMailEdit, 0);
        formDirty_ = false;
        return false;
    }
    host::Ui().setWaitCursor(true);
    // The engine may have moved since the record was shown. Going back and reverting gives a clean
    // current record, on which the form's values are then laid; in another order they could land
    // in the wrong one.
    ReturnToShownRecord();
    engine_->RevertCurrentRecord(true);
    if (fastFill)
        RestoreTypedTexts();
    FormMemoBlocks blocks;
    const int32_t memoError = FormToRecord(&blocks);
    const CDBRecord& record = engine_->CurrentRecord();
    // Position -1 is a record not yet in the file. For it, and for a changed one, UpdateNothing
    // means a failure, while for an unchanged record it is an ordinary result.
    const bool toStore = engine_->WorkingPosition() == -1 || record.HasFlag(RecordChanged);
    int32_t r = memoError == 0 ? engine_->UpdateRecord(ComputeRow::kYes, KeepCurrent::kYes) : UpdateNothing;
    CDBMemoFile& memo = engine_->MemoFile();
    if (memoError != 0 || (r == UpdateNothing && toStore)) {
        // The stored record still refers to its old blocks; the typed
        // values stay in the form for another try.
        for (const int32_t offset : blocks.written)
            memo.FreeBlock(offset);
        engine_->RevertCurrentRecord(true);
        ShowFileErrorAlert(memoError);
        commitFailed_ = true;
        host::Ui().setWaitCursor(false);
        return false;
    }
    // The old blocks go once the record that no longer refers to them is in
    // the file, not only in the record cache; else they stay, unused.
    const bool replaced = blocks.replaced[0] != 0 || blocks.replaced[1] != 0;
    const bool cached = r == UpdateInPlace || r == UpdateRekeyed;
    // After these two results the record may be in the cache only, so StoreCurrent writes it out
    // first; if that fails, the old blocks are kept. Other results skip the call.
    if (replaced && (!cached || engine_->StoreCurrent(engine_->CommittedPosition(), engine_->CommittedRow(),
                                                      true) == 0)) {
        for (const int32_t offset : blocks.replaced)
            memo.FreeBlock(offset);
    }
    formDirty_ = false;
    // The list grows by one row, and the result is then handled as a new key, which makes the
    // whole list redraw, as the rows below the new one have moved.
    if (r == UpdateAdded) {
        if (browser_)
            browser_->AddRows(1);
        UpdateCounters(RepaintNow::kNo, UseWorkingRow::kNo);
        r = UpdateRekeyed;
    }
    if (refreshList && r > 0 && browser_) {
        // A committed row of -1 means the row is not known. Without a position either, row 0 is
        // taken; otherwise the engine works it out.
        int32_t row = engine_->CommittedRow();
        if (row == -1)
            row = engine_->CommittedPosition() == -1 ? 0 : engine_->CurrentRow(true);
        browser_->EnsureRowVisible(row);
        browser_->SelectRow(row);
        // When the result leaves the other rows as they were drawn, one row is enough; else every
        // row is drawn again.
        if (r == UpdateInPlace || r == UpdateMoved)
            browser_->RedrawRow(row);
        else
            browser_->RedrawList();
    }
    if (r > 0)
        shownPosition_ = engine_->CommittedPosition();
    // Shows the stored record in place of what fast fill had put into the controls.
    if (refreshList && r > 0 && fastFill)
        RecordToForm();
    UpdateCounters(RepaintNow::kNo, UseWorkingRow::kNo);
    host::Ui().setWaitCursor(false);
    return r != 0;
}

// Does nothing unless the current record is empty. Otherwise it remembers the row: AddRecord later
// stores into that record instead of adding another, and the FastFill command is available only
// while a row is remembered.
void CDBDocument::StartFastFillAtEmptyRecord(bool focus) {
    if (!engine_->IsCurrentEmpty())
        return;
    ClearFastFillTexts();
    fastFillStartRow_ = engine_->CommittedRow();
    if (focus)
        FocusFirstField(false);
}

// Returns false without moving when there is no list, when the row is out of range or when the
// edits could not be stored. With kNo the caller must have dealt with the edits, since the form is
// loaded anew.
bool CDBDocument::GoToRow(int32_t row, CommitEdits commit, FocusEmptyRecord focus) {
    if (!browser_ || row < 0 || row >= browser_->GetRowCount())
        return false;
    if (commit == CommitEdits::kYes && !StoreFormEdits(true))
        return false;
    engine_->GoToRow(row, SeekIndex::kNo, KeepCurrent::kYes);
    ShowRecord(true);
    browser_->EnsureRowVisible(engine_->CommittedRow());
    browser_->SelectRow(engine_->CommittedRow());
    if (focus == FocusEmptyRecord::kYes)
        StartFastFillAtEmptyRecord(true);
    return true;
}

// Steps n rows from the committed record. The row is read after the store, because storing may
// have given the record another place in the order.
void CDBDocument::MoveBy(int32_t n) {
    if (!browser_ || engine_->LiveRecordCount() == 0)
        return;
    if (!StoreFormEdits(true))
        return;
    engine_->RevertCurrentRecord(true);
    if (engine_->CommittedRow() == -1) {
        // A new record not in the view moves from where it would stand.
        engine_->MoveBy(true, n, true, true);
    } else {
        // Stops at the ends: from row 98 of 100, a step of 5 gives row 99.
        const int32_t target = std::clamp(engine_->CommittedRow() + n, 0, engine_->LiveRecordCount() - 1);
        engine_->GoToRow(target, SeekIndex::kNo, KeepCurrent::kYes);
    }
    ShowRecord(true);
    browser_->EnsureRowVisible(engine_->CommittedRow());
    browser_->SelectRow(engine_->CommittedRow());
    ForgetUndo();
    StartFastFillAtEmptyRecord(true);
}

// Codes 1 and -1 step one record, 2 and -2 go to the last and the first one. A jump drops the undo
// only if it really took place; MoveBy looks after that itself.
void CDBDocument::Navigate(int32_t code) {
    if (code == 1 || code == -1)
        MoveBy(code);
    else if ((code == 2 || code == -2) && GoToRow(code == 2 ? engine_->LiveRecordCount() - 1 : 0,
                                                  CommitEdits::kYes, FocusEmptyRecord::kYes))
        ForgetUndo();
}

void CDBDocument::OnListSelChange() {
    if (!browser_ || engine_->LiveRecordCount() == 0)
        return;
    // Read first, because storing the edits selects the stored record's row in the list and the
    // user's choice would be lost.
    const int32_t selected = browser_->GetSelectedRow();
    const bool stored = RefreshRecordView(true);
    if (commitFailed_) {
        // The form keeps its record, and the list shows it.
        browser_->SelectRow(engine_->CommittedRow());
        browser_->EnsureRowVisible(engine_->CommittedRow());
        return;
    }
    if (stored) {
        // Puts back the row the user chose, which the store has just moved the selection away
        // from.
        browser_->SelectRow(selected);
        browser_->EnsureRowVisible(selected);
    }
    if (selected == -1)
        browser_->SelectRow(engine_->CommittedRow());
    else
        engine_->GoToRow(selected, SeekIndex::kNo, KeepCurrent::kYes);
    engine_->RevertCurrentRecord(true);
    ShowRecord(true);
    ForgetUndo();
    StartFastFillAtEmptyRecord(true);
}

// Mode 1 stores the form's edits and builds the view, 2 builds it without storing, and any other
// value only fills list and form again from the view as it stands. Afterwards the first record is
// shown, or an empty form if the view has none.
void CDBDocument::RebuildView(int32_t commitMode) {
    if (browser_) {
        browser_->SelectRow(0);
        browser_->EnsureRowVisible(0);
    }
    // A record typed while the view was empty is stored too.
    if (commitMode == 1)
        RefreshRecordView(false);
    if (commitMode == 1 || commitMode == 2) {
        engine_->RebuildView(CategoryWordsOf(header_), header_);
        // A bulk-mail level too big for the view was dropped there.
        if (engine_->BulkMailLevel() == 0)
            header_.bulkMailLevel = 0;
    }
    if (browser_) {
        // Setting the count to 0 first resets the list's top row and selection, so nothing of the
        // old view carries over into the new count. It is not drawn in between.
        browser_->List()->SetRowCount(0, false);
        browser_->SetRowCount(engine_->LiveRecordCount());
    }
    if (engine_->LiveRecordCount() == 0) {
        ClearForm();
    } else {
        engine_->GoToRow(0, SeekIndex::kNo, KeepCurrent::kYes);
        ShowRecord(true);
        if (browser_)
            browser_->SelectRow(engine_->CommittedRow());
        StartFastFillAtEmptyRecord(true);
    }
    UpdateCounters(RepaintNow::kYes, UseWorkingRow::kNo);
    UpdateDBToolbar();
}

// Rows count from 0 and the display from 1, so row 4 shows as 5 and no row (-1) as 0. The last
// number covers the whole file: 120 records with 20 deleted give 100.
void CDBDocument::UpdateCounters(RepaintNow repaintNow, UseWorkingRow useWorkingRow) {
    if (!browser_)
        return;
    const int32_t current =
        (useWorkingRow == UseWorkingRow::kYes ? engine_->WorkingRow() : engine_->CommittedRow()) + 1;
    browser_->SetCounters(current, engine_->LiveRecordCount(),
                          engine_->TotalRecordCount() - engine_->DeletedRecordCount(),
                          repaintNow == RepaintNow::kYes);
}

// An empty record sorts first, or last in descending order, so looking at that one row is enough.
// The engine's current record moves there even when the answer is false, and AddRecord relies on
// it when it is true.
bool CDBDocument::ShowEmptyRowFirst() {
    const int32_t rows = engine_->LiveRecordCount();
    if (rows == 0)
        return false;
    engine_->GoToRow(header_.descending != 0 ? rows - 1 : 0, SeekIndex::kNo, KeepCurrent::kYes);
    return engine_->IsCurrentEmpty();
}

// Stores what was typed and then offers an empty record. If the store fails, the form stays as it
// is.
void CDBDocument::NewRecord() {
    if (!StoreFormEdits(true) || IsBulkMail())
        return;
    ApplyDefaultsToRecord();
    AddRecord(false);
}

// Stores the typed record where needed, then leaves the user on an empty record, either one
// already in the view or a newly added one. With asNew the form's values become a second record
// and the shown one stays unchanged.
bool CDBDocument::AddRecord(bool asNew) {
    if (IsBulkMail())
        return false;
    int32_t copy = -1;
    if (fastFillStartRow_ != -1) {
        // The record typed into the empty record is stored there.
        if (FastFillPending()) {
            // Takes the fast-fill texts out and points shownPosition_ at the remembered empty
            // record, so the store below goes back to that record and fills it.
            RestoreTypedTexts();
            engine_->GoToRow(fastFillStartRow_, SeekIndex::kNo, KeepCurrent::kYes);
            shownPosition_ = engine_->CommittedPosition();
            fastFillStartRow_ = -1;
        }
        // Forces the store even if nothing has marked the form as edited.
        formDirty_ = true;
        if (!StoreFormEdits(true))
            return false;
    } else if (asNew) {
        // The copy gets blocks of its own; the shown record keeps its, so
        // changed notes or a changed picture are never written over them.
        CDBRecord& record = engine_->CurrentRecord();
        // With the reference gone, the write makes a new block instead of replacing the one the
        // shown record uses.
        if (IsPictureModified())
            record.SetMemoRef(FieldImage, 0);
        if (IsNotesModified())
            record.SetMemoRef(FieldNotes, 0);
        FormMemoBlocks blocks;
        if (const int32_t code = FormToRecord(&blocks); code == 0)
            copy = engine_->AddDuplicateRecord(ComputeRow::kYes, KeepCurrent::kYes);
        else
            ShowFileErrorAlert(code);
        // These blocks were only the source for the duplicate, which has its own by now, so they
        // go whether or not it was added.
        for (const int32_t offset : blocks.written)
            engine_->MemoFile().FreeBlock(offset);
        if (copy < 0) {
            engine_->RevertCurrentRecord(true);
            return false;
        }
        if (browser_)
            browser_->AddRows(1);
    }
    bool added = true;
    // An empty record that already exists is used again, so repeated calls do not pile up empty
    // records.
    if (!ShowEmptyRowFirst()) {
        ApplyDefaultsToRecord();
        if (engine_->AddRecord(ComputeRow::kYes, KeepCurrent::kYes) < 0) {
            added = false;
        } else if (browser_) {
            browser_->AddRows(1);
        }
    }
    if (!added) {
        // Back to the record the form showed, notes and picture too, so
        // nothing emptied for the refused one is stored with it.
        ReturnToShownRecord();
        engine_->RevertCurrentRecord(true);
        ShowRecord(true);
        if (browser_)
            browser_->SelectRow(engine_->CommittedRow());
        return false;
    }
    ShowRecord(true);
    if (browser_) {
        browser_->EnsureRowVisible(engine_->CommittedRow());
        browser_->SelectRow(engine_->CommittedRow());
        browser_->RedrawList();
    }
    UpdateCounters(RepaintNow::kNo, UseWorkingRow::kNo);
    // For a copy the undo also needs the position of the duplicate; a plain add passes 0 there.
    SetUndo(copy >= 0 ? UndoAddAsNew : UndoAdd, 5, engine_->CommittedPosition(), copy >= 0 ? copy : 0);
    FocusFirstField(false);
    // Set last, because storing and showing the record clear the remembered row.
    ClearFastFillTexts();
    fastFillStartRow_ = engine_->CommittedRow();
    return true;
}

void CDBDocument::OnCategoryClicked() {
    if (!formLoading_)
        formDirty_ = true;
}

// ---- Commands

void CDBDocument::SetBrowseField(int32_t index) {
    // Index and field are kept together: the index drives the menu's check mark, the field the
    // text of each row. As the rows are not stored anywhere, a redraw is all the list needs.
    header_.browseFieldIndex = index;
    header_.browseField = FieldFromComboIndex(index, 0, FieldListSort);
    if (browser_)
        browser_->RedrawList();
}

// Applies one operation to the records of the view and then shows the view again. It stops before
// any change if the form's edits cannot be stored or the disk lacks room for the rebuild.
void CDBDocument::FieldsOperations() {
    CDlgDBTools dialog;
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    const FieldsOperationChoice choice = LastFieldsOperation();
    // The list is not refreshed here, as RebuildView does it at the end.
    if (!StoreFormEdits(false))
        return;
    // The view is built again once the records have changed; with no room
    // for that nothing is changed.
    if (!engine_->CheckDiskSpace(CDBEngine::kRebuildDiskReserve))
        return;
    // The view stays in place while the engine changes the records, in file
    // order, keeping their keys in step: a disk the operation fills (and has
    // told of) still has every record listed.
    const int32_t changed = engine_->ApplyFieldOperation(choice.operation, choice.field, choice.text.c_str(),
                                                         choice.replacement.c_str());
    if (changed != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "%d records are changing.", changed);
        ShowInfoAlert(text, 0);
    }
    // The form still shows values from before the operation. Without this, RebuildView(1) could
    // store them over the changed record.
    formDirty_ = false;
    // If the operation used up the room for a rebuild, mode 0 refreshes list and form from the
    // existing view.
    RebuildView(engine_->HasDiskSpace(CDBEngine::kRebuildDiskReserve) ? 1 : 0);
}

// Returns 0 or the code of the first step that failed. Until Commit the files at the target are
// untouched, so any early return leaves them as they were.
int32_t CDBDocument::CopyFiles(const PathRecord& to) {
    // The copy is made beside the files it replaces, which stay as they
    // were until it is whole and opens; then both change together.
    ReplacingFiles copy = ReplacingDatabaseFiles(to);
    if (const int32_t code = copy.Create(); code != 0)
        return code;
    // Records first and memos second, in the order of the handles 0 and 1 used below.
    const FileHandle sources[] = {engine_->RecordFile(), engine_->MemoFile().Handle()};
    for (size_t i = 0; i < std::size(sources); ++i) {
        const int32_t code = FileCopyData(sources[i], -1, copy.Handle(i), kCopyBufferKilobytes);
        // kShortRead does not end the copying; the finished files still have to pass
        // CheckCopyOpens.
        if (code != 0 && code != kShortRead)
            return code;
    }
    if (const int32_t code = CheckCopyOpens(copy.Handle(0), copy.Handle(1)); code != 0)
        return code;
    return copy.Commit();
}

// Copies the open database to a new place and goes on working with the copy. Up to the swap of the
// engines every failure leaves the document on its old files.
void CDBDocument::OnFileSaveAs() {
    const std::string extension = DocString(GetDocTemplate(), host::DocTemplate::filterExt, ".dbl");
    const std::string filter =
        DocString(GetDocTemplate(), host::DocTemplate::filterName, "Database (*.dbl)") + "|*" + extension +
        "||";
    host::FileDialogRequest request;
    request.title = QStringLiteral("Save Database As:");
    request.filter = FileFilterForDialog(filter.c_str());
    request.defaultSuffix = QString::fromLatin1(extension.substr(1));
    request.fileName = QFile::decodeName(path_.name);
    PathRecord to;
    QString chosen;
    if (!ChooseFileBeside(request, &to, &chosen))
        return;
    CDlgWorking working(true, WorkingText(kWorkingCopying).c_str(), nullptr, engine_->LiveRecordCount());
    // The copy must hold every committed edit and the header as it is now;
    // edits that cannot be stored end the command, their failure told.
    if (!StoreFormEdits(true))
        return;
    GoToRow(0, CommitEdits::kNo, FocusEmptyRecord::kYes);
    // The copy reads the files themselves, so cached records, counts and header have to be written
    // before it, in this order.
    engine_->FlushCache();
    engine_->SyncHeaderCounts(false, &header_);
    header_.currentRow = engine_->CurrentRow(true);
    int32_t code = 0;
    if (WriteDBHeaderArea(engine_->RecordFile(), header_, true, &code) < 0 || (code = CopyFiles(to)) != 0) {
        ShowErrorAlertById(GroupDatabase, kMessageCopyFailed, code);
        return;
    }
    // The old files stay open until the copy has proven to open.
    auto copy = std::make_unique<CDBEngine>();
    copy->SetOwner(this);
    // A copy that does not open is let go before the message, and the old engine carries on.
    if (const int32_t code = copy->Open(to, 0, 2); code != 0) {
        copy.reset();
        ShowErrorAlertById(GroupDatabase, kMessageCopyFailed, code);
        return;
    }
    copy->SetDataStart(kDBHeaderAreaSize);
    copy->SyncHeaderCounts(true, &header_);
    // Only now is the old engine closed. The new one has neither sort keys nor a view yet, hence
    // the two calls after the swap.
    engine_->Close(DiscardIndex::kYes, ShowProgress::kYes);
    engine_ = std::move(copy);
    path_ = to;
    GiveEngineSortKeys();
    RebuildView(1);
    SetPathName(chosen);
}

void CDBDocument::SendToFocusedField(int command) {
    // The cast fails while the notes, the picture or nothing has the focus; the command then has
    // no effect here.
    auto* edit = qobject_cast<FieldEdit*>(FocusedFieldWindow());
    if (!edit)
        return;
    switch (command) {
    case cmd::Cut: edit->cut(); break;
    case cmd::Copy: edit->copy(); break;
    case cmd::Clear: edit->del(); break;
    case cmd::Paste: edit->PasteFiltered(); break;
    case cmd::SelectAll: edit->selectAll(); break;
    case cmd::Undo: edit->undo(); break;
    default: break;
    }
}

// True means the command is an edit command and its state is set. The record's undo goes before
// the field's text undo, the same order as in OnCommand, and with neither available the item is
// disabled.
bool CDBDocument::UpdateEditCommand(int command, host::CommandState& state) const {
    auto* edit = qobject_cast<FieldEdit*>(FocusedFieldWindow());
    switch (command) {
    case cmd::Cut:
    case cmd::Copy:
    case cmd::Clear: state.Enable(edit && edit->hasSelectedText()); return true;
    case cmd::Paste: {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        state.Enable(edit && data && data->hasText());
        return true;
    }
    case cmd::SelectAll: state.Enable(edit && !edit->text().isEmpty()); return true;
    case cmd::Undo:
        if (UpdateUndoCommand(state))
            return true;
        if (edit && edit->isUndoAvailable()) {
            state.SetText(QStringLiteral("Undo Text"));
            state.Enable(true);
        } else {
            state.SetText(host::FromCp1252(host::ResString(357)));
            state.Enable(false);
        }
        return true;
    default: return false;
    }
}

// Carries out a command and returns true when it is dealt with; unknown ones go to the base class.
// The two ranges come first because their ids are turned into an index or an operation number by
// subtraction.
bool CDBDocument::OnCommand(int command) {
    if (command >= CBrsListBox::kFirstBrowseCommand &&
        command < CBrsListBox::kFirstBrowseCommand + kBrowseCommands) {
        SetBrowseField(command - CBrsListBox::kFirstBrowseCommand);
        return true;
    }
    if (command >= cmd::SetCategories && command <= cmd::InverseCategories) {
        // The operations count from 1: SetCategories itself gives 1, the id after it 2.
        ChangeCategories(command - cmd::SetCategories + 1);
        return true;
    }
    switch (command) {
    case cmd::FileSave: return true;
    case cmd::FileSaveAs: OnFileSaveAs(); return true;
    case cmd::Undo:
        // The record undo first; a field just filled has nothing to undo.
        Undo();
        SendToFocusedField(command);
        return true;
    case cmd::Cut:
    case cmd::Copy:
    case cmd::Clear:
    case cmd::Paste:
    case cmd::SelectAll: SendToFocusedField(command); return true;
    case cmd::AddAsNewRecord: AddRecord(true); return true;
    case cmd::DuplicateRecord: DuplicateRecord(); return true;
    case cmd::ClearAllFields: ClearAllFields(); return true;
    case cmd::DeleteRecord:
    case cmd::DeleteCurrentRecord: DeleteRecord(ConfirmDelete::kYes, RememberUndo::kYes); return true;
    case cmd::DeleteDuplicates: DeleteDuplicateRecords(); return true;
    case cmd::DeleteAllRecords: DeleteAllRecords(); return true;
    case cmd::FastFill: OnFastFill(); return true;
    case cmd::ShowAllRecords:
        ShowAllRecords();
        UpdateDBToolbar();
        return true;
    case cmd::FindNext: FindOneSearch(FindForward); return true;
    case cmd::FindPrevious: FindOneSearch(FindBackward); return true;
    case cmd::ViewCategories: SelectViewCategories(); return true;
    case cmd::DataEntryOptions: DataEntryOptions(); return true;
    case cmd::Preferences: Preferences(); return true;
    case cmd::FindOne: OpenFindOne(); return true;
    case cmd::FindAll: FindAll(); return true;
    case cmd::SearchAll: OpenSearchAll(); return true;
    case cmd::Query: Query(); return true;
    case cmd::ReturnAddress: EditReturnAddress(); return true;
    case cmd::CreateUserCategories: NameCategories(); return true;
    case cmd::CreateUserFields: NameUserFields(); return true;
    case cmd::Sort: SetSortOrder(0, -1); return true;
    case cmd::FindBox:
        if (const auto* chosen = ChosenFind())
            OnSearchOption(chosen->index, chosen->text);
        return true;
    case cmd::SortBox:
        if (const auto* chosen = ChosenField())
            OnSortCriteria(chosen->index);
        return true;
    case cmd::NewRecord:
    case cmd::AddNewRecord: NewRecord(); return true;
    case cmd::UpdateRecord: RefreshRecordView(true); return true;
    case cmd::FieldsOperations: FieldsOperations(); return true;
    case cmd::ImportText: ImportTextFile(); return true;
    case cmd::ExportText: ExportTextFile(); return true;
    case cmd::ImportVCard: ImportVCardFile(); return true;
    case cmd::ExportVCard: ExportVCardFile(); return true;
    case cmd::ImportLdif: ImportLdifFile(); return true;
    case cmd::ExportLdif: ExportLdifFile(); return true;
    case cmd::Merge: MergeDatabase(); return true;
    case cmd::Split: SplitDatabase(); return true;
    case cmd::ReportFile:
        WriteReportFile(0);
        UpdateDBToolbar();
        return true;
    case cmd::BulkMailFile:
        // A result other than 0 means the sort order was not taken on, and no report is written.
        // The toolbar is brought up to date either way.
        if (SetSortOrder(2, 2) == 0)
            WriteReportFile(1);
        UpdateDBToolbar();
        return true;
    case cmd::PrintBulkMail:
        if (SetSortOrder(2, 2) == 0)
            PrintDatabaseReport();
        UpdateDBToolbar();
        return true;
    case cmd::QuickReport:
        PrintDatabaseReport();
        UpdateDBToolbar();
        return true;
    case cmd::FirstRecord: Navigate(-2); return true;
    case cmd::PreviousRecord: Navigate(-1); return true;
    case cmd::NextRecord: Navigate(1); return true;
    case cmd::LastRecord: Navigate(2); return true;
    case cmd::FilePrint:
    case cmd::PrintExtra1:
    case cmd::PrintExtra2: return true;
    default: return Document::OnCommand(command);
    }
}

// Sets the state a command is shown with, from the document as it is at the moment of asking. Its
// ids have to keep step with OnCommand, since one missing here falls to the base class.
bool CDBDocument::OnUpdateCommand(int command, host::CommandState& state) {
    if (command >= CBrsListBox::kFirstBrowseCommand &&
        command < CBrsListBox::kFirstBrowseCommand + kBrowseCommands) {
        state.Enable(true);
        // Exactly the item whose index equals the header's browse index is checked, so the menu
        // behaves like a set of radio buttons.
        state.SetCheck(command - CBrsListBox::kFirstBrowseCommand == header_.browseFieldIndex ? 1 : 0);
        return true;
    }
    if (UpdateEditCommand(command, state))
        return true;
    switch (command) {
    case cmd::FileSave: state.Enable(false); return true;
    case cmd::FileSaveAs:
    case cmd::UpdateRecord:
    case cmd::FilePrint:
    case cmd::PrintExtra1:
    case cmd::PrintExtra2: state.Enable(true); return true;
    case cmd::DeleteRecord:
    case cmd::DeleteCurrentRecord:
    case cmd::DeleteDuplicates:
    case cmd::DeleteAllRecords: state.Enable(engine_->LiveRecordCount() > 0 && !IsBulkMail()); return true;
    case cmd::ClearAllFields: state.Enable(!IsBulkMail()); return true;
    // Available only while an empty record's row is remembered and automatic filling is not
    // already switched on.
    case cmd::FastFill: state.Enable(fastFillStartRow_ != -1 && header_.alwaysFastFill != 1); return true;
    case cmd::ShowAllRecords:
        state.Enable(true);
        state.SetCheck(header_.activeFilters == 0 ? 1 : 0);
        return true;
    case cmd::FindNext:
    case cmd::FindPrevious:
    case cmd::CreateUserCategories:
    case cmd::CreateUserFields:
    case cmd::Sort:
    case cmd::FindBox:
    case cmd::SortBox:
    case cmd::SetCategories:
    case cmd::SetCategories + 1:
    case cmd::InverseCategories: state.Enable(true); return true;
    case cmd::FindOne:
    case cmd::DataEntryOptions:
    case cmd::Preferences:
    case cmd::ReturnAddress: state.Enable(true); return true;
    case cmd::FindAll:
    case cmd::SearchAll:
    case cmd::Query:
        state.Enable(true);
        // FindAll asks for filter 1, and the commands after it for the numbers that follow by
        // their distance from it.
        state.SetCheck(IsFilterActive(command - cmd::FindAll + 1) != 0 ? 1 : 0);
        return true;
    case cmd::ViewCategories:
        state.Enable(true);
        state.SetCheck(header_.showAll == 0 ? 1 : 0);
        return true;
    case cmd::NewRecord:
    case cmd::AddNewRecord:
    case cmd::AddAsNewRecord:
    case cmd::DuplicateRecord:
        // Deleted records do not count towards the limit: with 120 in the file and 20 deleted, 100
        // is compared.
        state.Enable(!IsBulkMail() &&
                     engine_->TotalRecordCount() - engine_->DeletedRecordCount() < kMaxDatabaseRecords);
        return true;
    case cmd::FieldsOperations: state.Enable(engine_->LiveRecordCount() > 0); return true;
    case cmd::ImportText:
    case cmd::Merge: state.Enable(!IsBulkMail()); return true;
    case cmd::ExportText:
    case cmd::ImportVCard:
    case cmd::ExportVCard:
    case cmd::ImportLdif:
    case cmd::ExportLdif:
    case cmd::Split:
    case cmd::ReportFile:
    case cmd::BulkMailFile:
    case cmd::PrintBulkMail:
    case cmd::QuickReport: state.Enable(true); return true;
    case cmd::FirstRecord:
    // Row 0 and no selection (-1) both switch off moving back.
    case cmd::PreviousRecord: state.Enable(browser_ && browser_->GetSelectedRow() > 0); return true;
    case cmd::NextRecord:
    case cmd::LastRecord:
        // Off on the last row, for example row 9 of 10, and in an empty list, where -1 is compared
        // with -1.
        state.Enable(browser_ && browser_->GetSelectedRow() < browser_->GetRowCount() - 1);
        return true;
    case cmd::PaneLabelType: state.SetText(QString()); return true;
    default: return Document::OnUpdateCommand(command, state);
    }
}
