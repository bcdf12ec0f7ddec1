#pragma once
// The label preferences that shape text: sizes of small capitals,
// superscript and subscript, the justification and line-ending choices,
// the default tab width and the typed quotes. Each document carries its own.
#include <cstdint>

constexpr int32_t kForceJustify = 0;
constexpr int32_t kJustifyButLastLine = 1;

struct TextPreferences {
    int32_t smallCapsPercent = 85;    // "Smallcaps"
    int32_t superscriptPercent = 70;  // "Superscript"
    int32_t subscriptPercent = 70;    // "Subscript"
    int32_t justifyMode = kJustifyButLastLine;
    int32_t textWrap = 1;     // "Text Wrap": lines break after spaces
    int32_t hyphenation = 0;  // "Hyphenation": lines break inside words by pattern
    int32_t tabWidth = 20;    // "Tabs Width", points
    int32_t smartQuotes = 0;  // "Smart Quotes": typed quotes open and close
    int32_t quoteStyle = 1;   // "Quotes": the pair of double quotes
};
