#pragma once
// The one reader of delimited text files that the text import and its
// dialog share: attached to an open file, it guesses the separator from the
// first line, reads one line at a time and splits it into columns. The
// separator table (space, comma, tab, colon, semicolon, quoted comma) is
// also the export's.
#include "platform/file_functions.h"

#include <cstdint>

constexpr int32_t kSeparatorCount = 6;
// A comma; a quoted column may hold commas and doubled quotes.
constexpr int32_t kQuotedCommaSeparator = 5;
// The longest line the reader takes, line end included, also where a
// quoted column's line breaks go on. No list of records has longer lines:
// such a line ends the reading.
constexpr int32_t kLongestTextLine = 2 * 1024 * 1024;

// Resets the reader and attaches the file (left open for the caller to
// close); the line buffer takes any line the reader takes. Rewinds. False
// when the file is not open, or when a line among those measured is longer
// than the reader takes (a file of any size without line breaks).
// The file's text is read in Windows-1252 as text_decoder.h tells it from
// the first bytes, one buffer at a time; every offset counts the bytes of
// that text.
bool DelimitedTextOpen(FileHandle file, int32_t lineBufferSize, int32_t columnCapacity);
// The line (1 = first) longer than the reader takes that made the open
// fail, or that the reading stopped at since the last rewind; 0 when none.
int32_t DelimitedTextOverlongLine();
// The read error that ended the reading since the last rewind, 0 when
// none did; the line it cut is read as no line at all.
int32_t DelimitedTextReadError();
// Detaches the file and forgets the lines read; the trim flags stay.
void DelimitedTextReset();
// The length of the longest line, line-end character included (the text's
// length when it has no line end), in letters of the text: among the lines
// of its first 4 million letters, so that a file is measured without
// reading all of it.
int32_t DelimitedTextLongestLine();
// The longest line + 3.
int32_t TextReaderFieldWidth();
// The separator the first line suggests: the most frequent of space, comma,
// tab, colon and semicolon, the earlier on a tie, comma when the line holds
// no space and nothing else wins; comma without a file. Rewinds.
char DelimitedTextReadLine();
// Unknown characters select the space.
void DelimitedTextSetSeparator(char separator);
// Indexes outside the table select the space.
void TextReaderSetSeparator(int32_t index);
// The table index of the separator character (its first entry).
int32_t DelimitedTextSeparatorIndex();
// Applied to every column from the next split on.
void DelimitedTextSetTrim(bool leadingSpaces, bool trailingSpaces);

void DelimitedTextRewind();
// Reads n more lines (0: none) and splits the last one. False without a
// file, or when that line has no bytes (the end of the file).
bool DelimitedTextAdvance(int32_t n);
// Reads and splits the next line; false at the end of the file.
bool DelimitedTextClearColumns();
// Makes line n (1 = first) the current one and splits it, rewinding only
// when n lies before the lines read so far.
bool TextReaderGoToLine(int32_t n);

// The line (1 = first) where the first quoted column that the file never
// closes began, 0 when none was read since the last rewind. Such a column
// ends with its own line.
int32_t DelimitedTextUnclosedQuoteLine();

int32_t DelimitedTextColumnCount();
// The text offsets of the current line's first byte and of the byte after
// its line end.
void DelimitedTextLineSpan(int64_t* start, int64_t* end);
// The letters of the current line that the code page lacks, given their
// closest letter or "?", or that the file's damage left in doubt.
int32_t DelimitedTextLineReplacements();
// Column i of the current line, valid until the next call; empty when i is
// out of range, null when no file is attached.
const char* DelimitedTextGetColumn(int32_t i);
