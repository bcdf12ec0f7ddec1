#pragma once
// Text as other programs' files hold it, for the tests of what reads them.
#include <string>

namespace zendrel::test {

// The text's UTF-16 bytes, either way round, with or without a byte-order
// mark.
inline std::string Utf16Bytes(const std::u16string& text, bool littleEndian, bool mark) {
    std::u16string units = text;
    if (mark)
        units.insert(units.begin(), u'\xFEFF');
    std::string bytes;
    for (const char16_t unit : units) {
        bytes.push_back(char(littleEndian ? unit & 0xFF : unit >> 8));
        bytes.push_back(char(littleEndian ? unit >> 8 : unit & 0xFF));
    }
    return bytes;
}

}  // namespace zendrel::test
