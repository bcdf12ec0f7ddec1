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
        // A file joined from a UTF-8 part and a Windows-1252 part keeps the
        // letters of both.
        {"bytes that are no UTF-8 far into a UTF-8 file", "Zo\xC3\xAB" + farther + "\xE9t\xE9",
         TextEncoding::Bytes, "Zo\xEB" + farther + "\xE9t\xE9"},
        {"an unfinished character at the end", "Zo\xC3\xAB \xE2\x80", TextEncoding::Bytes, "Zo\xEB \xE2\x80"},
        {"a lone last byte of UTF-16", Utf16Bytes(u"AB", true, true) + "C", TextEncoding::Utf16LE, "AB"},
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
