#include "docmodel/merge_field_texts.h"

#include "dbengine/db_record.h"
#include "dbengine/field_table.h"
#include "dbengine/merge_readers.h"
#include "dbengine/open_database_table.h"
#include "platform/numbering.h"

#include <cstring>

namespace {

constexpr int16_t kZipField = 10;
constexpr int16_t kNotesField = 25;
constexpr int16_t kZipWithPointField = 100;
constexpr int16_t kDeliveryPointField = 27;
constexpr size_t kNotesBarcodeLimit = 254;

std::string Placeholder(int16_t fieldId, bool barcode) {
    char name[kFieldNameBufferSize] = {};
    FieldName(fieldId, name, NumberUnnamed::kNo, InBrackets::kYes);
    std::string text = name;
    if (barcode && !text.empty()) {
        text[0] = ' ';
        text = "[Barcoded" + text;
    }
    return text;
}

std::string MergeText(int16_t fieldId, bool printing) {
    char text[kFieldTextBufferSize] = {};
    MergeFieldText(fieldId, text, printing);
    return text;
}

}  // namespace

namespace {

ZipFormatReader zipFormatReader = nullptr;

}  // namespace

void SetZipFormatReader(ZipFormatReader reader) { zipFormatReader = reader; }

std::optional<int32_t> CurrentZipFormat() {
    OpenDatabaseTable& table = OpenDatabases();
    if (table.returnAddress)
        return std::nullopt;
    const uint8_t noMerge = table.noMerge;
    table.noMerge = 0;
    CDBDocument* document = CurrentDatabase();
    table.noMerge = noMerge;
    if (!document)
        return std::nullopt;
    return zipFormatReader ? zipFormatReader(document) : 0;
}

std::string DataFieldText(int16_t fieldId, bool barcode, bool wantData, bool printing,
                          std::optional<int32_t> zipFormat) {
    if (!wantData)
        return Placeholder(fieldId, barcode);
    std::string text = MergeText(fieldId, printing);
    if (fieldId == kZipField && zipFormat && *zipFormat == 0) {
        char digits[kFieldTextBufferSize] = {};
        KeepDigits(text.c_str(), digits, -1);
        text = digits;
    }
    return text;
}

std::string NotesBarcodeText(bool barcode, bool wantData) {
    if (!wantData)
        return Placeholder(kNotesField, barcode);
    MemHandle value = MergeFieldValue(kNotesField);
    if (!value)
        return {};
    const auto* bytes = static_cast<const char*>(value->data);
    const size_t size = MemHandleSize(value);
    size_t n = 0;
    while (n < size && n < kNotesBarcodeLimit && bytes[n] != '\0' && bytes[n] != '\n' && bytes[n] != '\r')
        ++n;
    std::string text(bytes, n);
    MemHandleFree(&value);
    return text;
}

std::array<std::string, kAddressFields> AddressFieldTexts(bool wantData, bool printing) {
    std::array<std::string, kAddressFields> texts;
    for (int32_t i = 0; i < kAddressFields; ++i) {
        const int16_t id = kAddressFieldIds[size_t(i)];
        std::string text = wantData ? MergeText(id, printing) : Placeholder(id, false);
        if (!text.empty())
            text += ' ';
        texts[size_t(i)] = text;
    }
    return texts;
}

std::string AddressZipData(bool wantData, bool printing) {
    if (!wantData)
        return kAddressZipPlaceholder;
    std::string zip = MergeText(kZipWithPointField, printing);
    if (zip.size() == 9)
        zip += MergeText(kDeliveryPointField, printing);
    return zip;
}
