// Laying out the text chains of the frame table through the text engine.
#include "docmodel/curr_page.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/labels_doc.h"
#include "text/frame_text_parts.h"
#include "text/text_manager.h"

namespace {

bool AtOrAfter(const TextPosition& end, const TextPosition& position) {
    return end.paragraph > position.paragraph ||
           (end.paragraph == position.paragraph && end.offset >= position.offset);
}

}  // namespace

bool CFrameTable::ReflowFrame(uint16_t id) {
    FrameEntry entry;
    if (!document_ || GetEntry(id, &entry) < 0)
        return false;
    CFrame* frame = entry.head.Has(kEntryLoaded) ? FrameOf(entry.head) : nullptr;
    const bool loadedForCall = frame == nullptr;
    if (!frame && !(frame = LoadFrame(id, 0)))
        return false;
    CStoryTable* stories = document_->StoryTable();
    CTextManager* engine = stories->TextManager();
    stories->LoadEntry(entry.storyId, 0);
    Rect area;
    GetFrameTextRect(*frame, &area);
    engine->SetFrameRect(area);
    // A box marked for relayout takes its contour from the frames above it
    // as they lie now, not as they lay when it was marked: a frame deleted
    // since, or now below it, no longer keeps the text out of its place. A
    // box off the spread keeps the contour it was last shown with.
    if ((entry.head.flags & kFrameRelayout) && entry.type == kFrameText &&
        document_->CurrPage()->IndexOfFrame(frame) >= 0)
        BuildWrapOutline(*frame);
    engine->LoadWrapOutlineOf(*frame);
    TextPosition start, end;
    GetChainRange(id, &start, &end);
    // A chain frame begins right after the last character of the one before.
    const int32_t offset = entry.previous == 0 ? 0 : start.offset + 1;
    engine->LayoutFrame(entry.previous == 0 ? 0 : start.paragraph, offset, &end, frame);
    if (loadedForCall)
        UnloadEntry(id);
    return SetTextEnd(id, end);
}

uint16_t CFrameTable::FindFramePosition(uint16_t id, const TextPosition& position) {
    if (IndexOfId(id) < 0)
        return 0;
    uint16_t last = 0;
    for (uint16_t at = FirstChainFrame(id, false, 0); at != 0; at = NextInChain(true, at, 0)) {
        FrameEntry entry;
        GetEntry(at, &entry);
        if (entry.head.flags & kFrameRelayout) {
            ReflowFrame(at);
            GetEntry(at, &entry);
        }
        if (AtOrAfter(entry.textEnd, position))
            return at;
        last = at;
    }
    return last;
}

bool CFrameTable::ReflowPending(bool all) {
    if (!document_)
        return false;
    CStoryTable* stories = document_->StoryTable();
    bool result = false;
    if (all) {
        CCurrPage* page = document_->CurrPage();
        int32_t index = 0;
        while (CFrame* frame = page->NextTextFrame(&index)) {
            const uint16_t id = frame->ident.frameId;
            uint16_t start = FirstChainFrame(id, true, 0);
            if (start == 0)
                start = id;
            stories->LoadEntry(frame->ident.storyId, kEntryHeld);
            for (uint16_t at = start; at != 0; at = NextInChain(true, at, 0)) {
                result = ReflowFrame(at);
                if (at == id)
                    break;
            }
        }
        return result;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        const FrameEntry entry = EntryAt(i);
        if (entry.type != kFrameText || !entry.head.Has(kEntryHeld) || !(entry.head.flags & kFrameRelayout))
            continue;
        const uint16_t start = FirstChainFrame(entry.head.id, true, 0);
        stories->LoadEntry(entry.storyId, kEntryHeld);
        for (uint16_t at = start; at != 0; at = NextInChain(true, at, 2)) {
            result = ReflowFrame(at);
            if (at != start && !result)
                break;
        }
    }
    return result;
}

void CFrameTable::SetCounterIndexAll(int32_t index) {
    for (int32_t i = 0; i < Count(); ++i) {
        const uint16_t id = IdAt(i);
        CFrame* frame = GetLoadedFrame(id);
        const bool loadedForCall = frame == nullptr;
        if (!frame && !(frame = LoadFrame(id, 0)))
            continue;
        frame->SetCounterIndex(index);
        if (loadedForCall)
            UnloadEntry(id);
    }
}
