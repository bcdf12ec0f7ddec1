/*
 * Turns the text of a card into properties, hands out their values as text, components or bytes,
 * and prepares text for writing into a card. ParseVCardProperties joins continued lines and cuts
 * each into group, name, parameters and value, all kept as written. The accessors interpret them
 * at each call: EncodingOfParameters picks the encoding, Decoded undoes it, and for text TextOf
 * then resolves escapes and converts to Windows-1252. Components are split before decoding, so a
 * semicolon that only decoding or unescaping brings out stays inside its component.
 */
#include "dbengine/vcard_property.h"

#include "dbengine/base64.h"
#include "dbengine/quoted_printable.h"
#include "host/cp1252.h"
#include "host/image_formats.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <charconv>

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && host::EqualNoCase1252(text.substr(0, prefix.size()), prefix);
}

bool IsFoldBlank(char c) { return c == ' ' || c == '\t'; }

// The lines are views into text, which must outlive them. An empty line is kept, since it ends the
// property before it, but a line end at the very end adds no further line: "A\r\n\r\nB\r\n" gives
// "A", "" and "B".
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = VCardLineEnd(text, start);
        lines.push_back(text.substr(start, end - start));
        start = VCardNextLine(text, end);
    }
    return lines;
}

// The parts between the separators that stand outside double quotes.
std::vector<std::string_view> SplitOutsideQuotes(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == separator && !quoted) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // Added even when empty, so there is at least one part and ParseLine may take the front one
    // unchecked. After a quote that is never closed no separator counts.
    parts.push_back(text.substr(start));
    return parts;
}

// A colon inside quotes belongs to a parameter: in X="a:b":c the value's colon is at 7, not 4.
size_t ValueColon(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return std::string_view::npos;
}

std::string Unquoted(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '"')
            out.push_back(c);
    }
    return out;
}

// A parameter's name and value; a bare parameter has no name.
struct Parameter {
    std::string_view name;
    std::string_view value;
};

// Both views point into text, and the value keeps its quotes. An equals sign after a quote is part
// of the quoted text: TYPE="a=b" has the name TYPE, while "a=b" in quotes is a bare parameter.
Parameter SplitParameter(std::string_view text) {
    const size_t quote = text.find('"');
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos || (quote != std::string_view::npos && quote < equals))
        return {{}, text};
    return {text.substr(0, equals), text.substr(equals + 1)};
}

// The first parameter that names a known encoding decides; others, such as ENCODING=8BIT, are
// passed over. After ENCODING= the first letter is enough ("b" or "BASE64"), but a bare parameter
// must match the whole word, as it may also be a type or a caption, such as "Business".
VCardEncoding EncodingOfParameters(const std::vector<std::string>& params) {
    for (const std::string& text : params) {
        const Parameter p = SplitParameter(text);
        const std::string value = Unquoted(p.value);
        if (host::EqualNoCase1252(p.name, "ENCODING")) {
            if (StartsWithNoCase(value, "Q"))
                return VCardQuotedPrintable;
            if (StartsWithNoCase(value, "B"))
                return VCardBase64;
        } else if (p.name.empty()) {
            if (host::EqualNoCase1252(value, "QUOTED-PRINTABLE"))
                return VCardQuotedPrintable;
            if (host::EqualNoCase1252(value, "BASE64"))
                return VCardBase64;
        }
    }
    return VCardPlain;
}

// "item1.TEL;TYPE=home:123" gives group "item1", name "TEL", parameter "TYPE=home" and value
// "123". Without a colon the whole line is the head and the value stays empty.
VCardProperty ParseLine(std::string_view line) {
    VCardProperty property;
    const size_t colon = ValueColon(line);
    std::string_view head = line.substr(0, colon);
    if (colon != std::string_view::npos)
        property.value.assign(line.substr(colon + 1));
    std::vector<std::string_view> parts = SplitOutsideQuotes(head, ';');
    std::string_view name = parts.front();
    if (const size_t dot = name.rfind('.'); dot != std::string_view::npos) {
        property.group.assign(name.substr(0, dot));
        name.remove_prefix(dot + 1);
    }
    property.name.assign(name);
    for (size_t i = 1; i < parts.size(); ++i)
        property.params.emplace_back(parts[i]);
    return property;
}

// Only the head of the line (before the value's colon) is looked at.
bool IsQuotedPrintableLine(std::string_view line) {
    const size_t colon = ValueColon(line);
    return colon != std::string_view::npos &&
           EncodingOfParameters(ParseLine(line.substr(0, colon)).params) == VCardQuotedPrintable;
}

std::string Decoded(std::string_view raw, VCardEncoding encoding) {
    if (encoding == VCardPlain)
        return std::string(raw);
    const std::string text(raw);
    int32_t count = 0;
    const uint8_t* bytes = nullptr;
    // Declared outside the switch so that the coder still exists when its bytes are copied into
    // the result.
    CBase64Coder base64;
    CQuotedPrintableCoder quotedPrintable;
    switch (encoding) {
    case VCardBase64: bytes = base64.DecodeToBuffer(text.c_str(), &count); break;
    case VCardQuotedPrintable: bytes = quotedPrintable.DecodeToBuffer(text.c_str(), &count); break;
    default: return text;
    }
    return std::string(reinterpret_cast<const char*>(bytes), size_t(count));
}

// Bytes the picture field shows: a picture file its first bytes tell.
bool IsPictureFile(const std::string& bytes) {
    // Refers to the bytes without copying them, so head must not outlive them.
    const auto head = QByteArray::fromRawData(
        bytes.data(), qsizetype(std::min(bytes.size(), size_t(host::kImageSignatureBytes))));
    const int32_t format = host::DetectImageFormat(head, QString());
    return host::IsQtImageFormat(format) || host::IsLegacyImageFormat(format);
}

// One pass from the left, so an escaped backslash is used up before the letter after it is looked
// at: two backslashes and an "n" give a backslash and an "n", not a line break. A lone backslash
// at the end is dropped.
std::string Unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        if (++i == text.size())
            break;
        if (text[i] == 'n' || text[i] == 'N')
            out += "\r\n";
        else
            out.push_back(text[i]);
    }
    return out;
}

// The order matters: escapes are resolved in the decoded bytes, and the character set is applied
// last, to the complete bytes.
std::string TextOf(std::string_view raw, const VCardProperty& property) {
    const VCardEncoding encoding = VCardEncodingOf(property);
    std::string bytes = Decoded(raw, encoding);
    // A long note is not copied for escapes it does not hold.
    if (encoding != VCardBase64 && bytes.find('\\') != std::string::npos)
        bytes = Unescaped(bytes);
    return ExchangedTextToCp1252(bytes, VCardCharsetOf(property));
}

}  // namespace

// Gives text.size() when no line end is found, so a caller that reads piece by piece, like
// CVCardFile::NextLine, has to fetch more text before it takes the line as complete.
size_t VCardLineEnd(std::string_view text, size_t start) {
    while (start < text.size() && text[start] != '\r' && text[start] != '\n')
        ++start;
    return start;
}

// Up to three bytes from end on decide the result, which is why CVCardFile::NextLine waits for
// them: a CR CR whose LF is not yet read would count as two line ends. At the end of the text the
// result is end itself.
size_t VCardNextLine(std::string_view text, size_t end) {
    const std::string_view rest = text.substr(std::min(end, text.size()));
    // Some phones end their lines with CR CR LF: one line end, or a folded
    // line would seem to end at an empty one.
    if (rest.starts_with("\r\r\n"))
        return end + 3;
    if (rest.starts_with("\r\n"))
        return end + 2;
    return end + std::min<size_t>(rest.size(), 1);
}

std::vector<VCardProperty> ParseVCardProperties(std::string_view cardText, DeclaredCharset undeclared) {
    const std::vector<std::string_view> lines = SplitLines(cardText);
    std::vector<VCardProperty> properties;
    size_t i = 0;
    while (i < lines.size()) {
        std::string line(lines[i++]);
        if (line.empty())
            continue;
        // The head (up to the value's colon) decides the encoding; it is
        // looked at once it is complete.
        size_t scanned = 0;
        bool quoted = false;
        bool headComplete = false;
        bool quotedPrintable = false;
        // Goes on from where the last call stopped, with the quote state kept, because a fold may
        // fall inside the head or even inside a quoted parameter. Once the colon is found it is
        // not called again, so a long folded value is not scanned anew for each of its lines.
        auto scanHead = [&] {
            for (; !headComplete && scanned < line.size(); ++scanned) {
                if (line[scanned] == '"')
                    quoted = !quoted;
                else if (line[scanned] == ':' && !quoted)
                    headComplete = true;
            }
            if (headComplete && !quotedPrintable)
                quotedPrintable = IsQuotedPrintableLine(line);
        };
        scanHead();
        while (i < lines.size()) {
            std::string_view next = lines[i];
            const bool folded = !next.empty() && IsFoldBlank(next.front());
            // A quoted-printable line ending in "=" goes on in the next line even without a
            // leading blank: "a=" and "b" become "ab". The line cannot be empty here, since
            // quotedPrintable is set only once it holds its colon.
            if (quotedPrintable && line.back() == '=')
                line.pop_back();
            else if (!folded)
                break;
            if (folded)
                next.remove_prefix(1);
            line += next;
            ++i;
            if (!headComplete)
                scanHead();
        }
        properties.push_back(ParseLine(line));
        properties.back().undeclared = undeclared;
    }
    return properties;
}

bool VCardNameIs(const VCardProperty& property, std::string_view name) {
    return host::EqualNoCase1252(property.name, name);
}

VCardEncoding VCardEncodingOf(const VCardProperty& property) { return EncodingOfParameters(property.params); }

// The first CHARSET parameter decides; without one, the character set handed to
// ParseVCardProperties applies.
DeclaredCharset VCardCharsetOf(const VCardProperty& property) {
    for (const std::string& text : property.params) {
        const Parameter p = SplitParameter(text);
        if (host::EqualNoCase1252(p.name, "CHARSET"))
            return CharsetFromName(Unquoted(p.value));
    }
    return property.undeclared;
}

// Takes bare types (TEL;HOME) as well as TYPE lists. The quotes are removed before the split, so
// TYPE="home,work" has both types.
bool VCardHasType(const VCardProperty& property, std::string_view type) {
    for (const std::string& text : property.params) {
        const Parameter p = SplitParameter(text);
        if (!p.name.empty() && !host::EqualNoCase1252(p.name, "TYPE"))
            continue;
        const std::string values = Unquoted(p.value);
        for (std::string_view value : SplitOutsideQuotes(values, ',')) {
            if (host::EqualNoCase1252(value, type))
                return true;
        }
    }
    return false;
}

// A smaller number is preferred more, and the PREF type equals 1. Of several PREF parameters the
// smallest valid one counts; a value that is not wholly a number in range, such as "5x" or 0, is
// ignored, which leaves kVCardUnpreferred when there is no other.
int32_t VCardPreference(const VCardProperty& property) {
    if (VCardHasType(property, "PREF"))
        return 1;
    int32_t preference = kVCardUnpreferred;
    for (const std::string& text : property.params) {
        const Parameter p = SplitParameter(text);
        if (!host::EqualNoCase1252(p.name, "PREF"))
            continue;
        const std::string value = Unquoted(p.value);
        int32_t n = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (error == std::errc() && end == value.data() + value.size() && n >= 1 && n < kVCardUnpreferred)
            preference = std::min(preference, n);
    }
    return preference;
}

// The bare parameters that are not encodings, in order. An empty one gives an empty name, so those
// after it keep their places. They are read in the undeclared character set, as a CHARSET
// parameter is applied to the value only.
std::vector<std::string> VCardNameParameters(const VCardProperty& property) {
    std::vector<std::string> names;
    for (const std::string& text : property.params) {
        const Parameter p = SplitParameter(text);
        if (!p.name.empty() || host::EqualNoCase1252(p.value, "QUOTED-PRINTABLE") ||
            host::EqualNoCase1252(p.value, "BASE64"))
            continue;
        names.push_back(ExchangedTextToCp1252(Unquoted(p.value), property.undeclared));
    }
    return names;
}

std::string VCardTextValue(const VCardProperty& property) { return TextOf(property.value, property); }

// "Doe;John\;Jr;" gives "Doe", "John;Jr" and "": the last component is added even when empty, so
// there is at least one.
std::vector<std::string> VCardComponents(const VCardProperty& property) {
    std::vector<std::string> components;
    const std::string_view value = property.value;
    size_t start = 0;
    size_t i = 0;
    while (i < value.size()) {
        if (value[i] == '\\') {
            // Skips the escaped character too, so that "\;" does not split. After a backslash at
            // the very end i is one past the size, which the loop condition allows for.
            i += 2;
        } else if (value[i] == ';') {
            components.push_back(TextOf(value.substr(start, i - start), property));
            start = ++i;
        } else {
            ++i;
        }
    }
    components.push_back(TextOf(value.substr(std::min(start, value.size())), property));
    return components;
}

// A declared encoding is decoded without looking at the result. Otherwise the value is either a
// data URI, taken only when it is an image in Base64, or undeclared Base64, taken only when the
// bytes are a picture file. Everything else gives an empty string.
std::string VCardBinaryValue(const VCardProperty& property) {
    const VCardEncoding encoding = VCardEncodingOf(property);
    if (encoding != VCardPlain)
        return Decoded(property.value, encoding);
    const std::string_view value = property.value;
    if (StartsWithNoCase(value, "data:")) {
        const size_t comma = value.find(',');
        if (comma == std::string_view::npos)
            return {};
        // For "data:image/png;base64,..." this is "image/png;base64". The size check below keeps
        // the subtraction of 7, the length of ";base64", from wrapping around.
        const std::string_view media = value.substr(5, comma - 5);
        if (!StartsWithNoCase(media, "image/") || media.size() < 7 ||
            !host::EqualNoCase1252(media.substr(media.size() - 7), ";base64"))
            return {};
        return Decoded(value.substr(comma + 1), VCardBase64);
    }
    // Some vCard 3.0 writers leave out ENCODING=b. A URL never decodes as
    // Base64, and what decodes by chance is no picture file.
    std::string bytes = Decoded(value, VCardBase64);
    return IsPictureFile(bytes) ? bytes : std::string();
}

// With separators set, semicolons and commas of the text are kept from splitting a value: "a;b"
// becomes "a\;b". Backslashes are doubled either way, and line breaks pass through unchanged.
std::string VCardEscape(std::string_view text, bool separators) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || (separators && (c == ';' || c == ',')))
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// The counterpart of the quote handling above. A double quote would end the quoted text, so it
// becomes an apostrophe, and a line break would end the line, so each of its characters becomes a
// blank. Quotes around "a=b" make SplitParameter read it as a bare parameter, not as a name and a
// value.
std::string VCardParameterText(std::string_view utf8) {
    std::string text;
    bool quote = false;
    for (char c : utf8) {
        if (c == '"')
            c = '\'';
        else if (c == '\r' || c == '\n')
            c = ' ';
        quote = quote || c == ';' || c == ':' || c == ',' || c == '=';
        text.push_back(c);
    }
    return quote ? "\"" + text + "\"" : text;
}
