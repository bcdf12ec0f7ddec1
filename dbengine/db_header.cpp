#include "dbengine/db_header.h"

#include "dbengine/stored_bytes.h"

#include <algorithm>
#include <cstring>

namespace {

class HeaderWriter {
public:
    explicit HeaderWriter(uint8_t* bytes) : bytes_(bytes) {}
    void Word(int32_t value) {
        stored::PutBE32(bytes_ + at_, value);
        at_ += 4;
    }
    template <size_t N>
    void Words(const int32_t (&values)[N]) {
        for (int32_t v : values)
            Word(v);
    }
    void Magic(const char (&magic)[4]) {
        std::memcpy(bytes_ + at_, magic, 4);
        at_ += 4;
    }
    // A length byte and at most size - 1 characters; the rest of the slot
    // is zero.
    template <size_t N>
    void Text(const char (&text)[N]) {
        const size_t length = strnlen(text, N - 1);
        std::memset(bytes_ + at_, 0, N);
        bytes_[at_] = uint8_t(length);
        std::memcpy(bytes_ + at_ + 1, text, length);
        at_ += int32_t(N);
    }
    template <size_t N, size_t M>
    void Texts(const char (&texts)[N][M]) {
        for (const auto& t : texts)
            Text(t);
    }

private:
    uint8_t* bytes_;
    int32_t at_ = 0;
};

class HeaderReader {
public:
    explicit HeaderReader(const uint8_t* bytes) : bytes_(bytes) {}
    void Word(int32_t& value) {
        value = stored::GetBE32(bytes_ + at_);
        at_ += 4;
    }
    template <size_t N>
    void Words(int32_t (&values)[N]) {
        for (int32_t& v : values)
            Word(v);
    }
    void Magic(char (&magic)[4]) {
        std::memcpy(magic, bytes_ + at_, 4);
        at_ += 4;
    }
    // A length byte beyond the slot is cut to the slot.
    template <size_t N>
    void Text(char (&text)[N]) {
        const size_t length = std::min<size_t>(bytes_[at_], N - 1);
        std::memset(text, 0, N);
        std::memcpy(text, bytes_ + at_ + 1, length);
        at_ += int32_t(N);
    }
    template <size_t N, size_t M>
    void Texts(char (&texts)[N][M]) {
        for (auto& t : texts)
            Text(t);
    }

private:
    const uint8_t* bytes_;
    int32_t at_ = 0;
};

// One list of the fields in file order serves both directions.
template <typename Codec, typename Header>
void Fields(Codec& c, Header& h) {
    c.Word(h.damaged);
    c.Word(h.indexOutOfStep);
    c.Word(h.version);
    c.Magic(h.magic1);
    c.Magic(h.magic2);
    c.Word(h.totalRecords);
    c.Word(h.viewRecords);
    c.Word(h.deletedRecords);
    c.Word(h.emptyRecords);
    c.Word(h.currentRow);
    c.Word(h.discardIndex);
    c.Word(h.layoutMark);
    c.Words(h.reserved48);
    c.Word(h.dateFormat);
    c.Word(h.reserved64);
    c.Word(h.showAll);
    c.Words(h.categoryChoice);
    c.Word(h.browseFieldIndex);
    c.Word(h.browseField);
    c.Words(h.formOrder);
    c.Words(h.exportOrder);
    c.Words(h.reportOrder);
    c.Words(h.importOrder);
    c.Word(h.exportSeparator);
    c.Words(h.sortFields);
    c.Word(h.bulkMailLevel);
    c.Word(h.descending);
    c.Word(h.activeFilters);
    c.Word(h.queryField);
    c.Word(h.keySearchField);
    c.Word(h.queryOperator);
    c.Texts(h.findOneTexts);
    c.Texts(h.findAllTexts);
    c.Text(h.searchText);
    c.Text(h.queryText);
    c.Text(h.keySearchText);
    c.Texts(h.defaultData);
    c.Texts(h.userFieldNames);
    c.Texts(h.categoryNames);
    c.Word(h.alwaysFastFill);
    c.Words(h.optionWords);
}

}  // namespace

void EncodeDBHeader(const DBHeader& header, DBHeaderBytes* bytes) {
    DBHeader out = header;
    out.layoutMark = kDBHeaderLayoutMark;
    HeaderWriter writer(bytes->data());
    Fields(writer, out);
}

void DecodeDBHeader(const DBHeaderBytes& bytes, DBHeader* header) {
    HeaderReader reader(bytes.data());
    Fields(reader, *header);
}

int32_t WriteDBHeader(const DBHeader& header, FileHandle file) {
    DBHeaderBytes bytes;
    EncodeDBHeader(header, &bytes);
    return FileWrite(file, bytes.data(), kDBHeaderSize);
}

int32_t ReadDBHeader(DBHeader* header, FileHandle file) {
    DBHeaderBytes bytes;
    if (int32_t code = FileRead(file, bytes.data(), kDBHeaderSize); code != 0)
        return code;
    DecodeDBHeader(bytes, header);
    return 0;
}

int32_t BulkMailLeastRecords(int32_t level) { return level == 1 ? 500 : level == 2 ? 200 : 0; }
