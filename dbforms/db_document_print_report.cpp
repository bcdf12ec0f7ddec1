// The report of the view's records on the printer.
#include "dbforms/db_document.h"

#include "dbengine/db_engine.h"
#include "dbengine/progress_texts.h"
#include "dbforms/db_progress_dlg.h"
#include "editor/labels_app.h"
#include "host/cp1252.h"
#include "host/print_device.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "platform/input_state.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Prints the records of the current view, either as a table of columns or as a roster of wrapped
// lines. Once a report is chosen and the form edits are stored, one pass over the index measures
// the fields in the printer's own font and collects the record positions. Those measurements
// decide how many page-wide slices the report needs, and a second pass prints from the collected
// positions. The two lambdas share the draw context, the record buffer and the measured widths, so
// measuring has to be finished before the first header is drawn.
constexpr int32_t kReportFields = 24;
constexpr int32_t kWorkingPrinting = 16;
constexpr int32_t kWorkingTesting = 17;
constexpr int32_t kShowThreshold = 100;
constexpr const char* kSplitQuestion =
    "Resulting string lengths exseed the page width. \nSplit into several pages?";
constexpr const char* kPrintingError = "Printing error ";

// Points become device pixels in whole numbers: 9 points at 600 dots per inch gives 9 * 600 / 72 =
// 75, so the height is -75.
host::FontSpec ReportFont(int32_t points, int32_t weight, int32_t dotsPerInch) {
    host::FontSpec font;
    font.height = -(points * dotsPerInch / 72);
    font.weight = weight;
    font.outPrecision = 7;       // TrueType only
    font.clipPrecision = 2;      // stroke
    font.pitchAndFamily = 0x21;  // fixed pitch, Swiss
    std::strcpy(font.face, "Courier New");
    return font;
}

// Copies the value out and frees the handle before returning, so a caller holds nothing but the
// string. Trailing NUL bytes are cut off because they would otherwise be measured and printed as
// characters.
std::string ValueOf(CDBRecord& record, int32_t field) {
    int32_t length = 0, kind = 0, tag = 0;
    MemHandle value = record.GetFieldValue(field, &length, true, &kind, &tag);
    std::string text(value ? static_cast<const char*>(value->data) : "", size_t(length));
    MemHandleFree(&value);
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

}  // namespace

void CDBDocument::PrintDatabaseReport() {
    // A positive entry is a field to print; the totals and the printing pass over entries of zero
    // or below.
    int32_t order[kReportFields] = {};
    int32_t kind = 0;
    int32_t maxLength = 100;
    // The report reads the stored records: what the form shows unstored is
    // stored first, or nothing prints.
    if (!ChooseReport(order, &kind, &maxLength) || !StoreFormEdits(false))
        return;
    const bool roster = kind == 1;
    const std::string name = engine_->DatabaseName();
    CLabelsApp* app = TheApp();
    if (!app) {
        ShowErrorAlertText(kPrintingError);
        return;
    }
    // A printer that writes a file asks for it; Cancel prints nothing.
    const QString suggested =
        QFileInfo(host::FromCp1252(name.c_str())).completeBaseName() + QStringLiteral(".pdf");
    std::unique_ptr<host::PrintDevice> device = host::MakePrintDeviceAskingForFile(app->Printer(), suggested);
    if (!device)
        return;
    const host::DeviceCaps caps = device->caps();
    const int32_t pageWidth = caps.horzRes;
    const int32_t pageHeight = caps.vertRes;
    // Without a page there is nothing to divide the report into.
    if (pageWidth <= 0 || pageHeight <= 0) {
        ShowErrorAlertText(kPrintingError);
        return;
    }
    const QString dateLine =
        QLocale(QLocale::English)
            .toString(QDateTime::currentDateTime(), QStringLiteral("dddd, MMMM dd, yyyy, HH:mm"));
    if (!device->startDoc(host::FromCp1252(name.c_str()))) {
        ShowErrorAlert(kPrintingError, device->lastError());
        return;
    }
    // The first page is opened before any record is read, because the measuring pass needs its
    // draw context; page 1, slice 0 is then printed on it.
    host::DrawContext* dc = device->startPage();
    const host::FontSpec bodyFont = ReportFont(9, 400, caps.logPixelsY);
    const host::FontSpec headerFont = ReportFont(8, 700, caps.logPixelsY);
    dc->setFont(headerFont);
    const host::TextMetrics header = dc->textMetrics();
    const int32_t headerLine = header.ascent + header.descent + header.externalLeading;
    dc->setFont(bodyFont);
    const host::TextMetrics body = dc->textMetrics();
    const int32_t line = body.ascent + body.descent + body.externalLeading;
    // Serves as the gap after a column and, the font being fixed pitch, as the width of two
    // characters.
    const int32_t twoSpaces = dc->textExtent("  ", 2).cx;

    engine_->FlushCache();
    CDBRecord record;
    record.SetMemoFile(&engine_->MemoFile());
    record.SetDateFormat(header_.dateFormat);
    // The view's records in order; each page's slices print the same run.
    std::vector<int32_t> positions;
    std::array<int32_t, kReportFields> widths{};
    std::array<int32_t, kReportFields> pixels{};
    {
        // The surrounding block closes this dialog before the split question and the printing
        // dialog come up.
        CDlgDBProgress progress(name.c_str(), WorkingText(kWorkingTesting).c_str(),
                                engine_->LiveRecordCount(), kShowThreshold, 0);
        CDBIndex& index = engine_->Index();
        DBIndexEntry entry;
        if (index.Rewind() == 1) {
            while (index.Next(&entry) == kIndexFound) {
                progress.Step();
                engine_->ReadRecordImage(entry.record, &record, -1);
                if (record.HasFlag(RecordDeleted))
                    continue;
                positions.push_back(entry.record);
                for (int32_t i = 0; i < kReportFields; ++i) {
                    const int32_t field = std::abs(order[i]);
                    widths[size_t(i)] = std::max(widths[size_t(i)], record.FieldLength(field));
                    const std::string value = ValueOf(record, field);
                    if (!value.empty()) {
                        // The gap is part of the column width. An empty value adds nothing, so a
                        // column that is empty in every record stays 0 wide and takes no room.
                        const int32_t width =
                            dc->textExtent(value.data(), int32_t(value.size())).cx + twoSpaces;
                        pixels[size_t(i)] = std::max(pixels[size_t(i)], width);
                    }
                }
                if (UserAbortRequested()) {
                    device->endPage();
                    device->endDoc();
                    return;
                }
            }
        }
    }
    int64_t total = 0;
    int64_t characters = 0;
    for (int32_t i = 0; i < kReportFields; ++i) {
        if (order[i] > 0) {
            total += pixels[size_t(i)];
            characters += widths[size_t(i)] + 2;
        }
    }
    // A roster is measured in characters and capped at the line limit: widths of 20 and 30 make 22
    // + 32 = 54, below a limit of 100, so the total is (54 / 2 + 1) = 28 times twoSpaces.
    if (roster)
        total = (std::min<int64_t>(characters, maxLength) / 2 + 1) * twoSpaces;
    // Rounds up: a total of 5000 on a page 4800 wide gives 9799 / 4800 = 2 slices. A total of 0
    // still gives one.
    int32_t slices = std::max<int32_t>(1, int32_t((total + pageWidth - 1) / pageWidth));
    if (slices > 1) {
        host::BoxRequest question;
        question.text = kSplitQuestion;
        question.icon = host::BoxIcon::Question;
        question.buttons = host::BoxButtons::YesNoCancel;
        const int answer = host::Ui().showBox(question);
        if (answer == host::BoxCancel) {
            device->endPage();
            device->endDoc();
            device->abortDoc();
            return;
        }
        if (answer == host::BoxNo)
            slices = 1;
    }

    const int32_t firstBaseline = header.ascent + headerLine + 2 * line;
    auto printHeader = [&](int32_t page, int32_t slice) {
        dc->setWindowOrigin({0, 0});
        dc->setFont(headerFont);
        dc->setTextAlign(host::kTextAlignBaseline);
        dc->textOut(0, header.ascent, name.c_str(), int32_t(name.size()));
        char label[64];
        if (slice == 0)
            std::snprintf(label, sizeof label, "%s %d  ", "Page", int(page));
        else
            std::snprintf(label, sizeof label, "%s %d-%d  ", "Page", int(page), int(slice));
        dc->setTextAlign(host::kTextAlignBaseline | host::kTextAlignRight);
        dc->textOut(pageWidth, header.ascent, label, int32_t(std::strlen(label)));
        const std::string date = host::ToCp1252(dateLine);
        dc->setTextAlign(host::kTextAlignBaseline);
        dc->textOut(0, header.ascent + headerLine, date.c_str(), int32_t(date.size()));
        // The header above was drawn at origin 0, so it stands in full on each slice; only the
        // body shifts. Neighbouring slices share a strip of 2 * twoSpaces: with a page of 4800 and
        // twoSpaces of 100, slice 1 starts at 4600.
        dc->setWindowOrigin({slice * (pageWidth - 2 * twoSpaces), 0});
        dc->setFont(bodyFont);
        // From here textOut starts at the current position and advances it, which is why
        // printRecord passes 0, 0 and places text with moveTo.
        dc->setTextAlign(host::kTextAlignBaseline | host::kTextAlignUpdateCp);
    };
    // One record at baseline y; the height it took.
    auto printRecord = [&](int32_t y, int32_t* extra) {
        dc->moveTo(0, y);
        int32_t used = 0;
        *extra = 0;
        for (int32_t i = 0; i < kReportFields; ++i) {
            if (order[i] <= 0)
                continue;
            const std::string value = ValueOf(record, order[i]);
            if (!roster) {
                const int32_t x0 = dc->currentPosition().x;
                dc->textOut(0, 0, value.c_str(), int32_t(value.size()));
                // Pads the value to the measured column width, so the next column starts at the
                // same x in each record.
                if (dc->currentPosition().x < x0 + pixels[size_t(i)])
                    dc->moveTo(x0 + pixels[size_t(i)], y);
                continue;
            }
            // This is the largest width over the measured records, not this value's own, so lines
            // break before the same fields in each record. With a limit of 100 and widths 60, 30
            // and 20, used runs 62, then 94, and 20 + 94 exceeds 100, so the third field starts a
            // new line. Testing used > 0 avoids an empty line before a field wider than the limit.
            const int32_t width = widths[size_t(i)];
            if (width + used > maxLength && used > 0) {
                y += line;
                *extra += line;
                dc->moveTo(0, y);
                used = 0;
            }
            dc->textOut(0, 0, value.c_str(), int32_t(value.size()));
            used += width + 2;
            dc->textOut(0, 0, "  ", 2);
        }
        // The result is the baseline for the next record; a roster leaves one blank line in
        // between.
        return y + (roster ? 2 * line : line);
    };

    CDlgDBProgress progress(name.c_str(), WorkingText(kWorkingPrinting).c_str(), int32_t(positions.size()),
                            kShowThreshold, 0);
    size_t next = 0;
    bool abandoned = false;
    bool failed = false;
    for (int32_t page = 1; next < positions.size() && !abandoned && !failed; ++page) {
        const size_t start = next;
        size_t end = start;
        // Slice 0 finds out how many records fit and sets end; the other slices repeat the records
        // from start up to end.
        for (int32_t slice = 0; slice < slices; ++slice) {
            if (page > 1 || slice > 0)
                dc = device->startPage();
            if (!dc) {
                failed = true;
                break;
            }
            printHeader(page, slice);
            int32_t y = firstBaseline;
            int32_t tallest = line;
            for (size_t i = start; i < positions.size() && (slice == 0 || i < end); ++i) {
                if (slice == 0)
                    progress.Step();
                engine_->ReadRecordImage(positions[i], &record, -1);
                int32_t extra = 0;
                y = printRecord(y, &extra);
                tallest = std::max(tallest, extra);
                if (slice == 0) {
                    end = i + 1;
                    if (UserAbortRequested()) {
                        abandoned = true;
                        break;
                    }
                    // The reserve at the bottom is the tallest wrap so far, at least one line.
                    // Checking after a record is printed puts at least one on the page, so next
                    // moves on even when a record is taller than the page.
                    if (y >= pageHeight - tallest)
                        break;
                }
            }
            if (device->endPage() <= 0) {
                ShowErrorAlert(kPrintingError, device->lastError());
                failed = true;
            }
            if (abandoned)
                break;
        }
        next = end;
    }
    device->endDoc();
    if (abandoned)
        device->abortDoc();
}
