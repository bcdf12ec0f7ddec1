#include "platform/dates.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

// Today is December 15, 2026 throughout.
class DateTest : public ::testing::Test {
protected:
    void SetUp() override { SetTodayForTesting(2026, 12, 15); }
    void TearDown() override { ResetTodayForTesting(); }

    static std::string complete(const char* typed, DateFormat format = DateDomestic) {
        char buffer[11] = {};
        std::strncpy(buffer, typed, 10);
        CompleteDateText(buffer, format);
        return buffer;
    }
    static std::string normalize(const char* typed, DateFormat format = DateDomestic) {
        char buffer[11] = {};
        std::strncpy(buffer, typed, 10);
        return NormalizeDateText(buffer, format);
    }
};

TEST_F(DateTest, CompletesTypedTextFromToday) {
    struct Case {
        const char* typed;
        const char* completed;
    } cases[] = {
        {"3", "12/15/2023"},
        {"12", "12/15/2012"},
        {"2027", "12/15/2027"},
        {"1/2/27", "01/02/2027"},
        {"3/14/", "03/14/2026"},
        {"1-2-3", "01-02-2023"},
        {"11/22/3333", "11/22/3333"},
        {"7/4", "12/17/2024"},  // the last separator typed stands before the
                                // year
        {"7/4/", "07/04/2026"},
        {"03/15/26", "03/15/2026"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(complete(c.typed), c.completed) << c.typed;
}

TEST_F(DateTest, CompletesInTheInternationalOrder) {
    EXPECT_EQ(complete("3", DateInternational), "15/12/2023");
    EXPECT_EQ(complete("1/2/", 'e'), "01/02/2026");
    EXPECT_EQ(complete("4/5/", 1), "04/05/2026");
}

TEST_F(DateTest, CompletedLetterTakesAPlaceAndFailsValidation) {
    const std::string t = complete("1/x/2026");
    EXPECT_EQ(t, "1//15/2026");
    EXPECT_FALSE(IsValidDateText(t.c_str(), DateDomestic));
}

TEST_F(DateTest, CharactersBeforeTheFirstPlaceAreDropped) {
    EXPECT_EQ(complete("//123456"), "12/12/3456");
    EXPECT_EQ(complete("1/2//"), "/2/15/2026");
}

TEST_F(DateTest, CompleteWithBadFormatLeavesTheText) { EXPECT_EQ(complete("3/4", 'X'), "3/4"); }

TEST_F(DateTest, FormatToday) {
    char buffer[11];
    ASSERT_TRUE(FormatToday(buffer, DateDomestic));
    EXPECT_STREQ(buffer, "12/15/2026");
    ASSERT_TRUE(FormatToday(buffer, DateInternational));
    EXPECT_STREQ(buffer, "15/12/2026");
    EXPECT_FALSE(FormatToday(buffer, 2));
}

TEST_F(DateTest, NormalizeCompletesAndStores) {
    EXPECT_EQ(normalize("3/14/"), "20260314");
    EXPECT_EQ(normalize("14/3/", DateInternational), "20260314");
    EXPECT_EQ(normalize("1-2-3"), "20230102");
    EXPECT_EQ(normalize(""), "");
}

TEST(StoredDateToText, BothOrdersAndBadInput) {
    char buffer[11];
    std::strcpy(buffer, "20260315");
    EXPECT_EQ(StoredDateToText(buffer, 'E'), buffer);
    EXPECT_STREQ(buffer, "15/03/2026");
    std::strcpy(buffer, "20260315");
    EXPECT_EQ(StoredDateToText(buffer, 'A'), buffer);
    EXPECT_STREQ(buffer, "03/15/2026");
    std::strcpy(buffer, "20260315");
    EXPECT_EQ(StoredDateToText(buffer, 0), buffer);
    EXPECT_STREQ(buffer, "03/15/2026");

    std::strcpy(buffer, "20260315");
    EXPECT_EQ(StoredDateToText(buffer, 'X'), nullptr);
    EXPECT_STREQ(buffer, "20260315");

    std::strcpy(buffer, "");
    EXPECT_EQ(StoredDateToText(buffer, 'A'), buffer);
    EXPECT_STREQ(buffer, "");
    // A short stored text from a damaged record is left as it is.
    std::strcpy(buffer, "2026");
    EXPECT_EQ(StoredDateToText(buffer, 'A'), buffer);
    EXPECT_STREQ(buffer, "2026");
}

class DateTextToStoredTest : public DateTest {
protected:
    static std::string store(const char* shown, DateFormat format, bool expected) {
        char buffer[16] = {};
        std::strncpy(buffer, shown, 15);
        EXPECT_EQ(DateTextToStored(buffer, format), expected) << shown;
        return buffer;
    }
};

TEST_F(DateTextToStoredTest, TenCharacters) {
    EXPECT_EQ(store("03/15/2024", 'A', true), "20240315");
    EXPECT_EQ(store("15/03/2024", 'E', true), "20240315");
    EXPECT_EQ(store("15-03-1999", 1, true), "19990315");
}

TEST_F(DateTextToStoredTest, EightCharactersTakeTodaysCentury) {
    EXPECT_EQ(store("03/15/26", 'A', true), "20260315");
    EXPECT_EQ(store("15:03:99", 'E', true), "20990315");
    EXPECT_EQ(store("02/29/00", 'A', true), "20000229");
}

TEST_F(DateTextToStoredTest, EightCharactersThatAreNoDateAreRefused) {
    EXPECT_EQ(store("13/15/26", 'A', false), "");
    EXPECT_EQ(store("02/29/27", 'A', false), "");
    EXPECT_EQ(store("20260315", 'A', false), "");
    EXPECT_EQ(store("03/1x/26", 'A', false), "");
}

TEST_F(DateTextToStoredTest, OtherLengthsAndFormats) {
    EXPECT_EQ(store("3/15/26", 'A', false), "");
    EXPECT_EQ(store("03/15/20266", 'A', false), "");
    EXPECT_EQ(store("", 'A', false), "");
    EXPECT_EQ(store("03/15/2026", 'X', false), "03/15/2026");
}

TEST(ParseDateText, FieldsByOrderAndLength) {
    int32_t d = -1, m = -1, y = -1;
    EXPECT_TRUE(ParseDateText("02/29/99", &d, &m, &y, 'A'));
    EXPECT_EQ(d, 29);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(y, 1999);
    EXPECT_FALSE(IsValidDate(d, m, y));

    EXPECT_TRUE(ParseDateText("29-02-2024", &d, &m, &y, 'E'));
    EXPECT_EQ(d, 29);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(y, 2024);

    EXPECT_FALSE(ParseDateText("2/29/99", &d, &m, &y, 'A'));
    EXPECT_EQ(d, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(ParseDateText("02/29/99", &d, &m, &y, 'Q'));
}

TEST(IsValidDate, CalendarRules) {
    struct Case {
        int32_t day, month, year;
        bool valid;
    } cases[] = {
        {31, 1, 2026, true},  {32, 1, 2026, false}, {0, 1, 2026, false},  {1, 0, 2026, false},
        {1, 13, 2026, false}, {30, 4, 2026, true},  {31, 4, 2026, false}, {28, 2, 1900, true},
        {29, 2, 1900, false}, {29, 2, 2000, true},  {29, 2, 2024, true},  {29, 2, 2026, false},
        {31, 12, 2026, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidDate(c.day, c.month, c.year), c.valid) << c.day << "." << c.month << "." << c.year;
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(2026));
}

TEST(IsValidDateText, ShapeSeparatorsAndCalendar) {
    struct Case {
        const char* text;
        DateFormat format;
        bool valid;
    } cases[] = {
        {"29-02-2024", 'E', true},   {"29.02.2024", 'E', false}, {"29/02/2024", 'A', false},
        {"02/29/2024", 'A', true},   {"02:28:1999", 'a', true},  {"02/29/99", 'A', false},
        {"12/31/26", 'A', true},     {"12/31/2O26", 'A', false}, {"1/31/2026", 'A', false},
        {"12/31/2026 ", 'A', false}, {"", 'A', false},           {"12/31/2026", 'Z', false},
        {"12/3/ 2026", 'A', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidDateText(c.text, c.format), c.valid) << c.text;
}

TEST(FormatDate, DigitsAndRefusals) {
    char buffer[11];
    EXPECT_TRUE(FormatDate(buffer, 5, 7, 95, 'A'));
    EXPECT_STREQ(buffer, "07/05/95");
    EXPECT_TRUE(FormatDate(buffer, 5, 7, 1995, 'E'));
    EXPECT_STREQ(buffer, "05/07/1995");
    EXPECT_TRUE(FormatDate(buffer, 1, 1, 100, 'A'));
    EXPECT_STREQ(buffer, "01/01/0100");

    std::strcpy(buffer, "untouched");
    EXPECT_FALSE(FormatDate(buffer, 31, 4, 2026, 'A'));
    EXPECT_FALSE(FormatDate(buffer, 1, 1, 2026, 'B'));
    // A year that does not fit four digits would overrun the buffer.
    EXPECT_FALSE(FormatDate(buffer, 1, 1, 12345, 'A'));
    EXPECT_STREQ(buffer, "untouched");
}

}  // namespace
