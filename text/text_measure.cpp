// Measuring characters with their style and run attributes.
#include "text/text_manager.h"

#include "docmodel/doc_font_table.h"
#include "editor/labels_doc.h"

#include <algorithm>

namespace {

constexpr uint8_t kReturn = '\r';
constexpr uint8_t kTab = '\t';
// Extra advances below these are unset values, not advances.
constexpr int32_t kLayoutKerningFloor = -500;
constexpr int32_t kMeasureKerningFloor = -100;
constexpr int32_t kTrackingFloor = -500;

bool IsLowerAscii(uint8_t ch) { return ch >= 'a' && ch <= 'z'; }

}  // namespace

// Starts from styleChar_, so that must already hold the current paragraph's style. Attributes
// whose bit the run sets replace the style's slot by slot, and the rest show through. A hit leaves
// run_ on the run found, whose bounds Measure then reads.
CTextManager::CharLook CTextManager::LookAt(uint16_t offset) {
    CharLook look;
    look.format = styleChar_;
    if (FindRunAt(offset)) {
        look.inRun = true;
        for (int32_t k = 0; k < kRunAttributeCount; ++k)
            if (run_.flags & RunAttributeBit(k))
                look.format.SetSlot(k, run_.values[size_t(k)]);
        look.mergeField = (run_.flags & RunMergeField) != 0;
    }
    return look;
}

host::FontSpec CTextManager::FontFor(const CharFormat& format, int16_t size) const {
    host::FontSpec font;
    if (document_ && document_->FontTable())
        document_->FontTable()->FillLogFont(format.fontId, &font);
    // Negative as in a Windows LOGFONT, where it asks for character height instead of cell height;
    // 0 there would pick a default size, hence the minimum of 1.
    font.height = -std::max<int32_t>(size, 1);
    font.weight = (format.face & 1) ? 700 : 400;
    font.italic = (format.face & 2) ? 1 : 0;
    font.underline = (format.face & 4) ? 1 : 0;
    return font;
}

// Only a to z shrink. The division truncates: size 12 at 80 percent gives 9.
int16_t CTextManager::LookSize(const CharFormat& format, uint8_t ch) const {
    if (format.smallCaps > 0 && IsLowerAscii(ch))
        return int16_t(format.size * Preferences().smallCapsPercent / 100);
    return format.size;
}

int32_t CTextManager::TrackingOf(const CharFormat& format) const {
    return format.tracking >= kTrackingFloor ? format.tracking : 0;
}

int32_t CTextManager::KerningOf(const CharFormat& format, int32_t floor) const {
    return format.kerning >= floor ? format.kerning : 0;
}

// Size and width are overwritten, but depth is only ever raised, so a caller can gather the
// deepest character of a line and must initialise it first. The result tells whether the character
// lies in a run.
bool CTextManager::Measure(uint16_t offset, bool cached, int16_t* size, int16_t* width, int16_t* depth) {
    const uint8_t* text = Text();
    const uint16_t length = TextLength();
    if (!text || offset >= length) {
        *size = 0;
        *width = 0;
        return false;
    }
    const uint8_t ch = text[offset];
    CharLook look;
    // The range is tested by offset alone, so it must be invalidated when the paragraph or its
    // runs change.
    if (cached && offset >= cachedStart_ && offset < cachedEnd_) {
        look = cachedLook_;
    } else if (cached) {
        look = LookAt(offset);
        if (look.inRun) {
            cachedStart_ = run_.start;
            cachedEnd_ = run_.end;
        } else {
            int32_t next = -1, nextEnd = -1;
            RunBoundsAfter(offset, &next, &nextEnd);
            cachedStart_ = offset;
            // Outside runs the look holds up to the next run: measured at 5 with a run starting at
            // 12, offsets 5 to 11 reuse it. With no later run it holds to the text's end.
            cachedEnd_ = next > offset ? next : length;
        }
        cachedLook_ = look;
    } else {
        Styles().GetCharFormat(StyleId(), &styleChar_);
        look = LookAt(offset);
    }
    // The end mark takes the size of the character before it.
    if (ch == kReturn && length > 1 && !look.mergeField) {
        const CharLook before = LookAt(uint16_t(offset - 1));
        look.format = before.format;
        // Looking at the previous character moved run_ off the end mark's own position.
        ForgetRun();
    }
    const CharFormat& f = look.format;
    const int16_t fontSize = LookSize(f, ch);
    const TextPreferences& prefs = Preferences();
    superRise_ = f.verticalPosition == -1 ? int16_t(f.size * prefs.superscriptPercent / 100) : int16_t(0);
    subDrop_ = f.verticalPosition == 1 ? int16_t(f.size * prefs.subscriptPercent / 100) : int16_t(0);
    measurer_->SelectFont(FontFor(f, fontSize));
    fontMetrics_ = measurer_->Metrics();
    tracking_ = int16_t(TrackingOf(f));
    // A kerning of -300 counts in layout but becomes 0 in MeasureChar.
    kerning_ = int16_t(KerningOf(f, cached ? kLayoutKerningFloor : kMeasureKerningFloor));

    *size = int16_t(fontSize + superRise_);
    *depth = std::max<int16_t>(*depth, int16_t(fontMetrics_.descent + subDrop_));
    if (ch == kReturn) {
        *width = 0;
    } else if (ch == kTab) {
        *width = int16_t(Preferences().tabWidth);
        // A tab already placed on line_ keeps the gap stored there; others get the preference
        // width. The paragraph is compared too, since offsets repeat between paragraphs.
        for (int32_t i = 0; i < kLineTabSlots; ++i)
            if (line_.tabOffsets[size_t(i)] == offset && line_.paragraph == current_) {
                *width = line_.tabs[size_t(i)].gap;
                break;
            }
    } else {
        // Small caps are measured as capitals, in the reduced font selected above.
        const uint8_t glyph = f.smallCaps > 0 && IsLowerAscii(ch) ? uint8_t(ch - 'a' + 'A') : ch;
        *width = int16_t(measurer_->CharWidth(glyph) + tracking_ + kerning_);
    }
    return look.inRun;
}

// Does not reload the style, unlike MeasureChar.
bool CTextManager::MeasureForLayout(uint16_t offset, int16_t* size, int16_t* width, int16_t* depth) {
    return Measure(offset, true, size, width, depth);
}

bool CTextManager::MeasureChar(uint16_t offset, int16_t* size, int16_t* width, int16_t* depth) {
    const bool inRun = Measure(offset, false, size, width, depth);
    ForgetRun();
    return inRun;
}

// If the lookup fails, the context keeps its present font.
void CTextManager::SelectFontById(int16_t fontId, host::DrawContext& dc) const {
    host::FontSpec font;
    if (document_ && document_->FontTable() && document_->FontTable()->FillLogFont(fontId, &font))
        SetDcFontFace(font, dc);
}
