// Searching the story being edited and replacing what was found.
#include "text/find_replace.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "platform/alerts.h"
#include "platform/mem_handle.h"
#include "text/find_replace_editing.h"
#include "text/frame_text_parts.h"
#include "text/text_manager.h"

#include <algorithm>
#include <cstdio>

namespace {

// The longest selection offered as the text to search for.
constexpr int32_t kSearchTextLimit = 254;
constexpr int32_t kMessageTooLarge = 5;

bool IsFindWordChar(uint8_t ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 64 && ch <= 90) || (ch >= 'a' && ch <= 'z');
}

// Ignoring case folds the plain letters only.
uint8_t Folded(uint8_t ch, bool ignoreCase) {
    return ignoreCase && ch >= 'a' && ch <= 'z' ? uint8_t(ch - ('a' - 'A')) : ch;
}

bool LiesAfter(int32_t paragraph, int32_t offset, const TextPosition& end) {
    return paragraph > end.paragraph || (paragraph == end.paragraph && offset > end.offset);
}

}  // namespace

bool CTextManager::GetSelectionSearchText(unsigned char* out) {
    out[0] = 0;
    if (!frame_ || !document_)
        return false;
    CFrameTable* table = document_->FrameTable();
    if (!table->IsHighlightShown(frame_))
        return false;
    const uint16_t id = frame_->ident.frameId;
    int32_t startOffset = 0;
    int32_t endOffset = 0;
    uint16_t startParagraph = 0;
    uint16_t endParagraph = 0;
    table->GetSelection(id, 0, &startOffset, &startParagraph);
    table->GetSelection(id, 1, &endOffset, &endParagraph);
    const int32_t from = std::min(startOffset, endOffset);
    const int32_t to = std::max(startOffset, endOffset);
    if (startParagraph != endParagraph || to - from < 1 || to - from > kSearchTextLimit)
        return false;
    const int32_t current = current_;
    if (LoadParagraph(startParagraph) || to > TextLength()) {
        LoadParagraph(current);
        return false;
    }
    out[0] = uint8_t(to - from);
    MemMove(Text() + from, out + 1, to - from);
    findRange_ = FindRange{uint16_t(from), uint16_t(to), startParagraph, startParagraph};
    LoadParagraph(current);
    return true;
}

void CTextManager::FindNext(uint16_t start, const unsigned char* findText, const FindReplaceRecord& record) {
    const int32_t first = current_;
    findRange_ = FindRange{0, 0, first, -1};
    const int32_t n = findText[0];
    if (n == 0 || first < 0)
        return;
    const bool ignoreCase = record.ignoreCase != 0;
    for (int32_t p = first; p < Count(); ++p) {
        if (LoadParagraph(p))
            break;
        const uint8_t* text = Text();
        const int32_t length = TextLength();
        for (int32_t a = p == first ? start : 0; a + n <= length;) {
            int32_t k = 0;
            while (k < n && Folded(text[a + k], ignoreCase) == Folded(findText[1 + k], ignoreCase))
                ++k;
            if (k < n) {
                ++a;
                continue;
            }
            findRange_ = FindRange{uint16_t(a), uint16_t(a + n), first, p};
            if (IsWholeWordMatch(record.wholeWord != 0))
                return;
            a += n + 1;
        }
    }
    // Nothing found: the caret stays valid in the paragraph it belongs to.
    findRange_ = FindRange{0, 0, first, -1};
    LoadParagraph(first);
}

bool CTextManager::IsWholeWordMatch(bool wholeWord) const {
    if (!wholeWord)
        return true;
    const uint8_t* text = Text();
    if (!text)
        return false;
    const uint8_t before = findRange_.start == 0 ? ' ' : text[findRange_.start - 1];
    const uint8_t after = findRange_.end >= TextLength() ? ' ' : text[findRange_.end];
    return !IsFindWordChar(before) && !IsFindWordChar(after);
}

bool CTextManager::InsertReplacement(const unsigned char* replacement) {
    const uint16_t start = findRange_.start;
    const uint16_t end = findRange_.end;
    if (end <= start) {
        caretOffset_ = start;
        return false;
    }
    const uint16_t count = replacement[0];
    if (int32_t(TextLength()) + count >= kReplaceLimit) {
        ShowErrorAlertById(GroupText, kMessageTooLarge, 0);
        return false;
    }
    if (!ReplaceChars(start, uint16_t(end - start), replacement + 1, count))
        return false;
    caretOffset_ = uint16_t(start + count);
    lastEdit_ = TextPosition{uint16_t(current_), caretOffset_};
    return true;
}

bool CTextManager::ReplaceChars(uint16_t start, uint16_t length, const uint8_t* bytes, uint16_t count) {
    const int32_t textLength = TextLength();
    if (!Block() || length == 0 || int32_t(start) + length > textLength - 1 ||
        textLength + count - length > kMaxParagraphText)
        return false;
    const uint16_t caret = caretOffset_;
    // The new text goes in behind the first replaced character, so that the
    // runs covering that character stretch over it.
    const auto after = uint16_t(start + 1);
    if (count > 0) {
        if (!InsertChars(after, bytes, count))
            return false;
        ShiftRunsForInsert(after, count);
    }
    if (length > 1) {
        const auto rest = uint16_t(after + count);
        ShiftRunsForDelete(rest, uint16_t(length - 1));
        DeleteChars(rest, uint16_t(rest + length - 2), 1, false);
    }
    ShiftRunsForDelete(start, 1);
    DeleteChars(start, start, 1, false);
    caretOffset_ = caret;
    return true;
}

void CTextManager::SetFrameSelection(int32_t paragraph, uint16_t start, uint16_t end, bool highlighted) {
    selection_ = TextSelection{paragraph, start, paragraph, end};
    selectionMatchesFind_ = 0;
    if (!frame_ || !document_)
        return;
    CFrameTable* table = document_->FrameTable();
    const uint16_t id = frame_->ident.frameId;
    table->SetSelection(id, 0, start, uint16_t(paragraph));
    table->SetSelection(id, 1, end, uint16_t(paragraph));
    table->SetHighlightShown(frame_, highlighted);
}

void CTextManager::ScrollCaretIntoView() {
    if (!document_ || !document_->View())
        return;
    int32_t x = 0;
    int32_t top = 0;
    int16_t height = 0;
    CaretPoint(&x, &top, &height);
    if (height > 0)
        document_->View()->MakePointVisible(x, top + height / 2);
}

void CTextManager::ReflowAfterReplace(CFrame* frame, bool wholeChain) {
    if (!frame || !document_)
        return;
    CFrameTable* table = document_->FrameTable();
    const uint16_t id = frame->ident.frameId;
    const bool endMoved = table->ReflowFrame(id);
    frame_ = frame;
    Rect area;
    GetFrameTextRect(*frame, &area);
    SetFrameRect(area);
    LoadWrapOutlineOf(*frame);
    if (CTextLineTable* lines = LineTableOf(frame))
        DrawTextFrame(1, lines->LineCount(), true, 0);
    ClearBelowLastLine(false);
    if (endMoved || wholeChain)
        table->InvalidateChainFrom(id);
    frame_ = frame;
    if (!LoadParagraph(lastEdit_.paragraph))
        ClampCaretOffset(uint16_t(lastEdit_.offset), 1);
}

bool CTextManager::FindAndShowNext(const FindReplaceRecord& record) {
    foundMatch_ = 0;
    FindNext(caretOffset_, record.findText, record);
    if (editing_)
        editing_->RemoveHighlight();
    if (findRange_.matchParagraph < 0) {
        if (frame_ && document_)
            document_->FrameTable()->SetHighlightShown(frame_, false);
        PlayBeep(kBeepNotFound);
        return false;
    }
    const FindRange match = findRange_;
    caretOffset_ = match.end;
    lastEdit_ = TextPosition{uint16_t(match.matchParagraph), match.end};
    if (editing_ && frame_ && document_) {
        FrameEntry entry;
        document_->FrameTable()->GetEntry(frame_->ident.frameId, &entry);
        if (LiesAfter(match.matchParagraph, match.end - 1, entry.textEnd) &&
            editing_->FollowChainToPosition(lastEdit_)) {
            findRange_ = match;
            LoadParagraph(match.matchParagraph);
            caretOffset_ = match.end;
        }
    }
    ScrollCaretIntoView();
    SetFrameSelection(match.matchParagraph, match.start, match.end, true);
    if (editing_) {
        editing_->HighlightSelection();
        editing_->ReportSelectionAttributes();
    }
    foundMatch_ = 1;
    return true;
}

void CTextManager::ReplaceAllMatches(const FindReplaceRecord& record) {
    CFrame* frame = frame_;
    if (editing_)
        editing_->HideCaret();
    int32_t count = 0;
    for (;;) {
        if (!foundMatch_ || findRange_.matchParagraph < 0)
            FindNext(caretOffset_, record.findText, record);
        foundMatch_ = 0;
        if (findRange_.matchParagraph < 0)
            break;
        if (LoadParagraph(findRange_.matchParagraph))
            break;
        SetFrameSelection(findRange_.matchParagraph, findRange_.start, findRange_.end, false);
        if (editing_)
            editing_->SaveUndo(kUndoText);
        if (InsertReplacement(record.replaceText))
            ++count;
        else
            caretOffset_ = findRange_.end;  // a refused match is passed over
    }
    SetFrameSelection(0, 0, 0, false);
    if (count > 0) {
        char text[64];
        std::snprintf(text, sizeof text, "%d instances changed !", count);
        ShowInfoAlert(text, 0);
        ReflowAfterReplace(frame, true);
    } else {
        PlayBeep(kBeepNotFound);
    }
    if (editing_)
        editing_->ShowCaret();
}

void CTextManager::FindReplace(int32_t kind, const FindReplaceRecord& record) {
    if (kind < kFindNext || kind > kReplaceAll)
        return;
    if (kind == kReplaceAll) {
        ReplaceAllMatches(record);
        foundMatch_ = 0;
        return;
    }
    if (kind == kReplaceMatch && foundMatch_ && findRange_.matchParagraph >= 0) {
        CFrame* frame = frame_;
        if (editing_)
            editing_->SaveUndo(kUndoText);
        if (!LoadParagraph(findRange_.matchParagraph))
            InsertReplacement(record.replaceText);
        if (editing_)
            editing_->RemoveHighlight();
        SetFrameSelection(0, 0, 0, false);
        ReflowAfterReplace(frame, false);
        foundMatch_ = 0;
    }
    FindAndShowNext(record);
}
