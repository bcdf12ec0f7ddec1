#pragma once
// The content lines of a vCard (2.1, 3.0 and 4.0): unfolding, the parts of
// a property line, and its value decoded into the program's text.
#include "dbengine/exchange_charset.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum VCardEncoding : int32_t {
    VCardPlain = 0,
    VCardQuotedPrintable = 1,
    VCardBase64 = 2,
};

struct VCardProperty {
    std::string group;                // "item1" of "item1.EMAIL"
    std::string name;                 // as written
    std::vector<std::string> params;  // as written, quotes included
    std::string value;                // unfolded, still encoded
    // The set of a value that names none.
    DeclaredCharset undeclared = DeclaredCharset::None;
};

// The end of the line starting at start (its CR or LF, or the text's end),
// and the start of the line after the line end found there. CR LF and CR CR
// LF are one line end each, a lone CR or LF one too.
size_t VCardLineEnd(std::string_view text, size_t start);
size_t VCardNextLine(std::string_view text, size_t end);

// The properties of a card's text, in order, reading values that name no
// set in the one given. Lines continued by a blank or a tab are joined, and
// so are quoted-printable lines ending with "=" (the soft line break of
// vCard 2.1), with or without a blank after them.
std::vector<VCardProperty> ParseVCardProperties(std::string_view cardText,
                                                DeclaredCharset undeclared = DeclaredCharset::None);

// Property and parameter names compare ignoring case.
bool VCardNameIs(const VCardProperty& property, std::string_view name);
VCardEncoding VCardEncodingOf(const VCardProperty& property);
DeclaredCharset VCardCharsetOf(const VCardProperty& property);
// A TYPE value (TYPE=HOME,VOICE; TYPE="home"; or vCard 2.1's bare HOME).
bool VCardHasType(const VCardProperty& property, std::string_view type);
// How much a property is preferred to others of its kind: 1 (most) to 100
// by vCard 4.0's PREF=n, 1 by TYPE=pref or vCard 2.1's bare PREF, and
// kVCardUnpreferred for one not marked.
constexpr int32_t kVCardUnpreferred = 101;
int32_t VCardPreference(const VCardProperty& property);
// The parameters that are neither NAME=VALUE pairs nor encodings, unquoted,
// in the program's text: the captions and category names this program
// writes as parameters.
std::vector<std::string> VCardNameParameters(const VCardProperty& property);

// The whole value as program text: decoded, escapes resolved ("\n" a line
// break), converted from the card's character set.
std::string VCardTextValue(const VCardProperty& property);
// The ";"-separated components of a structured value, each like
// VCardTextValue.
std::vector<std::string> VCardComponents(const VCardProperty& property);
// The bytes of a picture: a value with a Base64 encoding, a "data:" URI of
// an image in Base64, or Base64 without its encoding named that decodes to
// a picture file; empty for a reference to somewhere else.
std::string VCardBinaryValue(const VCardProperty& property);

// "\\" for a backslash and, with separators, "\;" and "\," for a text
// value or a component of one.
std::string VCardEscape(std::string_view text, bool separators);
// A parameter value as it may stand between ";" and ":", quoted when it
// holds a character that would end or split it.
std::string VCardParameterText(std::string_view utf8);
