// Text files of other programs as the program's Windows-1252 text: the
// encoding told from the first bytes, the letters replaced and where, and
// the same text whatever pieces the file arrives in.
#include "dbengine/text_decoder.h"

#include "file_fixture.h"
#include "support/encoded_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace text_decoder_test {

using zendrel::test::Utf16Bytes;

// The decoder's text of the bytes, handed over in pieces of the given size
// (0: at once).
std::string Decoded(TextDecoder& decoder, const std::string& bytes, size_t piece) {
    std::string text;
    const size_t step = piece == 0 ? bytes.size() : piece;
    for (size_t at = 0; at < bytes.size(); at += step)
        decoder.Decode(std::string_view(bytes).substr(at, step), false, &text);
    decoder.Decode({}, true, &text);
    return text;
}

// Bytes without the one at the given place, as a file that lost it.
std::string WithoutByte(std::string bytes, size_t at) {
    bytes.erase(at, 1);
    return bytes;
}

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

struct DecodeCase {
    const char* what;
    std::string bytes;
    TextEncoding encoding;
    std::string text;
    std::vector<int64_t> replacedAt = {};
};

TEST(TextDecoderTest, EveryEncodingGivesTheSameTextInAnyPieces) {
    const std::u16string zoe = u"Zo\u00EB \u2013 Ann\r\n";
    const std::string zoe1252 = "Zo\xEB \x96 Ann\r\n";
    const std::string manyLetters(100000, 'a');
    const std::string farther(200000, 'a');
    // 20 lines of 22 letters; letter 221 is an "o" halfway through.
    std::u16string names;
    for (int i = 0; i < 20; ++i)
        names += u"Zo\u00EB Bront\u00EB, Acme\r\n";
    const std::string names1252 = Repeated("Zo\xEB Bront\xEB, Acme\r\n", 20);
    std::string namesLost = names1252;
    namesLost[221] = '?';
    const DecodeCase cases[] = {
        {"Windows-1252", zoe1252, TextEncoding::Bytes, zoe1252},
        {"UTF-8", "Zo\xC3\xAB \xE2\x80\x93 Ann\r\n", TextEncoding::Bytes, zoe1252},
        {"UTF-8 with a mark", "\xEF\xBB\xBFZo\xC3\xAB \xE2\x80\x93 Ann\r\n", TextEncoding::Utf8, zoe1252},
        {"UTF-16 little-endian with a mark", Utf16Bytes(zoe, true, true), TextEncoding::Utf16LE, zoe1252},
        {"UTF-16 big-endian with a mark", Utf16Bytes(zoe, false, true), TextEncoding::Utf16BE, zoe1252},
        {"UTF-16 little-endian", Utf16Bytes(zoe, true, false), TextEncoding::Utf16LE, zoe1252},
        {"UTF-16 big-endian", Utf16Bytes(zoe, false, false), TextEncoding::Utf16BE, zoe1252},
        {"an empty file", "", TextEncoding::Bytes, ""},
        // Replaced: a letter without its marks, and "?" for one beyond the
        // 16-bit range, counted at their places in the text.
        {"letters the code page lacks",
         "a \xC5\x81 b \xF0\x9F\x98\x80 c",
         TextEncoding::Bytes,
         "a L b ? c",
         {2, 6}},
        {"in UTF-16, a pair of halves",
         Utf16Bytes(u"a \U0001F600 \u0141", true, true),
         TextEncoding::Utf16LE,
         "a ? L",
         {2, 4}},
        {"accents typed after their letters", "e\xCC\x81 Zoe\xCC\x88", TextEncoding::Bytes, "\xE9 Zo\xEB"},
        // UTF-8 is known by its first letters beyond ASCII, wherever they are.
        {"UTF-8 after 100,000 letters", manyLetters + "Zo\xC3\xAB", TextEncoding::Bytes,
         manyLetters + "Zo\xEB"},
        {"Windows-1252 after 100,000 letters", manyLetters + "Zo\xEB", TextEncoding::Bytes,
         manyLetters + "Zo\xEB"},
        {"Windows-1252 that looks like UTF-8 later", "\xE9t\xE9 caf\xC3\xA9", TextEncoding::Bytes,
         "\xE9t\xE9 caf\xC3\xA9"},
        // A file joined from a UTF-8 part and a Windows-1252 part with fewer
        // letters keeps the letters of both.
        {"bytes that are no UTF-8 far into a UTF-8 file",
         "Zo\xC3\xAB Bront\xC3\xAB" + farther + "\xE9t\xE9",
         TextEncoding::Bytes,
         "Zo\xEB Bront\xEB" + farther + "\xE9t\xE9",
         {200010, 200012}},
        // A UTF-8 file with a few bytes that are no UTF-8 is UTF-8; each
        // such byte keeps its Windows-1252 letter and is told.
        {"a letter's lead byte without the rest, 100 lines in",
         Repeated("Zo\xC3\xAB\r\n", 99) + "Zo\xC3\r\n" + Repeated("Zo\xC3\xAB\r\n", 5),
         TextEncoding::Bytes,
         Repeated("Zo\xEB\r\n", 99) + "Zo\xC3\r\n" + Repeated("Zo\xEB\r\n", 5),
         {99 * 5 + 2}},
        {"a Windows-1252 part joined before a UTF-8 one",
         "K\xF6ln\r\n" + Repeated("K\xC3\xB6ln\r\n", 10),
         TextEncoding::Bytes,
         Repeated("K\xF6ln\r\n", 11),
         {1}},
        // Windows-1252 letters seldom form UTF-8, as a sharp s before a
        // quote does here, and never stand alone as often.
        {"Windows-1252 with a letter pair that is UTF-8", "Gro\xDF\x93 K\xF6ln, caf\xE9, Zo\xEB",
         TextEncoding::Bytes, "Gro\xDF\x93 K\xF6ln, caf\xE9, Zo\xEB"},
        {"Windows-1252 ending in an accented letter", "caf\xE9", TextEncoding::Bytes, "caf\xE9"},
        // A letter the file was cut inside is told as one replaced; a lone
        // lead byte may as well be a Windows-1252 letter.
        {"an unfinished character at the end", "Zo\xC3\xAB \xE2\x80", TextEncoding::Bytes, "Zo\xEB ?", {4}},
        {"a file cut inside its last letter",
         "Zo\xC3\xAB \xF0\x9F\x98",
         TextEncoding::Bytes,
         "Zo\xEB ?",
         {4}},
        {"a file whose only letter beyond ASCII is cut",
         "smile \xF0\x9F\x98",
         TextEncoding::Bytes,
         "smile ?",
         {6}},
        {"a lone lead byte at the end of UTF-8",
         "Zo\xC3\xAB Zo\xC3",
         TextEncoding::Bytes,
         "Zo\xEB Zo\xC3",
         {6}},
        {"a lone last byte of UTF-16",
         Utf16Bytes(u"AB", true, true) + "C",
         TextEncoding::Utf16LE,
         "AB?",
         {2}},
        // UTF-16 that lost a byte (halfway, so that the first bytes hold
        // pairs of both kinds) is read on from the right byte; the letter
        // that lost it is told.
        {"UTF-16 little-endian that lost a low byte",
         WithoutByte(Utf16Bytes(names, true, false), 442),
         TextEncoding::Utf16LE,
         namesLost,
         {221}},
        {"UTF-16 little-endian that lost a high byte",
         WithoutByte(Utf16Bytes(names, true, false), 443),
         TextEncoding::Utf16LE,
         namesLost,
         {221}},
        {"UTF-16 big-endian that lost a high byte",
         WithoutByte(Utf16Bytes(names, false, false), 442),
         TextEncoding::Utf16BE,
         namesLost,
         {221}},
        {"UTF-16 big-endian that lost a low byte",
         WithoutByte(Utf16Bytes(names, false, false), 443),
         TextEncoding::Utf16BE,
         namesLost,
         {221}},
        {"UTF-16 with a mark that lost a byte",
         WithoutByte(Utf16Bytes(names, true, true), 444),
         TextEncoding::Utf16LE,
         namesLost,
         {221}},
        // Letters whose low byte is zero, a few in a row, are letters.
        {"UTF-16 letters with a zero low byte",
         Utf16Bytes(u"A\u4E00\u4E00\u4E00\u4E00 \u0100 b", true, true),
         TextEncoding::Utf16LE,
         "A???? A b",
         {1, 2, 3, 4, 6}},
        {"a lone half of a pair in UTF-16",
         Utf16Bytes(u"a\xD800", false, true),
         TextEncoding::Utf16BE,
         "a?",
         {1}},
        // Zeros on both sides are no UTF-16, nor is a stray one.
        {"binary data", std::string("\0\0ab\0\0cd", 8), TextEncoding::Bytes, std::string("\0\0ab\0\0cd", 8)},
        {"a stray zero", std::string("Hello\0", 6), TextEncoding::Bytes, std::string("Hello\0", 6)},
    };
    for (const DecodeCase& c : cases) {
        for (const size_t piece : {0, 1, 2, 3, 7, 4096}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            TextDecoder decoder(DecodeTo::Cp1252);
            EXPECT_EQ(Decoded(decoder, c.bytes, piece), c.text);
            EXPECT_EQ(decoder.Encoding(), c.encoding);
            EXPECT_EQ(decoder.ReplacedAt(), c.replacedAt);
            EXPECT_EQ(decoder.ReplacedCount(), int64_t(c.replacedAt.size()));
            EXPECT_EQ(decoder.Produced(), int64_t(c.text.size()));
        }
    }
}

// A broken letter (a lead byte with fewer continuation bytes than it
// needs, or a byte no letter starts with) counts once, and an unmarked file
// is UTF-8 when it holds more well-formed letters beyond ASCII than broken
// ones, all of it judged, however short or long: the decoder given the
// bytes in pieces, and a file read through its handle, again after a
// rewind. A letter cut after its second byte becomes "?", a lone byte keeps
// its Windows-1252 letter; either is told once.
TEST(TextDecoderTest, ABrokenLetterCountsOnceAndTheWholeFileIsJudged) {
    // A short list with a four-byte letter cut to its first two bytes at
    // the end of a line.
    const std::string list =
        "Zo\xC3\xAB,Bront\xC3\xAB,K\xC3\xB6ln,Acme\r\n"
        "J\xC3\xBCrgen,Mu\xC3\xB1oz,S\xC3\xA3o Paulo,\xE2\x82\xAC price\r\n"
        "Ann,Lee,Lund,smile \xF0\x9F\r\n"
        "Bo,Ek,Oslo,Nordic\r\n";
    const std::string listFirst =
        "Zo\xEB,Bront\xEB,K\xF6ln,Acme\r\n"
        "J\xFCrgen,Mu\xF1oz,S\xE3o Paulo,\x80 price\r\n";
    const std::string list1252 = listFirst + "Ann,Lee,Lund,smile ?\r\nBo,Ek,Oslo,Nordic\r\n";
    const int64_t listCut = int64_t(listFirst.size() + 19);
    // Windows-1252 with a letter of every kind, a sharp s before a quote
    // (which happens to be UTF-8) among them.
    const std::string names1252 =
        "Zo\xEB Bront\xEB, K\xF6ln, J\xFCrgen Mu\xF1oz, S\xE3o Paulo, \x80 5, Gro\xDF\x93\r\n";
    // Beyond the decoder's read piece, with no letter beyond ASCII.
    const std::string filler = Repeated("Ann Lee, Springfield\r\n", 5000);
    const std::string good = "Zo\xC3\xAB Bront\xC3\xAB, K\xC3\xB6ln\r\n";
    const std::string good1252 = "Zo\xEB Bront\xEB, K\xF6ln\r\n";
    const std::string cut = "smile \xF0\x9F\r\n";
    const std::string cut1252 = "smile ?\r\n";
    const DecodeCase cases[] = {
        {"a short list with a letter cut at a line's end", list, TextEncoding::Bytes, list1252, {listCut}},
        {"a short file whose first letter is cut",
         "\xE2\x82 Zo\xC3\xAB, K\xC3\xB6ln\r\n",
         TextEncoding::Bytes,
         "? Zo\xEB, K\xF6ln\r\n",
         {0}},
        {"a short file with a byte no letter starts with in its middle",
         "Zo\xC3\xAB \xA9 K\xC3\xB6ln",
         TextEncoding::Bytes,
         "Zo\xEB \xA9 K\xF6ln",
         {4}},
        {"a short file with a letter cut before its last line break",
         "Zo\xC3\xAB K\xC3\xB6ln \xF0\x9F\r\n",
         TextEncoding::Bytes,
         "Zo\xEB K\xF6ln ?\r\n",
         {9}},
        // Fewer good letters than broken ones is not UTF-8.
        {"as many broken letters as good ones", "Zo\xC3\xAB \xE2\x82x", TextEncoding::Bytes,
         "Zo\xC3\xAB \xE2\x82x"},
        {"a short Windows-1252 list", names1252, TextEncoding::Bytes, names1252},
        // Bytes pasted in one stretch are one damage, each of them told.
        {"a stretch of Windows-1252 bytes pasted into a short UTF-8 file",
         good + std::string(100, '\xE9') + "\r\n" + good, TextEncoding::Bytes,
         good1252 + std::string(100, '\xE9') + "\r\n" + good1252,
         [&] {
             std::vector<int64_t> at;
             for (int64_t k = 0; k < 100; ++k)
                 at.push_back(int64_t(good1252.size()) + k);
             return at;
         }()},
        {"a long file whose only letter before its good ones is cut",
         cut + filler + Repeated(good, 3),
         TextEncoding::Bytes,
         cut1252 + filler + Repeated(good1252, 3),
         {6}},
        {"a long file with a letter cut in its middle",
         Repeated(good, 2000) + cut + Repeated(good, 2000),
         TextEncoding::Bytes,
         Repeated(good1252, 2000) + cut1252 + Repeated(good1252, 2000),
         {int64_t(good1252.size() * 2000 + 6)}},
        {"a long file with a letter cut on its last line",
         Repeated(good, 4000) + cut,
         TextEncoding::Bytes,
         Repeated(good1252, 4000) + cut1252,
         {int64_t(good1252.size() * 4000 + 6)}},
        // Three good letters for every cut one.
        {"a long file with a letter cut every other line", Repeated(good + cut, 3000), TextEncoding::Bytes,
         Repeated(good1252 + cut1252, 3000),
         [&] {
             std::vector<int64_t> at;
             for (int64_t line = 0; line < 3000; ++line)
                 at.push_back(line * int64_t(good1252.size() + cut1252.size()) + int64_t(good1252.size()) +
                              6);
             return at;
         }()},
        {"a long Windows-1252 list", Repeated(names1252, 3000), TextEncoding::Bytes,
         Repeated(names1252, 3000)},
        {"Windows-1252 whose first letters beyond ASCII happen to be UTF-8",
         Repeated("Gro\xDF\x93\r\n", 5) + filler + Repeated(names1252, 100), TextEncoding::Bytes,
         Repeated("Gro\xDF\x93\r\n", 5) + filler + Repeated(names1252, 100)},
    };
    const std::string path = dbtest::NewFolder() + "list.txt";
    for (const DecodeCase& c : cases) {
        for (const size_t piece : {0, 1, 3, 4096}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            TextDecoder decoder(DecodeTo::Cp1252);
            EXPECT_EQ(Decoded(decoder, c.bytes, piece), c.text);
            EXPECT_EQ(decoder.ReplacedAt(), c.replacedAt);
            EXPECT_EQ(decoder.ReplacedCount(), int64_t(c.replacedAt.size()));
        }
        dbtest::Write(path, c.bytes);
        FileHandle file = kInvalidFileHandle;
        ASSERT_EQ(FileOpenExisting(dbtest::PathOf(path), FileAccessRead, &file), 0);
        TextFileDecoder decoder(file, DecodeTo::Cp1252);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(std::string(c.what) + ", from a file, pass " + std::to_string(pass));
            decoder.Rewind();
            std::string read;
            std::string piece;
            while (decoder.Next(&piece) == 0 && !piece.empty())
                read += piece;
            EXPECT_EQ(read, c.text);
            EXPECT_EQ(decoder.Decoder().ReplacedAt(), c.replacedAt);
        }
        FileClose(file);
    }
}

// The card readers read each value in the character set it names: UTF-16
// reaches them as UTF-8 and any other bytes as they are.
TEST(TextDecoderTest, CardReadersGetUtf8FromUtf16AndOtherBytesAsTheyAre) {
    const std::string utf8 = "N:Bront\xC3\xAB;Zo\xC3\xAB \xF0\x9F\x98\x80\r\n";
    const std::u16string utf16 = u"N:Bront\u00EB;Zo\u00EB \U0001F600\r\n";
    const std::pair<const char*, std::string> cases[] = {
        {"UTF-16 little-endian with a mark", Utf16Bytes(utf16, true, true)},
        {"UTF-16 big-endian", Utf16Bytes(utf16, false, false)},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8},
        {"UTF-8", utf8},
    };
    for (const auto& [what, bytes] : cases) {
        for (const size_t piece : {0, 1, 3}) {
            SCOPED_TRACE(std::string(what) + ", pieces of " + std::to_string(piece));
            TextDecoder decoder(DecodeTo::Utf8);
            EXPECT_EQ(Decoded(decoder, bytes, piece), utf8);
            EXPECT_EQ(decoder.ReplacedCount(), 0);
        }
    }
    const std::string eightBit = "N:Bront\xEB;Zo\xEB\r\n";
    TextDecoder decoder(DecodeTo::Utf8);
    EXPECT_EQ(Decoded(decoder, eightBit, 0), eightBit);
}

// A file read through its handle in pieces of the file's own reads, from
// its start again after a rewind.
TEST(TextDecoderTest, AFileIsReadFromItsStartAndItsLettersCounted) {
    std::u16string text;
    for (int i = 0; i < 20000; ++i)
        text += u"\u0141ukasz Zo\u00EB\r\n";
    const std::string path = dbtest::NewFolder() + "names.txt";
    dbtest::Write(path, Utf16Bytes(text, false, true));
    FileHandle file = kInvalidFileHandle;
    ASSERT_EQ(FileOpenExisting(dbtest::PathOf(path), FileAccessRead, &file), 0);
    std::string expected;
    for (int i = 0; i < 20000; ++i)
        expected += "Lukasz Zo\xEB\r\n";
    TextFileDecoder decoder(file, DecodeTo::Cp1252);
    for (int pass = 0; pass < 2; ++pass) {
        // Where a reading left the file does not matter.
        FileSeek(file, SeekFromStart, 7);
        decoder.Rewind();
        std::string read;
        std::string piece;
        int32_t code = 0;
        while ((code = decoder.Next(&piece)) == 0 && !piece.empty())
            read += piece;
        EXPECT_EQ(code, 0);
        EXPECT_EQ(read, expected);
        EXPECT_EQ(decoder.Decoder().ReplacedCount(), 20000);
    }
    FileClose(file);
}

}  // namespace text_decoder_test
