#pragma once
// What a toolbar or the font list hands to the main frame just before it
// sends its command; the active document's handler reads it back from the
// main frame while it handles that command.
#include <cstdint>
#include <string>

class CCommandObject {
public:
    virtual ~CCommandObject() = default;
};

// A find mode (index 0-4) or, with index -1, a typed search text.
class CChoosenFind : public CCommandObject {
public:
    std::string text;
    int32_t index = 0;
};

// The chosen item of the sort list: its text and position.
class CChoosenField : public CCommandObject {
public:
    std::string text;
    int32_t index = 0;
};

// A face, size and styles chosen on the text toolbar or the font list.
class CFontChoosen : public CCommandObject {
public:
    char faceName[32] = {};
    int32_t typeFlags = 0;
    int32_t size = 0;
    int32_t catalogIndex = -1;
    uint8_t bold = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
};
