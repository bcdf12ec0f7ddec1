#pragma once
// The database document: one open record file (".dbl") with its index and
// memo file, through the storage engine it owns. Records are stored as the
// form commits them, never by a Save command; the header goes back into
// the file when the document closes. The label side reaches it through the
// open-database table, which it joins once its file is open.
#include "dbengine/db_header.h"
#include "dbforms/form_field_controls.h"
#include "host/document.h"
#include "platform/mem_handle.h"
#include "platform/path_record.h"

#include <array>
#include <cstdint>
#include <memory>

class CDBEngine;
class CFVButton;
class CMemoPict;
class CMemoText;
class CViewBrowser;
class QLabel;
class QWidget;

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
    void FormToRecord();
    void ClearForm();
    void ShowRecord(bool focus);
    void ApplyDefaultsToRecord();
    // The commit: stores the form's edits; true when something was stored.
    bool RefreshRecordView(bool refreshList);
    bool GoToRow(int32_t row, bool commit, bool focus);
    void MoveBy(int32_t n);
    // 1 next, -1 previous, 2 last, -2 first.
    void Navigate(int32_t code);
    void OnListSelChange();
    // commitMode: 0 none, 1 commit first, 2 rebuild without commit.
    void RebuildView(int32_t commitMode);
    void UpdateCounters(bool repaintNow, bool useWorkingRow);
    void NewRecord();
    bool AddRecord(bool asNew);
    bool ShowEmptyRowFirst();
    void OnFieldEdited(int controlId);
    void OnCategoryClicked();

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
    void GiveEngineSortKeys();
    // The copy's files for Save As; 0 or the error.
    int32_t CopyFiles(const PathRecord& to);
    void SendToFocusedField(int id);
    bool UpdateEditCommand(int id, host::CommandState& state) const;
    void StartFastFillAtEmptyRecord(bool focus);

    DBHeader header_;
    std::array<int32_t, 28> fastFillKeys_{};
    int32_t fastFillStartRow_ = -1;
    std::unique_ptr<CDBEngine> engine_;
    PathRecord path_;
    bool formDirty_ = false;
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
