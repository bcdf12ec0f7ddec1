/*
 * Turns typed text into numbers and numbers into text for the float and integer edits. Each edit
 * keeps its value twice, as the text on screen and as value_: setting or stepping writes value_
 * and formats the text from it, while typing goes the other way, through NotifyParent. The range
 * is checked when the value is stepped and when the edit is left, not when it is set.
 */
#include "dbforms/numeric_edits.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <limits>
#include <locale.h>

namespace {

// printf in the "C" locale: the decimal point stays a point.
template <typename T>
std::string FormatInC(const std::string& format, T value) {
    // The locale object is made once and kept. uselocale switches the calling thread only, so
    // other threads keep their own locale while the number is printed.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const locale_t previous = uselocale(cLocale);
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, format.c_str(), value);
    uselocale(previous);
    // snprintf returns the length the full text would have had, so it is cut to the 127 characters
    // that fit before the terminator.
    return n < 0 ? std::string() : std::string(buffer, size_t(std::min(n, int(sizeof buffer) - 1)));
}

// Skips leading white space and takes the sign; the position of the digits.
size_t SignedStart(const std::string& text, bool* negative) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    *negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        *negative = text[i] == '-';
        ++i;
    }
    return i;
}

// Whether the sign or point character c lies within the selection s..e.
bool SelectedCharacter(const std::string& text, char c, int s, int e) {
    if (s == e)
        return false;
    const size_t at = text.find(c);
    return at != std::string::npos && int(at) >= s && int(at) <= e;
}

}  // namespace

double ReadLeadingDouble(const std::string& text) {
    bool negative = false;
    const size_t start = SignedStart(text, &negative);
    double value = 0;
    // from_chars takes neither leading white space nor a plus sign, so SignedStart has to step
    // over them first. It stops at the first character that is not part of the number: "+2.5mm"
    // gives 2.5.
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (result.ec == std::errc::invalid_argument)
        return 0;
    return negative ? -value : value;
}

int32_t ReadLeadingInt(const std::string& text) {
    bool negative = false;
    const size_t start = SignedStart(text, &negative);
    const char* first = text.data() + start;
    const char* last = first;
    while (last < text.data() + text.size() && *last >= '0' && *last <= '9')
        ++last;
    // Beyond the int32 range the number saturates.
    int64_t value = 0;
    // The loop stops once the value is past 2147483648, before a long row of digits could overflow
    // int64_t: 99999999999 stops at 9999999999 and is then clamped to 2147483647.
    for (const char* p = first; p < last && value <= int64_t(std::numeric_limits<int32_t>::max()) + 1; ++p)
        value = value * 10 + (*p - '0');
    if (negative)
        value = -value;
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// ---- float ----

std::string CFloatEdit::Format(double value) const { return FormatInC(format, value); }

double CFloatEdit::GetFloatValue() const { return ReadLeadingDouble(Text1252()); }

void CFloatEdit::SetFloatValueRange(double value, double minimum, double maximum, double step,
                                    int32_t maxLength, double completion) {
    value_ = value;
    minimum_ = minimum;
    maximum_ = maximum;
    step_ = step;
    SetupEdit(Format(value), maxLength, Format(completion), nullptr);
}

void CFloatEdit::SetFloatValueAndCompletion(double value, double completion, bool useCompletion,
                                            ShowCompletion show, RepaintNow repaintNow) {
    value_ = value;
    const std::string text = Format(value);
    const std::string hint = Format(completion);
    SetTextAndCompletion(&text, useCompletion ? &hint : nullptr, show, repaintNow);
}

bool CFloatEdit::StepFloatValue(int delta) {
    // The step starts from value_, not from the text. With value 99.5, step 1 and maximum 100, a
    // delta of 1 gives 100.5, so nothing changes and the result is false.
    const double x = delta * step_ + value_;
    if (x < minimum_ || x > maximum_)
        return false;
    value_ = x;
    const std::string text = Format(x);
    SetTextAndCompletion(&text, nullptr, ShowCompletion::kNo, RepaintNow::kYes);
    setModified(true);
    return true;
}

bool CFloatEdit::IsValidChar(int c, int position) {
    const std::string text = Text1252();
    const int s = SelStart();
    const int e = SelEnd();
    // A sign is taken only at the very start. A sign or point already in the text blocks another
    // of its kind, unless it is selected and so about to be replaced.
    if (c == '+' || c == '-')
        return position == 0 &&
               (text.find(char(c)) == std::string::npos || SelectedCharacter(text, char(c), s, e));
    if (c == '.')
        return text.find('.') == std::string::npos || SelectedCharacter(text, '.', s, e);
    return c >= '0' && c <= '9';
}

bool CFloatEdit::ValidateOnExit() {
    LeaveCheckOff off(this);
    const double read = GetFloatValue();
    const double clamped = std::clamp(read, minimum_, maximum_);
    // The text is rewritten only when the number had to move, so "5" stays as typed. With the
    // default format and range, "250" becomes "100.000", and an empty text reads as 0 and becomes
    // "1.000". std::clamp requires that minimum_ is not above maximum_.
    if (clamped != read) {
        value_ = clamped;
        SetText1252(Format(clamped));
    }
    if (!text().isEmpty())
        setCursorPosition(int(text().size()));
    return true;
}

void CFloatEdit::NotifyParent() {
    CFilteredEdit::NotifyParent();
    // Read back from the text so that StepFloatValue goes on from the typed number.
    value_ = GetFloatValue();
}

// ---- int ----

std::string CIntEdit::Format(int32_t value) const { return FormatInC(format, long(value)); }

int32_t CIntEdit::GetIntValue() const { return ReadLeadingInt(Text1252()); }

void CIntEdit::SetIntValueRange(int32_t value, int32_t minimum, int32_t maximum, int32_t step,
                                int32_t maxLength, int32_t completion) {
    value_ = value;
    minimum_ = minimum;
    maximum_ = maximum;
    step_ = step;
    SetupEdit(Format(value), maxLength, Format(completion), nullptr);
}

void CIntEdit::SetIntValueAndCompletion(int32_t value, int32_t completion, bool useCompletion,
                                        ShowCompletion show, RepaintNow repaintNow) {
    value_ = value;
    const std::string text = Format(value);
    const std::string hint = Format(completion);
    SetTextAndCompletion(&text, useCompletion ? &hint : nullptr, show, repaintNow);
}

bool CIntEdit::StepIntValue(int delta) {
    // Worked out in 64 bits, so a step past the int32 range is seen as out of range instead of
    // wrapping.
    const int64_t x = int64_t(delta) * step_ + value_;
    if (x < minimum_ || x > maximum_)
        return false;
    value_ = int32_t(x);
    const std::string text = Format(value_);
    SetTextAndCompletion(&text, nullptr, ShowCompletion::kNo, RepaintNow::kYes);
    setModified(true);
    return true;
}

bool CIntEdit::IsValidChar(int c, int position) {
    if (c == '+' || c == '-')
        return position == 0 && Text1252().find(char(c)) == std::string::npos;
    return c >= '0' && c <= '9';
}

bool CIntEdit::ValidateOnExit() {
    LeaveCheckOff off(this);
    const int32_t read = GetIntValue();
    // ReadLeadingInt has already saturated, so a number too large for int32_t ends at maximum_.
    const int32_t clamped = std::clamp(read, minimum_, maximum_);
    if (clamped != read) {
        value_ = clamped;
        SetText1252(Format(clamped));
    }
    if (!text().isEmpty())
        setCursorPosition(int(text().size()));
    return true;
}

void CIntEdit::NotifyParent() {
    CFilteredEdit::NotifyParent();
    value_ = GetIntValue();
}
