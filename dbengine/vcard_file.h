#pragma once
// A vCard file being imported: loaded whole into memory (8-bit text, or
// UTF-8 or UTF-16 as its first bytes tell), its cards counted, any
// card made the current one and its field values, user-field captions and
// category names handed out. The file handle is the caller's.
#include "dbengine/vcard_record.h"
#include "platform/file_functions.h"
#include "platform/mem_handle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CVCardFile {
public:
    CVCardFile() = default;
    CVCardFile(const CVCardFile&) = delete;
    CVCardFile& operator=(const CVCardFile&) = delete;

    // Reads the whole file; 0 or the read error, which leaves no text and
    // no cards. No card is current afterwards.
    int32_t Load(FileHandle file);
    // The cards: from a BEGIN:VCARD line to its END:VCARD line, or, when
    // the END line is missing, to the next BEGIN:VCARD or the file's end.
    int32_t CountCards() const { return int32_t(cards_.size()); }
    // 1 when there is no card n (from 0); otherwise card n becomes the
    // current card: 0.
    int32_t SelectCard(int32_t n);
    const VCardRecord* CurrentCard() const { return current_.get(); }
    // A new handle with exactly the bytes of the field's value in the current
    // card; null without a current card, for a field without a slot and for
    // an empty value. The caller frees it.
    MemHandle GetCardText(int32_t id) const;
    // Names by field id - 1: each of user fields 1-4 takes its caption from
    // the first card, in file order, that gives one. The last card looked at
    // stays current.
    void GetUserFields(char (*names)[kVCardNameLength]);
    // The 14 category names of the current card (card 0 when none is): left
    // as they are when the card names none.
    void GetCategories(char (*names)[kVCardNameLength]);

private:
    struct CardSpan {
        size_t start = 0;
        size_t length = 0;
    };
    void FindCards();

    std::string text_;
    std::vector<CardSpan> cards_;
    std::unique_ptr<VCardRecord> current_;
};
