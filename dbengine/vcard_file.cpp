#include "dbengine/vcard_file.h"

#include "dbengine/field_table.h"
#include "dbengine/text_decoder.h"
#include "host/cp1252.h"
#include "platform/strings.h"

#include <cstring>
#include <string_view>

namespace {

constexpr int32_t kUserFieldCount = 4;

bool IsLine(std::string_view line, std::string_view wanted) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return line.size() == wanted.size() && host::CompareNoCase1252(line, wanted) == 0;
}

const VCardProperty* FirstProperty(const VCardRecord& card, std::string_view name) {
    for (const VCardProperty& property : card.Properties()) {
        if (VCardNameIs(property, name))
            return &property;
    }
    return nullptr;
}

}  // namespace

int32_t CVCardFile::Load(FileHandle file) {
    text_.clear();
    cards_.clear();
    current_.reset();
    int32_t length = 0;
    if (int32_t code = FileGetLength(file, &length); code != 0)
        return code;
    if (int32_t code = FileSeek(file, SeekFromStart, 0); code != 0)
        return code;
    std::string bytes(size_t(std::max(length, 0)), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        auto count = int32_t(bytes.size() - got);
        if (int32_t code = FileReadSome(file, &count, bytes.data() + got); code != 0)
            return code;
        if (count <= 0)
            break;
        got += size_t(count);
    }
    bytes.resize(got);
    // UTF-16 reads as UTF-8, like any other card; the values say their own
    // character set.
    text_ = DecodedText(std::move(bytes), DecodeTo::Utf8);
    FindCards();
    return 0;
}

void CVCardFile::FindCards() {
    const std::string_view text = text_;
    bool open = false;
    size_t cardStart = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = VCardLineEnd(text, start);
        const std::string_view line = text.substr(start, end - start);
        const size_t next = VCardNextLine(text, end);
        if (IsLine(line, "BEGIN:VCARD")) {
            // A card whose END line was lost (files joined by hand) ends
            // where the next one begins.
            if (open)
                cards_.push_back(CardSpan{cardStart, start - cardStart});
            open = true;
            cardStart = next;
        } else if (open && IsLine(line, "END:VCARD")) {
            cards_.push_back(CardSpan{cardStart, start - cardStart});
            open = false;
        }
        start = next;
    }
    // A last card without its END line (some programs write none) runs to
    // the end of the file.
    if (open)
        cards_.push_back(CardSpan{cardStart, text.size() - cardStart});
}

int32_t CVCardFile::SelectCard(int32_t n) {
    if (n < 0 || n >= CountCards())
        return 1;
    current_ = std::make_unique<VCardRecord>();
    const CardSpan& span = cards_[size_t(n)];
    current_->ReadCard(std::string_view(text_).substr(span.start, span.length));
    return 0;
}

MemHandle CVCardFile::GetCardText(int32_t id) const {
    if (!current_ || VCardSlotOfField(id) < 0)
        return nullptr;
    const std::string& value = current_->FieldValue(id);
    if (value.empty())
        return nullptr;
    MemHandle handle = MemHandleNew(uint32_t(value.size()));
    if (handle)
        std::memcpy(handle->data, value.data(), value.size());
    return handle;
}

void CVCardFile::GetUserFields(char (*names)[kVCardNameLength]) {
    if (SelectCard(0) != 0)
        return;
    bool found[kUserFieldCount] = {};
    int32_t missing = kUserFieldCount;
    for (int32_t card = 0; missing > 0 && card < CountCards(); ++card) {
        if (card > 0)
            SelectCard(card);
        for (int32_t n = 1; n <= kUserFieldCount; ++n) {
            if (found[n - 1])
                continue;
            const VCardProperty* property = FirstProperty(*current_, "USERFIELD" + std::to_string(n));
            if (!property)
                continue;
            const std::vector<std::string> captions = VCardNameParameters(*property);
            const int32_t id = FieldAtListPos(n, FieldListUserFields);
            if (captions.empty() || captions.front().empty() || id < 1 || id > kFieldCount)
                continue;
            StrCopyBounded(names[id - 1], captions.front().c_str(), kVCardNameLength);
            found[n - 1] = true;
            --missing;
        }
    }
}

void CVCardFile::GetCategories(char (*names)[kVCardNameLength]) {
    if (!current_ && SelectCard(0) != 0)
        return;
    const VCardProperty* property = FirstProperty(*current_, "CATEGORIES");
    if (!property)
        return;
    const std::vector<std::string> categories = VCardNameParameters(*property);
    if (categories.empty())
        return;
    for (size_t k = 0; k < 14; ++k)
        StrCopyBounded(names[k], k < categories.size() ? categories[k].c_str() : "", kVCardNameLength);
}
