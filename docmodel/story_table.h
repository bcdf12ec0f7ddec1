#pragma once
// The stories of a label document: a swap table whose entries' data are
// the stories' paragraph tables. The document's one text engine is
// attached to whichever story is being worked on: loading a story hands it
// the story's records, unloading a story takes the paragraphs back out to
// the swap file first.
#include "docmodel/paragraph_table.h"
#include "docmodel/swap_table.h"
#include "platform/mem_handle.h"

#include <memory>

class CLabelsDoc;
class CTextManager;

// The story is selected as a whole.
constexpr uint8_t kStorySelected = 0x20;

class CStoryTable : public CSwapTable {
public:
    CStoryTable(CLabelsDoc* document, CSwapFile* swap);
    ~CStoryTable() override;

    int32_t LoadCursor(uint8_t mode) override;
    int32_t UnloadCursor() override;
    // Stories with a flag of the mask keep their paragraph table in memory;
    // their paragraphs are stored all the same. The sum of the paragraph
    // results.
    int32_t UnloadAll(uint8_t keepMask) override;
    int32_t ClearHeld() override;
    void DiscardCursor() override;
    // A new story with one empty paragraph; its id, 0 on failure.
    uint16_t NewEntry(bool held) override;
    // One story as part of a record: uint16 paragraph count, then the
    // paragraphs with their heads. Read stories get new ids.
    int32_t ReadEntry(FileHandle file, uint16_t* id) override;
    int32_t WriteEntry(FileHandle file, uint16_t id) override;

    // Splits the text into paragraphs of the story (0: a new story, filled
    // with them; another: added at the engine's last edit position). 1 when
    // the story cannot be loaded, else 0.
    int32_t ImportText(MemHandle text, uint16_t id);
    // A new story with a copy of paragraphs first..last; 0 on failure.
    uint16_t CopyStoryRange(uint16_t id, int32_t first, int32_t last);
    bool IsStorySelected() const;
    void SetStorySelected(bool selected);

    // The stories section: each story's paragraphs and paragraph table,
    // then the story table block (TableEntry tells where).
    int32_t WriteStories(FileHandle file, int32_t position);

    CParagraphTable* Paragraphs() const;
    CTextManager* TextManager() const { return paragraphs_.get(); }
    CLabelsDoc* Document() const { return document_; }
    // Attaches the paragraph table to the story in the cursor; false when
    // its records make no table.
    bool AttachCursor();

private:
    std::unique_ptr<CTextManager> paragraphs_;
    CLabelsDoc* document_;
};
