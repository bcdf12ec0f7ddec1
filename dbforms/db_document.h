#pragma once
// The database document: one open record file (".dbl") with its index and
// memo file, through the storage engine it owns. Records are stored as the
// form commits them, never by a Save command; the header goes back into
// the file when the document closes. The label side reaches it through the
// open-database table, which it joins once its file is open.
#include "dbengine/db_header.h"
#include "dbforms/filtered_edit.h"
#include "dbforms/form_field_controls.h"
#include "host/document.h"
#include "platform/file_functions.h"
#include "platform/mem_handle.h"
#include "platform/path_record.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDBEngine;
class CDBRecord;
class ExportFile;
class CFVButton;
struct DBFastFillTexts;
class CMemoPict;
class CMemoText;
class CViewBrowser;
class QLabel;
class QWidget;
namespace host {
struct FileDialogRequest;
}

// Whether going to a row first commits the form's edits.
enum class CommitEdits : uint8_t { kNo, kYes };
// Whether an empty record gone to starts fast fill and takes the focus.
enum class FocusEmptyRecord : uint8_t { kNo, kYes };
// Whether the record counter shows the working row rather than the
// committed one.
enum class UseWorkingRow : uint8_t { kNo, kYes };
// Whether deleting a record asks first.
enum class ConfirmDelete : uint8_t { kNo, kYes };
// Whether a deleted record can be brought back with Undo.
enum class RememberUndo : uint8_t { kNo, kYes };

// A four-character code, first character in the high byte.
constexpr int32_t UndoTagOf(const char (&code)[5]) {
    return int32_t(uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
                   uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3])));
}

class CDBDocument : public host::Document {
public:
    static constexpr int32_t kCategoryBoxes = 14;

    CDBDocument();
    // Writes the header back and closes the files (nothing is written for
    // a document whose file never opened); leaves the open-database table.
    ~CDBDocument() override;

    // Asks for the new file's name, then creates the files.
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    // Records are stored when committed, so there is nothing to save.
    bool OnSaveDocument(const QString& path) override;

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, host::CommandState& state) override;

    // Each of the two views reports its first update; once both have, the
    // form shows the record the header remembers (or a new database's
    // first record).
    enum ReadyView { BrowserView, FormView };
    void OnViewsReady(ReadyView view);

    // LastName 1, FirstName 2, Title 3, Company 4; every other field 0.
    void SetFastFillKeys();
    // The field-list-1 position of the field with fast-fill rank k; 0 when
    // no field has it.
    int32_t FastFillFieldPos(int32_t rank) const;

    // ---- The form's controls, lent by the record form view.
    void ForgetFormControls();
    void SetFieldControls(int32_t field, FieldEdit* edit, QLabel* userCaption);
    void SetCategoryButton(int32_t index, CFVButton* box);
    void SetBrowserView(CViewBrowser* view) { browser_ = view; }
    CViewBrowser* BrowserViewOf() const { return browser_; }
    FieldEdit* FieldEditOf(int32_t field) const;
    // The notes and picture windows of the form.
    void SetMemoWindows(CMemoText* notes, CMemoPict* picture);
    CMemoText* NotesWindow() const { return notesWindow_; }
    CMemoPict* PictureWindow() const { return pictureWindow_; }
    // The memo windows' values, each forwarded to its window (nothing, or
    // null, while the form has none).
    void SetPictureValue(MemHandle handle, int32_t kind, bool modified);
    void SetNotesValue(MemHandle handle, int32_t memoValue, bool modified);
    MemHandle GetNotesValue(int32_t* memoValue) const;
    MemHandle GetPictureValue(int32_t* kind) const;
    void ClearPictureValue();
    void ClearNotesValue();
    bool IsNotesModified() const;
    bool IsPictureModified() const;
    // The form's Notes button: the notes in the large dialog.
    void EditNotes();
    CFVButton* CategoryButton(int32_t index) const { return categoryButtons_[size_t(index)]; }
    QLabel* UserCaption(int32_t field) const;
    // The entry window of the field with the focus, or null.
    QWidget* FocusedFieldWindow() const;
    // The first window of the entry order (or the focused one of them).
    QWidget* FirstEntryWindow(bool preferFocus) const;
    void FocusFirstField(bool preferFocus);

    // ---- Moving records between the engine and the form.
    void ApplyHeaderToForm(bool dateDefault);
    void RecordToForm();
    // The memo blocks a commit wrote for the edit and those the record
    // moved away from, by field (Image, Notes); 0 for none.
    struct FormMemoBlocks {
        std::array<int32_t, 2> written{};
        std::array<int32_t, 2> replaced{};
    };
    // Stores the form into the current record, the blocks of the record's
    // stored copy kept; 0, or the error of a notes or picture block that
    // could not be written.
    int32_t FormToRecord(FormMemoBlocks* blocks);
    void ClearForm();
    void ShowRecord(bool focus);
    // Shows the engine's stored copy of the record again (after a change
    // of the options or of the records); what the form holds is stored
    // first, so nothing typed is lost.
    void ShowCommittedRecord();
    void ApplyDefaultsToRecord();
    // The commit: stores the form's edits; true when something was stored.
    // Edits that could not be stored stay in the form (still dirty), the
    // failure told once, and nothing of them reaches the file.
    bool RefreshRecordView(bool refreshList);
    // The commit before an operation that leaves the record or works on
    // the stored records: false when the form's edits could not be stored,
    // and the operation does not go on.
    bool StoreFormEdits(bool refreshList);
    // The commit before labels print from the stored records: false also
    // when the edit was refused, so nothing prints what the form does not
    // show.
    bool CommitFormEdit();
    bool GoToRow(int32_t row, CommitEdits commit, FocusEmptyRecord focus);
    void MoveBy(int32_t n);
    // 1 next, -1 previous, 2 last, -2 first.
    void Navigate(int32_t code);
    void OnListSelChange();
    // commitMode: 0 none, 1 commit first, 2 rebuild without commit.
    void RebuildView(int32_t commitMode);
    void UpdateCounters(RepaintNow repaintNow, UseWorkingRow useWorkingRow);
    void NewRecord();
    bool AddRecord(bool asNew);
    bool ShowEmptyRowFirst();
    void OnFieldEdited(int controlId);
    void OnCategoryClicked();
    // Tab and the navigation keys of the form's fields.
    void OnFieldTab(bool forward, int controlId);
    void OnFieldKey(int key);

    // ---- Record commands and their undo.
    void DuplicateRecord();
    void ClearAllFields();
    void DeleteRecord(ConfirmDelete confirm, RememberUndo recordUndo);
    void DeleteDuplicateRecords();
    void DeleteAllRecords();
    void Undo();
    // The Undo item's text and state; false when there is no record undo.
    bool UpdateUndoCommand(host::CommandState& state) const;
    enum UndoTag : int32_t {
        UndoClearFields = UndoTagOf("UnCf"),
        UndoDelete = UndoTagOf("UnDr"),
        UndoAdd = UndoTagOf("UnAr"),
        UndoAddAsNew = UndoTagOf("UnAs"),
        UndoDuplicate = UndoTagOf("UnDp"),
    };
    int32_t UndoKind() const { return undo_.tag; }
    bool UndoDone() const { return undo_.undone != 0; }

    // ---- Searches and filters.
    // 0 from the first record, 1 next, 2 previous; the row found or -1.
    int32_t FindOneSearch(int32_t direction);
    // 1 next, 2 previous, 3 applied as a filter, 4 the key search.
    void SearchAllFields(int32_t type);
    // Filter kinds: 1 Find All, 2 Search All Fields, 3 Query.
    void AddActiveFilter(int32_t kind);
    int32_t IsFilterActive(int32_t kind) const;
    void ShowAllRecords();
    // The toolbar's find box: -1 its text changed, 0-4 a choice.
    void OnSearchOption(int32_t choice, const std::string& text);
    void UpdateDBToolbar();
    void OpenFindOne();
    void FindAll();
    void OpenSearchAll();
    void Query();
    void EditReturnAddress();
    DBHeader& MutableHeader() { return header_; }

    // ---- Order and categories.
    // type 0 the sorting dialog, 1 by the field id value alone, 2 the
    // bulk-mail presort; 0 when the view was rebuilt, 1 when dropped.
    int32_t SetSortOrder(int32_t type, int32_t value);
    // The toolbar's "Sort by:" position.
    void OnSortCriteria(int32_t index);
    void SelectViewCategories();
    // 1 set, 2 reset, 3 invert the chosen categories on the view's records.
    void ChangeCategories(int32_t operation);
    void NameCategories();
    void NameUserFields();
    // The options sheet on this header, or on the defaults of new databases.
    void DataEntryOptions();
    void Preferences();

    // ---- Fast fill.
    bool FastFillPending() const;
    int32_t FastFillSearch();
    void ShowFastFillResult();
    void RestoreTypedTexts();
    void ClearFastFillTexts();
    void OnFastFill();
    int32_t FastFillStartRow() const { return fastFillStartRow_; }

    // ---- Exchange with other programs.
    void ImportTextFile();
    void ExportTextFile();
    void ImportVCardFile();
    void ExportVCardFile();
    void ImportLdifFile();
    void ExportLdifFile();
    void MergeDatabase();
    void SplitDatabase();
    // bulk: 0 the database report, 1 the bulk-mail records.
    void WriteReportFile(int32_t bulk);
    void PrintDatabaseReport();

    // ---- Commands.
    void SetBrowseField(int32_t index);
    void FieldsOperations();
    void OnFileSaveAs();

    CDBEngine* Engine() const { return engine_.get(); }
    const DBHeader& Header() const { return header_; }
    // 0 before New or Open, 1 made by New, 2 opened from a file.
    int32_t OpenState() const { return openState_; }
    bool IsFormDirty() const { return formDirty_; }
    bool IsFormLoading() const { return formLoading_; }
    // False while the form is first filled after opening: the field
    // controls then skip their checks.
    bool IsFormReady() const { return formReady_; }
    bool FormReady() const { return formReady_; }
    void SetFormReady(bool ready) { formReady_ = ready; }
    // The verification word: 0 domestic, 1 international (also the date
    // order).
    void SetDateFormat(int32_t format) { header_.dateFormat = format; }
    bool IsBulkMail() const { return header_.bulkMailLevel != 0; }

    // While 0, a merged ZipCode shows only its digits.
    int32_t zipFormat = 0;

protected:
    // A form view leaving stores its pending edits while its controls live.
    void OnChangedViewList() override;

private:
    bool Fail(const char* text, int32_t code);
    // The import's file, chosen and opened; an invalid handle when there is
    // none (the failure was shown).
    FileHandle OpenImportFile(const char* title, const char* suffix, const char* filter);
    // Appends the engine's current record; false when it was refused.
    bool AppendImportedRecord();
    // Whether the imported record's notes and picture were written (code
    // 0); else the failure is shown and the blocks written for it go.
    bool MemoBlocksWritten(int32_t code);
    // Shows the new records and tells the import's outcome (the count when
    // asked).
    void FinishImport(int32_t added, bool tellCount, int32_t replacedRecords);
    static void DropLastNameFromFirstName(CDBRecord& record);
    // The export's target, chosen and created; false when there is none.
    bool BeginExport(const char* title, const char* suffix, const char* filter,
                     std::unique_ptr<ExportFile>* out);
    // A file to save, asked for beside the database (the request's folder)
    // in a folder that can be written: its path, and the name as chosen
    // when asked for; false when cancelled or refused (the refusal shown).
    bool ChooseFileBeside(host::FileDialogRequest request, PathRecord* target,
                          QString* chosen = nullptr) const;
    // The same, with the export file created for it; none when there is
    // no target (a failed create is shown).
    std::unique_ptr<ExportFile> CreateExportFile(const host::FileDialogRequest& request) const;
    // Every record of the view through write (0 or a write error), then
    // the file in the target's place.
    void ExportRecords(ExportFile& out, const std::function<int32_t(CDBRecord&, std::string&)>& write);
    // The database's file name without folder and extension, and a suffix:
    // the name an export or split file is offered under.
    QString DefaultFileName(const char* suffix) const;
    // The report dialog on the header's report order, which takes the
    // edited order back; false when there is nothing to report or the
    // user cancelled.
    bool ChooseReport(int32_t* order, int32_t* kind, int32_t* maxLength);
    // The file dialog on the database template's one filter.
    host::FileDialogRequest DatabaseFileRequest(bool save, const char* title) const;
    void GiveEngineSortKeys();
    // The copy's files for Save As; 0 or the error.
    int32_t CopyFiles(const PathRecord& to);
    void SendToFocusedField(int id);
    bool UpdateEditCommand(int id, host::CommandState& state) const;
    void StartFastFillAtEmptyRecord(bool focus);
    void SetUndo(int32_t tag, int16_t nameIndex, int32_t offset, int32_t secondOffset);
    void ForgetUndo();
    bool RestoreDeleted(int32_t offset);
    // Something else (label printing) may have moved the engine since the
    // form was filled: the engine goes back to the record the form shows.
    void ReturnToShownRecord();
    // The LastName order for the bulk deletions; false when it already was.
    bool UseLastNameOrder(int32_t* kept);
    void RestoreOrder(const int32_t* kept);
    bool IsKeyField(int32_t field) const {
        return field >= 1 && field <= 28 && fastFillKeys_[size_t(field - 1)] != 0;
    }
    // The field's text in the current record, in the form's date order.
    std::string DisplayText(int32_t field) const;
    std::string TypedOrRecordText(int32_t field) const;

    struct DBUndoRecord {
        int32_t tag = 0;
        int16_t nameIndex = 0;
        int16_t undone = 0;
        int32_t offset = -1;
        int32_t secondOffset = 0;
        std::vector<uint8_t> savedImage;
    };
    DBUndoRecord undo_;
    std::unique_ptr<DBFastFillTexts> fastFill_;
    bool fastFillArmed_ = false;
    int32_t fastFillResult_ = -1;
    int32_t shownPosition_ = -1;

    DBHeader header_;
    std::array<int32_t, 28> fastFillKeys_{};
    int32_t fastFillStartRow_ = -1;
    std::unique_ptr<CDBEngine> engine_;
    PathRecord path_;
    bool formDirty_ = false;
    // The last commit failed; its edits are still in the form.
    bool commitFailed_ = false;
    bool formLoading_ = false;
    bool notOpened_ = true;
    bool formReady_ = true;
    bool browserViewReady_ = false;
    bool formViewReady_ = false;
    int32_t openState_ = 0;
    CViewBrowser* browser_ = nullptr;
    std::array<FieldEdit*, 28> fieldEdits_{};
    std::array<QLabel*, 28> userCaptions_{};
    std::array<QWidget*, 28> entryWindows_{};
    std::array<CFVButton*, kCategoryBoxes> categoryButtons_{};
    CMemoText* notesWindow_ = nullptr;
    CMemoPict* pictureWindow_ = nullptr;
};
