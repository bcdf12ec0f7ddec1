#include "dbengine/delimited_reader.h"

#include "dbengine/text_decoder.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kSeparators[kSeparatorCount] = {' ', ',', '\t', ':', ';', ','};
// The lines measured before the file is read: those of its first letters,
// enough to find a file without line breaks without reading all of it.
constexpr int64_t kMeasuredHead = 2 * int64_t(kLongestTextLine);

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Columns are kept as places in the current line, so the memory taken
// follows the line actually read, whatever the file's longest line.
struct Column {
    size_t start = 0;
    size_t length = 0;
};

struct Reader {
    FileHandle file = kInvalidFileHandle;
    // The file's text as the program stores text; offsets count its bytes.
    std::unique_ptr<TextFileDecoder> text;
    std::string chunk;
    size_t chunkPos = 0;
    size_t chunkEnd = 0;
    bool ended = false;
    // The read error that ended the text, which the line it cut goes with.
    int32_t readError = 0;
    // Bytes taken from the text since its start, and the current line's span.
    int64_t offset = 0;
    int64_t lineStart = 0;
    int64_t lineEnd = 0;
    // Letters of the current line given their closest form in the text.
    int32_t lineReplaced = 0;
    // A line longer than the reader takes ends the reading (until a rewind).
    int32_t overlongLine = 0;

    int32_t lineBufferSize = 0;
    int32_t columnWidth = 0;
    std::string line;
    std::vector<Column> columns;
    std::string columnText;
    // The quoted-comma columns, quotes removed and doubled quotes undone;
    // the columns then point into it instead of the line.
    std::string decoded;
    char separator = 0;
    int32_t separatorIndex = 0;
    bool trimLeading = false;
    bool trimTrailing = false;
    int32_t lineNumber = 0;
    // Line breaks taken since the start of the file, the last byte taken,
    // and the line where the first quote the file never closes was opened.
    int32_t breaks = 0;
    int lastByte = -1;
    int32_t unclosedQuoteLine = 0;

    bool Attached() const { return file != kInvalidFileHandle; }

    void DropInput() {
        chunk.clear();
        chunkPos = chunkEnd = 0;
        ended = false;
        readError = 0;
        offset = lineStart = lineEnd = 0;
        lineReplaced = 0;
    }

    // The next byte of the text, or -1 at its end or where a read failed.
    int NextByte() {
        if (chunkPos == chunkEnd) {
            chunkPos = chunkEnd = 0;
            chunk.clear();
            if (!ended && text) {
                // The text read before a failure comes with it.
                readError = text->Next(&chunk);
                ended = readError != 0 || chunk.empty();
            }
            if (chunk.empty()) {
                ended = true;
                return -1;
            }
            chunkEnd = chunk.size();
        }
        ++offset;
        return uint8_t(chunk[chunkPos++]);
    }

    int PeekByte() {
        const int c = NextByte();
        if (c >= 0) {
            --chunkPos;
            --offset;
        }
        return c;
    }

    // A byte of the current line, counting the line breaks an editor shows
    // (CR LF is one).
    int Take() {
        const int c = NextByte();
        if (c == '\r' || (c == '\n' && lastByte != '\r'))
            ++breaks;
        lastByte = c;
        return c;
    }

    // A CR or LF right after a line end belongs to the same line end.
    void EndLine() {
        const int next = PeekByte();
        if (next >= 0 && IsLineEnd(char(next)))
            Take();
    }

    // Bytes already taken are read again next, from offset on.
    void Unread(std::string_view bytes) {
        chunk = std::string(bytes) + chunk.substr(chunkPos, chunkEnd - chunkPos);
        chunkPos = 0;
        chunkEnd = chunk.size();
        offset -= int64_t(bytes.size());
    }

    // One line with its first line-end character; empty at the end of the
    // file, and from a line longer than the limit on. With quoting, a line
    // end inside a quoted column belongs to the column (spreadsheets write
    // multi-line cells so), up to the limit; but a quote the file never
    // closes, or does not close within the limit, ends at the end of its own
    // line, so the lines after it are still read.
    void ReadLine(size_t limit, bool quoted) {
        enum class Place { ColumnStart, Unquoted, Quoted, QuoteInQuoted, AfterQuoted };
        Place place = Place::ColumnStart;
        line.clear();
        lineStart = lineEnd = offset;
        struct SpanEnd {
            Reader& r;
            ~SpanEnd() { r.EndSpan(); }
        } spanEnd{*this};
        if (overlongLine > 0)
            return;
        const int32_t number = breaks + 1;
        // The open quote's line and where that line ends (no line size
        // while its line has not ended).
        int32_t quoteLine = 0;
        struct Resume {
            size_t lineSize = 0;
            int32_t breaks = 0;
        } resume;
        bool filled = true;
        while (line.size() < limit) {
            const int c = Take();
            if (c < 0 && readError != 0) {
                // A read error cut the line: no part of it is a record.
                line.clear();
                return;
            }
            if (c < 0) {
                filled = false;
                break;
            }
            line.push_back(char(c));
            if (quoted) {
                switch (place) {
                case Place::ColumnStart:
                    if (c == '"') {
                        place = Place::Quoted;
                        quoteLine = breaks + 1;
                        resume = {};
                    } else if (c != ' ' && c != ',') {
                        place = Place::Unquoted;
                    }
                    break;
                case Place::Quoted:
                    if (c == '"')
                        place = Place::QuoteInQuoted;
                    else if (IsLineEnd(char(c)) && resume.lineSize == 0)
                        resume = Resume{line.size(), breaks};
                    continue;
                case Place::QuoteInQuoted:
                    // Two quotes are one quote inside the column.
                    place = c == '"' ? Place::Quoted : c == ',' ? Place::ColumnStart : Place::AfterQuoted;
                    break;
                case Place::Unquoted:
                case Place::AfterQuoted:
                    if (c == ',')
                        place = Place::ColumnStart;
                    break;
                }
            }
            if (IsLineEnd(char(c))) {
                EndLine();
                return;
            }
        }
        if (place != Place::Quoted) {
            // No list of records has such a line: the reading stops here
            // rather than make records of its pieces.
            if (filled) {
                overlongLine = number;
                line.clear();
            }
            return;
        }
        if (unclosedQuoteLine == 0)
            unclosedQuoteLine = quoteLine;
        if (resume.lineSize > 0) {
            Unread(std::string_view(line).substr(resume.lineSize));
            line.resize(resume.lineSize);
            breaks = resume.breaks;
            lastByte = uint8_t(line.back());
            EndLine();
        }
    }

    void EndSpan() {
        lineEnd = offset;
        lineReplaced = 0;
        if (!text)
            return;
        TextDecoder& decoder = text->Decoder();
        const std::vector<int64_t>& replaced = decoder.ReplacedAt();
        lineReplaced = int32_t(std::lower_bound(replaced.begin(), replaced.end(), lineEnd) -
                               std::lower_bound(replaced.begin(), replaced.end(), lineStart));
        decoder.ForgetReplacedBefore(lineEnd);
    }

    void Rewind() {
        if (text)
            text->Rewind();
        DropInput();
        line.clear();
        overlongLine = 0;
        lineNumber = 0;
        breaks = 0;
        lastByte = -1;
        unclosedQuoteLine = 0;
    }

    bool Split();
    void SplitQuoted(size_t end);
    const std::string& Source() const { return separatorIndex == kQuotedCommaSeparator ? decoded : line; }
};

Reader& State() {
    static Reader reader;
    return reader;
}

void Trim(const std::string& line, bool leading, bool trailing, Column* column) {
    if (leading) {
        while (column->length > 0 && line[column->start] == ' ') {
            ++column->start;
            --column->length;
        }
    }
    if (trailing) {
        while (column->length > 0 && line[column->start + column->length - 1] == ' ')
            --column->length;
    }
}

bool Reader::Split() {
    columns.clear();
    if (line.empty())
        return false;
    if (separatorIndex == kQuotedCommaSeparator) {
        // Only the last line end closes the line; earlier ones sit in quotes.
        SplitQuoted(IsLineEnd(line.back()) ? line.size() - 1 : line.size());
        return true;
    }
    size_t end = 0;
    while (end < line.size() && !IsLineEnd(line[end]))
        ++end;
    size_t start = 0;
    for (;;) {
        size_t stop = start;
        while (stop < end && line[stop] != separator)
            ++stop;
        Column column{start, stop - start};
        Trim(line, trimLeading, trimTrailing, &column);
        columns.push_back(column);
        if (stop >= end)
            break;
        start = stop + 1;
    }
    return true;
}

// Spreadsheets quote a column holding a comma and double its quotes
// ("Acme, Inc."), so a comma inside quotes belongs to the column and two
// quotes there are one. An unquoted column runs to the next comma.
void Reader::SplitQuoted(size_t end) {
    decoded.clear();
    size_t pos = 0;
    for (;;) {
        const size_t start = decoded.size();
        size_t scan = pos;
        while (scan < end && line[scan] == ' ')
            ++scan;
        if (scan < end && line[scan] == '"') {
            for (pos = scan + 1; pos < end; ++pos) {
                if (line[pos] == '"') {
                    if (pos + 1 < end && line[pos + 1] == '"') {
                        decoded.push_back('"');
                        ++pos;
                        continue;
                    }
                    ++pos;
                    break;
                }
                decoded.push_back(line[pos]);
            }
            // Whatever follows the closing quote up to the comma is dropped.
            while (pos < end && line[pos] != ',')
                ++pos;
        } else {
            while (pos < end && line[pos] != ',')
                decoded.push_back(line[pos++]);
        }
        Column column{start, decoded.size() - start};
        Trim(decoded, trimLeading, trimTrailing, &column);
        columns.push_back(column);
        if (pos >= end)
            break;
        ++pos;
    }
}

}  // namespace

bool DelimitedTextOpen(FileHandle file, int32_t lineBufferSize, int32_t columnCapacity) {
    DelimitedTextReset();
    Reader& r = State();
    if (file == kInvalidFileHandle)
        return false;
    r.file = file;
    r.text = std::make_unique<TextFileDecoder>(file, DecodeTo::Cp1252);
    r.columnWidth = DelimitedTextLongestLine() + 3;
    if (r.overlongLine > 0) {
        const int32_t overlong = r.overlongLine;
        DelimitedTextReset();
        r.overlongLine = overlong;
        return false;
    }
    // Lines past the measured ones may be longer: the buffer takes any line
    // the reader takes.
    r.lineBufferSize = std::max({lineBufferSize, r.columnWidth, kLongestTextLine});
    r.columns.reserve(size_t(std::max(columnCapacity, 0)));
    r.Rewind();
    return true;
}

void DelimitedTextReset() {
    Reader& r = State();
    r.file = kInvalidFileHandle;
    r.text.reset();
    r.Rewind();
    r.chunk = {};
    r.line = {};
    r.columns = {};
    r.columnText = {};
    r.decoded = {};
    r.lineBufferSize = 0;
    r.columnWidth = 0;
    r.separator = 0;
    r.separatorIndex = 0;
}

int32_t DelimitedTextLongestLine() {
    Reader& r = State();
    if (!r.Attached())
        return 0;
    r.text->Rewind();
    r.DropInput();
    r.overlongLine = 0;
    // Counted in letters of the text, as the reading counts them, whatever
    // the file's encoding. Only the first letters are measured: the reading
    // finds a longer line where it is.
    int64_t longest = 0;
    int64_t current = 0;
    int32_t lineNumber = 1;
    int lastLetter = -1;
    std::string piece;
    for (int64_t measured = 0; measured < kMeasuredHead && r.overlongLine == 0;) {
        if (r.text->Next(&piece) != 0 || piece.empty())
            break;
        measured += int64_t(piece.size());
        // Only the lines' lengths are wanted here.
        r.text->Decoder().ForgetReplacedBefore(r.text->Decoder().Produced());
        for (const char c : piece) {
            ++current;
            if (current > kLongestTextLine && r.overlongLine == 0)
                r.overlongLine = lineNumber;
            if (c == '\r' || c == '\n') {
                // CR LF is one line break, as an editor numbers lines.
                if (c == '\r' || lastLetter != '\r')
                    ++lineNumber;
                longest = std::max(longest, current);
                current = 0;
            }
            lastLetter = c;
        }
    }
    longest = std::max(longest, current);
    // The text is read from the file's start next.
    r.text->Rewind();
    return int32_t(std::min<int64_t>(longest, INT32_MAX - 3));
}

int32_t TextReaderFieldWidth() { return State().columnWidth; }

char DelimitedTextReadLine() {
    Reader& r = State();
    if (!r.Attached())
        return ',';
    r.Rewind();
    r.ReadLine(size_t(std::max(r.lineBufferSize, 1)), false);
    int32_t counts[5] = {};
    for (char c : r.line) {
        for (int32_t k = 0; k < 5; ++k) {
            if (c == kSeparators[k])
                ++counts[k];
        }
    }
    r.Rewind();
    int32_t best = counts[0] > 0 ? 0 : 1;
    for (int32_t k = best + 1; k < 5; ++k) {
        if (counts[k] > counts[best])
            best = k;
    }
    return kSeparators[best];
}

void DelimitedTextSetSeparator(char separator) {
    Reader& r = State();
    const char* found = std::find(kSeparators, kSeparators + kSeparatorCount, separator);
    if (found == kSeparators + kSeparatorCount) {
        r.separator = ' ';
        r.separatorIndex = 0;
    } else {
        r.separator = separator;
        r.separatorIndex = int32_t(found - kSeparators);
    }
}

void TextReaderSetSeparator(int32_t index) {
    Reader& r = State();
    if (index < 0 || index >= kSeparatorCount)
        index = 0;
    r.separator = kSeparators[index];
    r.separatorIndex = index;
}

int32_t DelimitedTextSeparatorIndex() {
    const char separator = State().separator;
    const char* found = std::find(kSeparators, kSeparators + kSeparatorCount, separator);
    return found == kSeparators + kSeparatorCount ? 0 : int32_t(found - kSeparators);
}

void DelimitedTextSetTrim(bool leadingSpaces, bool trailingSpaces) {
    State().trimLeading = leadingSpaces;
    State().trimTrailing = trailingSpaces;
}

void DelimitedTextRewind() { State().Rewind(); }

bool DelimitedTextAdvance(int32_t n) {
    Reader& r = State();
    if (!r.Attached())
        return false;
    for (int32_t i = 0; i < n; ++i) {
        r.ReadLine(size_t(r.lineBufferSize), r.separatorIndex == kQuotedCommaSeparator);
        ++r.lineNumber;
    }
    return r.Split();
}

bool DelimitedTextClearColumns() {
    State().columns.clear();
    return DelimitedTextAdvance(1);
}

bool TextReaderGoToLine(int32_t n) {
    Reader& r = State();
    r.columns.clear();
    if (n < r.lineNumber) {
        r.Rewind();
        return DelimitedTextAdvance(std::max(n, 0));
    }
    return DelimitedTextAdvance(n - r.lineNumber);
}

int32_t DelimitedTextUnclosedQuoteLine() { return State().unclosedQuoteLine; }

int32_t DelimitedTextOverlongLine() { return State().overlongLine; }

int32_t DelimitedTextReadError() {
    const Reader& r = State();
    // Lines read before the failure may still wait in the buffer.
    return r.chunkPos == r.chunkEnd ? r.readError : 0;
}

int32_t DelimitedTextLineReplacements() { return State().lineReplaced; }

int32_t DelimitedTextColumnCount() { return int32_t(State().columns.size()); }

void DelimitedTextLineSpan(int64_t* start, int64_t* end) {
    *start = State().lineStart;
    *end = State().lineEnd;
}

const char* DelimitedTextGetColumn(int32_t i) {
    Reader& r = State();
    if (!r.Attached())
        return nullptr;
    if (i < 0 || i >= int32_t(r.columns.size()))
        r.columnText.clear();
    else
        r.columnText.assign(r.Source(), r.columns[size_t(i)].start, r.columns[size_t(i)].length);
    return r.columnText.c_str();
}
