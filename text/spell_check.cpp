// Walking the words of the story being edited against the user dictionary.
#include "text/spell_check.h"

#include "dialogs/spell_dlg.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "platform/alerts.h"
#include "platform/mem_handle.h"
#include "text/find_replace_editing.h"
#include "text/text_manager.h"
#include "text/user_dictionary.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kMessageCheckComplete = 3;

bool IsAsciiLetter(uint8_t ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
// The typographic apostrophe counts as a letter of a word.
bool IsWordLetter(uint8_t ch) { return IsAsciiLetter(ch) || ch == 0x92; }
bool IsWordChar(uint8_t ch) { return IsWordLetter(ch) || IsApostropheByte(ch) || ch == '-' || ch == '.'; }

// The highlight is drawn into the view's picture, which reaches the screen
// at the view's next paint; while the spelling dialog waits, none would come.
void PresentHighlight(CLabelsDoc* document) {
    if (document && document->View())
        document->View()->update();
}

}  // namespace

// Finds the word at or after caretOffset_ in the loaded paragraph and copies it to word as a
// counted string, its length in word[0]. It leaves caretOffset_ alone; FindNextMisspelled moves it
// past the word before the next call.
bool CTextManager::NextWord(uint16_t* start, uint16_t* end, unsigned char* word) {
    word[0] = 0;
    const uint8_t* text = Text();
    if (!text)
        return false;
    const int32_t length = TextLength();
    int32_t from = std::min<int32_t>(caretOffset_, length);
    for (;;) {
        int32_t s = from;
        if (s < length && IsWordChar(text[s])) {
            // Back to the word's start; a caret on punctuation after a word
            // finds that word.
            bool letter = IsWordLetter(text[s]);
            // Going back, characters outside a word are stepped over until a letter has been met;
            // after that the first one ends the walk. With "cat -" and the caret on the hyphen,
            // the walk passes the space and stops at 0, giving "cat".
            while (s > 0) {
                const uint8_t ch = text[s - 1];
                if (IsWordChar(ch))
                    letter = letter || IsWordLetter(ch);
                else if (letter)
                    break;
                --s;
            }
        }
        // Taken when the caret is not on a word character, or when the walk back met no letter and
        // ended at 0 on something else. The forward search wants an ASCII letter, so digits and
        // leading punctuation are passed over.
        if (s >= length || !IsWordChar(text[s])) {
            s = from;
            while (s < length && !IsAsciiLetter(text[s]))
                ++s;
            if (s >= length)
                return false;
        }
        int32_t e = s;
        while (e < length && IsWordChar(text[e]))
            ++e;
        // A word counts only when a character outside it follows; the '\r' that closes a
        // paragraph's text serves for the last word.
        if (e >= length)
            return false;
        if (e - s < kSpellWordLimit) {
            *start = uint16_t(s);
            *end = uint16_t(e);
            word[0] = uint8_t(e - s);
            MemMove(text + s, word + 1, e - s);
            return true;
        }
        // Too long to be a word: the search goes on after it.
        from = e;
    }
}

int32_t CTextManager::FindNextMisspelled(unsigned char* word) {
    word[0] = 0;
    const int32_t mode = spell_.mode == kSpellWord ? kCheckShowAlways : kCheckSuggest;
    // later is false for the first paragraph tried, so the search goes on from caretOffset_ there
    // and starts at 0 in those after it. The paragraph index is not advanced on a hit, which lets
    // the next call carry on behind the word.
    for (bool later = false; spell_.currentParagraph < spell_.endParagraph;
         ++spell_.currentParagraph, later = true) {
        if (LoadParagraph(spell_.currentParagraph))
            continue;
        if (later)
            caretOffset_ = 0;
        lastEdit_ = TextPosition{uint16_t(spell_.currentParagraph), caretOffset_};
        uint16_t start = 0;
        uint16_t end = 0;
        while (NextWord(&start, &end, word)) {
            // One trailing character that is not a letter is left out of the lookup: "end." is
            // checked as "end". wordEnd then lies after the d, while scanEnd keeps the place after
            // the period.
            if (!IsAsciiLetter(word[word[0]]))
                --word[0];
            const int32_t found = CheckUserWord(word, mode);
            // Moved before the result is looked at, so the search resumes after this word whether
            // it is reported or passed over.
            caretOffset_ = end;
            lastEdit_.offset = end;
            // A word that cannot be looked up is passed over, not the rest
            // of its paragraph.
            if (found == kWordNotLookedUp)
                continue;
            if (found == kWordMissing || spell_.mode == kSpellWord) {
                spell_.wordStart = start;
                spell_.wordEnd = uint16_t(start + word[0]);
                spell_.scanEnd = end;
                SelectSuspectWord();
                return 0;
            }
        }
    }
    return -1;
}

void CTextManager::SelectSuspectWord() {
    // The old highlight is taken off while the selection it was drawn for still stands.
    if (editing_)
        editing_->RemoveHighlight();
    SetFrameSelection(spell_.currentParagraph, spell_.wordStart, spell_.wordEnd, true);
    ScrollCaretIntoView();
    if (editing_)
        editing_->HighlightSelection();
    PresentHighlight(document_);
}

void CTextManager::ClearSpellSelection() {
    if (editing_)
        editing_->RemoveHighlight();
    SetFrameSelection(0, 0, 0, false);
    PresentHighlight(document_);
}

void CTextManager::ReplaceSuspectWord(const char* replacement) {
    const auto count = uint16_t(std::min<size_t>(std::strlen(replacement), kSpellWordLimit));
    if (LoadParagraph(spell_.currentParagraph))
        return;
    // The word itself is replaced and what followed it stays. For "alot." at 10, wordEnd is 14 and
    // scanEnd 15; putting in "a lot" makes them 15 and 16.
    const auto length = uint16_t(spell_.wordEnd - spell_.wordStart);
    if (!ReplaceChars(spell_.wordStart, length, reinterpret_cast<const uint8_t*>(replacement), count))
        return;
    ++spell_.replacements;
    spell_.wordEnd = uint16_t(spell_.wordStart + count);
    spell_.scanEnd = uint16_t(spell_.scanEnd - length + count);
    // Going on, the check starts after what followed the word (a period
    // would otherwise bring the new word back).
    caretOffset_ = spell_.mode == kSpellWord ? spell_.wordEnd : spell_.scanEnd;
    lastEdit_ = TextPosition{uint16_t(current_), caretOffset_};
    if (frame_) {
        frame_->BeginChange(ChangeStep::kStart, RegionState::kStale);
        frame_->MarkContentChanged(true);
    }
    if (document_)
        document_->CurrPage()->RedrawPage(PageRedraw::kMarks | PageRedraw::kTyping);
}

void CTextManager::CheckSpelling(int32_t kind) {
    // This return comes before the caret is hidden, so there is nothing to undo.
    if (!OpenUserDictionary()) {
        PlayBeep(kBeepNoDictionary);
        return;
    }
    // Held for the marking at the end, which goes to the frame the check started in even if frame_
    // has changed by then.
    CFrame* frame = frame_;
    const int32_t first = kind == kSpellStory ? 0 : std::max(current_, 0);
    spell_ = SpellState{};
    spell_.mode = kind;
    spell_.currentParagraph = first;
    spell_.endParagraph = kind == kSpellStory ? Count() : first + 1;
    if (editing_)
        editing_->HideCaret();
    LoadParagraph(first);
    // A word check keeps the caret, since NextWord finds the word from it.
    if (kind != kSpellWord)
        caretOffset_ = 0;
    lastEdit_ = TextPosition{uint16_t(first), caretOffset_};

    PString word{};
    if (FindNextMisspelled(word) != 0)
        ShowInfoAlertById(GroupText, kMessageCheckComplete, 0);
    else
        RunSpellDialog(document_, word, kind);

    ClearSpellSelection();
    CloseUserDictionary();
    if (editing_)
        editing_->SelectionChanged(true);
    if (frame) {
        frame->BeginChange(ChangeStep::kStart, RegionState::kStale);
        frame->MarkContentChanged(true);
    }
    if (document_)
        document_->CurrPage()->RedrawPage(PageRedraw::kMarks | PageRedraw::kTyping);
    if (editing_)
        editing_->ShowCaret();
}
