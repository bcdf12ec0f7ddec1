#pragma once
// Windows-1252, the code page of every stored and internal 8-bit text.
// Qt has no codec for it, so this one converts at the Qt boundary.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The Unicode character of a Windows-1252 byte. The five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of
// the same value, so every byte survives a round trip.
char16_t Cp1252ToUnicode(uint8_t byte);
// The Windows-1252 byte of a character, or -1 when the code page lacks it.
int UnicodeToCp1252(char32_t ch);

// The byte of the closest character the code page holds: the character
// itself, else the letter without its marks (Ł gives L, ę gives e); -1 when
// there is none.
int ClosestCp1252(char32_t ch);

QString FromCp1252(std::string_view bytes);
QString FromCp1252(const char* zeroTerminated);
// As the clipboard's 8-bit text form gives it: composed characters are
// joined first, then a character the code page lacks becomes its closest
// letter, or '?' when it has none.
std::string ToCp1252(const QString& text);
// The same, with the byte offsets of the replaced characters in the result.
std::string ToCp1252(const QString& text, std::vector<size_t>* replacedAt);
// Writes at most size - 1 bytes and a terminator; size 0 writes nothing.
void ToCp1252(const QString& text, char* buffer, size_t size);

// The length of the UTF-8 sequence that starts the bytes (not empty), its
// character in *ch; 0 when the bytes end before the sequence does, -1 when
// it is not well-formed (overlong forms and surrogates included).
int Utf8Sequence(std::string_view bytes, char32_t* ch);
// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// The case tables of the program's own case-insensitive compares.
uint8_t ToLower1252(uint8_t byte);
uint8_t ToUpper1252(uint8_t byte);
// Compares like the C library's case-insensitive compare, on the tables above.
int CompareNoCase1252(std::string_view a, std::string_view b);
inline bool EqualNoCase1252(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareNoCase1252(a, b) == 0;
}

}  // namespace host
