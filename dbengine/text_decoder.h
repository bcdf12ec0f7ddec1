#pragma once
// Text files written by other programs, as the program's own text. A
// byte-order mark (UTF-8, UTF-16 either way round) or, without one,
// UTF-16's zero bytes tell the encoding from the first bytes; an unmarked
// 8-bit file is UTF-8 when its first letters beyond ASCII are but for a
// few bytes, else Windows-1252 as it stands. The text is converted piece by
// piece as it is read, so a file of any size passes through a buffer.
// Damage is told as replaced letters: a byte that is no UTF-8 keeps its
// Windows-1252 letter, a letter the file was cut inside becomes "?", and
// UTF-16 that lost a byte is read on from the right byte.
#include "platform/file_functions.h"

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TextEncoding {
    Bytes,  // no mark: 8-bit text
    Utf8,   // behind its mark
    Utf16LE,
    Utf16BE,
};

// The first bytes, which the encoding is told from.
constexpr size_t kEncodingHead = 4096;

// What the first bytes of a file say; *markLength gets the byte-order mark's
// length (0 without one). UTF-16 without a mark is told by zero bytes in
// one half of its byte pairs, or in one half and then, after a lost byte,
// in the other.
TextEncoding DetectTextEncoding(std::string_view head, size_t* markLength);

enum class DecodeTo {
    // The stored text: a letter the code page lacks becomes its closest
    // letter, or "?", and is counted.
    Cp1252,
    // For readers whose values name their own character set: UTF-16
    // becomes UTF-8, a mark is dropped, 8-bit bytes stay as they are.
    Utf8,
};

class TextDecoder {
public:
    explicit TextDecoder(DecodeTo target) : target_(target) {}

    // Appends to out the text of the bytes given so far. Bytes whose
    // meaning the next ones may change (the first bytes of the file, an
    // unfinished character, a letter that may take an accent) wait for
    // them, unless end says there are none.
    void Decode(std::string_view bytes, bool end, std::string* out);

    TextEncoding Encoding() const { return encoding_; }
    // Bytes handed out since the start.
    int64_t Produced() const { return produced_; }
    // The letters replaced so far, and the places in the text handed out of
    // those not yet forgotten.
    int64_t ReplacedCount() const { return replacedCount_; }
    const std::vector<int64_t>& ReplacedAt() const { return replacedAt_; }
    void ForgetReplacedBefore(int64_t offset);

private:
    enum class Unmarked { Undecided, Utf8, Cp1252 };

    // Each returns how many of the bytes it took; the rest wait.
    size_t DecodeUtf16(std::string_view bytes, bool end, std::string* out);
    size_t DecodeUtf8(std::string_view bytes, bool end, std::string* out);
    size_t DecodeUnmarked(std::string_view bytes, bool end, std::string* out);
    void Put(char32_t ch, std::string* out);
    void PutStray(uint8_t byte, std::string* out);
    void PutAscii(std::string_view letters, std::string* out);
    void FlushRun(std::string* out);
    void FlushAll(std::string* out);

    DecodeTo target_;
    bool detected_ = false;
    TextEncoding encoding_ = TextEncoding::Bytes;
    Unmarked unmarked_ = Unmarked::Undecided;
    // The first bytes until the encoding is known, then the bytes of an
    // unfinished character or of the look ahead that decides for UTF-8.
    std::string pending_;
    // Windows-1252 output: the last ASCII letter, held back while an accent
    // may follow it, and the letters beyond ASCII that are composed and
    // converted together.
    int held_ = -1;
    QString run_;
    int64_t produced_ = 0;
    int64_t replacedCount_ = 0;
    std::vector<int64_t> replacedAt_;
};

// A decoder reading its file from where it stands.
class TextFileDecoder {
public:
    TextFileDecoder(FileHandle file, DecodeTo target);
    // The next piece of text into piece (emptied first; it stays empty only
    // at the end of the file); 0 or the read error, which ends the text and
    // comes with the text of the bytes read before it.
    int32_t Next(std::string* piece);
    // Back to the file's start; the encoding is found again.
    void Rewind();
    const TextDecoder& Decoder() const { return decoder_; }
    TextDecoder& Decoder() { return decoder_; }

private:
    FileHandle file_;
    DecodeTo target_;
    TextDecoder decoder_;
    std::vector<char> raw_;
    bool ended_ = false;
};
