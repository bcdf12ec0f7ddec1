#include "dbengine/text_decoder.h"

#include "host/cp1252.h"

#include <algorithm>

namespace {

// How far an unmarked file is looked into from its first byte beyond ASCII
// before it is taken for UTF-8.
constexpr size_t kLookAhead = 64 * 1024;
// A damaged byte, or a part joined from a Windows-1252 file, leaves a few
// bytes that are no UTF-8 in a UTF-8 file; Windows-1252 letters almost
// never happen to form UTF-8 (it takes a capital followed by a sign such as
// "»"). So a file is UTF-8 when it has this many well-formed letters beyond
// ASCII for every such byte.
constexpr int64_t kWellFormedPerStray = 4;
// A lost byte moves the zero bytes of Latin text in UTF-16 to the other
// half of its byte pairs; this many pairs in a row so are read again from
// one byte on. Few characters have a zero low byte (U+3000, U+4E00), and
// seldom so many in a row.
constexpr size_t kShiftedRun = 8;
constexpr int32_t kReadPiece = 64 * 1024;
// Letters beyond ASCII without an ASCII one between them are composed
// together, at most this many at a time.
constexpr qsizetype kLongestRun = 4096;

// Bytes that start with a letter beyond ASCII and are UTF-8 but for a few
// strays. A sequence cut short by their end counts once its second byte is
// there: a lone last byte may as well be a Windows-1252 letter.
bool MostlyUtf8(std::string_view window) {
    int64_t wellFormed = 0;
    int64_t strays = 0;
    for (size_t i = 0; i < window.size();) {
        if (uint8_t(window[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t ch = 0;
        const int length = host::Utf8Sequence(window.substr(i), &ch);
        if (length == 0) {
            wellFormed += window.size() - i > 1 ? 1 : 0;
            break;
        }
        if (length < 0) {
            ++strays;
            ++i;
        } else {
            ++wellFormed;
            i += size_t(length);
        }
    }
    return wellFormed > 0 && strays * kWellFormedPerStray <= wellFormed;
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
    } else if (target_ == DecodeTo::Utf8) {
        out->append(input);
        produced_ += int64_t(input.size());
    } else if (encoding_ == TextEncoding::Utf8) {
        taken = DecodeUtf8(input, end, out);
    } else {
        taken = DecodeUnmarked(input, end, out);
    }
    if (waiting)
        pending_.erase(0, mark + taken);
    else
        pending_.assign(input.substr(taken));
    if (end)
        FlushAll(out);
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
        } else if (length == 0 && !end) {
            break;
        } else if (length == 0 && bytes.size() - i > 1) {
            // The file was cut inside its last letter.
            Put(0xFFFD, out);
            i = bytes.size();
        } else {
            PutStray(c, out);
            ++i;
        }
    }
    return i;
}

size_t TextDecoder::DecodeUnmarked(std::string_view bytes, bool end, std::string* out) {
    if (unmarked_ == Unmarked::Utf8)
        return DecodeUtf8(bytes, end, out);
    if (unmarked_ == Unmarked::Cp1252) {
        out->append(bytes);
        produced_ += int64_t(bytes.size());
        return bytes.size();
    }
    size_t i = 0;
    while (i < bytes.size() && uint8_t(bytes[i]) < 0x80)
        ++i;
    PutAscii(bytes.substr(0, i), out);
    if (i == bytes.size())
        return i;
    const std::string_view ahead = bytes.substr(i);
    if (ahead.size() < kLookAhead && !end)
        return i;
    const bool utf8 = MostlyUtf8(ahead.substr(0, kLookAhead));
    unmarked_ = utf8 ? Unmarked::Utf8 : Unmarked::Cp1252;
    if (utf8)
        return i + DecodeUtf8(ahead, end, out);
    FlushAll(out);
    out->append(ahead);
    produced_ += int64_t(ahead.size());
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
    : file_(file), target_(target), decoder_(target) {}

int32_t TextFileDecoder::Next(std::string* piece) {
    piece->clear();
    while (piece->empty() && !ended_) {
        raw_.resize(size_t(kReadPiece));
        int32_t count = kReadPiece;
        const int32_t code = FileReadSome(file_, &count, raw_.data());
        const bool end = code != 0 || count <= 0;
        decoder_.Decode(std::string_view(raw_.data(), end ? 0 : size_t(count)), end, piece);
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
    ended_ = false;
}
