#include "dbengine/text_decoder.h"

#include "host/cp1252.h"

#include <algorithm>

namespace {

// A lost byte moves the zero bytes of Latin text in UTF-16 to the other
// half of its byte pairs; this many pairs in a row so are read again from
// one byte on. Few characters have a zero low byte (U+3000, U+4E00), and
// seldom so many in a row.
constexpr size_t kShiftedRun = 8;
constexpr int32_t kReadPiece = 64 * 1024;
// How far past the first letter beyond ASCII an unmarked file is looked
// into to judge it: beyond the list of a full database, and little time to
// read; a larger file is judged by that much of it.
constexpr int64_t kJudgedBytes = 32 * 1024 * 1024;
// Letters beyond ASCII without an ASCII one between them are composed
// together, at most this many at a time.
constexpr qsizetype kLongestRun = 4096;

// The bytes of the broken letter that starts bytes: its lead byte with the
// continuation bytes that rightly follow it, or the one byte no letter
// starts with.
size_t BrokenLength(std::string_view bytes) {
    char32_t ch = 0;
    size_t length = 1;
    while (length < bytes.size() && host::Utf8Sequence(bytes.substr(0, length + 1), &ch) == 0)
        ++length;
    return length;
}

void AppendUtf8(char32_t ch, std::string* out) {
    if (ch < 0x80) {
        out->push_back(char(ch));
    } else if (ch < 0x800) {
        out->push_back(char(0xC0 | (ch >> 6)));
        out->push_back(char(0x80 | (ch & 0x3F)));
    } else if (ch < 0x10000) {
        out->push_back(char(0xE0 | (ch >> 12)));
        out->push_back(char(0x80 | ((ch >> 6) & 0x3F)));
        out->push_back(char(0x80 | (ch & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (ch >> 18)));
        out->push_back(char(0x80 | ((ch >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((ch >> 6) & 0x3F)));
        out->push_back(char(0x80 | (ch & 0x3F)));
    }
}

}  // namespace

void Utf8Tally::Add(std::string_view bytes) {
    std::string joined;
    if (!tail_.empty()) {
        joined = std::move(tail_);
        joined.append(bytes);
        bytes = joined;
    }
    size_t i = 0;
    while (i < bytes.size()) {
        if (uint8_t(bytes[i]) < 0x80) {
            afterBroken_ = false;
            ++i;
            continue;
        }
        char32_t ch = 0;
        const int length = host::Utf8Sequence(bytes.substr(i), &ch);
        if (length == 0)
            break;
        if (length > 0) {
            ++wellFormed_;
            i += size_t(length);
        } else {
            broken_ += afterBroken_ ? 0 : 1;
            i += BrokenLength(bytes.substr(i));
        }
        afterBroken_ = length < 0;
    }
    tail_.assign(bytes.substr(i));
}

bool Utf8Tally::IsUtf8() const { return wellFormed_ + (tail_.size() > 1 ? 1 : 0) > broken_; }

TextEncoding DetectTextEncoding(std::string_view head, size_t* markLength) {
    *markLength = 0;
    const auto startsWith = [&](std::string_view mark) { return head.substr(0, mark.size()) == mark; };
    if (startsWith("\xEF\xBB\xBF")) {
        *markLength = 3;
        return TextEncoding::Utf8;
    }
    if (startsWith("\xFF\xFE")) {
        *markLength = 2;
        return TextEncoding::Utf16LE;
    }
    if (startsWith("\xFE\xFF")) {
        *markLength = 2;
        return TextEncoding::Utf16BE;
    }
    // Latin letters, digits, separators and line ends have a zero high
    // byte in UTF-16; binary data has zeros on both sides, and 8-bit text
    // only a stray one.
    const size_t units = head.size() / 2;
    size_t zeros[2] = {};
    for (size_t i = 0; i < units * 2; ++i) {
        if (head[i] == '\0')
            ++zeros[i % 2];
    }
    const size_t least = std::max<size_t>(2, units / 16);
    const auto oneSided = [&](size_t aligned) {
        return aligned >= least && aligned > 4 * (zeros[0] + zeros[1] - aligned);
    };
    if (oneSided(zeros[1]))
        return TextEncoding::Utf16LE;
    if (oneSided(zeros[0]))
        return TextEncoding::Utf16BE;
    // A byte lost within the first bytes moves the zeros to the other half
    // from there on: the first half tells the byte order of the start, and
    // the decoder finds the place again.
    for (const size_t first : {size_t(1), size_t(0)}) {
        size_t before = 0;
        size_t after = zeros[1 - first];
        for (size_t i = 0; i < units * 2; ++i) {
            if (head[i] != '\0')
                continue;
            if (i % 2 == first)
                ++before;
            else
                --after;
            if (oneSided(before + after))
                return first == 1 ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
        }
    }
    return TextEncoding::Bytes;
}

void TextDecoder::Decode(std::string_view bytes, bool end, std::string* out) {
    // Bytes left waiting are joined by the new ones where they wait, so that
    // they are not copied again for every piece.
    const bool waiting = !pending_.empty() || !detected_;
    if (waiting)
        pending_.append(bytes);
    std::string_view input = waiting ? std::string_view(pending_) : bytes;
    size_t mark = 0;
    if (!detected_) {
        if (input.size() < kEncodingHead && !end)
            return;
        encoding_ = DetectTextEncoding(input.substr(0, kEncodingHead), &mark);
        detected_ = true;
        input.remove_prefix(mark);
    }
    size_t taken = input.size();
    if (encoding_ == TextEncoding::Utf16LE || encoding_ == TextEncoding::Utf16BE) {
        taken = DecodeUtf16(input, end, out);
    } else if (encoding_ == TextEncoding::Bytes) {
        taken = DecodeUnmarked(input, end, out);
    } else if (target_ == DecodeTo::Utf8) {
        out->append(input);
        produced_ += int64_t(input.size());
    } else {
        taken = DecodeUtf8(input, end, out);
    }
    if (waiting)
        pending_.erase(0, mark + taken);
    else
        pending_.assign(input.substr(taken));
    if (end)
        FlushAll(out);
}

bool TextDecoder::AwaitsJudgement() const {
    return detected_ && encoding_ == TextEncoding::Bytes && unmarked_ == Unmarked::Undecided &&
           !pending_.empty();
}

void TextDecoder::SetJudgedUtf8(bool utf8) { unmarked_ = utf8 ? Unmarked::Utf8 : Unmarked::Cp1252; }

bool TextDecoder::ReadsUtf8() const {
    return encoding_ != TextEncoding::Bytes || unmarked_ == Unmarked::Utf8;
}

void TextDecoder::ForgetReplacedBefore(int64_t offset) {
    replacedAt_.erase(replacedAt_.begin(), std::lower_bound(replacedAt_.begin(), replacedAt_.end(), offset));
}

size_t TextDecoder::DecodeUtf16(std::string_view bytes, bool end, std::string* out) {
    const bool little = encoding_ == TextEncoding::Utf16LE;
    const auto lowAt = [&](size_t i) { return uint8_t(bytes[little ? i : i + 1]); };
    const auto highAt = [&](size_t i) { return uint8_t(bytes[little ? i + 1 : i]); };
    const auto unitAt = [&](size_t i) { return char16_t(lowAt(i) | (highAt(i) << 8)); };
    const auto shifted = [&](size_t i) { return lowAt(i) == 0 && highAt(i) != 0; };
    enum class Run { No, Yes, Unknown };
    const auto shiftedRun = [&](size_t i) {
        for (size_t k = 0; k < kShiftedRun; ++k) {
            const size_t at = i + 2 * k;
            if (at + 1 >= bytes.size())
                return end ? Run::No : Run::Unknown;
            if (!shifted(at))
                return Run::No;
        }
        return Run::Yes;
    };
    size_t i = 0;
    while (i + 1 < bytes.size()) {
        // The pairs shift at the letter that lost a byte: its pair is the
        // first shifted one, or, when it lost its high byte, the one before
        // them, which took the next letter's low byte.
        if (highAt(i) != 0 || lowAt(i) == 0) {
            const Run run = shiftedRun(shifted(i) ? i : i + 2);
            if (run == Run::Unknown)
                break;
            if (run == Run::Yes) {
                // The letter is lost; the text goes on from the next byte.
                Put(0xFFFD, out);
                ++i;
                continue;
            }
        }
        const char16_t unit = unitAt(i);
        if (QChar::isHighSurrogate(unit)) {
            if (i + 3 < bytes.size()) {
                const char16_t low = unitAt(i + 2);
                if (QChar::isLowSurrogate(low)) {
                    Put(QChar::surrogateToUcs4(unit, low), out);
                    i += 4;
                    continue;
                }
            } else if (!end) {
                break;
            }
            Put(0xFFFD, out);
        } else {
            Put(QChar::isLowSurrogate(unit) ? char32_t(0xFFFD) : char32_t(unit), out);
        }
        i += 2;
    }
    if (!end)
        return i;
    // A lone last byte is a letter the file was cut inside.
    if (i < bytes.size())
        Put(0xFFFD, out);
    return bytes.size();
}

size_t TextDecoder::DecodeUtf8(std::string_view bytes, bool end, std::string* out) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = uint8_t(bytes[i]);
        if (c < 0x80) {
            size_t ascii = i + 1;
            while (ascii < bytes.size() && uint8_t(bytes[ascii]) < 0x80)
                ++ascii;
            PutAscii(bytes.substr(i, ascii - i), out);
            i = ascii;
            continue;
        }
        char32_t ch = 0;
        const int length = host::Utf8Sequence(bytes.substr(i), &ch);
        if (length > 0) {
            Put(ch, out);
            i += size_t(length);
            continue;
        }
        if (length == 0 && !end)
            break;
        // A letter cut short, inside the file or by its end, is lost; a lone
        // byte may be a Windows-1252 letter.
        const size_t broken = length == 0 ? bytes.size() - i : BrokenLength(bytes.substr(i));
        if (broken > 1)
            Put(0xFFFD, out);
        else
            PutStray(c, out);
        i += broken;
    }
    return i;
}

size_t TextDecoder::DecodeUnmarked(std::string_view bytes, bool end, std::string* out) {
    if (unmarked_ == Unmarked::Undecided) {
        size_t i = 0;
        while (i < bytes.size() && uint8_t(bytes[i]) < 0x80)
            ++i;
        PutAscii(bytes.substr(0, i), out);
        if (i == bytes.size() || !end)
            return i;
        Utf8Tally tally;
        tally.Add(bytes.substr(i));
        SetJudgedUtf8(tally.IsUtf8());
        return i + DecodeUnmarked(bytes.substr(i), end, out);
    }
    if (unmarked_ == Unmarked::Utf8 && target_ == DecodeTo::Cp1252)
        return DecodeUtf8(bytes, end, out);
    // Windows-1252 is the stored text as it stands, and the card readers
    // take 8-bit bytes as they are.
    FlushAll(out);
    out->append(bytes);
    produced_ += int64_t(bytes.size());
    return bytes.size();
}

void TextDecoder::Put(char32_t ch, std::string* out) {
    if (target_ == DecodeTo::Utf8) {
        const size_t before = out->size();
        AppendUtf8(ch, out);
        produced_ += int64_t(out->size() - before);
        return;
    }
    if (ch < 0x80) {
        const char letter = char(ch);
        PutAscii(std::string_view(&letter, 1), out);
        return;
    }
    if (held_ >= 0) {
        run_.append(QChar(char16_t(held_)));
        held_ = -1;
    }
    if (run_.size() >= kLongestRun) {
        // The last letter may still take an accent.
        const qsizetype keep = run_.back().isLowSurrogate() ? 2 : 1;
        const QString last = run_.right(keep);
        run_.chop(keep);
        FlushRun(out);
        run_ = last;
    }
    if (QChar::requiresSurrogates(ch)) {
        run_.append(QChar(QChar::highSurrogate(ch)));
        run_.append(QChar(QChar::lowSurrogate(ch)));
    } else {
        run_.append(QChar(char16_t(ch)));
    }
}

void TextDecoder::PutStray(uint8_t byte, std::string* out) {
    // A byte that is no UTF-8 (files joined from two sources) keeps its
    // Windows-1252 letter rather than becoming "?"; that letter is a guess,
    // so it is told as a replaced one.
    FlushAll(out);
    replacedAt_.push_back(produced_);
    ++replacedCount_;
    out->push_back(char(byte));
    ++produced_;
}

void TextDecoder::PutAscii(std::string_view letters, std::string* out) {
    if (letters.empty())
        return;
    if (target_ == DecodeTo::Utf8) {
        out->append(letters);
        produced_ += int64_t(letters.size());
        return;
    }
    if (!run_.isEmpty())
        FlushRun(out);
    if (held_ >= 0) {
        out->push_back(char(held_));
        ++produced_;
    }
    // The last letter may still take an accent.
    out->append(letters.substr(0, letters.size() - 1));
    produced_ += int64_t(letters.size() - 1);
    held_ = uint8_t(letters.back());
}

void TextDecoder::FlushRun(std::string* out) {
    if (run_.isEmpty())
        return;
    std::vector<size_t> replaced;
    const std::string text = host::ToCp1252(run_, &replaced);
    for (const size_t at : replaced)
        replacedAt_.push_back(produced_ + int64_t(at));
    replacedCount_ += int64_t(replaced.size());
    out->append(text);
    produced_ += int64_t(text.size());
    run_.clear();
}

void TextDecoder::FlushAll(std::string* out) {
    FlushRun(out);
    if (held_ >= 0) {
        out->push_back(char(held_));
        ++produced_;
    }
    held_ = -1;
}

TextFileDecoder::TextFileDecoder(FileHandle file, DecodeTo target)
    : file_(file), target_(target), decoder_(target) {
    // A file read from its start is judged once, whatever the rewinds.
    int32_t at = -1;
    fromStart_ = FileTell(file_, &at) == 0 && at == 0;
}

int32_t TextFileDecoder::Next(std::string* piece) {
    piece->clear();
    while (piece->empty() && !ended_) {
        raw_.resize(size_t(kReadPiece));
        int32_t count = kReadPiece;
        const int32_t code = FileReadSome(file_, &count, raw_.data());
        const bool end = code != 0 || count <= 0;
        decoder_.Decode(std::string_view(raw_.data(), end ? 0 : size_t(count)), end, piece);
        if (!end && decoder_.AwaitsJudgement()) {
            Judge();
            decoder_.Decode({}, false, piece);
        }
        if (end) {
            ended_ = true;
            return code;
        }
    }
    return 0;
}

void TextFileDecoder::Rewind() {
    FileSeek(file_, SeekFromStart, 0);
    decoder_ = TextDecoder(target_);
    if (judgedUtf8_)
        decoder_.SetJudgedUtf8(*judgedUtf8_);
    ended_ = false;
    fromStart_ = true;
}

void TextFileDecoder::Judge() {
    Utf8Tally tally;
    tally.Add(decoder_.Awaiting());
    // The rest is read where it lies, leaving the file where the text is
    // read on; where the file cannot tell its place, the bytes at hand judge.
    int32_t at = 0;
    if (FileTell(file_, &at) == 0) {
        for (int64_t looked = 0; looked < kJudgedBytes && at >= 0;) {
            int32_t got = 0;
            if (FileReadAt(file_, at, raw_.data(), int32_t(raw_.size()), &got) != 0 || got <= 0)
                break;
            tally.Add(std::string_view(raw_.data(), size_t(got)));
            looked += got;
            if (at > INT32_MAX - got)
                break;
            at += got;
        }
    }
    decoder_.SetJudgedUtf8(tally.IsUtf8());
    if (fromStart_)
        judgedUtf8_ = tally.IsUtf8();
}
