#pragma once
// The 56-byte record of the frame table: the SwapEntry head, then what must
// be known of a frame without loading it (page, placement, kind) and, for
// text boxes, the chain through which one story flows. Little-endian, the
// same in memory and in the frames section of a document.
#include "docmodel/swap_entry.h"

#include <cstdint>

constexpr int32_t kFrameEntrySize = 56;

// Frame-table flags besides those of every swap table.
constexpr uint8_t kFramePinned = 0x10;        // stays loaded when the spread is left
constexpr uint8_t kFrameRelayout = 0x20;      // its text must be laid out again
constexpr uint8_t kFrameHighlight = 0x80;     // text boxes: a selection highlight is shown
constexpr uint8_t kFrameLoadedToSave = 0x80;  // pictures: loaded only for saving

// The placement of a frame taken off its page and kept only for Undo: no
// spread, print or document takes it.
constexpr uint8_t kPlacementDeleted = 3;

// A position in a story: paragraph index and character offset.
struct TextPosition {
    uint16_t paragraph = 0;
    int32_t offset = 0;
    friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

struct FrameEntry {
    SwapEntry head;
    int32_t pageId = 0;
    uint8_t placement = 0;
    uint8_t type = 0;
    uint16_t previous = 0;  // text chain, 0 none
    uint16_t next = 0;
    uint16_t storyId = 0;
    TextPosition textEnd;
    TextPosition selectionStart;
    TextPosition selectionEnd;
    uint16_t reserved[3] = {};  // at 34, 42 and 50
};

void WriteFrameEntry(const FrameEntry& entry, uint8_t* out);
FrameEntry ReadFrameEntry(const uint8_t* in);
