#pragma once
// A word as the user dictionary and the spell check take it: a
// length-prefixed copy of a Windows-1252 text.
#include "platform/strings.h"

#include <cstdint>
#include <string>

namespace zendrel::test {

struct Word {
    explicit Word(const std::string& text) {
        bytes[0] = uint8_t(text.size());
        for (size_t i = 0; i < text.size(); ++i)
            bytes[i + 1] = uint8_t(text[i]);
    }
    operator const unsigned char*() const { return bytes; }
    PString bytes{};
};

}  // namespace zendrel::test
