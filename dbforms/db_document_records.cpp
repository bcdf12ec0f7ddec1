// The record commands of the database document: form navigation, adding
// copies, clearing and deleting records, the bulk deletions, the one-step
// undo, and fast fill.
#include "dbforms/db_document.h"

#include "dbengine/db_engine.h"
#include "dbengine/field_table.h"
#include "dbengine/progress_texts.h"
#include "dbforms/brs_list_box.h"
#include "dbforms/db_progress_dlg.h"
#include "dbforms/view_browser.h"
#include "host/cp1252.h"
#include "host/input.h"
#include "host/resources.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "platform/dates.h"
#include "platform/input_state.h"
#include "platform/strings.h"

#include <QApplication>
#include <cstring>
#include <set>

namespace {
// Carries out the commands that move between records or change them, and keeps the form, the list
// browser and the engine in step. A command on one record acts on the engine, then refreshes the
// browser, the form and the counters, and may leave a single undo entry that Undo turns back and
// forth. The bulk deletions instead flag records while walking the index in last name order and
// rebuild the view at the end. Fast fill leads from an edit through the typed texts to a search,
// whose result goes back into the fields; formLoading_ keeps those writes from counting as edits.
constexpr int32_t kUndoNameBase = 356;
constexpr int32_t kCantUndo = 357;
constexpr int32_t kBulkMailBeep = 19;
constexpr int32_t kProgressDeleting = 21;
constexpr int32_t kFastFillTextMax = 63;
// Three sort fields, the bulk mail level and the descending flag, in the order in which
// UseLastNameOrder fills its kept array, since the two are compared element by element.
constexpr int32_t kLastNameOrder[5] = {FieldLastName, -1, -1, 0, 0};

// Offsets from kUndoNameBase to the resource string that names the entry: UndoNameDelete leads to
// 356 + 2 = 358.
enum : int16_t {
    UndoNameDelete = 2,
    UndoNameClear = 3,
    UndoNameDuplicate = 4,
    UndoNameAdd = 5,
};

bool ShiftHeld() { return QApplication::keyboardModifiers() & Qt::ShiftModifier; }
bool CtrlHeld() { return QApplication::keyboardModifiers() & Qt::ControlModifier; }

}  // namespace

// ---- Form navigation

void CDBDocument::OnFieldKey(int key) {
    switch (key) {
    case host::vk::Return:
        if (ShiftHeld())
            NewRecord();
        else
            RefreshRecordView(true);
        break;
    case host::vk::Prior:
    case host::vk::Next: {
        // Without a browser, or with no visible rows, a page counts as one record, so the key
        // still moves.
        const int32_t page = browser_ ? std::max(1, browser_->GetVisibleRows()) : 1;
        MoveBy(key == host::vk::Prior ? -page : page);
        break;
    }
    case host::vk::End: Navigate(2); break;
    case host::vk::Home: Navigate(-2); break;
    case host::vk::Up: Navigate(-1); break;
    case host::vk::Down: Navigate(1); break;
    case '[':
    case '{':
    case ']':
    case '}':
        // Braces search all fields and brackets run the single search; the opening character goes
        // backward, the closing one forward.
        if (CtrlHeld()) {
            const int32_t direction = key == '[' || key == '{' ? FindBackward : FindForward;
            if (key == '{' || key == '}')
                SearchAllFields(direction);
            else
                FindOneSearch(direction);
        }
        break;
    default: break;
    }
}

void CDBDocument::OnFieldTab(bool forward, int controlId) {
    const int32_t field = FieldOfControl(controlId);
    if (field < 1 || field > kFieldCount)
        return;
    // While fast fill is pending, leaving a key field accepts its completion: the full text
    // becomes the field's real text and is kept as its search text.
    if (FastFillPending() && IsKeyField(field)) {
        const std::string text = TypedOrRecordText(field);
        if (FieldEdit* edit = FieldEditOf(field)) {
            // OnFieldEdited returns at once while this is set. Otherwise this write could pass for
            // typing, forget the undo entry and mark the form as changed.
            formLoading_ = true;
            edit->SetTextAndCompletion(&text, nullptr, ShowCompletion::kNo, RepaintNow::kYes);
            formLoading_ = false;
        }
        std::string stored = text;
        if (field == FieldDate) {
            // TypedOrRecordText returns a date in display format, so it is normalized again before
            // it joins the search texts.
            char date[kFieldTextBufferSize] = {};
            StrCopyBounded(date, text.c_str(), sizeof date);
            NormalizeDateText(date, header_.dateFormat);
            stored = date;
        }
        StrCopyBounded(fastFill_->texts[field - 1], stored.c_str(), kFastFillTextMax + 1);
    }
    // The absolute value of a formOrder entry is the field's tab position; a negative sign takes
    // the field out of tabbing. Positions wrap around: with n = 5, forward from 5 leads to 1 and
    // backward from 1 leads to 5. At most n tries are made, so the loop ends even when no field
    // can take the focus.
    int32_t p = std::abs(header_.formOrder[field - 1]);
    const int32_t n = FieldListCount(FieldListOrder);
    for (int32_t tries = 0; tries < n; ++tries) {
        p = forward ? (p >= n ? 1 : p + 1) : (p <= 1 ? n : p - 1);
        int32_t next = 0;
        for (int32_t f = 1; f <= kFieldCount && !next; ++f) {
            if (std::abs(header_.formOrder[f - 1]) == p)
                next = f;
        }
        if (!next || header_.formOrder[next - 1] < 0)
            continue;
        if (QWidget* w = entryWindows_[size_t(next - 1)]) {
            w->setFocus(Qt::TabFocusReason);
            if (FieldEdit* edit = FieldEditOf(next))
                edit->selectAll();
            return;
        }
    }
}

// ---- Keeping to the shown record

void CDBDocument::ReturnToShownRecord() {
    if (shownPosition_ < 0 || engine_->CommittedPosition() == shownPosition_ || !engine_->IsOpen())
        return;
    // Finds the record by its position first, with -1 for the row, then asks for the row and goes
    // there again with it, this time keeping the record as current.
    engine_->GoToRecordAt(shownPosition_, -1, SeekIndex::kYes, KeepCurrent::kNo);
    const int32_t row = engine_->CurrentRow(false);
    engine_->GoToRecordAt(shownPosition_, row, SeekIndex::kNo, KeepCurrent::kYes);
}

// ---- Undo

void CDBDocument::SetUndo(int32_t tag, int16_t nameIndex, int32_t offset, int32_t secondOffset) {
    // Starting from an empty entry drops the undone flag and the saved image of the previous
    // command, so a caller that has an image to save must add it after this call.
    undo_ = DBUndoRecord{};
    undo_.tag = tag;
    undo_.nameIndex = nameIndex;
    undo_.offset = offset;
    undo_.secondOffset = secondOffset;
}

void CDBDocument::ForgetUndo() { undo_ = DBUndoRecord{}; }

// Returns false with the state untouched when there is nothing to undo. An entry already undone is
// offered as a redo under the same name.
bool CDBDocument::UpdateUndoCommand(host::CommandState& state) const {
    if (undo_.tag == 0)
        return false;
    const QString name = host::FromCp1252(host::ResString(kUndoNameBase + undo_.nameIndex));
    state.SetText((undo_.undone ? QStringLiteral("Redo ") : QStringLiteral("Undo ")) + name);
    state.Enable(true);
    return true;
}

// The browser gets its extra row before the restored record is selected in it. On failure the form
// and browser stay as they are, and the false result lets Undo leave its entry unflipped.
bool CDBDocument::RestoreDeleted(int32_t offset) {
    host::Ui().setWaitCursor(true);
    const bool restored = engine_->RestoreDeletedRecord(offset);
    if (restored) {
        if (browser_)
            browser_->AddRows(1);
        engine_->RevertCurrentRecord(true);
        ShowRecord(true);
        if (browser_) {
            browser_->EnsureRowVisible(engine_->CommittedRow());
            browser_->SelectRow(engine_->CommittedRow());
            browser_->RedrawList();
        }
        UpdateCounters(RepaintNow::kNo, UseWorkingRow::kNo);
    }
    host::Ui().setWaitCursor(false);
    return restored;
}

// Works on one entry in both directions: the undone flag tells whether this call reverses the
// command or carries it out again.
void CDBDocument::Undo() {
    if (undo_.tag == 0)
        return;
    ReturnToShownRecord();
    const bool undone = undo_.undone != 0;
    switch (undo_.tag) {
    case UndoClearFields:
        if (!undone) {
            CDBRecord& record = engine_->CurrentRecord();
            // The smaller of the two sizes limits the copy, so it neither reads past the saved
            // image nor writes past the record's buffer.
            std::memcpy(record.Image(), undo_.savedImage.data(),
                        std::min(undo_.savedImage.size(), size_t(record.BufferLength())));
            ShowRecord(true);
            formDirty_ = true;
            undo_.undone = 1;
        } else {
            // No flag is set here because ClearAllFields makes a new entry through SetUndo, which
            // starts out as not undone.
            ClearAllFields();
        }
        break;
    case UndoDelete:
        if (!undone) {
            if (RestoreDeleted(undo_.offset))
                undo_.undone = 1;
        } else {
            // RememberUndo::kNo keeps the present entry; with kYes the deletion would replace it.
            DeleteRecord(ConfirmDelete::kNo, RememberUndo::kNo);
            undo_.undone = 0;
        }
        break;
    case UndoAdd:
    case UndoDuplicate:
        if (!undone) {
            DeleteRecord(ConfirmDelete::kNo, RememberUndo::kNo);
            undo_.undone = 1;
        } else if (RestoreDeleted(undo_.offset)) {
            undo_.undone = 0;
        }
        break;
    case UndoAddAsNew:
        if (!undone) {
            host::Ui().setWaitCursor(true);
            DeleteRecord(ConfirmDelete::kNo, RememberUndo::kNo);
            // The second record is made current and shown before it is deleted, since DeleteRecord
            // begins by returning to the shown record.
            engine_->GoToRecordAt(undo_.secondOffset, -1, SeekIndex::kYes, KeepCurrent::kYes);
            ShowRecord(true);
            DeleteRecord(ConfirmDelete::kNo, RememberUndo::kNo);
            const int32_t row = engine_->CurrentRow(false);
            engine_->GoToRecordAt(engine_->CommittedPosition(), row, SeekIndex::kNo, KeepCurrent::kYes);
            UpdateCounters(RepaintNow::kNo, UseWorkingRow::kNo);
            undo_.undone = 1;
            host::Ui().setWaitCursor(false);
        } else {
            // Redo restores the record at secondOffset before the one at offset. Either success is
            // enough to turn the entry back.
            if (RestoreDeleted(undo_.secondOffset))
                undo_.undone = 0;
            if (RestoreDeleted(undo_.offset))
                undo_.undone = 0;
        }
        break;
    default: break;
    }
}

// ---- Record commands

void CDBDocument::DuplicateRecord() {
    // Edits are stored before the copy is made, so the duplicate is taken from the record as the
    // user left it; if storing fails, nothing is added.
    if (!StoreFormEdits(true) || IsBulkMail())
        return;
    engine_->RevertCurrentRecord(true);
    const int32_t copy = engine_->AddDuplicateRecord(ComputeRow::kYes, KeepCurrent::kYes);
    if (copy < 0)
        return;
    if (browser_)
        browser_->AddRows(1);
    ShowRecord(true);
    if (browser_) {
        browser_->EnsureRowVisible(engine_->CommittedRow());
        browser_->SelectRow(engine_->CommittedRow());
        browser_->RedrawList();
    }
    UpdateCounters(RepaintNow::kNo, UseWorkingRow::kNo);
    // The offset of the copy is what RestoreDeleted needs when the duplicate is undone and then
    // redone.
    SetUndo(UndoDuplicate, UndoNameDuplicate, copy, 0);
    FocusFirstField(false);
}

void CDBDocument::ClearAllFields() {
    if (IsBulkMail())
        return;
    ReturnToShownRecord();
    SetUndo(UndoClearFields, UndoNameClear, engine_->WorkingPosition(), 0);
    const CDBRecord& committed = engine_->CommittedRecord();
    // This has to follow SetUndo, which empties savedImage. The image comes from the committed
    // record, while the clearing below is done on the current one.
    undo_.savedImage.assign(committed.Image(), committed.Image() + committed.BufferLength());
    engine_->CurrentRecord().Clear();
    ShowRecord(true);
    // The cleared fields have not been written by this method; the flag marks them as a form edit
    // still to be stored.
    formDirty_ = true;
}

void CDBDocument::DeleteRecord(ConfirmDelete confirm, RememberUndo recordUndo) {
    if (engine_->LiveRecordCount() == 0)
        return;
    if (IsBulkMail()) {
        PlayBeep(kBulkMailBeep);
        return;
    }
    if (confirm == ConfirmDelete::kYes && ShowConfirmAlert("Delete Record ?", 0) != 1)
        return;
    // A start row of -1 ends fast fill: FastFillPending turns false and OnFieldEdited no longer
    // collects search texts.
    fastFillStartRow_ = -1;
    fastFillArmed_ = false;
    ReturnToShownRecord();
    engine_->RevertCurrentRecord(true);
    formDirty_ = false;
    // Read after the revert but before the deletion, while the working position still belongs to
    // the record being deleted; Undo needs it to bring the record back.
    const int32_t offset = engine_->WorkingPosition();
    host::Ui().setWaitCursor(true);
    if (engine_->DeleteRecord(true) != 0) {
        if (browser_) {
            browser_->RemoveRow();
            browser_->RedrawList();
        }
        if (recordUndo == RememberUndo::kYes)
            SetUndo(UndoDelete, UndoNameDelete, offset, 0);
    }
    // Runs whether or not the deletion succeeded, so the browser and the form end on the record
    // the engine now holds.
    engine_->RevertCurrentRecord(true);
    if (browser_) {
        browser_->EnsureRowVisible(engine_->CommittedRow());
        browser_->SelectRow(engine_->CommittedRow());
    }
    ShowRecord(true);
    UpdateCounters(RepaintNow::kNo, UseWorkingRow::kNo);
    host::Ui().setWaitCursor(false);
}

// Fills kept with the present order in either case. Returns true only if it changed the order, and
// the caller must then pass kept to RestoreOrder and rebuild the view.
bool CDBDocument::UseLastNameOrder(int32_t* kept) {
    kept[0] = header_.sortFields[0];
    kept[1] = header_.sortFields[1];
    kept[2] = header_.sortFields[2];
    kept[3] = header_.bulkMailLevel;
    kept[4] = header_.descending;
    if (std::equal(kept, kept + 5, kLastNameOrder))
        return false;
    // The descending flag stays as it is: equal last names are neighbours in either direction.
    header_.bulkMailLevel = 0;
    header_.sortFields[0] = FieldLastName;
    header_.sortFields[1] = header_.sortFields[2] = -1;
    GiveEngineSortKeys();
    engine_->RebuildView(CategoryWordsOf(header_), header_);
    return true;
}

// Puts back the header and the engine's sort keys but not the view itself; both callers follow it
// with RebuildView(1).
void CDBDocument::RestoreOrder(const int32_t* kept) {
    std::copy(kept, kept + 3, header_.sortFields);
    header_.bulkMailLevel = kept[3];
    header_.descending = kept[4];
    GiveEngineSortKeys();
}

void CDBDocument::DeleteDuplicateRecords() {
    if (engine_->LiveRecordCount() == 0 || IsBulkMail())
        return;
    if (ShowConfirmAlert("Delete All Duplicate Records ?", 0) != 1 || !StoreFormEdits(false))
        return;
    engine_->FlushCache();
    engine_->AdjustCachedRows(-1, true);
    int32_t kept[5];
    const bool reordered = UseLastNameOrder(kept);
    // One pass: the view runs by LastName, so the records with one last name
    // follow each other; within such a run the first of every set of equal
    // data-entry fields stays and the others go.
    CDBIndex& index = engine_->Index();
    CDBRecord record;
    record.SetMemoFile(&engine_->MemoFile());
    std::string runName;
    std::set<std::string> seen;
    DBIndexEntry entry;
    bool inRun = false;
    if (index.Rewind() == 1) {
        while (index.Next(&entry) == kIndexFound) {
            // Stopping early keeps the deletions already written; the sort order is still restored
            // and the view rebuilt below.
            if (UserAbortRequested())
                break;
            engine_->ReadRecordImage(entry.record, &record, -1);
            if (record.HasFlag(RecordDeleted))
                continue;
            char text[kFieldTextBufferSize];
            record.GetFieldText(FieldLastName, text);
            // A new last name empties the set, so it never holds more than the records of one run.
            // inRun makes the first record start a run even if its last name is empty.
            if (!inRun || runName != text) {
                inRun = true;
                runName = text;
                seen.clear();
            }
            std::string fields;
            for (int32_t pos = 1; pos <= FieldListCount(FieldListForm); ++pos) {
                const int32_t length = record.GetFieldText(FieldAtListPos(pos, FieldListForm), text);
                // The length in front of each text keeps field boundaries in the comparison: "ab",
                // "c" and "a", "bc" would both join to "abc", but with lengths they become 2ab1c
                // and 1a2bc.
                fields.append(1, char(length)).append(text, size_t(length));
            }
            // insert reports true for the first record with these fields, which stays; a repeat
            // falls through and is flagged.
            if (seen.insert(fields).second)
                continue;
            record.SetFlag(RecordDeleted, true);
            engine_->WriteRecordImage(entry.record, record.Image(), record.ImageLength());
        }
    }
    if (reordered)
        RestoreOrder(kept);
    RebuildView(1);
}

void CDBDocument::DeleteAllRecords() {
    if (engine_->LiveRecordCount() == 0 || IsBulkMail())
        return;
    if (ShowConfirmAlert("Delete All Records ?", 0) != 1 || !StoreFormEdits(false))
        return;
    host::Ui().setWaitCursor(true);
    engine_->FlushCache();
    engine_->AdjustCachedRows(-1, true);
    int32_t kept[5];
    const bool reordered = UseLastNameOrder(kept);
    // A step of 0 means no dialog. Otherwise one dialog step stands for that many records: 5000
    // records at a step of 50 give a dialog of 100 steps.
    const int32_t step = RecordsPerProgressStep(engine_->TotalRecordCount());
    std::unique_ptr<CDlgWorking> working;
    if (step != 0)
        working = std::make_unique<CDlgWorking>(false, WorkingText(kProgressDeleting).c_str(), nullptr,
                                                engine_->TotalRecordCount() / step);
    CDBIndex& index = engine_->Index();
    CDBRecord record;
    record.SetMemoFile(&engine_->MemoFile());
    DBIndexEntry entry;
    int32_t sinceStep = 0;
    if (index.Rewind() == 1) {
        while (index.Next(&entry) == kIndexFound) {
            if (UserAbortRequested())
                break;
            engine_->ReadRecordImage(entry.record, &record, -1);
            if (record.HasFlag(RecordDeleted))
                continue;
            record.SetFlag(RecordDeleted, true);
            engine_->WriteRecordImage(entry.record, record.Image(), record.ImageLength());
            // Only records flagged in this run are counted, not those that were already deleted.
            if (working && ++sinceStep == step) {
                sinceStep = 0;
                working->Step();
            }
        }
    }
    working.reset();
    if (reordered)
        RestoreOrder(kept);
    // The edits belonged to a record that may now be gone, so they are dropped before the rebuild.
    // Clearing the flag again afterwards covers anything the rebuild sets.
    formDirty_ = false;
    RebuildView(1);
    formDirty_ = false;
    // The single undo entry holds at most two offsets and cannot stand for a bulk deletion.
    ForgetUndo();
    host::Ui().setWaitCursor(false);
}

// ---- Fast fill

bool CDBDocument::FastFillPending() const {
    // A start row of -1 means no fast fill is under way. With one under way, either the header's
    // setting or an earlier OnFastFill makes it pending.
    return fastFillStartRow_ != -1 && (header_.alwaysFastFill == 1 || fastFillArmed_);
}

void CDBDocument::ClearFastFillTexts() { *fastFill_ = DBFastFillTexts{}; }

std::string CDBDocument::DisplayText(int32_t field) const {
    char text[kFieldTextBufferSize] = {};
    engine_->CurrentRecord().GetFieldText(field, text);
    if (field == FieldDate)
        StoredDateToText(text, header_.dateFormat);
    return text;
}

// The typed text, unless it is the beginning of the record's text: then the
// completion stands.
std::string CDBDocument::TypedOrRecordText(int32_t field) const {
    char text[kFieldTextBufferSize] = {};
    engine_->CurrentRecord().GetFieldText(field, text);
    std::string value = text;
    const char* typed = fastFill_->texts[field - 1];
    if (fastFill_->typed[field - 1] != 0) {
        const size_t length = std::strlen(typed);
        // With "Smith" in the record, typed "Sm" gives "Smith", while typed "Sn" differs and gives
        // "Sn". The comparison is case-sensitive.
        if (length >= value.size() || value.compare(0, length, typed) != 0)
            value = typed;
    }
    // Typed dates were normalized when they were saved, so one conversion here serves both the
    // typed and the record's text.
    if (field == FieldDate) {
        StrCopyBounded(text, value.c_str(), sizeof text);
        StoredDateToText(text, header_.dateFormat);
        value = text;
    }
    return value;
}

int32_t CDBDocument::FastFillSearch() {
    host::Ui().setWaitCursor(true);
    const int32_t r = engine_->FindFastFill(*fastFill_, false);
    // Without a match the engine and the browser go back to the row where fast fill started, and
    // the typed texts are shown against that record.
    if (r == -1) {
        engine_->GoToRow(fastFillStartRow_, SeekIndex::kNo, KeepCurrent::kYes);
        if (browser_)
            browser_->SelectRow(engine_->CommittedRow());
        ShowFastFillResult();
    } else {
        if (browser_) {
            browser_->EnsureRowVisible(engine_->WorkingRow());
            browser_->SelectRow(engine_->WorkingRow());
        }
        // A match becomes the current record, so the dirty flag that the typing had set is
        // cleared.
        engine_->KeepCurrentRecord();
        formDirty_ = false;
        ShowFastFillResult();
        UpdateCounters(RepaintNow::kYes, UseWorkingRow::kYes);
    }
    fastFillResult_ = r;
    host::Ui().setWaitCursor(false);
    return r;
}

// Works in two passes. The first gives key fields an empty text with the full value as completion,
// and other fields the record's text; the second puts the typed part back. For a record with
// "Smith" and typed "Sm", the field first gets "" with completion "Smith", then the text "Sm".
void CDBDocument::ShowFastFillResult() {
    formLoading_ = true;
    shownPosition_ = engine_->WorkingPosition();
    for (int32_t pos = 1; pos <= FieldListCount(FieldListForm); ++pos) {
        const int32_t field = FieldAtListPos(pos, FieldListForm);
        FieldEdit* edit = FieldEditOf(field);
        if (!edit)
            continue;
        const std::string text = IsKeyField(field) ? TypedOrRecordText(field) : DisplayText(field);
        if (IsKeyField(field)) {
            const std::string empty;
            edit->SetTextAndCompletion(&empty, &text, ShowCompletion::kYes, RepaintNow::kNo);
        } else {
            const std::string none;
            edit->SetTextAndCompletion(&text, &none, ShowCompletion::kNo, RepaintNow::kYes);
        }
    }
    for (int32_t pos = 1; pos <= FieldListCount(FieldListForm); ++pos) {
        const int32_t field = FieldAtListPos(pos, FieldListForm);
        FieldEdit* edit = FieldEditOf(field);
        if (!edit || !IsKeyField(field) || fastFill_->typed[field - 1] == 0)
            continue;
        std::string typed = fastFill_->texts[field - 1];
        if (field == FieldDate) {
            char text[kFieldTextBufferSize] = {};
            StrCopyBounded(text, typed.c_str(), sizeof text);
            StoredDateToText(text, header_.dateFormat);
            typed = text;
        }
        edit->SetTextAndCompletion(&typed, nullptr, ShowCompletion::kYes, RepaintNow::kYes);
    }
    formLoading_ = false;
}

// Turns completions into plain text: each key field gets its full text with an empty completion.
// Other fields are left alone.
void CDBDocument::RestoreTypedTexts() {
    formLoading_ = true;
    for (int32_t pos = 1; pos <= FieldListCount(FieldListForm); ++pos) {
        const int32_t field = FieldAtListPos(pos, FieldListForm);
        FieldEdit* edit = FieldEditOf(field);
        if (!edit || !IsKeyField(field))
            continue;
        const std::string text = TypedOrRecordText(field);
        const std::string none;
        edit->SetTextAndCompletion(&text, &none, ShowCompletion::kNo, RepaintNow::kYes);
    }
    formLoading_ = false;
}

void CDBDocument::OnFastFill() {
    auto* edit = qobject_cast<FieldEdit*>(FocusedFieldWindow());
    // The search rewrites the field texts, so the selection of the focused field is saved before
    // and put back after.
    if (edit)
        edit->SaveSelection();
    FastFillSearch();
    if (edit)
        edit->RestoreSelection();
    // From now on FastFillPending can be true even if the header does not ask for constant fast
    // fill; DeleteRecord disarms it.
    fastFillArmed_ = true;
}

void CDBDocument::OnFieldEdited(int controlId) {
    // Texts set by the program are ignored here. Any other change ends the chance to undo and
    // marks the form, whether or not fast fill is under way.
    if (formLoading_)
        return;
    ForgetUndo();
    formDirty_ = true;
    if (fastFillStartRow_ == -1)
        return;
    const int32_t field = FieldOfControl(controlId);
    FieldEdit* edit = FieldEditOf(field);
    if (field < 1 || field > kFieldCount || !edit)
        return;
    const bool key = IsKeyField(field);
    // On the first edit of a key field, the text after the caret may be a completion and not
    // typing, so only the part before the caret counts. Once the field is marked as typed, and for
    // other fields, the whole text is taken.
    std::string text =
        fastFill_->typed[field - 1] != 0 || !key ? FieldControlText(edit) : edit->GetTextBeforeCaret();
    if (field == FieldDate) {
        char date[kFieldTextBufferSize] = {};
        StrCopyBounded(date, text.c_str(), sizeof date);
        NormalizeDateText(date, header_.dateFormat);
        text = date;
    }
    StrCopyBounded(fastFill_->texts[field - 1], text.c_str(), kFastFillTextMax + 1);
    // Emptying a field removes its mark, so TypedOrRecordText goes back to the record's own text.
    fastFill_->typed[field - 1] = text.empty() ? 0 : 1;
    // With constant fast fill, each edit of a key field searches at once; otherwise the text is
    // only collected until OnFastFill runs the search.
    if (header_.alwaysFastFill == 1 && key) {
        edit->SaveSelection();
        FastFillSearch();
        edit->RestoreSelection();
    } else {
        edit->Invalidate();
    }
}
