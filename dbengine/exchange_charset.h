#pragma once
// The character sets of exchanged address files. LDIF and current vCard
// files are UTF-8; older cards and other programs' files may be 8-bit text
// in the Windows code page. The program's own text is Windows-1252.
#include <cstdint>
#include <string>
#include <string_view>

class TextDecoder;

enum class DeclaredCharset {
    // Nothing said: UTF-8 when the value holds more well-formed letters
    // beyond ASCII than broken ones, as a text file is judged.
    None,
    // Said, or nothing said in a file that is UTF-8; broken letters are
    // told as replaced ones.
    Utf8,
    Other,  // read as Windows-1252
};

// Windows-1252 text from exchanged bytes; characters the code page cannot
// hold become their closest letter, or "?" (host::ToCp1252). ASCII comes
// back unchanged.
std::string ExchangedTextToCp1252(std::string_view bytes, DeclaredCharset declared = DeclaredCharset::None);
// How many characters the conversion above has replaced so far: an import
// compares it before and after reading a record to tell the user.
int64_t ExchangedTextReplacements();
// UTF-8 for writing; ASCII comes back unchanged.
std::string Cp1252ToUtf8(std::string_view text);
// The set a CHARSET parameter names.
DeclaredCharset CharsetFromName(std::string_view name);
// The set of the values that name none in a file read through the decoder:
// the file's own once it is known to be UTF-8; otherwise each value is
// judged on its own.
DeclaredCharset UndeclaredCharset(const TextDecoder& file);
