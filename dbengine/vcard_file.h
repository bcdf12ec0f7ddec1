#pragma once
// A vCard file being imported: read a piece at a time (8-bit text, or
// UTF-8 or UTF-16 as its first bytes tell), its cards counted, any card
// made the current one and its field values, user-field captions and
// category names handed out. Only the card being read is held, so a file
// of any size is read in little memory; a card before the current one is
// found by reading the file from its start again. The file handle is the
// caller's and stays open while cards are read.
#include "dbengine/text_decoder.h"
#include "dbengine/vcard_record.h"
#include "platform/file_functions.h"
#include "platform/mem_handle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CVCardFile {
public:
    CVCardFile() = default;
    CVCardFile(const CVCardFile&) = delete;
    CVCardFile& operator=(const CVCardFile&) = delete;

    // Counts the file's cards, no more than limit of them: the file is read
    // no further than the last one counted. No card is current afterwards.
    void Load(FileHandle file, int32_t limit = INT32_MAX);
    // The cards: from a BEGIN:VCARD line to its END:VCARD line, or, when
    // the END line is missing, to the next BEGIN:VCARD or the file's end;
    // not the card a read error cut short.
    int32_t CountCards() const { return count_; }
    // The read error that ended the cards, 0 while none has.
    int32_t ReadError() const { return readError_; }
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
    void Rewind();
    // More of the text into the window; false at its end.
    bool Pull();
    // The next line of the text, its start in lineStart_; false at the end.
    bool NextLine(std::string_view* line);
    // The text of the next card into card (when not null); false when
    // there is none.
    bool NextCard(std::string* card);

    std::optional<TextFileDecoder> text_;
    std::string piece_;
    // The text from the open card's start, or else from the line being
    // read, on; offsets below are the window's.
    std::string window_;
    size_t lineStart_ = 0;
    size_t lineNext_ = 0;
    bool open_ = false;
    size_t cardStart_ = 0;
    bool ended_ = false;
    // The error that ended this reading of the text, and the first one met.
    int32_t textError_ = 0;
    int32_t readError_ = 0;
    int32_t count_ = 0;
    // The card the next NextCard gives.
    int32_t next_ = 0;
    int32_t currentIndex_ = -1;
    std::string currentText_;
    std::unique_ptr<VCardRecord> current_;
};
