// Finding the word at a line's end and where it may be hyphenated.
#include "text/text_manager.h"

#include "text/hyphenation.h"

#include <cstring>

namespace {

// The last range starts at 64, so '@' counts as a word character as well.
bool IsWordChar(uint8_t ch) { return IsLetter1252(ch) || (ch >= '0' && ch <= '9') || (ch >= 64 && ch <= 90); }

// Characters that stay with the word after them: opening quotes, brackets
// and the punctuation that clings to a word.
bool LeadsWord(uint8_t ch) {
    if (IsWordChar(ch))
        return true;
    switch (ch) {
    case '!':
    case '"':
    case '#':
    case '%':
    case '\'':
    case '(':
    case ')':
    case ',':
    case '.':
    case ':':
    case ';':
    case '<':
    case '>':
    case '?':
    case '[':
    case ']':
    case '`':
    case '{':
    case '}':
    case 0xAB:
    case 0xB4:
    case 0xC7:
    case 0xC8:
    case 0xD2:
    case 0xD3:
    case 0xD4:
    case 0xD5:
    case 0xE3: return true;
    default: return false;
    }
}

}  // namespace

// The walk back takes leading punctuation along, while the walk forward stops at the first byte
// that is no word character. In ("Hello") an offset on the first l gives start 0 and the seven
// bytes ("Hello.
uint16_t CTextManager::WordAtOffset(uint16_t offset, unsigned char* word) const {
    word[0] = 0;
    const uint8_t* text = Text();
    const uint16_t length = TextLength();
    if (!text || offset >= length || !IsWordChar(text[offset]))
        return offset;
    uint16_t start = offset;
    while (start > 0 && LeadsWord(text[start - 1]))
        --start;
    uint16_t end = offset;
    while (end < length && IsWordChar(text[end]))
        ++end;
    // The tail is cut, not the head, so the returned start still belongs to the first copied byte.
    if (end - start > kHyphenMaxWord)
        end = uint16_t(start + kHyphenMaxWord);
    word[0] = uint8_t(end - start);
    std::memcpy(word + 1, text + start, word[0]);
    return start;
}

void CTextManager::HyphenatedForm(unsigned char* word, char* out) {
    const int32_t n = word[0];
    // Moving the text over its length byte frees word[n] for the terminator; word is a C string
    // from here on.
    std::memmove(word, word + 1, size_t(n));
    word[n] = 0;
    uint8_t values[kHyphenValueCount];
    HyphenateWord(reinterpret_cast<const char*>(word), values);
    int32_t at = 0;
    for (int32_t p = 0; p < n && at < kHyphenValueCount; ++p) {
        out[at++] = char(word[p]);
        // An odd value at p + 1 allows a break before that character: odd at 2 turns table into
        // ta-ble.
        if (p + 1 < n && values[p + 1] % 2 == 1 && at < kHyphenValueCount)
            out[at++] = '-';
    }
    out[at] = 0;
}

int32_t CTextManager::LastFittingHyphen(const char* hyphenated, int32_t wordStart, int32_t lineEnd) {
    int32_t hyphens = 0;
    int32_t last = -1;
    int32_t lastCount = 0;
    for (int32_t i = 0; hyphenated[i]; ++i) {
        // Taking off the hyphens passed so far turns i back into a text position.
        if (wordStart + i - hyphens >= lineEnd)
            break;
        if (hyphenated[i] == '-') {
            ++hyphens;
            last = i;
            lastCount = hyphens;
        }
    }
    // The result indexes the plain word: in ta-ble the hyphen at 2 gives 1, the letter a.
    return last < 0 ? 0 : last - lastCount;
}
