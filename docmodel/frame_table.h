#pragma once
// The register of every frame of a label document, loaded or not: a swap
// table whose entries are FrameEntry records and whose data are frame
// objects. A frame that is not in memory lives as its frame record in the
// swap file and is rebuilt by the factory when it is loaded. The table is
// the only place where frames are made and deleted; it gathers the frames
// of the shown spread for the current-page manager, keeps the text chains
// of text boxes, and writes the frames section of the document.
#include "docmodel/frame.h"
#include "docmodel/frame_entry.h"
#include "docmodel/swap_table.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CLabelsDoc;

// Limits of one spread as the frame table gathers it.
constexpr int32_t kSlotsPerPage = 150;
constexpr int32_t kMaxGatheredGroups = 300;

class CFrameTable : public CSwapTable {
public:
    CFrameTable(CLabelsDoc* document, CSwapFile* swap);
    ~CFrameTable() override;

    // The frame class of a kind; none for a kind without a class.
    static std::unique_ptr<CFrame> NewFrameOfType(int16_t type);

    // ---- factory and lookup ----
    // A new frame of the kind; message 426 and none for a kind without a
    // class. With addEntry the table takes it (none when that fails);
    // without, it is the caller's until AddEntryFor.
    CFrame* CreateFrame(int16_t type, bool addEntry);
    bool AddEntryFor(CFrame* frame);
    CFrame* LoadFrame(uint16_t id, uint8_t mode);
    CFrame* GetLoadedFrame(uint16_t id) const;
    using CSwapTable::GetEntry;
    // The index, or -1 (with a zeroed entry).
    int32_t GetEntry(uint16_t id, FrameEntry* out) const;
    int32_t SetEntry(uint16_t id, const FrameEntry& entry);
    // The index of the entry with that id, -1.
    int32_t IndexOfId(uint16_t id) const;
    FrameEntry EntryAt(int32_t index) const;
    void PutEntryAt(int32_t index, const FrameEntry& entry);
    // The index of the frame's entry, -1; a loaded entry holding another
    // object shows the " Error FindFrame inFrame != FAFRAME" check.
    int32_t FindFrame(const CFrame* frame);
    void SetPagePlacement(CFrame* frame, int32_t pageId, uint8_t placement);
    void SetPinned(CFrame* frame, bool pinned);
    // Begins a change of the frame that no edit of it makes (a redraw,
    // merged data shown anew): a frame an undo step keeps pinned keeps the
    // state from before its edit, which Undo goes back to.
    void BeginChangeKeepingUndo(CFrame* frame);
    // False after message 427 when the frame has no entry; none is done.
    bool DeleteFrame(CFrame* frame);

    // ---- spread ----
    int32_t RegisterPasteboardFrames();
    void CollectSpread(const int32_t pageIds[2], const Point offsets[2], uint8_t placement, bool held);
    void CompactSpreadSlots();
    int32_t FillZOrderList(CFrame** list, int32_t capacity, bool bySpreadOrder) const;
    int32_t CopyGroupList(CFrame** list, int32_t capacity, int32_t start) const;
    int32_t UnloadAllOffSpread();
    // The frame to show: held or on the pasteboard as it is; on a page that
    // is not shown after the document went there.
    CFrame* GetShownFrame(uint16_t id);
    int32_t SideCount(int32_t side) const { return sideCount_[side]; }
    CFrame* SideSlot(int32_t side, int32_t slot) const { return slots_[side][slot]; }
    int32_t GatheredGroupCount() const { return int32_t(groups_.size()); }

    // ---- text chains (by frame id) ----
    bool IsChained(const CFrame* frame);
    void Unlink(CFrame* frame);
    uint16_t NewStoryForFrame(CFrame* frame, bool held);
    void LinkAfter(uint16_t afterId, CFrame* frame);
    void LinkTo(CFrame* frame, uint16_t targetId);
    // Mode 2 passes over frames not held by the spread; mode 1 answers 0
    // for a frame found that is not held.
    uint16_t NextInChain(bool forward, uint16_t id, int32_t mode);
    uint16_t FirstChainFrame(uint16_t id, bool onlyMarked, int32_t mode);
    CFrame* FirstShownFrameOfStory(uint16_t id);
    CFrame* FrameShowingEnd(CFrame* frame);
    // True when the position changed (the next frame is then marked).
    bool SetTextEnd(uint16_t id, const TextPosition& end);
    void GetChainRange(uint16_t id, TextPosition* start, TextPosition* end);
    void MarkForRelayout(uint16_t id);
    void SetStoryId(uint16_t id, uint16_t storyId);
    void MarkStoryForRelayout(bool spreadOnly, uint16_t storyId);
    void ReplaceStoryId(uint16_t oldId, uint16_t newId);
    int32_t GetSelection(uint16_t id, int32_t which, int32_t* offset, uint16_t* paragraph);
    int32_t SetSelection(uint16_t id, int32_t which, int32_t offset, uint16_t paragraph);
    void SetHighlightShown(CFrame* frame, bool shown);
    void SetStoryHighlightShown(CFrame* frame, bool shown);
    bool IsHighlightShown(CFrame* frame);
    // Marks the rest of the chain for relayout and redraws the spread: at
    // once unless the text tool is current with no keys waiting, when the
    // next paint shows it.
    void InvalidateChainFrom(uint16_t id);
    // Lays the frame's part of its story out again, right after where the
    // previous frame of its chain ends (a frame loaded for the call is put
    // back). True when its text end moved, which marks the next frame.
    bool ReflowFrame(uint16_t id);
    // The frame of the id's chain whose text holds the position: the first
    // whose end lies at or after it (frames marked are laid out first), the
    // last one past all ends; 0 for an id not in the table.
    uint16_t FindFramePosition(uint16_t id, const TextPosition& position);
    // Lays out the text chains that wait for it: with all, every text box
    // of the spread from the earliest marked frame of its chain; otherwise
    // the marked frames held by the spread and what follows them while
    // their ends move. The result of the last reflow.
    bool ReflowPending(bool all);

    // Every frame of the document, loaded or not, numbers its counters
    // from the index (a frame loaded for the call is put back).
    void SetCounterIndexAll(int32_t index);

    // ---- document ----
    // The frames section at the position (-1: the current one): every frame
    // record, then the table block (TableEntry tells where). 0, or the sum
    // of the failures: a frame that cannot be written fails the save.
    int32_t SaveFrames(FileHandle file, int32_t position);

    // ---- swap table ----
    void FreeData(SwapEntry* entry) override;
    int32_t UnloadCursor() override;
    int32_t ClearHeld() override;

    CLabelsDoc* Document() const { return document_; }
    CFrame* FrameOf(const SwapEntry& entry) const { return static_cast<CFrame*>(DataOf(entry.data)); }
    uint8_t TypeAt(int32_t index) const;

protected:
    bool EntriesAreSound() const override;

private:
    friend class CFrameElementIO;
    bool IsHeldAt(int32_t index) const;
    // Marks a frame for relayout and, when it is loaded, begins its change.
    void MarkAndBegin(uint16_t id);
    // Brings the records of an older document into the current layout.
    int32_t UpgradeRecords(int32_t version);
    void PlaceInSlot(int32_t side, CFrame* frame, int32_t wanted);

    CLabelsDoc* document_;
    std::array<std::array<CFrame*, kSlotsPerPage>, 2> slots_{};
    std::array<int32_t, 2> sideCount_{};
    std::vector<CFrame*> groups_;
};
