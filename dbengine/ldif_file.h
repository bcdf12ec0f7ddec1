#pragma once
// Address records as LDIF text (RFC 2849): one attribute per line, Base64
// values after a double colon, folded lines continued by a blank, records
// introduced by "dn" lines, a "version: 1" line at the top. The database's
// import and export drive it one record at a time through its entry list;
// the file handle is the caller's to open and close. Values in the entry
// list are Windows-1252; the file is UTF-8 (or UTF-16, read as UTF-8).
#include "dbengine/text_decoder.h"
#include "platform/file_functions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum LdifKind : int32_t {
    LdifPlain = 0,   // written as it stands when safe
    LdifText = 1,    // written in Base64 when not safe
    LdifUrl = 2,     // "name:< url"
    LdifBinary = 3,  // "name;binary:: Base64", always
};

struct LdifAttribute {
    std::string name;   // may carry options after ";"
    std::string value;  // any bytes
    int32_t kind = LdifText;
};

// Direction 0: a field name (as the field table names it) to its LDIF
// attribute; otherwise an attribute to its field name. Exact comparison;
// an unknown name comes back unchanged and leaves *kind alone.
std::string BuildLdifFieldMap(const std::string& name, int32_t direction, int32_t* kind);

class CLdifFile {
public:
    CLdifFile() = default;
    CLdifFile(const CLdifFile&) = delete;
    CLdifFile& operator=(const CLdifFile&) = delete;

    // Keeps the handle and goes to the start of the file; 0.
    int32_t AttachFile(FileHandle file);
    // No file, or the reading has reached the end of its text.
    bool AtEnd();
    // The read error that ended the text, 0 while none has.
    int32_t ReadError() const { return textError_; }
    int32_t Version() const { return version_; }

    // The current attribute.
    void SetEntry(const std::string& name, const std::string& value, int32_t kind);
    const LdifAttribute& CurrentEntry() const { return current_; }
    std::string GetValue() const { return current_.value; }
    // Appends ";" and the option to a non-empty current name; ":", ";", "%"
    // and line ends in the option are escaped as "%XX".
    void AppendToValue(const std::string& option);
    // Piece n of the current name, pieces being separated by ";" (piece 0
    // the name itself), "%XX" escapes resolved. Empty for a name without
    // options and for a piece the name does not have.
    std::string GetNamePart(int32_t n) const;

    // Appends the current attribute; with merge, an entry of the same full
    // name takes the value after a blank instead.
    void AddCurrentEntry(bool merge);
    // The first entry named name (options ignored unless exact), made the
    // current attribute; -1 when none. Without exact, names compare ignoring
    // case, and the attribute names other address books use for the same
    // field are found too.
    int32_t FindEntry(const std::string& name, bool exact);
    bool UpdateEntry(int32_t index);
    void ClearEntries() { entries_.clear(); }
    const std::vector<LdifAttribute>& Entries() const { return entries_; }

    // One record into the entry list: from its "dn" line up to the next "dn"
    // line, where the file is left. 0, also at the end of the file, or the
    // read error, which leaves the record cut short.
    int32_t ReadRecord();
    // Reads up to a "version" line of value 1, or up to the first record of
    // a file without one: true. Otherwise (also when the file cannot be read
    // that far) the file is back at its start:
    // false.
    bool SeekVersion();
    // The record read changes a directory's entries ("changetype" modify,
    // delete, modrdn or moddn) instead of giving one.
    bool IsChangeRecord() const;
    // Joins sn to cn, puts the distinguished name first and an empty entry
    // (the record's closing empty line) last.
    void PrepareRecord();
    // PrepareRecord and every entry as one line; 0 or the first write error.
    int32_t WriteEntries();
    int32_t WriteVersionLine();

private:
    // A byte of the file's text; -1 at its end or on a read failure (kept in
    // readError_).
    int ByteAt(int64_t offset);
    int32_t ReadLogicalLine();
    // The line as an attribute; with stopAtDn, a dn line's value is left
    // unread (and none of its letters told), the line being read again.
    void ParseLine(bool stopAtDn);
    int32_t ReadAttributeLine(bool stopAtDn = false);
    int32_t WriteEntry(const LdifAttribute& entry);

    FileHandle file_ = kInvalidFileHandle;
    std::optional<TextFileDecoder> text_;
    // The text from windowStart_ on: the line being read and what follows.
    std::string window_;
    int64_t windowStart_ = 0;
    bool textEnded_ = false;
    int32_t textError_ = 0;
    int64_t position_ = 0;
    int64_t lineStart_ = 0;
    int32_t readError_ = 0;
    std::string line_;
    int32_t version_ = 0;
    LdifAttribute current_;
    std::vector<LdifAttribute> entries_;
};
