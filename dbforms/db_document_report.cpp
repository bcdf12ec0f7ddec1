// Reports of the view's records as text files.
#include "dbforms/db_document.h"

#include "dbengine/db_engine.h"
#include "dbengine/field_table.h"
#include "dbengine/progress_texts.h"
#include "dbforms/db_exchange_dialogs.h"
#include "dbforms/db_progress_dlg.h"
#include "dbforms/exchange_files.h"
#include "dialogs/modal_dialog.h"
#include "host/cp1252.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "platform/input_state.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// Size shared by the order array, the list in the dialog and the widths table, so slot i means the
// same report column in both passes.
constexpr int32_t kReportFields = 24;
constexpr int32_t kDefaultLineLength = 100;
constexpr int32_t kWorkingPrinting = 16;
constexpr int32_t kWorkingTesting = 17;
constexpr int32_t kShowThreshold = 100;
// Indexed by the kind plus twice the bulk flag: a roster (1) with bulk set (2) takes entry 3,
// "_bulk_rost".
constexpr const char* kSuffixes[4] = {"_tab_rep", "_rost_rep", "_bulk_tab", "_bulk_rost"};

// Copies the value by its reported length and releases the handle before returning, so the caller
// owns a plain string. Trailing NULs are stripped because they would otherwise be written to the
// file and counted in the padding.
std::string SingleLineValue(CDBRecord& record, int32_t field) {
    int32_t length = 0, kind = 0, tag = 0;
    MemHandle value = record.GetFieldValue(field, &length, true, &kind, &tag);
    std::string text(value ? static_cast<const char*>(value->data) : "", size_t(length));
    MemHandleFree(&value);
    // Notes are kept with their terminator.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

}  // namespace

// The two ConvertFieldOrder calls bracket the dialog. The second, towards the header's stored
// form, runs only after OK, so Cancel skips it.
bool CDBDocument::ChooseReport(int32_t* order, int32_t* kind, int32_t* maxLength) {
    if (engine_->LiveRecordCount() == 0) {
        ShowInfoAlert("No Records in Database for print report.", 0);
        return false;
    }
    ConvertFieldOrder(order, kReportFields, header_.reportOrder, FieldOrderToList);
    CDlgReportDB dialog;
    // Opens as a tabular report with the default length each time; only the field order is carried
    // over from the header.
    dialog.SetFieldList(order, kReportFields, 0, kDefaultLineLength);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    dialog.GetChoices(order, kind, maxLength);
    ConvertFieldOrder(order, kReportFields, header_.reportOrder, FieldOrderToArray);
    return true;
}

// Goes through the index twice: the first pass finds the widest value of each column, the second
// writes the records using those widths. The file is committed only if no write failed.
void CDBDocument::WriteReportFile(int32_t bulk) {
    int32_t order[kReportFields] = {};
    int32_t kind = 0;
    int32_t maxLength = kDefaultLineLength;
    if (!ChooseReport(order, &kind, &maxLength))
        return;
    const bool roster = kind == 1;
    const QString name = DefaultFileName(kSuffixes[(roster ? 1 : 0) + (bulk != 0 ? 2 : 0)]);
    host::FileDialogRequest request;
    request.title = roster ? QStringLiteral("Save roster report file as:")
                           : QStringLiteral("Save tabular report file as:");
    request.filter = FileFilterForDialog("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    request.defaultSuffix = QStringLiteral("txt");
    request.fileName = name;
    const std::unique_ptr<ExportFile> out = CreateExportFile(request);
    // A null file ends the report before the form's edits are touched. If the edits can't be
    // stored, nothing has been written yet.
    if (!out || !StoreFormEdits(false))
        return;
    engine_->FlushCache();
    const std::string progressName = host::ToCp1252(name);
    CDBRecord record;
    // One record object serves both passes, so its memo file and date format are set once, before
    // the first image is read into it.
    record.SetMemoFile(&engine_->MemoFile());
    record.SetDateFormat(header_.dateFormat);
    CDBIndex& index = engine_->Index();
    DBIndexEntry entry;

    std::array<int32_t, kReportFields> widths{};
    {
        // The enclosing block destroys this progress window before the printing one is created.
        CDlgDBProgress progress(progressName.c_str(), WorkingText(kWorkingTesting).c_str(),
                                engine_->LiveRecordCount(), kShowThreshold, 0);
        if (index.Rewind() == 1) {
            while (index.Next(&entry) == kIndexFound) {
                progress.Step();
                engine_->ReadRecordImage(entry.record, &record, -1);
                if (record.HasFlag(RecordDeleted))
                    continue;
                // Skipped fields have negative ids, hence the absolute value. Their widths are
                // measured but not used, as the second pass leaves out orders of zero or less.
                for (int32_t i = 0; i < kReportFields; ++i)
                    widths[size_t(i)] = std::max(widths[size_t(i)], record.FieldLength(std::abs(order[i])));
                if (UserAbortRequested())
                    return;
            }
        }
    }
    CDlgDBProgress progress(progressName.c_str(), WorkingText(kWorkingPrinting).c_str(),
                            engine_->LiveRecordCount(), kShowThreshold, 0);
    // The loop never clears this text itself; it relies on Write to take out what has been
    // written.
    std::string pending;
    int32_t code = 0;
    if (index.Rewind() == 1) {
        while (index.Next(&entry) == kIndexFound) {
            progress.Step();
            engine_->ReadRecordImage(entry.record, &record, -1);
            if (record.HasFlag(RecordDeleted))
                continue;
            int32_t used = 0;
            for (int32_t i = 0; i < kReportFields; ++i) {
                if (order[i] <= 0)
                    continue;
                const std::string value = SingleLineValue(record, order[i]);
                const auto length = int32_t(value.size());
                const int32_t width = widths[size_t(i)];
                if (!roster) {
                    pending += value;
                    // Pads to two past the column width: with width 10, a value of 7 characters
                    // gets 5 spaces and then the tab. The test also keeps a negative count from
                    // turning into a huge size_t.
                    if (length < width + 2)
                        pending.append(size_t(width - length + 2), ' ');
                    pending.push_back('\t');
                    continue;
                }
                // Breaks are decided by column widths, not by the value at hand, so they fall at
                // the same fields in each record. With a limit of 100 and widths 60 and 45, used
                // is 62 after the first field, and 45 + 62 exceeds 100, so the second starts a new
                // line.
                if (width + used > maxLength && used > 0) {
                    pending += "\r\n";
                    used = 0;
                }
                // Cuts a long value into pieces: 250 characters at a limit of 100 give 100, 100
                // and 50. maxLength must be at least 1 or the loop would not advance; the dialog's
                // spin box sees to that.
                for (int32_t at = 0; at < length; at += maxLength) {
                    if (at > 0)
                        pending += "\r\n";
                    pending.append(value, size_t(at), size_t(std::min(maxLength, length - at)));
                }
                used += width + 2;
                pending += "  ";
            }
            pending += roster ? "\r\n\r\n" : "\r\n";
            if ((code = out->Write(pending, false)) != 0)
                break;
            // Leaves code at 0, so the records written up to here are still committed, unlike an
            // abort in the measuring pass.
            if (UserAbortRequested())
                break;
        }
    }
    // Each step runs only while code is 0; a failure in any of them discards the file and is
    // reported once.
    if (code == 0)
        code = out->Write(pending, true);
    if (code == 0)
        code = out->Commit();
    if (code != 0) {
        out->Discard();
        ShowFileErrorAlert(code);
    }
}
