#include "dbengine/exchange_charset.h"

#include "host/cp1252.h"

#include <QString>
#include <algorithm>
#include <vector>

namespace {

int64_t gReplacements = 0;

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uint8_t(c) < 0x80; });
}

// Where the last letter of bytes that are UTF-8 up to it was cut short, as
// the last value of a file cut inside a letter is; npos for other bytes. A
// lone lead byte may as well be a Windows-1252 letter.
size_t CutLetterAt(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        char32_t ch = 0;
        const int length = host::Utf8Sequence(bytes.substr(i), &ch);
        if (length < 0)
            return std::string_view::npos;
        if (length == 0)
            return bytes.size() - i > 1 ? i : std::string_view::npos;
        i += size_t(length);
    }
    return std::string_view::npos;
}

}  // namespace

std::string ExchangedTextToCp1252(std::string_view bytes, DeclaredCharset declared) {
    if (IsAscii(bytes) || declared == DeclaredCharset::Other)
        return std::string(bytes);
    size_t cut = std::string_view::npos;
    if (declared == DeclaredCharset::None && !host::IsValidUtf8(bytes)) {
        cut = CutLetterAt(bytes);
        if (cut == std::string_view::npos)
            return std::string(bytes);
    }
    const std::string_view whole = bytes.substr(0, cut);
    std::vector<size_t> replaced;
    std::string text = host::ToCp1252(QString::fromUtf8(whole.data(), qsizetype(whole.size())), &replaced);
    gReplacements += int64_t(replaced.size());
    if (cut != std::string_view::npos) {
        text += '?';
        ++gReplacements;
    }
    return text;
}

int64_t ExchangedTextReplacements() { return gReplacements; }

std::string Cp1252ToUtf8(std::string_view text) {
    if (IsAscii(text))
        return std::string(text);
    const QByteArray utf8 = host::FromCp1252(text).toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

DeclaredCharset CharsetFromName(std::string_view name) {
    if (name.empty())
        return DeclaredCharset::None;
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return char(host::ToUpper1252(uint8_t(c))); });
    return upper == "UTF-8" || upper == "UTF8" ? DeclaredCharset::Utf8 : DeclaredCharset::Other;
}
