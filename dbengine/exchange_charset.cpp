#include "dbengine/exchange_charset.h"

#include "dbengine/text_decoder.h"
#include "host/cp1252.h"

#include <QString>
#include <algorithm>

namespace {

int64_t gReplacements = 0;

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uint8_t(c) < 0x80; });
}

}  // namespace

std::string ExchangedTextToCp1252(std::string_view bytes, DeclaredCharset declared) {
    if (IsAscii(bytes) || declared == DeclaredCharset::Other)
        return std::string(bytes);
    if (declared == DeclaredCharset::None) {
        Utf8Tally tally;
        tally.Add(bytes);
        if (!tally.IsUtf8())
            return std::string(bytes);
    }
    // Broken letters are replaced and told as in a text file.
    TextDecoder decoder(DecodeTo::Cp1252, TextEncoding::Utf8);
    std::string text;
    decoder.Decode(bytes, true, &text);
    gReplacements += decoder.ReplacedCount();
    return text;
}

int64_t ExchangedTextReplacements() { return gReplacements; }

std::string Cp1252ToUtf8(std::string_view text) {
    if (IsAscii(text))
        return std::string(text);
    const QByteArray utf8 = host::FromCp1252(text).toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

DeclaredCharset UndeclaredCharset(const TextDecoder& file) {
    return file.ReadsUtf8() ? DeclaredCharset::Utf8 : DeclaredCharset::None;
}

DeclaredCharset CharsetFromName(std::string_view name) {
    if (name.empty())
        return DeclaredCharset::None;
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return char(host::ToUpper1252(uint8_t(c))); });
    return upper == "UTF-8" || upper == "UTF8" ? DeclaredCharset::Utf8 : DeclaredCharset::Other;
}
