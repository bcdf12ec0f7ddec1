#pragma once
// One vCard as the database's import and export see it: one value per
// supported property. For export the document fills it from a record and
// takes the card text (UTF-8, vCard 3.0); for import it is parsed from a
// card of a file. Values are held as the program's text (pictures as their
// bytes) and encoded only when the card is written.
#include "dbengine/vcard_property.h"
#include "platform/mem_handle.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int32_t kVCardSlotCount = 25;
constexpr int32_t kVCardNameLength = 32;

// The slot serving a field id; -1 for ImagePath, UserField5, UserField6 and
// ids outside the table.
int32_t VCardSlotOfField(int32_t id);

class VCardRecord {
public:
    VCardRecord();

    // 14 category names, and 28 field display names by field id - 1 (the
    // user fields' captions are taken from them).
    void SetCategoryNames(const char (*names)[kVCardNameLength]);
    void SetUserFieldNames(const char (*names)[kVCardNameLength]);
    // The value's bytes (null: empty); ids without a slot are ignored.
    void SetFieldValue(int32_t id, MemHandle value);
    // The card text, lines ended by CR LF.
    std::string WriteVCard() const;

    // Fills the slots from the text between a card's BEGIN and END lines,
    // reading values that name no set in the one given.
    void ReadCard(std::string_view text, DeclaredCharset undeclared = DeclaredCharset::None);
    // Empty for ids without a slot.
    const std::string& FieldValue(int32_t id) const;
    const std::vector<VCardProperty>& Properties() const { return properties_; }

private:
    struct Slot {
        std::string value;
        int32_t encoding = VCardPlain;  // what the value needs when written
    };
    const Slot& SlotOf(int32_t id) const;
    Slot& SlotOf(int32_t id);
    // The value in the card's character set (pictures as they are).
    std::string FileText(int32_t id) const;
    // A card without a name of its parts (vCard 4.0 asks only for the
    // formatted one): the last word of FN as the last name, the words
    // before it as the first name.
    void TakeFormattedName();
    void AppendUserFields(std::string* card) const;
    void AppendCategories(std::string* card) const;

    std::array<Slot, kVCardSlotCount> slots_;
    char fieldNames_[28][kVCardNameLength] = {};
    char categoryNames_[14][kVCardNameLength] = {};
    std::vector<VCardProperty> properties_;
};
