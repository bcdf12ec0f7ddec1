#include "dbengine/field_table.h"

#include "platform/strings.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct BuiltInField {
    const char* name;
    int32_t maxLength;
    int32_t list1, list2, list3, list4, list6, list7, list8;
    int32_t control, caption;
};

constexpr BuiltInField kBuiltIn[kFieldCount] = {
    {"Date", 10, 1, 1, 1, 1, 1, 1, 0, 1317, 0},
    {"Salutation", 25, 2, 2, 2, 2, 2, 2, 0, 1318, 0},
    {"FirstName", 30, 3, 3, 3, 3, 3, 3, 0, 1319, 0},
    {"LastName", 30, 4, 4, 4, 4, 4, 4, 0, 1320, 0},
    {"Title", 60, 5, 5, 5, 5, 5, 5, 0, 1321, 0},
    {"Company", 60, 6, 6, 6, 6, 6, 6, 0, 1322, 0},
    {"Street", 100, 7, 7, 7, 7, 7, 7, 0, 1323, 0},
    {"City", 32, 8, 8, 8, 8, 8, 8, 0, 1324, 0},
    {"State", 4, 9, 9, 9, 9, 9, 9, 0, 1325, 0},
    {"ZipCode", 13, 10, 10, 10, 10, 10, 10, 0, 1326, 0},
    {"Country", 32, 11, 11, 11, 11, 11, 11, 0, 1327, 0},
    {"Phone1", 30, 12, 12, 12, 12, 12, 12, 0, 1328, 0},
    {"Phone2", 30, 13, 13, 13, 13, 13, 13, 0, 1329, 0},
    {"Mobile", 30, 14, 14, 14, 14, 14, 14, 0, 1330, 0},
    {"Fax", 30, 15, 15, 15, 15, 15, 15, 0, 1331, 0},
    {"WWW", 100, 16, 16, 16, 16, 16, 16, 0, 1332, 0},
    {"EMail", 100, 17, 17, 17, 17, 17, 17, 0, 1333, 0},
    {"ImagePath", 255, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"UserField1", 100, 18, 18, 18, 18, 18, 18, 1, 1629, 1623},
    {"UserField2", 100, 19, 19, 19, 19, 19, 19, 2, 1630, 1624},
    {"UserField3", 255, 20, 20, 20, 20, 20, 20, 3, 1631, 1625},
    {"UserField4", 255, 21, 21, 21, 21, 21, 21, 4, 1092, 1626},
    {"UserField5", 100, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"UserField6", 100, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"Notes", 12, 0, 0, 22, 22, 22, 22, 0, 1500, 0},
    {"Image", 12, 0, 0, 23, 23, 0, 0, 0, 1621, 0},
    {"DeliveryPoint", 2, 0, 22, 24, 0, 23, 23, 0, 0, 0},
    {"Categories", 12, 0, 0, 0, 0, 24, 24, 0, 0, 0},
};

std::array<FieldDescriptor, kFieldCount + 1> MakeTable() {
    std::array<FieldDescriptor, kFieldCount + 1> table{};
    for (int32_t id = 1; id <= kFieldCount; ++id) {
        const BuiltInField& b = kBuiltIn[id - 1];
        FieldDescriptor& d = table[size_t(id)];
        d.listPos1 = b.list1;
        d.listPos2 = b.list2;
        d.listPos3 = b.list3;
        d.listPos4 = b.list4;
        d.listPos6 = b.list6;
        d.listPos7 = b.list7;
        d.listPos8 = b.list8;
        d.controlId = b.control;
        d.captionId = b.caption;
        d.fieldId = id;
        d.maxLength = b.maxLength;
        StrCopyBounded(d.name, b.name, sizeof d.name);
    }
    return table;
}

std::array<FieldDescriptor, kFieldCount + 1>& Table() {
    static std::array<FieldDescriptor, kFieldCount + 1> table = MakeTable();
    return table;
}

bool InTable(int32_t id) { return id >= 1 && id <= kFieldCount; }

bool IsNamedUserField(int32_t id) { return id >= FieldUserField1 && id <= FieldUserField4; }

// The position of a field in a list, for every kind; 0 when absent.
int32_t PositionInList(int32_t id, int32_t kind) {
    if (!InTable(id))
        return 0;
    const FieldDescriptor& d = Table()[size_t(id)];
    switch (kind) {
    case FieldListAll: return id;
    case FieldListForm: return d.listPos1;
    case FieldListSort: return d.listPos2;
    case FieldListMenu: return d.listPos3;
    case FieldListOrder: return d.listPos4;
    case FieldListControls: {
        if (d.controlId == 0)
            return 0;
        int32_t position = 0;
        for (int32_t i = 1; i <= id; ++i)
            position += Table()[size_t(i)].controlId != 0 ? 1 : 0;
        return position;
    }
    case FieldListImport: return d.listPos6;
    case FieldListExport: return d.listPos7;
    case FieldListUserFields: return d.listPos8;
    default: return 0;
    }
}

}  // namespace

const FieldDescriptor* FieldDescriptorOf(int32_t id) { return InTable(id) ? &Table()[size_t(id)] : nullptr; }

int32_t FieldListCount(int32_t kind) {
    int32_t count = 0;
    for (int32_t id = 1; id <= kFieldCount; ++id)
        count += PositionInList(id, kind) != 0 ? 1 : 0;
    return count;
}

int32_t FieldAtListPos(int32_t position, int32_t kind) {
    if (position < 1)
        return 0;
    for (int32_t id = 1; id <= kFieldCount; ++id) {
        if (PositionInList(id, kind) == position)
            return id;
    }
    return 0;
}

int32_t FieldListPos(int32_t id, int32_t kind) {
    switch (kind) {
    case FieldListAll:
    case FieldListForm:
    case FieldListSort:
    case FieldListOrder:
    case FieldListUserFields: return PositionInList(std::abs(id), kind);
    default: return 0;
    }
}

int32_t FieldSlotAtListPos(int32_t position, int32_t kind) { return FieldAtListPos(position, kind); }

int32_t FieldComboIndex(int32_t id, int32_t leadingItems, int32_t kind) {
    if (id == kNoFieldChoice)
        return -1;
    const int32_t position = PositionInList(id, kind);
    return position == 0 ? 0 : position + leadingItems - 1;
}

int32_t FieldFromComboIndex(int32_t index, int32_t leadingItems, int32_t kind) {
    if (index < leadingItems)
        return -1;
    return FieldAtListPos(index - leadingItems + 1, kind);
}

int32_t FieldOfControl(int32_t controlId) {
    if (controlId == 0 || controlId == -1)
        return -1;
    for (int32_t id = 1; id <= kFieldCount; ++id) {
        if (Table()[size_t(id)].controlId == controlId)
            return id;
    }
    return -1;
}

void ConvertFieldOrder(int32_t* ids, int32_t count, int32_t* order, int32_t direction) {
    if (direction == FieldOrderToList) {
        for (int32_t place = 1; place <= count; ++place) {
            ids[place - 1] = 0;
            for (int32_t id = 1; id <= kFieldCount; ++id) {
                if (std::abs(order[id - 1]) == place) {
                    ids[place - 1] = order[id - 1] < 0 ? -id : id;
                    break;
                }
            }
        }
        return;
    }
    for (int32_t place = 1; place <= count; ++place) {
        const int32_t id = std::abs(ids[place - 1]);
        if (InTable(id))
            order[id - 1] = ids[place - 1] < 0 ? -place : place;
    }
}

void FieldName(int32_t id, char* buffer, NumberUnnamed numberUnnamed, InBrackets brackets) {
    buffer[0] = '\0';
    if (id == -1)
        return;
    if (!InTable(id)) {
        std::strcpy(buffer, "???");
        return;
    }
    char name[32];
    StrCopyBounded(name, Table()[size_t(id)].name, sizeof name);
    if (numberUnnamed == NumberUnnamed::kYes && IsNamedUserField(id) &&
        std::strcmp(name, kUnnamedUserField) == 0)
        std::snprintf(name, sizeof name, "UserField%d", int(id - FieldUserField1 + 1));
    std::snprintf(buffer, size_t(kFieldNameBufferSize), brackets == InBrackets::kYes ? "[%s]" : "%s", name);
}

void FieldNameToBuffer(int32_t id, char* buffer, bool userNames) {
    buffer[0] = '\0';
    if (id == -1)
        return;
    if (!InTable(id)) {
        std::strcpy(buffer, "???");
        return;
    }
    const char* name = Table()[size_t(id)].name;
    if (!IsNamedUserField(id)) {
        StrCopyBounded(buffer, name, 32);
    } else if (!userNames) {
        std::snprintf(buffer, size_t(kFieldNameBufferSize), "UserField%d", int(id - FieldUserField1 + 1));
    } else if (std::strcmp(name, kUnnamedUserField) != 0) {
        StrCopyBounded(buffer, name, 32);
    }
}

void SetFieldName(int32_t id, const char* name) {
    if (InTable(id))
        StrCopyBounded(Table()[size_t(id)].name, name ? name : "", sizeof(FieldDescriptor::name));
}

void LoadUserFieldNames(const char (*names)[32]) {
    for (int32_t id = FieldUserField1; id <= FieldUserField4; ++id) {
        char name[32] = {};
        if (names)
            StrCopyBounded(name, names[id - 1], sizeof name);
        SetFieldName(id, name[0] ? name : kUnnamedUserField);
    }
}

int32_t FieldMaxLength(int32_t id) { return InTable(id) ? Table()[size_t(id)].maxLength : 0; }

char* ReturnAddressValue(int32_t id) { return InTable(id) ? Table()[size_t(id)].returnAddress : nullptr; }
