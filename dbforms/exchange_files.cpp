/*
 * Writes exported text in batches to a replacement file and turns dates from other programs into
 * the stored yyyymmdd form. An export runs Create, then Write as text accumulates, a forced Write
 * for the remainder, and Commit, or Discard after an error. Dates in a fixed year-first layout are
 * converted directly; the rest are read in the database's own date order.
 */
#include "dbforms/exchange_files.h"

#include "platform/alerts.h"
#include "platform/dates.h"

#include <cctype>
#include <cstring>

namespace {

constexpr int32_t kWriteBatch = 64 * 1024;

// An empty string passes as well, so callers test the length first.
bool AllDigits(const std::string& text) {
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

}  // namespace

ExportFile::ExportFile(const PathRecord& target) : file_(target, ".part") {}

int32_t ExportFile::Create() { return file_.Create(); }

int32_t ExportFile::Write(std::string& pending, bool force) {
    if (pending.empty() || (!force && int32_t(pending.size()) < kWriteBatch))
        return 0;
    const int32_t code = FileWrite(file_.Handle(), pending.data(), int32_t(pending.size()));
    // The text is dropped even when the write failed, so the caller must act on the returned code
    // rather than call again.
    pending.clear();
    return code;
}

int32_t ExportFile::Commit() { return file_.Commit(); }

void ExportFile::Discard() { file_.Discard(); }

std::string StoredDateText(const std::string& text, int32_t dateFormat) {
    if (text.size() == 8 && AllDigits(text))
        return text;
    // 2024-03-05 becomes 20240305: the year, month and day digits are joined without the dashes.
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        std::string digits = text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2);
        if (AllDigits(digits))
            return digits;
    }
    return ImportedDateText(text.c_str(), dateFormat);
}

std::string ImportedDateText(const char* text, int32_t dateFormat) {
    char date[32] = {};
    // At most 10 characters go into a zeroed buffer of 32, so the text stays terminated and
    // completion has room to lengthen it.
    std::strncpy(date, text, 10);
    // Completion would turn letters into today's date: only digits and
    // separators are a date, and only a valid completed one is kept.
    for (const char* c = date; *c != '\0'; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c)) && *c != '/' && *c != '-' && *c != ':')
            return {};
    }
    if (date[0] == '\0')
        return {};
    CompleteDateText(date, dateFormat);
    if (!IsValidDateText(date, dateFormat))
        return {};
    DateTextToStored(date, dateFormat);
    return date;
}

void TellImportOutcome(int32_t added, bool tellCount, int32_t replacedRecords) {
    char text[160];
    if (tellCount) {
        std::snprintf(text, sizeof text, "%d records were added.", int(added));
        ShowInfoAlert(text, 0);
    }
    if (replacedRecords > 0) {
        std::snprintf(text, sizeof text,
                      "%d record(s) held letters the database cannot store; each was replaced by its closest "
                      "letter, or by \"?\".",
                      int(replacedRecords));
        ShowInfoAlert(text, 0);
    }
}
