#include "dbengine/delimited_reader.h"

#include "file_fixture.h"
#include "support/encoded_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Columns = std::vector<std::string>;

// The reader attached to a file of the given bytes; detached and closed
// after each test.
class DelimitedReaderTest : public ::testing::Test {
protected:
    void TearDown() override {
        Close();
        DelimitedTextSetTrim(false, false);
    }
    void Close() {
        DelimitedTextReset();
        if (file_ != kInvalidFileHandle)
            FileClose(file_);
        file_ = kInvalidFileHandle;
    }
    void Open(const std::string& bytes) {
        Close();
        const std::string path = dbtest::NewFolder() + "list.txt";
        dbtest::Write(path, bytes);
        ASSERT_EQ(FileOpenExisting(dbtest::PathOf(path), FileAccessRead, &file_), 0);
        ASSERT_TRUE(DelimitedTextOpen(file_, 10000, 24));
    }
    static Columns Current() {
        Columns columns;
        for (int32_t i = 0; i < DelimitedTextColumnCount(); ++i)
            columns.emplace_back(DelimitedTextGetColumn(i));
        return columns;
    }
    FileHandle file_ = kInvalidFileHandle;
};

struct SplitCase {
    const char* name;
    std::string line;
    int32_t separator;
    bool trimLeading;
    bool trimTrailing;
    Columns expected;
};

// A quoted column of n bytes in lines of 100, so that no line of the file
// comes near the reader's 10,000-byte buffer.
std::string LongText(size_t n) {
    std::string text;
    while (text.size() < n)
        text += std::string(98, 'x') + "\r\n";
    return text;
}

TEST_F(DelimitedReaderTest, SplittingLines) {
    const std::string longLines = LongText(20000);
    const SplitCase cases[] = {
        {"comma with CR LF", "a,b,c\r\n", 1, false, false, {"a", "b", "c"}},
        {"trailing separator", "a,b,\r", 1, false, false, {"a", "b", ""}},
        {"trailing separator at the end of the file", "a,b,", 1, false, false, {"a", "b", ""}},
        {"empty line", "\r\n", 1, false, false, {""}},
        {"tab", "x y\tz\t\tw\n", 2, false, false, {"x y", "z", "", "w"}},
        {"space", "one two  three\r\n", 0, false, false, {"one", "two", "", "three"}},
        {"colon", "1:2\r\n", 3, false, false, {"1", "2"}},
        {"semicolon", "1;2\r\n", 4, false, false, {"1", "2"}},
        {"quoted commas", "\"Smith\",\"John\"\r\n", 5, false, false, {"Smith", "John"}},
        // A quoted column keeps its commas and undoes doubled quotes, as
        // spreadsheets write them.
        {"quoted text with a comma", "\"Smith, John\",x\r\n", 5, false, false, {"Smith, John", "x"}},
        {"doubled quotes", "\"say \"\"hi\"\"\",2,\"\"\r\n", 5, false, false, {"say \"hi\"", "2", ""}},
        {"unquoted column among quoted", "\"a\",b c,\"d\"\r\n", 5, false, false, {"a", "b c", "d"}},
        {"quotes around blanks", " \"a\" ,\"\"\r\n", 5, false, false, {"a", ""}},
        {"trim both", "  a  , b ,c\r\n", 1, true, true, {"a", "b", "c"}},
        {"trim leading", "  a  , b \r\n", 1, true, false, {"a  ", "b "}},
        {"trim trailing", "  a  , b \r\n", 1, false, true, {"  a", " b"}},
        {"trim after quote stripping", "\" a \",\" b \"\r\n", 5, true, true, {"a", "b"}},
        // A line end inside quotes belongs to the column, not to a new record.
        {"quoted CR LF",
         "\"Smith\",\"12 Main St\r\nApt 4\",x\r\n",
         5,
         false,
         false,
         {"Smith", "12 Main St\r\nApt 4", "x"}},
        {"quoted LF and doubled quote", "\"a\n\"\"b\"\"\n\",c\n", 5, false, false, {"a\n\"b\"\n", "c"}},
        {"line end after a closed quote", "\"a\"\"\"\r\n", 5, false, false, {"a\""}},
        {"quote inside an unquoted column", "a\"b,c\r\n", 5, false, false, {"a\"b", "c"}},
        {"quoted line end never closed", "\"a\r\nb", 5, false, false, {"a"}},
        // Longer than the line buffer, the line goes on to its end.
        {"long quoted lines", "\"" + longLines + "\",x\r\n", 5, false, false, {longLines, "x"}},
        {"other separators keep lines apart", "\"a\r\n", 1, false, false, {"\"a"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool lastLine = c.line.back() != '\n' && c.line.back() != '\r';
        Open(lastLine ? c.line : c.line + "next,line\r\n");
        DelimitedTextSetTrim(c.trimLeading, c.trimTrailing);
        TextReaderSetSeparator(c.separator);
        EXPECT_TRUE(TextReaderGoToLine(1));
        EXPECT_EQ(Current(), c.expected);
        if (lastLine)
            continue;
        // The line end was consumed whole: the next line is the second.
        TextReaderSetSeparator(1);
        EXPECT_TRUE(DelimitedTextClearColumns());
        EXPECT_EQ(Current(), (Columns{"next", "line"}));
    }
}

// A quote that the file never closes would take every line after it into
// its column: it ends with its own line instead, and the line where it
// was opened is known, counted as an editor counts lines.
TEST_F(DelimitedReaderTest, AQuoteTheFileNeverClosesEndsWithItsLine) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Columns> lines;
        int32_t unclosedLine;
    };
    const Case cases[] = {
        {"three lines after it",
         "\"Ann\",\"Smith\",\"unterminated\r\nBob,Lee,Leeds\r\nCy,Poe,York\r\nDi,Roe,Bath\r\n",
         {{"Ann", "Smith", "unterminated"},
          {"Bob", "Lee", "Leeds"},
          {"Cy", "Poe", "York"},
          {"Di", "Roe", "Bath"}},
         1},
        {"after a closed quoted line break",
         "\"Zed\",\"a\r\nb\"\r\n\"Ann\",\"x\r\nBob,J\r\n",
         {{"Zed", "a\r\nb"}, {"Ann", "x"}, {"Bob", "J"}},
         3},
        {"lone line feeds and returns", "a\n\n\"x\rb\n", {{"a"}, {"x"}, {"b"}}, 3},
        {"doubled quotes inside it", "\"a\"\"b\r\nc\r\n", {{"a\"b"}, {"c"}}, 1},
        {"an empty quoted column after it", "\"x\r\n\"\",y\r\n", {{"x"}, {"", "y"}}, 1},
        {"on the last line", "a,b\r\n\"c,d", {{"a", "b"}, {"c,d"}}, 2},
        {"closed on a later line", "\"a\r\nb\",c\r\nd\r\n", {{"a\r\nb", "c"}, {"d"}}, 0},
        {"closed at the end of the file", "\"a\r\nb\"", {{"a\r\nb"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.bytes);
        TextReaderSetSeparator(kQuotedCommaSeparator);
        DelimitedTextRewind();
        std::vector<Columns> lines;
        while (DelimitedTextClearColumns())
            lines.push_back(Current());
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(DelimitedTextUnclosedQuoteLine(), c.unclosedLine);
        // Counted again from a rewind, and the same lines read again.
        EXPECT_TRUE(TextReaderGoToLine(int32_t(c.lines.size())));
        EXPECT_EQ(Current(), c.lines.back());
        EXPECT_EQ(DelimitedTextUnclosedQuoteLine(), c.unclosedLine);
        DelimitedTextRewind();
        EXPECT_EQ(DelimitedTextUnclosedQuoteLine(), 0);
    }
}

// Address lists as mail programs export them: the same lines whatever the
// encoding, each with its letters replaced, and places in the text.
TEST_F(DelimitedReaderTest, TheLinesOfEveryEncodingSplitAlike) {
    const std::u16string text = u"a,Zo\u00EB\r\n\u0141ukasz,b\r\n";
    const std::pair<const char*, std::string> cases[] = {
        {"UTF-8", "a,Zo\xC3\xAB\r\n\xC5\x81ukasz,b\r\n"},
        {"UTF-8 with a mark",
         "\xEF\xBB\xBF"
         "a,Zo\xC3\xAB\r\n\xC5\x81ukasz,b\r\n"},
        {"UTF-16 little-endian", zendrel::test::Utf16Bytes(text, true, false)},
        {"UTF-16 big-endian with a mark", zendrel::test::Utf16Bytes(text, false, true)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        Open(bytes);
        DelimitedTextSetSeparator(DelimitedTextReadLine());
        EXPECT_EQ(DelimitedTextSeparatorIndex(), 1);
        std::vector<Columns> lines;
        std::vector<int32_t> replaced;
        std::vector<std::pair<int64_t, int64_t>> spans;
        while (DelimitedTextClearColumns()) {
            lines.push_back(Current());
            replaced.push_back(DelimitedTextLineReplacements());
            int64_t start = -1, end = -1;
            DelimitedTextLineSpan(&start, &end);
            spans.emplace_back(start, end);
        }
        EXPECT_EQ(lines, (std::vector<Columns>{{"a", "Zo\xEB"}, {"Lukasz", "b"}}));
        EXPECT_EQ(replaced, (std::vector<int32_t>{0, 1}));
        EXPECT_EQ(spans, (std::vector<std::pair<int64_t, int64_t>>{{0, 7}, {7, 17}}));
    }
}

// Lines of 100 bytes, more of them than the reader measures before it reads.
std::string LinesPastTheMeasuredOnes(int32_t* count) {
    *count = 2 * kLongestTextLine / 100 + 100;
    std::string lines;
    for (int32_t i = 0; i < *count; ++i)
        lines += std::string(98, 'a') + "\r\n";
    return lines;
}

// A file without line breaks, or one pasted after a list, makes no records
// of its pieces: the file is refused when its first lines show it, else the
// reading stops at it.
TEST_F(DelimitedReaderTest, ALineLongerThanTheReaderTakesEndsTheReading) {
    const std::string overlong(size_t(kLongestTextLine) + 1, 'x');
    for (const std::string& bytes : {overlong, "a,b\r\n" + overlong + "\r\nc\r\n"}) {
        Close();
        const std::string path = dbtest::NewFolder() + "list.txt";
        dbtest::Write(path, bytes);
        ASSERT_EQ(FileOpenExisting(dbtest::PathOf(path), FileAccessRead, &file_), 0);
        EXPECT_FALSE(DelimitedTextOpen(file_, 10000, 24));
        EXPECT_EQ(DelimitedTextOverlongLine(), bytes == overlong ? 1 : 2);
        EXPECT_EQ(DelimitedTextGetColumn(0), nullptr);
    }

    int32_t count = 0;
    Open(LinesPastTheMeasuredOnes(&count) + overlong + "\r\nlast\r\n");
    EXPECT_EQ(DelimitedTextOverlongLine(), 0);
    TextReaderSetSeparator(1);
    int32_t read = 0;
    while (DelimitedTextClearColumns())
        ++read;
    EXPECT_EQ(read, count);
    EXPECT_EQ(DelimitedTextOverlongLine(), count + 1);
    EXPECT_FALSE(TextReaderGoToLine(count + 2));
    // From the start again, as the import reads after its dialog.
    ASSERT_TRUE(TextReaderGoToLine(1));
    EXPECT_EQ(DelimitedTextOverlongLine(), 0);
    EXPECT_EQ(Current(), Columns{std::string(98, 'a')});

    // The limit counts UTF-16's pairs of bytes, as the text has them.
    const std::u16string wide(size_t(kLongestTextLine) - 10, u'\u00EB');
    Open(zendrel::test::Utf16Bytes(wide + u"\r\nnext", true, true));
    ASSERT_TRUE(TextReaderGoToLine(1));
    EXPECT_EQ(Current(), Columns{std::string(wide.size(), '\xEB')});
    ASSERT_TRUE(DelimitedTextClearColumns());
    EXPECT_EQ(Current(), Columns{"next"});
}

// A quote that only closes after more lines than the reader takes in one
// line is one the file never closes.
TEST_F(DelimitedReaderTest, AQuoteStillOpenAtTheLimitEndsWithItsLine) {
    int32_t count = 0;
    Open("\"a\r\n" + LinesPastTheMeasuredOnes(&count) + "b\",c\r\nd\r\n");
    TextReaderSetSeparator(kQuotedCommaSeparator);
    DelimitedTextRewind();
    std::vector<Columns> lines;
    while (DelimitedTextClearColumns())
        lines.push_back(Current());
    ASSERT_EQ(lines.size(), size_t(count) + 3);
    EXPECT_EQ(lines[0], Columns{"a"});
    EXPECT_EQ(lines[1], Columns{std::string(98, 'a')});
    EXPECT_EQ(lines[size_t(count) + 1], (Columns{"b\"", "c"}));
    EXPECT_EQ(lines.back(), Columns{"d"});
    EXPECT_EQ(DelimitedTextUnclosedQuoteLine(), 1);
}

TEST_F(DelimitedReaderTest, GuessingTheSeparatorFromTheFirstLine) {
    const std::pair<std::string, char> cases[] = {
        {"a\tb\tc,d\r\nx,y,z,w,v\r\n", '\t'},  // only the first line counts
        {"a,b\tc\r\n", ','},                   // a tie goes to the earlier
        {"John Smith,Main St\r\n", ' '},
        {"plain\r\n", ','},
        {"a;b;c:d\r\n", ';'},
        {"a:b:c;d\r\n", ':'},
        {"", ','},
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(bytes);
        Open(bytes);
        EXPECT_EQ(DelimitedTextReadLine(), expected);
        // The file is back at its start.
        TextReaderSetSeparator(1);
        if (!bytes.empty()) {
            EXPECT_TRUE(DelimitedTextClearColumns());
            EXPECT_EQ(DelimitedTextGetColumn(0)[0], bytes[0]);
        }
    }
    Close();
    EXPECT_EQ(DelimitedTextReadLine(), ',');
}

TEST_F(DelimitedReaderTest, SeparatorTable) {
    DelimitedTextSetSeparator(',');
    EXPECT_EQ(DelimitedTextSeparatorIndex(), 1);
    DelimitedTextSetSeparator('\t');
    EXPECT_EQ(DelimitedTextSeparatorIndex(), 2);
    DelimitedTextSetSeparator('x');
    EXPECT_EQ(DelimitedTextSeparatorIndex(), 0);
    TextReaderSetSeparator(4);
    EXPECT_EQ(DelimitedTextSeparatorIndex(), 4);
    // The quoted comma is a comma, which the table finds first.
    TextReaderSetSeparator(5);
    EXPECT_EQ(DelimitedTextSeparatorIndex(), 1);
    TextReaderSetSeparator(6);
    EXPECT_EQ(DelimitedTextSeparatorIndex(), 0);
    TextReaderSetSeparator(-1);
    EXPECT_EQ(DelimitedTextSeparatorIndex(), 0);

    Open("a b,c\r\n");
    DelimitedTextSetSeparator('x');  // not in the table: a space
    EXPECT_TRUE(TextReaderGoToLine(1));
    EXPECT_EQ(Current(), (Columns{"a", "b,c"}));
}

TEST_F(DelimitedReaderTest, MovingBetweenLines) {
    Open("1,a\r\n2,b\r\n3,c\r\n4,d\r\n5,e\r\n");
    TextReaderSetSeparator(1);
    EXPECT_TRUE(TextReaderGoToLine(5));
    EXPECT_EQ(Current(), (Columns{"5", "e"}));
    EXPECT_TRUE(TextReaderGoToLine(1));
    EXPECT_EQ(Current(), (Columns{"1", "a"}));
    EXPECT_TRUE(TextReaderGoToLine(3));
    EXPECT_EQ(Current(), (Columns{"3", "c"}));
    // The same line again is split again, with a new separator.
    TextReaderSetSeparator(0);
    EXPECT_TRUE(TextReaderGoToLine(3));
    EXPECT_EQ(Current(), (Columns{"3,c"}));
    // Beyond the last line: no columns, empty texts.
    EXPECT_FALSE(TextReaderGoToLine(9));
    EXPECT_EQ(DelimitedTextColumnCount(), 0);
    EXPECT_STREQ(DelimitedTextGetColumn(0), "");
    EXPECT_TRUE(TextReaderGoToLine(2));
    EXPECT_EQ(Current(), (Columns{"2,b"}));
}

TEST_F(DelimitedReaderTest, ReadingEveryLineToTheEnd) {
    Open("a,b\nc,d\r\n\r\ne\r");
    TextReaderSetSeparator(1);
    DelimitedTextRewind();
    std::vector<Columns> lines;
    while (DelimitedTextClearColumns())
        lines.push_back(Current());
    EXPECT_EQ(lines, (std::vector<Columns>{{"a", "b"}, {"c", "d"}, {""}, {"e"}}));
    EXPECT_FALSE(DelimitedTextClearColumns());
}

TEST_F(DelimitedReaderTest, EachLineKnowsItsSpanInTheFile) {
    struct Case {
        const char* what;
        std::string bytes;
        int32_t separator;
        std::vector<std::pair<int64_t, int64_t>> spans;
    };
    const Case cases[] = {
        {"line ends of every kind", "a,b\nc,d\r\n\r\ne\r", 1, {{0, 4}, {4, 9}, {9, 11}, {11, 13}}},
        {"a quoted line end stays in its line", "\"a\r\nb\",c\r\nd\r\n", 5, {{0, 10}, {10, 13}}},
        {"no line end at the end", "x\r\nyz", 1, {{0, 3}, {3, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.bytes);
        TextReaderSetSeparator(c.separator);
        DelimitedTextRewind();
        std::vector<std::pair<int64_t, int64_t>> spans;
        while (DelimitedTextClearColumns()) {
            int64_t start = -1, end = -1;
            DelimitedTextLineSpan(&start, &end);
            spans.emplace_back(start, end);
        }
        EXPECT_EQ(spans, c.spans);
    }
}

TEST_F(DelimitedReaderTest, WidthFollowsTheLongestLine) {
    Open("ab\r\nabcdef\r\nxyz");
    EXPECT_EQ(DelimitedTextLongestLine(), 7);
    EXPECT_EQ(TextReaderFieldWidth(), 10);
    Open("no line end at all");
    EXPECT_EQ(TextReaderFieldWidth(), 18 + 3);
}

TEST_F(DelimitedReaderTest, WithoutAFileNothingIsRead) {
    EXPECT_FALSE(DelimitedTextOpen(kInvalidFileHandle, 100, 4));
    EXPECT_EQ(DelimitedTextGetColumn(0), nullptr);
    EXPECT_FALSE(DelimitedTextAdvance(1));
    EXPECT_FALSE(TextReaderGoToLine(1));
    EXPECT_EQ(TextReaderFieldWidth(), 0);
    EXPECT_EQ(DelimitedTextLongestLine(), 0);
}

TEST_F(DelimitedReaderTest, AMegabyteLineOfManyColumns) {
    // Column slots once took the longest line's width each, so such a line
    // needed columns x file size of memory.
    std::string line;
    for (int i = 0; i < 200000; ++i)
        line += "ab,";
    line += "last";
    Open(line + "\r\nx,y\r\n");
    TextReaderSetSeparator(1);
    EXPECT_EQ(TextReaderFieldWidth(), int32_t(line.size()) + 1 + 3);
    ASSERT_TRUE(TextReaderGoToLine(1));
    ASSERT_EQ(DelimitedTextColumnCount(), 200001);
    EXPECT_STREQ(DelimitedTextGetColumn(123456), "ab");
    EXPECT_STREQ(DelimitedTextGetColumn(200000), "last");
    ASSERT_TRUE(DelimitedTextClearColumns());
    EXPECT_EQ(Current(), (Columns{"x", "y"}));

    Open(std::string(1 << 20, 'z'));
    ASSERT_TRUE(TextReaderGoToLine(1));
    ASSERT_EQ(DelimitedTextColumnCount(), 1);
    EXPECT_EQ(std::string(DelimitedTextGetColumn(0)).size(), size_t(1) << 20);
    EXPECT_FALSE(DelimitedTextClearColumns());
}

}  // namespace
