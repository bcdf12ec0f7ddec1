#pragma once
// Dates of the Date field: stored as the eight digits yyyymmdd (empty for no
// date), shown and typed as mm/dd/yyyy or dd/mm/yyyy by the database's date
// order. Entered dates may use "-" or ":" as separators and a two-digit year.
#include <cstdint>

// The date order: 'A' (also 'a' or 0) month/day/year, 'E' (also 'e' or 1)
// day/month/year. The database header's verification word is passed as is;
// any other value makes the functions below fail.
using DateFormat = int32_t;
constexpr DateFormat DateDomestic = 'A';
constexpr DateFormat DateInternational = 'E';

// Rewrites a stored date in the buffer (at least 11 bytes) as mm/dd/yyyy or
// dd/mm/yyyy in place and returns the buffer. A text that is not eight
// characters long (empty included) is left as it is. Null for a bad format,
// the buffer untouched.
char* StoredDateToText(char* buffer, DateFormat format);

// Rewrites a shown date as yyyymmdd in place. Ten characters: day and month
// by the format, the year from the last four. Eight characters (a two-digit
// year): the year is completed to today's century, as typing completes it;
// a text that is then no valid date empties the buffer and gives false. Any
// other length empties the buffer and gives false; a bad format gives false.
bool DateTextToStored(char* buffer, DateFormat format);

bool IsLeapYear(int32_t year);

// Month and day from characters 1-2 and 4-5 (order by the format), the year
// from characters 7-10, or 1900 + characters 7-8 for an eight-character
// text. The digits are not checked. Other lengths set all three to 0 and give
// false; a bad format gives false.
bool ParseDateText(const char* text, int32_t* day, int32_t* month, int32_t* year, DateFormat format);

bool IsValidDate(int32_t day, int32_t month, int32_t year);

// An 8- or 10-character text with digits in their places, one of "-", "/",
// ":" at positions 3 and 6, that ParseDateText and IsValidDate accept.
bool IsValidDateText(const char* text, DateFormat format);

// Writes mm/dd/yyyy or dd/mm/yyyy ("/" separators) into a buffer of at least
// 11 bytes; the year has four digits above 99 and two otherwise. False for a
// date IsValidDate refuses, a year beyond 9999 or a bad format.
bool FormatDate(char* buffer, int32_t day, int32_t month, int32_t year, DateFormat format);

// FormatDate of today's local date.
bool FormatToday(char* buffer, DateFormat format);

// Completes a partly typed date (buffer of at least 11 bytes) in place from
// today's date: what was typed replaces the end of today's shown date, single
// digits get a leading zero. An empty text stays empty; the result is not
// checked (a typed letter may leave an invalid date).
void CompleteDateText(char* buffer, DateFormat format);

// CompleteDateText, then DateTextToStored, for a non-empty buffer.
char* NormalizeDateText(char* buffer, DateFormat format);

// Fixes "today" for tests; ResetTodayForTesting returns to the clock.
void SetTodayForTesting(int32_t year, int32_t month, int32_t day);
void ResetTodayForTesting();
