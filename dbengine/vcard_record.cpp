/*
 * Turns one contact record into vCard text and a card's text back into field values, with an array
 * of slots, one per supported field, between the two. For export, SetFieldValue stores a value
 * together with the encoding its UTF-8 form calls for, and WriteVCard writes the filled slots. For
 * import, ReadCard clears the slots, parses the properties and fills a slot from the first
 * property that serves it, except that EMAIL goes by preference. ReadCard leaves text slots marked
 * plain, so values meant for writing have to come through SetFieldValue. Captions and category
 * names live outside the slots and survive a read.
 */
#include "dbengine/vcard_record.h"

#include "dbengine/base64.h"
#include "dbengine/db_record.h"
#include "dbengine/field_table.h"
#include "dbengine/quoted_printable.h"
#include "host/cp1252.h"
#include "platform/strings.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr int32_t kLineWidth = 64;
constexpr const char* kLineEnd = "\r\n";

// An entry's index is its slot number, so FieldDate has slot 0 and FieldImage slot 19.
// SetFieldValue ignores a field without an entry here, and kVCardSlotCount has to grow with the
// table.
constexpr std::array<int32_t, kVCardSlotCount> kSlotFields = {
    FieldDate,          FieldSalutation, FieldFirstName,  FieldLastName,   FieldTitle,
    FieldCompany,       FieldStreet,     FieldCity,       FieldState,      FieldZipCode,
    FieldPhone1,        FieldPhone2,     FieldMobile,     FieldFax,        FieldCountry,
    FieldWWW,           FieldEMail,      FieldCategories, FieldNotes,      FieldImage,
    FieldDeliveryPoint, FieldUserField1, FieldUserField2, FieldUserField3, FieldUserField4,
};

// The enum's values rise from plain to Base64, and WriteVCard relies on that when it takes a
// maximum. A control byte other than CR or LF ends the scan with Base64; a blank, a semicolon, a
// line break or a byte from 128 up asks for quoted-printable. So "Bonn" stays plain, "New York"
// becomes quoted-printable and a text with a tab becomes Base64. An empty value is plain.
int32_t NeededEncoding(std::string_view bytes) {
    int32_t encoding = VCardPlain;
    for (char ch : bytes) {
        const auto c = uint8_t(ch);
        if ((c < 32 && c != '\r' && c != '\n') || c == 127)
            return VCardBase64;
        if (!((c >= '!' && c <= ':') || (c >= '<' && c <= '~')))
            encoding = VCardQuotedPrintable;
    }
    return encoding;
}

const char* EncodingParameter(int32_t encoding) {
    switch (encoding) {
    case VCardQuotedPrintable: return ";ENCODING=QUOTED-PRINTABLE";
    case VCardBase64: return ";ENCODING=BASE64";
    default: return "";
    }
}

// Base64 takes the bytes unescaped, because its alphabet has no backslash, comma or semicolon. For
// quoted-printable the escaping has to come first, since a reader decodes the value before it
// resolves the escapes.
std::string Encoded(std::string_view text, int32_t encoding, bool separators) {
    switch (encoding) {
    case VCardBase64: return CBase64Coder().Encode(text.data(), int32_t(text.size()), kLineWidth);
    case VCardQuotedPrintable: {
        const std::string escaped = VCardEscape(text, separators);
        return CQuotedPrintableCoder().Encode(escaped.data(), int32_t(escaped.size()), kLineWidth);
    }
    default: return VCardEscape(text, separators);
    }
}

// head, the encoding parameter, further parameters, ":" and the components
// joined by ";", each encoded alike.
std::string Line(std::string_view head, int32_t encoding, std::string_view parameters,
                 std::initializer_list<std::string> components, bool separators = true) {
    std::string line(head);
    line += EncodingParameter(encoding);
    line += parameters;
    line += ':';
    bool first = true;
    for (const std::string& component : components) {
        // The semicolon between components stays outside the encoding, and an empty component
        // keeps its place: last name "Smith" without a first name gives "N:Smith;".
        if (!first)
            line += ';';
        first = false;
        line += Encoded(component, encoding, separators);
    }
    return line + kLineEnd;
}

// The form in which this program writes a record's categories; names
// other programs write there set no category.
bool IsCategoryBits(std::string_view text) {
    return text.size() == size_t(kCategoryCount) &&
           std::all_of(text.begin(), text.end(), [](char c) { return c == '0' || c == '1'; });
}

}  // namespace

int32_t VCardSlotOfField(int32_t id) {
    const auto found = std::find(kSlotFields.begin(), kSlotFields.end(), id);
    return found == kSlotFields.end() ? -1 : int32_t(found - kSlotFields.begin());
}

VCardRecord::VCardRecord() { SlotOf(FieldImage).encoding = VCardBase64; }

void VCardRecord::SetCategoryNames(const char (*names)[kVCardNameLength]) {
    for (int32_t i = 0; i < 14; ++i)
        StrCopyBounded(categoryNames_[i], names ? names[i] : "", kVCardNameLength);
}

void VCardRecord::SetUserFieldNames(const char (*names)[kVCardNameLength]) {
    // fieldNames_ has 28 rows, so kFieldCount must not exceed that. A null table blanks every
    // caption.
    for (int32_t i = 0; i < kFieldCount; ++i)
        StrCopyBounded(fieldNames_[i], names ? names[i] : "", kVCardNameLength);
}

const VCardRecord::Slot& VCardRecord::SlotOf(int32_t id) const {
    // FieldValue hands out a reference, so an id without a slot needs an empty object that
    // outlives the call.
    static const Slot kNone;
    const int32_t slot = VCardSlotOfField(id);
    return slot < 0 ? kNone : slots_[size_t(slot)];
}

// The id must have a slot, as -1 would turn into a huge index. SetFieldValue tests for that first;
// the other callers pass fixed ids.
VCardRecord::Slot& VCardRecord::SlotOf(int32_t id) { return slots_[size_t(VCardSlotOfField(id))]; }

// The value is stored before the encoding is chosen, because FileText reads it back from the slot.
// Copying by the handle's size keeps zero bytes inside a value, and such a text then gets Base64.
void VCardRecord::SetFieldValue(int32_t id, MemHandle value) {
    if (VCardSlotOfField(id) < 0)
        return;
    Slot& slot = SlotOf(id);
    slot.value.clear();
    if (value && value->data)
        slot.value.assign(static_cast<const char*>(value->data), MemHandleSize(value));
    // A picture is always Base64, whatever its bytes happen to be.
    slot.encoding = id == FieldImage ? VCardBase64 : NeededEncoding(FileText(id));
}

const std::string& VCardRecord::FieldValue(int32_t id) const { return SlotOf(id).value; }

std::string VCardRecord::FileText(int32_t id) const {
    return id == FieldImage ? SlotOf(id).value : Cp1252ToUtf8(SlotOf(id).value);
}

std::string VCardRecord::WriteVCard() const {
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    auto empty = [this](int32_t id) { return SlotOf(id).value.empty(); };
    // An empty field writes no line at all, so a reader can't tell it from one that was never set.
    auto single = [&](const char* head, int32_t id, bool separators = true) {
        if (!empty(id))
            card += Line(head, SlotOf(id).encoding, "", {FileText(id)}, separators);
    };
    // A date or category text is plain; only a damaged one takes an encoding.
    single("DATE", FieldDate);
    single("SALUTATION", FieldSalutation);
    // The larger enum value covers both names: with "Smith" plain and "Mary Ann" quoted-printable,
    // N and FN are both written quoted-printable. N holds the last name first, the order in which
    // ReadCard picks its components.
    if (!empty(FieldFirstName) || !empty(FieldLastName)) {
        // One encoding that serves both names, so that each decodes alike.
        const int32_t encoding = std::max(SlotOf(FieldFirstName).encoding, SlotOf(FieldLastName).encoding);
        card += Line("N", encoding, "", {FileText(FieldLastName), FileText(FieldFirstName)});
        std::string full = FileText(FieldFirstName);
        if (!full.empty() && !empty(FieldLastName))
            full += ' ';
        full += FileText(FieldLastName);
        card += Line("FN", encoding, "", {full});
    }
    single("ORG", FieldCompany);
    single("TITLE", FieldTitle);
    single("EMAIL", FieldEMail);
    single("TEL;HOME", FieldPhone1);
    single("TEL;WORK", FieldPhone2);
    single("TEL;CELL", FieldMobile);
    single("TEL;FAX", FieldFax);
    const int32_t address[] = {FieldStreet, FieldCity, FieldState, FieldZipCode, FieldCountry};
    // One filled field is enough for the whole line, and the empty ones keep their positions: a
    // city "Bonn" alone gives "ADR;HOME:;;;Bonn;;;".
    if (std::any_of(std::begin(address), std::end(address), [&](int32_t id) { return !empty(id); })) {
        int32_t encoding = VCardPlain;
        for (int32_t id : address)
            encoding = std::max(encoding, SlotOf(id).encoding);
        // The published seven components: post-office box and extended
        // address stay empty.
        card += Line("ADR;HOME", encoding, "",
                     {std::string(), std::string(), FileText(FieldStreet), FileText(FieldCity),
                      FileText(FieldState), FileText(FieldZipCode), FileText(FieldCountry)});
    }
    // Passing false keeps semicolons and commas in the address free of backslashes.
    single("URL", FieldWWW, false);
    AppendUserFields(&card);
    AppendCategories(&card);
    single("DPOINT", FieldDeliveryPoint);
    single("NOTE", FieldNotes);
    if (!empty(FieldImage))
        card += Line("PHOTO", VCardBase64, ";TYPE=JPEG", {FileText(FieldImage)});
    return card + "END:VCARD\r\n";
}

// The list position n names the property, while the field id found there selects the value and,
// less one, the caption. The range test protects that caption index. With n = 2, caption "Hobby"
// and value "Chess" the line is "USERFIELD2;Hobby:Chess".
void VCardRecord::AppendUserFields(std::string* card) const {
    for (int32_t n = 1; n <= 4; ++n) {
        const int32_t id = FieldAtListPos(n, FieldListUserFields);
        if (id < 1 || id > kFieldCount || SlotOf(id).value.empty())
            continue;
        const std::string head = "USERFIELD" + std::to_string(n);
        const std::string caption = ";" + VCardParameterText(Cp1252ToUtf8(fieldNames_[id - 1]));
        *card += Line(head, SlotOf(id).encoding, caption, {FileText(id)});
    }
}

// The names follow in index order as parameters, whatever the value says; the value itself is what
// ReadCard later tests with IsCategoryBits.
void VCardRecord::AppendCategories(std::string* card) const {
    if (SlotOf(FieldCategories).value.empty())
        return;
    std::string names;
    for (const char* name : categoryNames_)
        names += ";" + VCardParameterText(Cp1252ToUtf8(name));
    *card += Line("CATEGORIES", SlotOf(FieldCategories).encoding, names, {FileText(FieldCategories)});
}

void VCardRecord::ReadCard(std::string_view text, DeclaredCharset undeclared) {
    // Resetting whole slots drops the previous card's values and also the picture's encoding,
    // which is why that is set again below.
    for (Slot& slot : slots_)
        slot = Slot{};
    SlotOf(FieldImage).encoding = VCardBase64;
    properties_ = ParseVCardProperties(text, undeclared);
    // The first property of each kind counts.
    std::array<bool, kVCardSlotCount> found{};
    // The slot counts as found even when the value is empty, so "TITLE:" followed by
    // "TITLE:Manager" leaves the title empty. The id must have a slot.
    auto take = [&](int32_t id, std::string value) {
        const auto slot = size_t(VCardSlotOfField(id));
        if (found[slot])
            return;
        found[slot] = true;
        slots_[slot].value = std::move(value);
    };
    auto component = [](const std::vector<std::string>& parts, size_t i) {
        return i < parts.size() ? parts[i] : std::string();
    };
    struct Simple {
        const char* name;
        int32_t id;
    };
    static constexpr Simple kSimple[] = {
        {"DATE", FieldDate},
        {"SALUTATION", FieldSalutation},
        {"TITLE", FieldTitle},
        {"URL", FieldWWW},
        {"DPOINT", FieldDeliveryPoint},
        {"NOTE", FieldNotes},
        {"USERFIELD1", FieldUserField1},
        {"USERFIELD2", FieldUserField2},
        {"USERFIELD3", FieldUserField3},
        {"USERFIELD4", FieldUserField4},
    };
    // Every card this program writes carries the record's categories as
    // its bits, which no other program writes; only such a card may hold
    // an address in the program's own five components.
    const auto categories = std::find_if(properties_.begin(), properties_.end(),
                                         [](const VCardProperty& p) { return VCardNameIs(p, "CATEGORIES"); });
    // This has to be settled before the loop, because CATEGORIES may stand after the ADR line that
    // depends on it. Only the first CATEGORIES property is looked at.
    const bool ownCard = categories != properties_.end() && IsCategoryBits(VCardTextValue(*categories));
    if (ownCard)
        take(FieldCategories, VCardTextValue(*categories));
    // The preferred address, or the first of those preferred alike.
    int32_t emailPreference = kVCardUnpreferred + 1;
    for (const VCardProperty& property : properties_) {
        for (const Simple& simple : kSimple) {
            if (VCardNameIs(property, simple.name))
                take(simple.id, VCardTextValue(property));
        }
        if (VCardNameIs(property, "N")) {
            const std::vector<std::string> parts = VCardComponents(property);
            take(FieldLastName, component(parts, 0));
            take(FieldFirstName, component(parts, 1));
        } else if (VCardNameIs(property, "ORG")) {
            // Only the organization's name is kept; the units that may follow it as further
            // components are dropped.
            take(FieldCompany, component(VCardComponents(property), 0));
        } else if (VCardNameIs(property, "ADR")) {
            const std::vector<std::string> parts = VCardComponents(property);
            // Post-office box; extended address; street; locality; region;
            // postal code; country, trailing ones often left off. The first
            // three all go into Street, so that no part is lost.
            size_t first = 2;
            std::string street;
            // In the short form the street is component 0 and the city component 1; in the
            // published form the city is component 3, hence first is 2. The size test is needed
            // because WriteVCard itself writes seven components.
            if (ownCard && parts.size() <= 5) {
                first = 0;
                street = component(parts, 0);
            } else {
                // Empty parts add no comma: "Box 5", nothing and "Main St 1" become "Box 5, Main
                // St 1".
                for (size_t i = 0; i < 3; ++i) {
                    if (const std::string part = component(parts, i); !part.empty())
                        street += (street.empty() ? "" : ", ") + part;
                }
            }
            take(FieldStreet, street);
            const int32_t fields[] = {FieldCity, FieldState, FieldZipCode, FieldCountry};
            for (size_t i = 0; i < 4; ++i)
                take(fields[i], component(parts, first + 1 + i));
        } else if (VCardNameIs(property, "TEL")) {
            std::string number = VCardTextValue(property);
            // vCard 4.0 may give the number as a URI, so "tel:555" is stored as "555".
            if (number.size() >= 4 &&
                host::CompareNoCase1252(std::string_view(number).substr(0, 4), "tel:") == 0)
                number.erase(0, 4);
            const bool cell = VCardHasType(property, "CELL");
            const bool fax = VCardHasType(property, "FAX");
            // HOME and WORK count only for voice numbers, so a number marked WORK and FAX goes to
            // the fax field alone. One marked both HOME and WORK fills both phones, and one with
            // none of the four types is not stored.
            const bool voice = !cell && !fax && !VCardHasType(property, "PAGER");
            if (cell)
                take(FieldMobile, number);
            if (fax)
                take(FieldFax, number);
            if (voice && VCardHasType(property, "HOME"))
                take(FieldPhone1, number);
            if (voice && VCardHasType(property, "WORK"))
                take(FieldPhone2, number);
        } else if (VCardNameIs(property, "EMAIL")) {
            // This bypasses take, since a later address may replace an earlier one. The start
            // value of 102 lets an unmarked address (101) in; one with preference 1 then replaces
            // it, and a second with 1 fails the strict comparison.
            if (const int32_t preference = VCardPreference(property); preference < emailPreference) {
                emailPreference = preference;
                SlotOf(FieldEMail).value = VCardTextValue(property);
            }
        } else if (VCardNameIs(property, "PHOTO")) {
            take(FieldImage, VCardBinaryValue(property));
        }
    }
    // Runs after the loop because FN may precede N, and because TakeFormattedName compares FN with
    // the company, which must have been read by then.
    if (SlotOf(FieldLastName).value.empty() && SlotOf(FieldFirstName).value.empty())
        TakeFormattedName();
}

void VCardRecord::TakeFormattedName() {
    const auto formatted = std::find_if(properties_.begin(), properties_.end(),
                                        [](const VCardProperty& p) { return VCardNameIs(p, "FN"); });
    if (formatted == properties_.end())
        return;
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::string name = VCardTextValue(*formatted);
    const size_t end = name.find_last_not_of(kBlanks);
    if (end == std::string::npos)
        return;
    const size_t start = name.find_first_not_of(kBlanks);
    const std::string_view whole = std::string_view(name).substr(start, end + 1 - start);
    // A company's card names the company there.
    if (host::EqualNoCase1252(whole, SlotOf(FieldCompany).value))
        return;
    // For "Mary Ann  Smith" the gap is the second of the two blanks: what follows is the last
    // name, and searching back from it past both blanks leaves "Mary Ann". A single word becomes
    // the last name. The trimmed text starts with a nonblank, so the backward search always finds
    // one.
    const size_t gap = whole.find_last_of(kBlanks);
    if (gap == std::string_view::npos) {
        SlotOf(FieldLastName).value = whole;
        return;
    }
    SlotOf(FieldLastName).value = whole.substr(gap + 1);
    SlotOf(FieldFirstName).value = whole.substr(0, whole.find_last_not_of(kBlanks, gap) + 1);
}
