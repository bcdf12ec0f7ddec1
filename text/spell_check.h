#pragma once
// The state of one spell check: which paragraphs it walks and the suspect
// word it shows.
#include <cstdint>

// Kinds of check, as the label document's commands give them.
constexpr int32_t kSpellParagraph = 0;
constexpr int32_t kSpellStory = 1;
constexpr int32_t kSpellWord = 2;

// Beep when no dictionary could be loaded.
constexpr int32_t kBeepNoDictionary = 14;
// Words of this many characters or more are passed over.
constexpr int32_t kSpellWordLimit = 254;

struct SpellState {
    int32_t mode = kSpellParagraph;
    int32_t currentParagraph = 0;
    int32_t endParagraph = 0;  // one past the last to check
    uint16_t wordStart = 0;
    uint16_t wordEnd = 0;
    uint16_t scanEnd = 0;  // where the word ended as found, with what followed it
    int32_t replacements = 0;
};
