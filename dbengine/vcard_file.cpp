#include "dbengine/vcard_file.h"

#include "dbengine/field_table.h"
#include "dbengine/text_decoder.h"
#include "host/cp1252.h"
#include "platform/strings.h"

#include <cstring>
#include <string_view>

namespace {

constexpr int32_t kUserFieldCount = 4;
// A line outside a card longer than this is a BEGIN line only when blanks
// follow the word.
constexpr size_t kLongestPassedLine = 4096;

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

void CVCardFile::Load(FileHandle file, int32_t limit) {
    current_.reset();
    currentIndex_ = -1;
    currentText_.clear();
    count_ = 0;
    readError_ = 0;
    text_.reset();
    // UTF-16 reads as UTF-8, like any other card; the values say their own
    // character set.
    if (file != kInvalidFileHandle)
        text_.emplace(file, DecodeTo::Utf8);
    Rewind();
    while (count_ < limit && NextCard(nullptr))
        ++count_;
    next_ = count_;
}

void CVCardFile::Rewind() {
    if (text_)
        text_->Rewind();
    window_.clear();
    lineStart_ = lineNext_ = cardStart_ = 0;
    open_ = ended_ = false;
    textError_ = 0;
    next_ = 0;
}

bool CVCardFile::Pull() {
    if (ended_ || !text_) {
        ended_ = true;
        return false;
    }
    // The text read before a failure comes with it.
    const int32_t code = text_->Next(&piece_);
    window_.append(piece_);
    if (code != 0 || piece_.empty()) {
        ended_ = true;
        textError_ = code;
        if (readError_ == 0)
            readError_ = code;
    }
    return !piece_.empty();
}

bool CVCardFile::NextLine(std::string_view* line) {
    // Nothing before the open card, or before this line when no card is
    // open, is looked at again.
    const size_t keep = open_ ? cardStart_ : lineNext_;
    if (keep > 0 && keep >= window_.size() / 2) {
        window_.erase(0, keep);
        lineNext_ -= keep;
        if (open_)
            cardStart_ = 0;
    }
    const size_t start = lineNext_;
    size_t searched = start;
    bool skipping = false;
    for (;;) {
        const size_t end = VCardLineEnd(window_, searched);
        // Complete once the bytes that may belong to its line end are in.
        if (end < window_.size() && (end + 3 <= window_.size() || ended_)) {
            lineStart_ = start;
            lineNext_ = VCardNextLine(window_, end);
            *line = skipping ? std::string_view() : std::string_view(window_).substr(start, end - start);
            return true;
        }
        searched = end;
        // Outside a card only a BEGIN line counts: a longer line (the zeros
        // of a damaged or sparse file) is passed over without being kept.
        if (!open_ && !skipping && end - start > kLongestPassedLine &&
            !IsLine(std::string_view(window_).substr(start, end - start), "BEGIN:VCARD"))
            skipping = true;
        if (skipping) {
            window_.erase(start, searched - start);
            searched = start;
        }
        if (Pull() || searched < window_.size())
            continue;
        if (start == window_.size())
            return false;
        // The last line, without a line end.
        lineStart_ = start;
        lineNext_ = window_.size();
        *line = skipping ? std::string_view() : std::string_view(window_).substr(start);
        return true;
    }
}

bool CVCardFile::NextCard(std::string* card) {
    const auto take = [&](size_t end) {
        if (card)
            card->assign(window_, cardStart_, end - cardStart_);
    };
    std::string_view line;
    while (NextLine(&line)) {
        if (IsLine(line, "BEGIN:VCARD")) {
            // A card whose END line was lost (files joined by hand) ends
            // where the next one begins.
            const bool ends = open_;
            if (ends)
                take(lineStart_);
            open_ = true;
            cardStart_ = lineNext_;
            if (ends)
                return true;
        } else if (open_ && IsLine(line, "END:VCARD")) {
            take(lineStart_);
            open_ = false;
            return true;
        }
    }
    // A last card without its END line (some programs write none) runs to
    // the end of the file; one that a read error cut short is no card.
    const bool last = open_ && textError_ == 0;
    if (last)
        take(window_.size());
    open_ = false;
    return last;
}

int32_t CVCardFile::SelectCard(int32_t n) {
    if (n < 0 || n >= count_)
        return 1;
    if (n != currentIndex_) {
        if (n < next_)
            Rewind();
        std::string card;
        for (; next_ <= n; ++next_) {
            if (!NextCard(next_ == n ? &card : nullptr))
                return 1;
        }
        currentText_ = std::move(card);
        currentIndex_ = n;
    }
    current_ = std::make_unique<VCardRecord>();
    current_->ReadCard(currentText_, UndeclaredCharset(text_->Decoder()));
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
