#pragma once
// Text files written by other programs, as the program's own text. A
// byte-order mark (UTF-8, UTF-16 either way round) or, without one,
// UTF-16's zero bytes tell the encoding from the first bytes; an unmarked
// 8-bit file is UTF-8 when, taken as a whole, it holds more well-formed
// letters beyond ASCII than broken ones, else Windows-1252 as it stands.
// The text is converted piece by piece as it is read, so a file of any size
// passes through a buffer. Damage is told as replaced letters, one for each
// broken letter: a lone byte that is no UTF-8 keeps its Windows-1252
// letter, a letter cut after its second byte becomes "?", and UTF-16 that
// lost a byte is read on from the right byte.
#include "platform/file_functions.h"

#include <QString>
#include <cstdint>
#include <optional>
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

// Whether 8-bit text is UTF-8, from all of it: it is when it holds more
// well-formed letters beyond ASCII than broken ones. A broken letter (a lead
// byte with fewer continuation bytes than it needs, or a byte no letter
// starts with) counts once, whatever its length, and so do broken letters
// that follow one another with nothing between them, as bytes pasted in
// do. A damaged file has fewer of them than good letters, however short it
// is, while the letters of a Windows-1252 file stand alone and almost never
// happen to form UTF-8.
class Utf8Tally {
public:
    // The bytes that follow those added before.
    void Add(std::string_view bytes);
    // A letter cut short by the end of the bytes added counts as a good
    // one once its second byte is there: the file was cut there, or was not
    // looked at further. A lone last byte may as well be Windows-1252.
    bool IsUtf8() const;

private:
    int64_t wellFormed_ = 0;
    int64_t broken_ = 0;
    bool afterBroken_ = false;
    // The bytes of a letter the bytes added end inside.
    std::string tail_;
};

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
    // For bytes whose encoding is known rather than told from them.
    TextDecoder(DecodeTo target, TextEncoding known) : target_(target), detected_(true), encoding_(known) {}

    // Appends to out the text of the bytes given so far. Bytes whose
    // meaning the next ones may change (the first bytes of the file, an
    // unfinished character, a letter that may take an accent, unmarked text
    // not yet judged) wait for them, unless end says there are none.
    void Decode(std::string_view bytes, bool end, std::string* out);

    TextEncoding Encoding() const { return encoding_; }
    // Unmarked text waits from its first letter beyond ASCII on until it is
    // judged: at the end, or by a reader that has looked at the rest.
    bool AwaitsJudgement() const;
    std::string_view Awaiting() const { return pending_; }
    void SetJudgedUtf8(bool utf8);
    // The 8-bit text handed out is UTF-8: behind a mark, made from UTF-16,
    // or judged so.
    bool ReadsUtf8() const;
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
    // unfinished character or of unmarked text awaiting its judgement.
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

// A decoder reading its file from where it stands. Unmarked text is judged
// by the rest of the file, read ahead without moving it.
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
    // Judges unmarked text by the bytes awaiting it and the rest of the file.
    void Judge();

    FileHandle file_;
    DecodeTo target_;
    TextDecoder decoder_;
    std::vector<char> raw_;
    bool ended_ = false;
    // The file is read from its start, and the judgement made so, which a
    // rewind keeps.
    bool fromStart_ = false;
    std::optional<bool> judgedUtf8_;
};
