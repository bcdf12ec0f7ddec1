#include "host/cp1252.h"

#include <utility>

namespace host {

namespace {

// 0x80-0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

struct CaseTables {
    uint8_t lower[256];
    uint8_t upper[256];
    CaseTables() {
        for (int i = 0; i < 256; ++i) {
            lower[i] = upper[i] = uint8_t(i);
        }
        for (int c = 'A'; c <= 'Z'; ++c) {
            lower[c] = uint8_t(c + 32);
            upper[c + 32] = uint8_t(c);
        }
        // Latin-1 letters: 0xC0-0xDE and 0xE0-0xFE differ by 0x20, except
        // the multiplication and division signs.
        for (int c = 0xC0; c <= 0xDE; ++c) {
            if (c == 0xD7)
                continue;
            lower[c] = uint8_t(c + 0x20);
            upper[c + 0x20] = uint8_t(c);
        }
        const uint8_t pairs[][2] = {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}};
        for (const auto& p : pairs) {
            lower[p[0]] = p[1];
            upper[p[1]] = p[0];
        }
    }
};

const CaseTables& Tables() {
    static const CaseTables tables;
    return tables;
}

}  // namespace

char16_t Cp1252ToUnicode(uint8_t byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return kHigh[byte - 0x80];
    return char16_t(byte);
}

int UnicodeToCp1252(char32_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return int(ch);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == ch)
            return 0x80 + i;
    }
    return -1;
}

QString FromCp1252(std::string_view bytes) {
    QString out;
    out.resize(qsizetype(bytes.size()));
    QChar* d = out.data();
    for (size_t i = 0; i < bytes.size(); ++i)
        d[i] = QChar(Cp1252ToUnicode(uint8_t(bytes[i])));
    return out;
}

QString FromCp1252(const char* s) { return s ? FromCp1252(std::string_view(s)) : QString(); }

int ClosestCp1252(char32_t ch) {
    if (const int b = UnicodeToCp1252(ch); b >= 0)
        return b;
    // Letters with a stroke or bar have no decomposition to take apart.
    static constexpr std::pair<char32_t, char> kStroked[] = {
        {0x0110, 'D'}, {0x0111, 'd'}, {0x0126, 'H'}, {0x0127, 'h'}, {0x0131, 'i'},
        {0x0141, 'L'}, {0x0142, 'l'}, {0x0166, 'T'}, {0x0167, 't'}, {0x0180, 'b'},
        {0x0197, 'I'}, {0x01B5, 'Z'}, {0x01B6, 'z'}, {0x01E4, 'G'}, {0x01E5, 'g'},
    };
    for (const auto& [letter, plain] : kStroked) {
        if (letter == ch)
            return uint8_t(plain);
    }
    if (!QChar::isLetter(ch))
        return -1;
    const QList<uint> parts = QString::fromUcs4(&ch, 1).normalized(QString::NormalizationForm_D).toUcs4();
    if (parts.size() < 2 || !QChar::isLetter(parts.front()))
        return -1;
    return UnicodeToCp1252(parts.front());
}

std::string ToCp1252(const QString& text, std::vector<size_t>* replacedAt) {
    std::string out;
    out.reserve(size_t(text.size()));
    const QString composed = text.normalized(QString::NormalizationForm_C);
    for (char32_t ch : composed.toUcs4()) {
        if (const int b = UnicodeToCp1252(ch); b >= 0) {
            out.push_back(char(b));
            continue;
        }
        if (replacedAt)
            replacedAt->push_back(out.size());
        const int b = ClosestCp1252(ch);
        out.push_back(b < 0 ? '?' : char(b));
    }
    return out;
}

std::string ToCp1252(const QString& text) { return ToCp1252(text, nullptr); }

void ToCp1252(const QString& text, char* buffer, size_t size) {
    if (size == 0)
        return;
    std::string bytes = ToCp1252(text);
    size_t n = std::min(bytes.size(), size - 1);
    bytes.copy(buffer, n);
    buffer[n] = '\0';
}

int Utf8Sequence(std::string_view bytes, char32_t* ch) {
    const auto lead = uint8_t(bytes[0]);
    int more = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        *ch = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        code = lead & 0x07;
    } else {
        return -1;
    }
    for (int k = 1; k <= more; ++k) {
        if (size_t(k) >= bytes.size())
            return 0;
        const auto next = uint8_t(bytes[size_t(k)]);
        if ((next & 0xC0) != 0x80)
            return -1;
        // The second byte rules out overlong forms, surrogates and values
        // past the Unicode range.
        if (k == 1 && ((lead == 0xE0 && next < 0xA0) || (lead == 0xED && next >= 0xA0) ||
                       (lead == 0xF0 && next < 0x90) || (lead == 0xF4 && next >= 0x90)))
            return -1;
        code = (code << 6) | (next & 0x3F);
    }
    *ch = code;
    return more + 1;
}

bool IsValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        char32_t ch = 0;
        const int length = Utf8Sequence(bytes.substr(i), &ch);
        if (length <= 0)
            return false;
        i += size_t(length);
    }
    return true;
}

uint8_t ToLower1252(uint8_t byte) { return Tables().lower[byte]; }
uint8_t ToUpper1252(uint8_t byte) { return Tables().upper[byte]; }

int CompareNoCase1252(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = ToLower1252(uint8_t(a[i]));
        int cb = ToLower1252(uint8_t(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace host
