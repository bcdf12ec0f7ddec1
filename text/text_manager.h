#pragma once
// The text engine: the paragraph table of the story it is attached to,
// with the editing state that layout, drawing and editing share. One
// manager serves every story of a label document in turn (the story table
// attaches it); the clipboard window keeps another for copied paragraphs.
//
// Its operations work on the current paragraph (the table's cursor), whose
// block holds the header, the optional overrides, tab stops and runs, and
// the text ending with '\r'. Layout breaks the story's paragraphs into the
// line table of a frame (LineTableOf) inside the frame's text rectangle,
// around the contours of the frames above it, measuring through the
// manager's measurer; drawing paints those lines into the view's current
// drawing target at the document's zoom.
//
// Positions are (paragraph index, character offset). A frame's text end is
// the position of the last character laid out in it; a chain frame begins
// right after its predecessor's end, and a frame that shows no text ends
// one character before where it begins.
#include "docmodel/frame_entry.h"
#include "docmodel/paragraph_table.h"
#include "host/region.h"
#include "platform/strings.h"
#include "platform/text_routines.h"
#include "text/find_replace.h"
#include "text/paragraph_block.h"
#include "text/spell_check.h"
#include "text/style_table.h"
#include "text/text_line.h"
#include "text/text_measurer.h"
#include "text/text_preferences.h"
#include "text/wrap_outline.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CFrame;
class CLabelsDoc;
class TextEditingHooks;
class CTextTool;
struct ToolKeyEvent;
namespace host {
class DrawContext;
}

// Paragraphs are refused growth beyond these (typing, and paste, replace
// and import); the stored limit is kMaxParagraphText.
constexpr int32_t kTypingLimit = 65500;
constexpr int32_t kImportLimit = 65000;
constexpr int32_t kImportCutStep = 2000;
// The most text one import hands a story: its paragraphs go to the swap
// file and into the document, whose positions are 32-bit, beside all else
// the document holds.
constexpr int64_t kLongestImportedText = int64_t(1) << 30;

// The paragraphs an imported line of this many characters becomes: one
// longer than kImportLimit goes on in further paragraphs.
int64_t ImportedParagraphs(int64_t length);

// Beep of a refused edit.
constexpr int32_t kBeepRefused = 5;

// Page-number formats of a page-number run.
constexpr uint16_t kPageArabic = 1;
constexpr uint16_t kPageRomanUpper = 2;
constexpr uint16_t kPageRomanLower = 3;
constexpr uint16_t kPageLettersUpper = 4;
constexpr uint16_t kPageLettersLower = 5;

// The selection of the frame being edited: start and end positions.
struct TextSelection {
    int32_t startParagraph = 0;
    uint16_t startOffset = 0;
    int32_t endParagraph = 0;
    uint16_t endOffset = 0;
};

class CTextManager : public CParagraphTable {
public:
    explicit CTextManager(CSwapFile* swap);
    ~CTextManager() override;

    void SetDocument(CLabelsDoc* document) { document_ = document; }
    CLabelsDoc* Document() const { return document_; }
    // Layout measures with this; the fixed virtual device unless replaced.
    void SetMeasurer(std::unique_ptr<CTextMeasurer> measurer);
    CTextMeasurer& Measurer() { return *measurer_; }

    // ---- swap table ----
    // Attaching another story forgets the selection and the offsets.
    void SetOwnerEntry(const SwapEntry& entry) override;
    // A block read from the swap file or a document is checked first: a
    // damaged one is refused (1) and not loaded.
    int32_t LoadCursor(uint8_t mode) override;
    uint16_t NewEntry(bool held) override;
    uint16_t InsertEntryAt(int32_t index, MemHandle handle, bool held) override;

    // ---- the current paragraph ----
    // True on failure (outside the table or the block cannot be loaded).
    bool LoadParagraph(int32_t n);
    int32_t CurrentParagraph() const { return current_; }
    uint16_t TextLength() const;
    // The text of the current block; valid until the block is resized.
    const uint8_t* Text() const;
    int32_t StyleId() const;
    void SetStyleId(int32_t styleId);
    uint16_t CaretOffset() const { return caretOffset_; }
    void SetCaretOffset(uint16_t offset) { caretOffset_ = offset; }
    uint16_t TextOffset() const { return textOffset_; }
    uint16_t RunListOffset() const { return runListOffset_; }

    // ---- runs and optional blocks ----
    void UpdateBlockOffsets();
    bool FindRunAt(uint16_t offset);
    const CurrentRun& Run() const { return run_; }
    void RunBoundsAfter(uint16_t offset, int32_t* start, int32_t* end) const;
    void ShiftRunsForInsert(uint16_t offset, uint16_t count);
    void ShiftRunsForDelete(uint16_t offset, uint16_t count);
    void RemoveEmptyRuns();
    // Values: one word per set attribute bit (0x200 first); for a
    // merge-field run the field id and length, for a page-number run the
    // format, before them. False after "Mem error in work.".
    bool SetRunAttributes(uint16_t from, uint16_t to, uint16_t flags, const uint16_t* values, bool replace);
    void MarkMergeField(uint16_t offset, int16_t fieldId, int16_t length);
    // The field length, with its start; start 0xFFFF and 0 when none.
    int32_t MergeFieldBefore(uint16_t offset, uint16_t* start) const;
    int32_t MergeFieldIdAt(uint16_t offset) const;
    bool IsInsideMergeField(uint16_t offset, bool atStart) const;
    void SetMergeFieldLength(uint16_t start, int16_t length);
    std::vector<TextRun> Runs() const;
    // Every font id the runs of the table's paragraphs carry becomes the
    // one `to` gives for it; "Mem error in work." stops it.
    void MapRunFonts(const std::function<int16_t(int16_t)>& to);
    bool AddOverrides();
    void RemoveOverrides();
    bool AddTabBlock();
    void RemoveTabBlock();
    bool HasOverrides() const;
    ParagraphOverrides Overrides() const;
    void SetOverrides(const ParagraphOverrides& overrides);
    bool HasOwnTabs() const;
    TabStopBlock OwnTabs() const;
    void SetOwnTabs(const TabStopBlock& tabs);
    // The id of the style named next by the paragraph's style, else 0.
    int32_t NextStyleOf() const;
    // 3 or 4 sets the spacing of the selected paragraphs, below 1 takes it
    // away; the frames are then laid out again.
    void SetLineSpacing(int16_t kind);
    // True for 0; otherwise "Mem error in work." with the code.
    static bool CheckMemError(int32_t code);

    // ---- the text buffer ----
    // False when memory fails or the text would pass its limit.
    bool InsertRawChar(uint16_t offset, uint8_t ch);
    bool InsertChars(uint16_t offset, const uint8_t* bytes, uint16_t count);
    // Characters from..to inclusive; keep protects that many final ones.
    void DeleteChars(uint16_t from, uint16_t to, uint16_t keep, bool moveCaret);
    bool GrowFor(int32_t n);
    void ShrinkFor(int32_t n);
    void ClampCaretOffset(uint16_t offset, int32_t direction);
    // Joins paragraph r + 1 to r: its runs follow r's, its text goes before
    // r's end mark, r keeps its style, overrides and tabs. Refused with the
    // refusal beep, both paragraphs intact, when the text would pass its
    // limit; false then and when there is nothing to join.
    bool JoinWithNext(int32_t receiving);
    // Splits the current paragraph at the offset: the part from the offset
    // on, with its runs, becomes the next paragraph with the same style and
    // blocks; at the end mark the next paragraph is a new empty one.
    bool SplitParagraph(uint16_t offset);

    // ---- plain text ----
    int32_t ImportText(MemHandle text, bool fill);
    // The paragraphs an import at the caret may still add to the attached
    // story, the one it splits counted.
    int32_t ImportRoom() const;
    // 1 when memory fails.
    int32_t ExportText(MemHandle* out);

    // ---- effective formats ----
    const CStyleTable& Styles() const;
    const TextPreferences& Preferences() const;
    void GetParagraphFormat(ParagraphFormat* out) const;
    void GetTabStops(TabStopBlock* out) const;
    // Among the stops, the one with the smallest positive position past x;
    // -1 for none.
    static int32_t NextTabStop(int32_t x, const TabStopBlock& tabs);
    // The next default stop right of the absolute x, from the rectangle's left.
    int32_t NextDefaultTabStop(int32_t x) const;

    // ---- layout ----
    void SetFrameRect(const Rect& r) { frameRect_ = r; }
    const Rect& FrameRect() const { return frameRect_; }
    void SetFrame(CFrame* frame) { frame_ = frame; }
    CFrame* Frame() const { return frame_; }
    // Loads the contour of the frame being laid out or drawn.
    void LoadWrapOutlineOf(const CFrame& frame);
    const std::vector<Point>& WrapOutline() const { return wrapOutline_; }
    // Lays the story out into the frame (none: the text tool's) from the
    // position on; the end is the last character laid out. False when the
    // frame shows no line table or the story nothing at all.
    bool LayoutFrame(int32_t startParagraph, int32_t startOffset, TextPosition* end, CFrame* frame);
    // Breaks one line of the current paragraph from the offset into Line();
    // false when it does not fit into the frame.
    bool LayoutLine(uint16_t start, TextBand* band);
    const TextLine& Line() const { return line_; }
    void FirstBand(bool continuing, TextBand* band);
    void ReflowBand(bool continuing, int32_t lineIndex, TextBand* band);
    // After one character was deleted at the offset of the current
    // paragraph: true when re-breaking its line was enough.
    bool RelayoutLine(uint16_t offset);
    // After one character was typed at the offset of the current paragraph.
    void ReflowAfterEdit(uint16_t offset, bool redraw);
    void ShiftLineStarts(int32_t count, int32_t firstLine, int32_t mode);
    void ShiftLinesDown(int32_t distance, int32_t firstLine);
    void RefreshFields(uint16_t from);
    void SetFieldsEnabled(bool enabled) { fieldsEnabled_ = enabled ? 1 : 0; }
    // The band's free span for the height: a stored line's at the position
    // when tall enough, the whole band without contours, else the search.
    TextSpan FindFreeSpan(int32_t height, TextBand* band, int32_t position);
    static void SetBandY(const TextBand& source, TextBand* out, int32_t distance);
    static void ShiftSpanLeft(TextSpan* span, int32_t distance);

    // ---- measuring ----
    bool MeasureForLayout(uint16_t offset, int16_t* size, int16_t* width, int16_t* depth);
    bool MeasureChar(uint16_t offset, int16_t* size, int16_t* width, int16_t* depth);
    // The advance in the drawing target's units at the document's zoom.
    int32_t MeasureCharOnScreen(uint16_t offset, host::DrawContext& dc);
    void SelectFontById(int16_t fontId, host::DrawContext& dc) const;
    // The caret's x and its line's top in view units, with its height (0
    // when the caret lies on no line of the frame).
    void CaretPoint(int32_t* x, int32_t* top, int16_t* height);
    // 2 the word, 3 the line, 4 the paragraph in this frame at the caret.
    void SelectUnitAtCaret(uint16_t* from, uint16_t* to, int32_t unit);
    TextSelection& Selection() { return selection_; }
    TextPosition LastEditPosition() const { return lastEdit_; }
    void SetLastEditPosition(const TextPosition& p) { lastEdit_ = p; }

    // ---- hyphenation ----
    // The word around a line-break offset, and its start (the offset itself
    // when there is none).
    uint16_t WordAtOffset(uint16_t offset, unsigned char* word) const;
    // '-' after every letter that may be followed by a break; the word is
    // made a zero-terminated text in place.
    static void HyphenatedForm(unsigned char* word, char* out);
    static int32_t LastFittingHyphen(const char* hyphenated, int32_t wordStart, int32_t lineEnd);

    // ---- drawing ----
    // With erase the lines' band is cleared first: the band of every line
    // from the one before the first to the one after the last.
    void DrawTextFrame(int32_t firstLine, int32_t lastLine, bool erase, uint16_t from);
    void DrawLine(const TextLine& line, uint16_t from);
    // What clearing a line takes (screen units): its room above the
    // baseline, the room of a rule above with ruleRoom, and its depth.
    Rect LineEraseRect(const TextLine& line, bool ruleRoom);
    void RepaintFrame(CFrame* frame, bool erase);
    void ClearBelowLastLine(bool extend);
    // An edit's drawing of the engine's frame straight onto the view,
    // within an area of it (screen units): shown, as a redraw of the whole
    // view shows it, only where the frames above leave the frame
    // uncovered, with the frames above that let it show through drawn
    // again over it.
    void DrawEdited(const host::Region& area, const std::function<void()>& draw);
    // While a frame's own drawing paints its text and selection, they are
    // painted as its layer, in its place in the stack.
    class LayerDrawing {
    public:
        explicit LayerDrawing(CTextManager& engine) : engine_(engine), was_(engine.inLayer_) {
            engine.inLayer_ = true;
        }
        ~LayerDrawing() { engine_.inLayer_ = was_; }
        LayerDrawing(const LayerDrawing&) = delete;
        LayerDrawing& operator=(const LayerDrawing&) = delete;

    private:
        CTextManager& engine_;
        bool was_;
    };

    void DrawSpaces(int32_t width);
    // Aligns the line (its left end moves for centred and right lines) and
    // keeps the justification extras for walking along it.
    void ComputeLineAlignment(TextLine* line, int16_t alignment);
    int16_t AlignmentOffset() const { return alignmentOffset_; }

    // ---- find and replace, spell check ----
    // The text tool's part in them; none leaves that part out.
    void SetEditingHooks(TextEditingHooks* hooks) { editing_ = hooks; }
    TextEditingHooks* EditingHooks() const { return editing_; }
    // The highlighted selection when it lies in one paragraph and holds 1
    // to 254 characters (it becomes the find range); else empty, false.
    bool GetSelectionSearchText(unsigned char* out);
    void FindReplace(int32_t kind, const FindReplaceRecord& record);
    void FindNext(uint16_t start, const unsigned char* findText, const FindReplaceRecord& record);
    bool IsWholeWordMatch(bool wholeWord) const;
    // False when the range is empty or the paragraph would grow too large.
    bool InsertReplacement(const unsigned char* replacement);
    const FindRange& FindRangeState() const { return findRange_; }
    bool HasFoundMatch() const { return foundMatch_ != 0; }
    void SetSelectionMatchesFind(bool matches) { selectionMatchesFind_ = matches ? 1 : 0; }
    bool SelectionMatchesFind() const { return selectionMatchesFind_ != 0; }
    void CheckSpelling(int32_t kind);
    bool NextWord(uint16_t* start, uint16_t* end, unsigned char* word);
    // 0 when a word was found and selected, -1 when the range is exhausted.
    int32_t FindNextMisspelled(unsigned char* word);
    void SelectSuspectWord();
    void ClearSpellSelection();
    void ReplaceSuspectWord(const char* replacement);
    const SpellState& Spell() const { return spell_; }

    // ---- selection, hit testing and caret movement ----
    // True on failure; -1 does nothing and fails.
    bool GoToParagraph(int32_t n);
    // The 1-based line of the edited frame holding the position (a line
    // ending right there when none holds it); 0 for none.
    int32_t FindLineOfPosition(uint16_t offset, int32_t paragraph) const;
    // Positions and points in view units; the point's y is the line's bottom.
    void PointOfPosition(Point* out, uint16_t offset, int32_t paragraph, int16_t* height);
    // Paragraph -1 when no line lies low enough.
    void PositionAtPoint(const Point& point, Point* out, int16_t* height, int32_t* paragraph,
                         uint16_t* offset);
    void PlaceCaretAtPoint(const Point& viewPoint);
    // The caret's bar bottom in view units; the height, when asked, goes
    // to the text tool's caret.
    void ComputeCaretPoint(Point* out, bool setHeight);
    void CaretLeft();
    void CaretRight();
    // Inverts the frame's stored selection and keeps the region painted.
    void HighlightSelection(CFrame* frame);
    void RemoveHighlight();
    const std::optional<host::Region>& HighlightRegion() const { return highlight_; }
    bool KeyAtCaret(const ToolKeyEvent& event);
    bool KeyOverSelection(const ToolKeyEvent& event);
    // Overflowing text is continued only along a chain: false here.
    bool ContinueInNextFrame(bool onlyPastEnd);
    // Moves editing into the frame of the chain that holds the caret.
    bool FollowChainToPosition();
    void SetPendingAttributes(bool on) { pendingAttributes_ = on ? 1 : 0; }

    // ---- typing, deletion and paste ----
    bool HandleKey(const ToolKeyEvent& event);
    void InsertCharOrBreak(uint16_t offset, uint8_t c);
    bool DeleteCharOrJoin(uint16_t offset, bool forward);
    using CParagraphTable::DeleteRange;
    // End exclusive; end marks always survive.
    void DeleteRange(int32_t a, uint16_t b, int32_t c, uint16_t d, bool keep);
    // The paragraphs left.
    int32_t DeleteSelection(bool keep);
    // From another engine's table (the clipboard window's); always 1.
    int32_t PasteFromClipboardWnd(CTextManager& source);
    bool CopySelectionToClipboardWnd(CTextManager& target);
    bool GetSmartQuotes(uint8_t* opening, uint8_t* closing, bool isDouble) const;
    // Format 0-4 at the offset of the current paragraph.
    void MarkPageNumberField(int16_t format, uint16_t offset);

    // ---- formatting the selection and attribute state ----
    int32_t ApplyRunAttributes(uint16_t startOffset, int32_t startParagraph, uint16_t endOffset,
                               int32_t endParagraph, uint16_t mask, const uint16_t* values);
    void ApplyCharFormat(uint16_t mask, uint16_t styleMask);
    void SetSelectionFont(int16_t fontId);
    void SetSelectionFontSize(int16_t size);
    void SetSelectionTextStyle(int16_t value, bool plain);
    void SetSelectionCaps(int16_t value);
    void SetSelectionVerticalPosition(int16_t value);
    void SetSelectionBaselineShift(int16_t value);
    void SetSelectionColor(int16_t value, int32_t target);
    void SetSelectionShade(int16_t value, int32_t target);
    void SetSpacing(int16_t value);
    void ApplyParagraphFormat();
    void SetParagraphStyle(int32_t styleId);
    void SetLeading(int16_t value);
    void SetAlignment(int16_t value);
    void ApplyTabStops(const TabStopBlock& tabs);
    void ReportSelectionAttributes();
    // -1: at the caret.
    void LoadToolFromPosition(int32_t offset);
    // The tool's words that the next character takes; the mask.
    uint16_t PendingRunAttributes(uint16_t offset, uint16_t* values);
    bool ToolDiffersFromStyle();
    void GetStyleSettings(StyleRecord* out);

private:
    // The look of one character: the style's format with its run's values.
    struct CharLook {
        CharFormat format;
        bool inRun = false;
        bool mergeField = false;
    };

    uint8_t* Block() const;
    uint8_t* MutableText() const;
    void PutCursor();
    void SetTextLength(uint16_t length);
    void SetRunListSize(uint16_t size);
    // Resizes the block; false after "Mem error in work.".
    bool ResizeBlock(int64_t size);
    void ForgetRun();
    // Rewrites the run list; false after "Mem error in work.".
    bool WriteRuns(const std::vector<TextRun>& runs);
    void CacheParagraphFormats();
    CharLook LookAt(uint16_t offset);
    host::FontSpec FontFor(const CharFormat& format, int16_t size) const;
    int16_t LookSize(const CharFormat& format, uint8_t ch) const;
    bool Measure(uint16_t offset, bool cached, int16_t* size, int16_t* width, int16_t* depth);
    int32_t TrackingOf(const CharFormat& format) const;
    int32_t KerningOf(const CharFormat& format, int32_t floor) const;
    int32_t SpanHeight(int32_t height, int32_t depth) const;
    // The band of a paragraph's first line (or of a continued one) below a
    // line of the frame, or at the top without one.
    void BandBelow(const TextLine* previous, bool continuing, TextBand* band);
    // The room a paragraph keeps below its last line: its space after or
    // its rule below.
    int32_t SpaceBelowParagraph(int32_t paragraph);
    void AlignTab(int32_t tabIndex, int32_t textAfter, int32_t* x);
    // Appends lines from the position until the story ends or the frame is
    // full (then the keep rules apply); true when it filled up.
    bool ContinueLayout(int32_t paragraph, uint16_t offset, CTextLineTable& lines);
    void ApplyKeepRules(CTextLineTable& lines);
    // The line before the frame's line at the index is of the current
    // paragraph.
    bool SharesParagraphWithLineBefore(int32_t index) const;
    // A deletion at the offset of the line at the index may break the line
    // before differently.
    bool MayChangeLineBefore(int32_t index, uint16_t offset) const;
    TextPosition EndOfLines(const CTextLineTable& lines, int32_t startParagraph, int32_t startOffset) const;
    void StoreTextEnd();
    void RedrawLines(int32_t first, int32_t last);
    bool RefreshPageNumber(uint16_t offset);
    // The characters of a page-number field's own number: those its format
    // writes, no more than it wrote last time (kept in the run's field
    // length).
    uint16_t PageFieldCharacters(uint16_t offset, uint16_t format, uint16_t written) const;
    void SetPageFieldLength(uint16_t start, uint16_t length);
    bool RefreshMergeField(uint16_t offset);
    // Writes a field's new text over its old one; the characters written.
    uint16_t RewriteField(uint16_t offset, uint16_t oldLength, const uint8_t* text, uint16_t length);
    void DrawRule(const TextLine& line, const ParagraphRule& rule, bool above, host::DrawContext& dc);
    // Where the overflow mark goes (screen units); false when the frame
    // shows none.
    bool OverflowMarkRect(Rect* out);
    void DrawOverflowMark(host::DrawContext& dc);
    // Lines first to last with their rules, within the clip.
    void DrawLines(int32_t first, int32_t last, uint16_t from, host::DrawContext& dc);
    void ShowRedrawnText();
    void SelectLook(const CharFormat& format, uint8_t ch, host::DrawContext& dc);
    // Walking along an aligned line: the extra points each gap receives.
    struct JustifyWalk {
        int32_t gapsLeft = 0;
        int32_t value = 0;
        int32_t remainder = 0;
        bool perCharacter = false;
        bool sparse = false;
    };
    JustifyWalk StartJustifyWalk(const TextLine& line) const;
    static int32_t NextJustifyExtra(JustifyWalk& walk, uint8_t ch, int32_t indexOnLine);
    // Walking along a line at the zoom. Characters advance by their widths
    // there, which add up differently from the points layout measured, so
    // the walk keeps layout's own x too: the text after a tab starts where
    // layout put it, on every line, at every zoom and on paper.
    struct LineWalk {
        JustifyWalk justify;
        int32_t along = 0;  // layout's x in points, justification gaps included
        bool tabs = false;
    };
    LineWalk StartLineWalk(const TextLine& line) const;
    // The tab's gap on the line, and its leader.
    int32_t TabGapOnLine(const TextLine& line, uint16_t offset, uint8_t* leader) const;
    // The advance layout gave a character that is not a tab, in points.
    int32_t LayoutAdvance(const CharFormat& format, uint8_t ch, int32_t indexOnLine);
    // Moves the walk over a tab; the tab's advance at the zoom from x.
    int32_t TabAdvanceOnScreen(LineWalk& walk, int32_t gap, int32_t x) const;
    CTextLineTable* Lines() const;
    CFrame* ToolFrame() const;
    CTextTool* TextTool() const;
    // Editing helpers.
    bool SelectionShown();
    void ReadSelection(TextSelection* out);
    void StoreSelection(const TextSelection& s);
    void ClearSelection();
    void AlignForWalk(TextLine* line);
    // The view x of every boundary of the line from its start to its end.
    std::vector<int32_t> BoundaryXs(TextLine line);
    bool CaretKey(const ToolKeyEvent& event, bool overSelection);
    void MoveHome(bool toEnd, bool shift, bool overSelection);
    void MoveHorizontally(bool right, bool shift, bool overSelection);
    void MoveVertically(bool down, bool shift, bool overSelection);
    void AfterCaretMove(bool shift);
    void RelayoutEdited(bool redrawAll);
    void ReattachAndShowCaret();
    void PaintRegion(const host::Region& region);
    void ApplyToSelectionRuns(uint16_t bit, int16_t value, uint16_t extraBits);
    void SelectedParagraphs(int32_t* first, int32_t* last);
    void RecolorSelectedLines(const TextSelection& s);
    void RecolorSelection(uint16_t mask, int16_t value, int32_t target);
    // Sets the face bits of the mask as the tool has them, keeping the others.
    void ApplyFaceBits(const TextSelection& s, uint16_t styleMask, int16_t toolFace);
    void FinishSelectionChange(bool wholeStory);
    bool FramePrinting() const;

    CLabelsDoc* document_ = nullptr;
    uint16_t textOffset_ = kParagraphHeaderSize;
    uint16_t runListOffset_ = 0;
    uint16_t caretOffset_ = 0;
    Rect frameRect_;
    TextPosition lastEdit_;
    CFrame* frame_ = nullptr;
    CurrentRun run_;
    TextLine line_;
    uint8_t fieldsEnabled_ = 1;
    TextSelection selection_;
    std::optional<host::Region> highlight_;
    bool inLayer_ = false;
    uint8_t pendingAttributes_ = 0;
    // The caret's last point in view units: its x is the column for Up and Down.
    Point caretPoint_;
    // Alignment of the line last measured.
    int16_t alignmentOffset_ = 0;
    int16_t justifyRemainder_ = 0;
    uint8_t sparseJustify_ = 0;
    // Formats of the paragraph being laid out.
    CharFormat styleChar_;
    ParagraphFormat paragraphFormat_;
    TabStopBlock tabs_;
    bool firstLineOfFrame_ = false;
    // The line being re-broken, whose span may serve again; -1 in a full layout.
    int32_t spanPosition_ = -1;
    // Measuring cache: the run (or gap between runs) last measured and the
    // values of the character last measured.
    int32_t cachedStart_ = -1;
    int32_t cachedEnd_ = -1;
    CharLook cachedLook_;
    int16_t kerning_ = 0;
    int16_t tracking_ = 0;
    int16_t superRise_ = 0;
    int16_t subDrop_ = 0;
    TextFontMetrics fontMetrics_;
    std::unique_ptr<CTextMeasurer> measurer_;
    std::vector<Point> wrapOutline_;
    CSpanFinder spans_;

    // Replaces characters of the current paragraph; the new text takes the
    // look of the first character it replaces. False when it does not fit.
    bool ReplaceChars(uint16_t start, uint16_t length, const uint8_t* bytes, uint16_t count);
    void SetFrameSelection(int32_t paragraph, uint16_t start, uint16_t end, bool highlighted);
    // Lays the frame out again and draws it, and the rest of its chain when
    // its text end moved or the whole chain may have changed; the engine
    // stays on the frame at the last edit position.
    void ReflowAfterReplace(CFrame* frame, bool wholeChain);
    void ScrollCaretIntoView();
    bool FindAndShowNext(const FindReplaceRecord& record);
    void ReplaceAllMatches(const FindReplaceRecord& record);

    TextEditingHooks* editing_ = nullptr;
    FindRange findRange_;
    uint8_t foundMatch_ = 0;
    uint8_t selectionMatchesFind_ = 0;
    SpellState spell_;
};
