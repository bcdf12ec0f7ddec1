#include "platform/dates.h"

#include <QDate>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

enum class Order { MonthFirst, DayFirst };

std::optional<Order> OrderOf(DateFormat format) {
    switch (format) {
    case 'A':
    case 'a':
    case 0: return Order::MonthFirst;
    case 'E':
    case 'e':
    case 1: return Order::DayFirst;
    default: return std::nullopt;
    }
}

std::optional<QDate> gFixedToday;

QDate Today() { return gFixedToday ? *gFixedToday : QDate::currentDate(); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsDateSeparator(char c) { return c == '/' || c == '-' || c == ':'; }

// The number at the start of n characters, as the C library reads it: digits
// until the first other character.
int32_t NumberAt(const char* text, size_t n) {
    int32_t value = 0;
    for (size_t i = 0; i < n && IsDigit(text[i]); ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// Digits and separators in the places of the shown form.
bool HasShownShape(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const bool separatorPlace = i == 2 || i == 5;
        if (separatorPlace ? !IsDateSeparator(text[i]) : !IsDigit(text[i]))
            return false;
    }
    return true;
}

// Ten-character shown date to yyyymmdd, characters copied as they stand.
void ShownToStored(char* buffer, Order order) {
    char stored[9];
    const char* month = order == Order::MonthFirst ? buffer : buffer + 3;
    const char* day = order == Order::MonthFirst ? buffer + 3 : buffer;
    std::memcpy(stored, buffer + 6, 4);
    std::memcpy(stored + 4, month, 2);
    std::memcpy(stored + 6, day, 2);
    stored[8] = '\0';
    std::memcpy(buffer, stored, 9);
}

}  // namespace

char* StoredDateToText(char* buffer, DateFormat format) {
    const auto order = OrderOf(format);
    if (!order)
        return nullptr;
    // Stored texts come from record files; only a full yyyymmdd is rewritten.
    if (std::strlen(buffer) != 8)
        return buffer;
    char shown[11];
    const char* year = buffer;
    const char* month = buffer + 4;
    const char* day = buffer + 6;
    const char* first = *order == Order::MonthFirst ? month : day;
    const char* second = *order == Order::MonthFirst ? day : month;
    shown[0] = first[0];
    shown[1] = first[1];
    shown[2] = '/';
    shown[3] = second[0];
    shown[4] = second[1];
    shown[5] = '/';
    std::memcpy(shown + 6, year, 4);
    shown[10] = '\0';
    std::memcpy(buffer, shown, 11);
    return buffer;
}

bool DateTextToStored(char* buffer, DateFormat format) {
    const auto order = OrderOf(format);
    if (!order)
        return false;
    const size_t length = std::strlen(buffer);
    if (length == 10) {
        ShownToStored(buffer, *order);
        return true;
    }
    if (length == 8 && HasShownShape(buffer, length)) {
        // A two-digit year takes today's century, as completing a typed date
        // does; eight characters must never pass for yyyymmdd.
        char completed[11];
        std::memcpy(completed, buffer, 9);
        CompleteDateText(completed, format);
        if (IsValidDateText(completed, format)) {
            std::memcpy(buffer, completed, 11);
            ShownToStored(buffer, *order);
            return true;
        }
    }
    buffer[0] = '\0';
    return false;
}

bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool ParseDateText(const char* text, int32_t* day, int32_t* month, int32_t* year, DateFormat format) {
    *day = *month = *year = 0;
    const auto order = OrderOf(format);
    if (!order)
        return false;
    const size_t length = std::strlen(text);
    if (length != 8 && length != 10)
        return false;
    const int32_t first = NumberAt(text, 2);
    const int32_t second = NumberAt(text + 3, 2);
    *month = *order == Order::MonthFirst ? first : second;
    *day = *order == Order::MonthFirst ? second : first;
    *year = length == 10 ? NumberAt(text + 6, 4) : 1900 + NumberAt(text + 6, 2);
    return true;
}

bool IsValidDate(int32_t day, int32_t month, int32_t year) {
    static constexpr int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    int32_t days = kMonthDays[month - 1];
    if (month == 2 && IsLeapYear(year))
        days = 29;
    return day <= days;
}

bool IsValidDateText(const char* text, DateFormat format) {
    const size_t length = std::strlen(text);
    if ((length != 8 && length != 10) || !HasShownShape(text, length))
        return false;
    int32_t day = 0;
    int32_t month = 0;
    int32_t year = 0;
    return ParseDateText(text, &day, &month, &year, format) && IsValidDate(day, month, year);
}

bool FormatDate(char* buffer, int32_t day, int32_t month, int32_t year, DateFormat format) {
    const auto order = OrderOf(format);
    // Years beyond four digits do not fit the shown form.
    if (!order || !IsValidDate(day, month, year) || year < 0 || year > 9999)
        return false;
    const int32_t first = *order == Order::MonthFirst ? month : day;
    const int32_t second = *order == Order::MonthFirst ? day : month;
    if (year > 99)
        std::snprintf(buffer, 11, "%02d/%02d/%04d", int(first), int(second), int(year));
    else
        std::snprintf(buffer, 11, "%02d/%02d/%02d", int(first), int(second), int(year));
    return true;
}

bool FormatToday(char* buffer, DateFormat format) {
    const QDate today = Today();
    return FormatDate(buffer, today.day(), today.month(), today.year(), format);
}

void CompleteDateText(char* buffer, DateFormat format) {
    const size_t length = std::strlen(buffer);
    if (length == 0)
        return;
    char t[11];
    if (!FormatToday(t, format))
        return;
    int j = 9;
    int separators = 0;
    int digitRun = 0;
    // Overlay the typed text from its end onto today's date.
    for (size_t i = length; i-- > 0 && j >= 0;) {
        const char c = buffer[i];
        if (IsDigit(c))
            ++digitRun;
        else
            ++separators;
        if (separators == 1) {
            // First separator from the right: it stands before the year.
            j = std::min(j, 5);
            separators = 2;
            digitRun = 0;
        } else if (separators == 3) {
            // Second separator: pad a single digit, or skip an empty part.
            if (digitRun == 1) {
                t[j] = '0';
                --j;
            } else if (digitRun == 0) {
                j -= 2;
            }
            separators = 4;
            digitRun = 0;
        } else if (separators == 0 && j == 5) {
            j = 4;
        }
        // Separators typed at the front can move past the first character.
        if (j < 0)
            break;
        if (IsDigit(c) || IsDateSeparator(c))
            t[j] = c;
        --j;
    }
    if (digitRun == 1 && j == 0)
        t[0] = '0';
    std::memcpy(buffer, t, 11);
}

char* NormalizeDateText(char* buffer, DateFormat format) {
    if (buffer[0] != '\0') {
        CompleteDateText(buffer, format);
        DateTextToStored(buffer, format);
    }
    return buffer;
}

void SetTodayForTesting(int32_t year, int32_t month, int32_t day) { gFixedToday = QDate(year, month, day); }

void ResetTodayForTesting() { gFixedToday.reset(); }
