#include "dbengine/ldif_file.h"

#include "dbengine/base64.h"
#include "dbengine/exchange_charset.h"
#include "host/cp1252.h"
#include "host/error_codes.h"
#include "platform/strings.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

namespace {

// The text before the line being read is let go once this much of it has
// gathered.
constexpr int64_t kKeptBehind = 10240;
constexpr int32_t kBase64LineWidth = 64;

struct FieldMapRow {
    const char* field;
    const char* attribute;
    int32_t kind;
};

constexpr std::array<FieldMapRow, 28> kFieldMap = {{
    {"Date", "date", LdifPlain},
    {"Salutation", "salutation", LdifText},
    {"FirstName", "cn", LdifText},
    {"LastName", "sn", LdifText},
    {"Title", "title", LdifText},
    {"Company", "o", LdifText},
    {"Street", "streetAddress", LdifText},
    {"City", "location", LdifText},
    {"State", "st", LdifText},
    {"ZipCode", "postalCode", LdifText},
    {"Country", "c", LdifText},
    {"Phone1", "homePhone", LdifText},
    {"Phone2", "workPhone", LdifText},
    {"Mobile", "mobilePhone", LdifText},
    {"Fax", "faxNumber", LdifText},
    {"WWW", "url", LdifText},
    {"EMail", "email", LdifText},
    {"Image", "jpegphoto", LdifBinary},
    {"Notes", "xtext", LdifText},
    {"ImagePath", "xjpegphotopath", LdifText},
    {"UserField1", "xuserfield1", LdifText},
    {"UserField2", "xuserfield2", LdifText},
    {"UserField3", "xuserfield3", LdifText},
    {"UserField4", "xuserfield4", LdifText},
    {"UserField5", "xuserfield5", LdifText},
    {"UserField6", "xuserfield6", LdifText},
    {"DeliveryPoint", "xdeliverypoint", LdifPlain},
    {"Categories", "xcategories", LdifPlain},
}};

// The names other address books export for the attributes of the table,
// looked for in this order; the table's own name comes first except for
// the first name, which givenName holds exactly where cn is the full name.
struct AttributeAliases {
    const char* attribute;
    std::initializer_list<const char*> names;
};

const std::array<AttributeAliases, 9>& Aliases() {
    static const std::array<AttributeAliases, 9> aliases = {{
        {"cn", {"givenName", "cn"}},
        {"email", {"email", "mail"}},
        {"location", {"location", "l"}},
        {"streetAddress", {"streetAddress", "street"}},
        {"workPhone", {"workPhone", "telephoneNumber"}},
        {"mobilePhone", {"mobilePhone", "mobile"}},
        {"faxNumber", {"faxNumber", "facsimileTelephoneNumber"}},
        {"url", {"url", "labeledURI", "mozillaWorkUrl", "mozillaHomeUrl"}},
        {"xtext", {"xtext", "description"}},
    }};
    return aliases;
}

std::string_view BaseName(std::string_view name) { return name.substr(0, name.find(';')); }

std::string TrimBlanks(std::string_view text) {
    size_t start = 0;
    size_t end = text.size();
    while (start < end && text[start] == ' ')
        ++start;
    while (end > start && text[end - 1] == ' ')
        --end;
    return std::string(text.substr(start, end - start));
}

// Pictures and anything marked binary keep their bytes; every other value
// is text in the file's character set.
bool IsBinaryAttribute(std::string_view name) {
    const std::string_view base = BaseName(name);
    if (host::EqualNoCase1252(base, "jpegphoto") || host::EqualNoCase1252(base, "photo"))
        return true;
    size_t at = base.size();
    while (at < name.size()) {
        const size_t next = std::min(name.find(';', at + 1), name.size());
        if (host::EqualNoCase1252(name.substr(at + 1, next - at - 1), "binary"))
            return true;
        at = next;
    }
    return false;
}

// A value that reads back exactly when written after "name: ".
bool IsSafeValue(std::string_view value) {
    if (value.empty())
        return true;
    const char first = value.front();
    if (first == ' ' || first == ':' || first == '<' || value.back() == ' ')
        return false;
    return std::none_of(value.begin(), value.end(),
                        [](char c) { return c == '\0' || c == '\n' || c == '\r' || uint8_t(c) >= 0x80; });
}

// Names given as options (user field captions, category names) must not end
// the attribute name or split it, so ":", ";" and line ends travel as "%"
// and two hexadecimal digits.
std::string EscapedOption(std::string_view option) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : option) {
        if (c == ':' || c == ';' || c == '%' || c == '\r' || c == '\n' || c == '\0') {
            out += '%';
            out += kHex[uint8_t(c) >> 4];
            out += kHex[uint8_t(c) & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string UnescapedOption(std::string_view option) {
    std::string out;
    for (size_t i = 0; i < option.size(); ++i) {
        if (option[i] == '%' && i + 2 < option.size() && HexDigit(option[i + 1]) >= 0 &&
            HexDigit(option[i + 2]) >= 0) {
            out += char(HexDigit(option[i + 1]) * 16 + HexDigit(option[i + 2]));
            i += 2;
        } else {
            out += option[i];
        }
    }
    return out;
}

bool IsDnName(const std::string& name) { return name == "dn" || name == "DN"; }

}  // namespace

std::string BuildLdifFieldMap(const std::string& name, int32_t direction, int32_t* kind) {
    for (const FieldMapRow& row : kFieldMap) {
        if (name == (direction == 0 ? row.field : row.attribute)) {
            if (kind)
                *kind = row.kind;
            return direction == 0 ? row.attribute : row.field;
        }
    }
    return name;
}

int32_t CLdifFile::AttachFile(FileHandle file) {
    file_ = file;
    version_ = 0;
    position_ = 0;
    lineStart_ = 0;
    readError_ = 0;
    window_.clear();
    windowStart_ = 0;
    textEnded_ = false;
    textError_ = 0;
    text_.reset();
    if (file_ != kInvalidFileHandle) {
        text_.emplace(file_, DecodeTo::Utf8);
        text_->Rewind();
    }
    return 0;
}

bool CLdifFile::AtEnd() { return file_ == kInvalidFileHandle || ByteAt(position_) < 0; }

void CLdifFile::SetEntry(const std::string& name, const std::string& value, int32_t kind) {
    current_ = LdifAttribute{name, value, kind};
}

void CLdifFile::AppendToValue(const std::string& option) {
    if (!current_.name.empty())
        current_.name += ";" + EscapedOption(option);
}

std::string CLdifFile::GetNamePart(int32_t n) const {
    const std::string& name = current_.name;
    if (n < 0 || name.find(';') == std::string::npos)
        return {};
    size_t start = 0;
    for (int32_t part = 0; part < n; ++part) {
        start = name.find(';', start);
        if (start == std::string::npos)
            return {};
        ++start;
    }
    return UnescapedOption(std::string_view(name).substr(start, name.find(';', start) - start));
}

void CLdifFile::AddCurrentEntry(bool merge) {
    if (merge) {
        for (LdifAttribute& entry : entries_) {
            if (entry.name == current_.name) {
                entry.value += " " + current_.value;
                return;
            }
        }
    }
    entries_.push_back(current_);
}

int32_t CLdifFile::FindEntry(const std::string& name, bool exact) {
    auto find = [this](auto&& matches) -> int32_t {
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (matches(entries_[i].name)) {
                current_ = entries_[i];
                return int32_t(i);
            }
        }
        return -1;
    };
    if (exact)
        return find([&](const std::string& entry) { return entry == name; });
    for (const AttributeAliases& alias : Aliases()) {
        if (!host::EqualNoCase1252(name, alias.attribute))
            continue;
        for (const char* candidate : alias.names) {
            const int32_t index = find(
                [&](const std::string& entry) { return host::EqualNoCase1252(BaseName(entry), candidate); });
            if (index >= 0)
                return index;
        }
        return -1;
    }
    return find([&](const std::string& entry) { return host::EqualNoCase1252(BaseName(entry), name); });
}

bool CLdifFile::UpdateEntry(int32_t index) {
    if (index < 0 || index >= int32_t(entries_.size()))
        return false;
    entries_[size_t(index)] = current_;
    return true;
}

int CLdifFile::ByteAt(int64_t offset) {
    if (offset < 0 || !text_)
        return -1;
    if (offset < windowStart_) {
        text_->Rewind();
        window_.clear();
        windowStart_ = 0;
        textEnded_ = false;
        textError_ = 0;
    }
    while (offset >= windowStart_ + int64_t(window_.size())) {
        if (textEnded_) {
            readError_ = textError_ != 0 ? textError_ : readError_;
            return -1;
        }
        // Nothing before the line being read is read again.
        const int64_t keepFrom = std::min(lineStart_, offset);
        if (keepFrom - windowStart_ > kKeptBehind) {
            window_.erase(0, size_t(keepFrom - windowStart_));
            windowStart_ = keepFrom;
        }
        std::string piece;
        const int32_t code = text_->Next(&piece);
        window_.append(piece);
        if (code != 0 || piece.empty()) {
            textEnded_ = true;
            textError_ = code;
        }
    }
    return uint8_t(window_[size_t(offset - windowStart_)]);
}

// A line end is CR LF, CR or LF; a line end followed by a blank continues
// the line without either. The last line of a file needs no line end.
int32_t CLdifFile::ReadLogicalLine() {
    line_.clear();
    if (file_ == kInvalidFileHandle)
        return 1;
    readError_ = 0;
    lineStart_ = position_;
    int64_t at = position_;
    for (;;) {
        const int c = ByteAt(at);
        if (c < 0) {
            position_ = at;
            if (readError_ != 0)
                return readError_;
            return at == lineStart_ ? host::err::HandleEof : 0;
        }
        ++at;
        if (c != '\r' && c != '\n') {
            line_.push_back(char(c));
            continue;
        }
        if (c == '\r' && ByteAt(at) == '\n')
            ++at;
        if (ByteAt(at) == ' ') {
            ++at;
            continue;
        }
        position_ = at;
        return readError_;
    }
}

void CLdifFile::ParseLine(bool stopAtDn) {
    const size_t colon = line_.find(':');
    if (colon == std::string::npos) {
        current_ = LdifAttribute{TrimBlanks(line_), {}, LdifPlain};
        return;
    }
    const DeclaredCharset set = text_ ? UndeclaredCharset(text_->Decoder()) : DeclaredCharset::None;
    current_.name = ExchangedTextToCp1252(TrimBlanks(std::string_view(line_).substr(0, colon)), set);
    if (stopAtDn && IsDnName(current_.name)) {
        current_.value.clear();
        return;
    }
    size_t rest = colon + 1;
    const bool base64 = rest < line_.size() && line_[rest] == ':';
    const bool url = !base64 && rest < line_.size() && line_[rest] == '<';
    if (base64 || url)
        ++rest;
    std::string value = TrimBlanks(std::string_view(line_).substr(rest));
    if (base64) {
        CBase64Coder coder;
        int32_t count = 0;
        const uint8_t* bytes = coder.DecodeToBuffer(value.c_str(), &count);
        value.assign(reinterpret_cast<const char*>(bytes), size_t(count));
        current_.kind = LdifText;
    } else if (url) {
        const size_t slashes = value.find("//");
        if (slashes != std::string::npos)
            value.erase(0, slashes + 2);
        current_.kind = LdifUrl;
    } else {
        current_.kind = LdifPlain;
    }
    current_.value = IsBinaryAttribute(current_.name) ? std::move(value) : ExchangedTextToCp1252(value, set);
}

int32_t CLdifFile::ReadAttributeLine(bool stopAtDn) {
    for (;;) {
        if (int32_t code = ReadLogicalLine(); code != 0)
            return code;
        ParseLine(stopAtDn);
        if (!current_.name.empty() && current_.name.front() != '#')
            return 0;
    }
}

int32_t CLdifFile::ReadRecord() {
    entries_.clear();
    bool started = false;
    for (;;) {
        // The next record's dn line ends this one and is read with its own.
        const int32_t code = ReadAttributeLine(started);
        if (code == host::err::HandleEof)
            return 0;
        if (code != 0)
            return code;
        const bool dn = IsDnName(current_.name);
        if (started && dn) {
            position_ = lineStart_;
            return 0;
        }
        if (dn)
            started = true;
        // A long value is not kept twice; the next line is read over it.
        if (started)
            entries_.push_back(std::move(current_));
    }
}

bool CLdifFile::SeekVersion() {
    for (;;) {
        // At the end, or where the file cannot be read, the records are
        // read from its start.
        if (ReadAttributeLine() != 0) {
            position_ = 0;
            lineStart_ = 0;
            return false;
        }
        if ((current_.name == "version" || current_.name == "VERSION") &&
            ParseLong(current_.value.c_str(), nullptr) == 1) {
            version_ = 1;
            return true;
        }
        // Address books write their entries without the version line.
        if (IsDnName(current_.name)) {
            position_ = lineStart_;
            return true;
        }
    }
}

bool CLdifFile::IsChangeRecord() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const LdifAttribute& entry) {
        return host::EqualNoCase1252(BaseName(entry.name), "changetype") &&
               !host::EqualNoCase1252(entry.value, "add");
    });
}

void CLdifFile::PrepareRecord() {
    auto indexOf = [this](std::string_view name) -> int32_t {
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (BaseName(entries_[i].name) == name)
                return int32_t(i);
        }
        return -1;
    };
    const int32_t cn = indexOf("cn");
    const int32_t sn = indexOf("sn");
    if (cn >= 0 && sn >= 0) {
        LdifAttribute& full = entries_[size_t(cn)];
        full.value += " " + entries_[size_t(sn)].value;
        full.kind = LdifText;
    }
    std::string dn;
    if (cn >= 0 && !entries_[size_t(cn)].value.empty())
        dn = "cn=" + entries_[size_t(cn)].value;
    if (const int32_t o = indexOf("o"); o >= 0 && !entries_[size_t(o)].value.empty())
        dn += ", o=" + entries_[size_t(o)].value;
    entries_.insert(entries_.begin(), LdifAttribute{"dn", dn, LdifPlain});
    entries_.push_back(LdifAttribute{{}, {}, LdifPlain});
}

int32_t CLdifFile::WriteEntry(const LdifAttribute& entry) {
    std::string line;
    if (!entry.name.empty()) {
        line = Cp1252ToUtf8(entry.name);
        CBase64Coder coder;
        if (entry.kind == LdifBinary) {
            line += ";binary:: ";
            line += coder.Encode(entry.value.data(), int32_t(entry.value.size()), kBase64LineWidth);
        } else if (entry.kind == LdifUrl) {
            line += ":< " + Cp1252ToUtf8(entry.value);
        } else if (const std::string value = Cp1252ToUtf8(entry.value); IsSafeValue(value)) {
            line += ": " + value;
        } else {
            line += ":: ";
            line += coder.Encode(value.data(), int32_t(value.size()), kBase64LineWidth);
        }
    }
    line += "\r\n";
    return FileWrite(file_, line.data(), int32_t(line.size()));
}

int32_t CLdifFile::WriteEntries() {
    PrepareRecord();
    for (const LdifAttribute& entry : entries_) {
        if (int32_t code = WriteEntry(entry); code != 0)
            return code;
    }
    return 0;
}

int32_t CLdifFile::WriteVersionLine() {
    SetEntry("version", "1", LdifText);
    return WriteEntry(current_);
}
