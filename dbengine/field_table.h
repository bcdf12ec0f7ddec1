#pragma once
// The process-wide table of the 28 address fields: names, maximum lengths,
// places in the field lists of forms, menus, import, export and reports,
// record-form controls, and each field's return-address value.
#include <cstdint>

enum FieldId : int32_t {
    FieldDate = 1,
    FieldSalutation = 2,
    FieldFirstName = 3,
    FieldLastName = 4,
    FieldTitle = 5,
    FieldCompany = 6,
    FieldStreet = 7,
    FieldCity = 8,
    FieldState = 9,
    FieldZipCode = 10,
    FieldCountry = 11,
    FieldPhone1 = 12,
    FieldPhone2 = 13,
    FieldMobile = 14,
    FieldFax = 15,
    FieldWWW = 16,
    FieldEMail = 17,
    FieldImagePath = 18,
    FieldUserField1 = 19,
    FieldUserField2 = 20,
    FieldUserField3 = 21,
    FieldUserField4 = 22,
    FieldUserField5 = 23,
    FieldUserField6 = 24,
    FieldNotes = 25,
    FieldImage = 26,
    FieldDeliveryPoint = 27,
    FieldCategories = 28,
};

constexpr int32_t kFieldCount = 28;
// The pseudo field of POSTNET barcodes: the ZIP code with its delivery-point digits.
constexpr int32_t kZipWithDeliveryPointField = 100;
// An unset field choice.
constexpr int32_t kNoFieldChoice = -1111;
// The name of a user field the database has not named.
constexpr const char* kUnnamedUserField = "..........";
// Room for any field name with brackets and its terminator.
constexpr int32_t kFieldNameBufferSize = 40;

// Selects a field list; any other value is an empty list.
enum FieldListKind : int32_t {
    FieldListAll = 0,         // all 28 by id
    FieldListForm = 1,        // record form, Find, Search, fast fill (21)
    FieldListSort = 2,        // list 1 and DeliveryPoint (22)
    FieldListMenu = 3,        // list 2, Notes and Image (24)
    FieldListOrder = 4,       // list 1, Notes and Image (23)
    FieldListControls = 5,    // the fields with a record-form control, by id (23)
    FieldListImport = 6,      // text import (24)
    FieldListExport = 7,      // text export and reports (24)
    FieldListUserFields = 8,  // UserField1-UserField4
};

struct FieldDescriptor {
    int32_t listPos1 = 0;  // positions, 0 = not in that list
    int32_t listPos4 = 0;
    int32_t listPos2 = 0;
    int32_t listPos3 = 0;
    int32_t listPos6 = 0;
    int32_t listPos7 = 0;
    int32_t listPos8 = 0;
    int32_t controlId = 0;
    int32_t captionId = 0;
    int32_t fieldId = 0;
    int32_t maxLength = 0;
    char name[32] = {};
    char returnAddress[256] = {};
};

// The descriptor of ids 1-28; null for any other value.
const FieldDescriptor* FieldDescriptorOf(int32_t id);
int32_t FieldListCount(int32_t kind);
// The id at a 1-based position of the list; 0 when there is none.
int32_t FieldAtListPos(int32_t position, int32_t kind);
// The position of |id| in lists 0, 1, 2, 4 and 8; 0 when absent and for
// the other lists.
int32_t FieldListPos(int32_t id, int32_t kind);
// The table slot (equal to the id) of the field at a position.
int32_t FieldSlotAtListPos(int32_t position, int32_t kind);
// position + leading - 1; -1 for the unset choice, 0 when not in the list.
int32_t FieldComboIndex(int32_t id, int32_t leadingItems, int32_t kind);
// The id at a combo index; -1 for one of the leading items.
int32_t FieldFromComboIndex(int32_t index, int32_t leadingItems, int32_t kind);
// The field of a record-form control; -1 for none.
int32_t FieldOfControl(int32_t controlId);

// Converts between ids in display order (negative = hidden) and an array
// of 28 words by id (1-based display position, negative = hidden).
enum FieldOrderDirection : int32_t {
    FieldOrderToArray = 0,
    FieldOrderToList = 1,
};
void ConvertFieldOrder(int32_t* ids, int32_t count, int32_t* order, int32_t direction);

// Whether an unnamed user field reads "UserField1"-"UserField4".
enum class NumberUnnamed : uint8_t { kNo, kYes };
// Whether the name is put in square brackets.
enum class InBrackets : uint8_t { kNo, kYes };

// The buffers take kFieldNameBufferSize bytes.
void FieldName(int32_t id, char* buffer, NumberUnnamed numberUnnamed, InBrackets brackets);
void FieldNameToBuffer(int32_t id, char* buffer, bool userNames);
void SetFieldName(int32_t id, const char* name);
// Names of UserField1-UserField4 from a database header's 28 user field
// names (by id); empty names and no names read as unnamed.
void LoadUserFieldNames(const char (*names)[32]);
int32_t FieldMaxLength(int32_t id);

// The stored return-address value of ids 1-28 (255 characters and a
// terminator), null for any other id. Read and set it through
// ReturnAddressFieldText.
char* ReturnAddressValue(int32_t id);
