/*
 * Turns loaded frames into plain values and words how two sets of them differ. RecordOf copies a
 * frame's geometry and group ids and has Content put the rest into one string, so a property left
 * out of that string is not compared. ShownPageRecords divides the shown spread's frames between
 * the page and the space around it, and AllPageRecords does this for page after page, moving the
 * document as it goes. The Differences overloads pair records by id through CompareById and word
 * them with Describe.
 */
#include "support/frame_records.h"

#include "docmodel/barcode_frame.h"
#include "docmodel/counter_frame.h"
#include "docmodel/curr_page.h"
#include "docmodel/data_field_frame.h"
#include "docmodel/frame.h"
#include "docmodel/picture_frame.h"
#include "editor/labels_doc.h"
#include "platform/dib_handle.h"
#include "platform/dib_storage.h"
#include "support/label_doc_fixture.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

namespace zendrel::test {

namespace {

std::string Hex(uint64_t v) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// The picture's pixels as the frame would draw them: the bitmap it holds,
// or the one parked in the swap file, read without disturbing the frame.
std::string PicturePixels(CLabelsDoc& doc, const CPictureFrame& picture) {
    // Holds only a handle made here, and only that one is freed at the end; a bitmap the picture
    // holds stays the picture's.
    DibHandle read = nullptr;
    DibHandle dib = picture.DisplayBitmap();
    if (!dib && picture.state.displayStored && picture.state.displayPosition != -1) {
        read = NewDibHandle();
        if (read && ReadDibFromStore(doc.SwapFile(), read, picture.state.displayPosition) == 0 &&
            !IsBadDibHandle(read))
            dib = read;
    }
    std::string text = "no pixels";
    if (const DibRecord* r = dib ? GetDibRecord(dib) : nullptr; r && r->bits) {
        // A 64-bit FNV-1a hash, which stands in for the pixels in the text. It runs over whole
        // rows, so if a row has bytes past its pixels, they count too.
        uint64_t hash = 14695981039346656037ull;
        const auto* bits = r->bits;
        const size_t size = size_t(DibRowBytes(dib)) * size_t(DibHeight(dib));
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ bits[i]) * 1099511628211ull;
        text = std::to_string(DibWidth(dib)) + "x" + std::to_string(DibHeight(dib)) + "x" +
               std::to_string(DibBitsPerPixel(dib)) + " " + Hex(hash);
    }
    // Freed only now, since the hash above reads the bits through this handle.
    if (read)
        FreeDibHandle(&read);
    return text;
}

std::string Content(CLabelsDoc& doc, CFrame* frame) {
    std::ostringstream out;
    const FrameAttributeBlock& a = frame->attr;
    out << "line " << int(a.lineColor) << "/" << int(a.lineShade) << "/" << int(a.linePattern) << " fill "
        << int(a.fillColor) << "/" << int(a.fillShade) << "/" << int(a.fillPattern) << " back "
        << int(a.backColor) << " pen " << a.geometry.penWidth << " style " << a.geometry.style << " sides "
        << int(a.geometry.flags) << " runaround " << int(frame->ident.runaroundMode) << "/"
        << frame->ident.runaroundMargin;
    if (frame->GetType() == kFrameText) {
        out << " text";
        // Both ids are taken as no story, and nothing is loaded for them. For others
        // StoryParagraphs loads the story into the document's own text manager, so taking a record
        // moves what that holds.
        if (frame->ident.storyId == 0 || frame->ident.storyId == 0xFFFF)
            out << " none";
        else
            for (const std::string& paragraph : StoryParagraphs(doc, frame->ident.storyId))
                out << " \"" << paragraph << "\"";
    }
    // The counter is tried first, so a frame that passes both casts is worded as a counter alone.
    if (const auto* counter = dynamic_cast<const CCounterFrame*>(frame)) {
        const CounterSpec& c = counter->Counter();
        out << " counter \"" << c.prefix << "\" " << c.start << "+" << c.step << " \"" << c.suffix
            << "\" width " << c.width;
    } else if (dynamic_cast<const CDBFieldFrame*>(frame)) {
        out << " field " << a.fieldId << " data " << int(frame->ident.showData);
    }
    if (const auto* barcode = dynamic_cast<const CBarcodeFrame*>(frame)) {
        const BarcodeSpec& s = barcode->Spec();
        // The first byte is the length and the text follows it: 3, A, B, C gives "ABC", with no
        // closing zero needed.
        out << " data \"" << std::string(reinterpret_cast<const char*>(s.data + 1), s.data[0])
            << "\" symbology " << s.symbology << " barcode " << int(frame->ident.barcodeFlag);
    }
    if (const auto* picture = dynamic_cast<const CPictureFrame*>(frame)) {
        const PicturePlacement& p = picture->placement;
        out << " picture type " << int(p.type) << " rect " << p.pictureRect.left << "," << p.pictureRect.top
            << "," << p.pictureRect.right << "," << p.pictureRect.bottom << " at " << p.offset.x << ","
            << p.offset.y << " scale " << p.scaleX << "/" << p.scaleY << " with box " << int(p.scaleWithBox)
            << " turned " << p.angle << " pixels " << PicturePixels(doc, *picture);
    }
    return out.str();
}

// Whether the frame lies on the shown page, as the document decides when it
// puts the spread back: by its bounds, or by its group's.
bool OnShownPage(CLabelsDoc& doc, const CFrame* frame) {
    CCurrPage* page = doc.CurrPage();
    const CFrame* decides = frame;
    // A member goes where its group goes, even if its own box lies elsewhere, so a group is not
    // split between page and pasteboard. If the group is not found, the frame's own bounds decide.
    if (frame->GetType() != kFrameGroup && frame->GroupDepth() > 0)
        if (const CFrame* group = page->FindGroupFrame(frame->GetGroupId(-1)))
            decides = group;
    Rect bounds;
    decides->GetBoundsRect(&bounds, false, 0);
    uint8_t placement = 0;
    page->FindPageForRect(bounds, &placement);
    return placement == kPlacementPage;
}

// The records' equality compares lists in order, so a list whose order means nothing has to be
// sorted before it is compared whole.
void SortById(std::vector<FrameRecord>* records) {
    std::sort(records->begin(), records->end(),
              [](const FrameRecord& a, const FrameRecord& b) { return a.id < b.id; });
}

std::string Ids(const std::vector<FrameRecord>& records) {
    std::string text;
    for (const FrameRecord& r : records)
        text += (text.empty() ? "" : " ") + std::to_string(r.id);
    return "[" + text + "]";
}

// The records of both lists by id: those only in one, and those that differ.
void CompareById(const char* what, const std::vector<FrameRecord>& expected,
                 const std::vector<FrameRecord>& actual, std::string* out) {
    // Points into actual, by id. Each expected record takes its partner out, so what is left at
    // the end was not expected: with 1 and 2 expected and 2 and 3 there, 1 is missing, 2 is
    // compared and 3 is left over.
    std::map<uint16_t, const FrameRecord*> byId;
    for (const FrameRecord& r : actual)
        byId[r.id] = &r;
    for (const FrameRecord& e : expected) {
        auto it = byId.find(e.id);
        if (it == byId.end()) {
            *out += std::string(what) + " missing: " + Describe(e) + "\n";
            continue;
        }
        if (!(*it->second == e))
            *out +=
                std::string(what) + " expected " + Describe(e) + "\n  but is " + Describe(*it->second) + "\n";
        byId.erase(it);
    }
    for (const auto& [id, r] : byId)
        *out += std::string(what) + " not expected: " + Describe(*r) + "\n";
}

}  // namespace

// Prints each field that equality compares. A field added to the record belongs here too, or a
// difference in it would be reported with two equal texts.
std::string Describe(const FrameRecord& r) {
    std::ostringstream out;
    out << "frame " << r.id << " kind " << r.kind << " at " << r.x << "," << r.y << " size " << r.width << "x"
        << r.height << " turned " << r.angle;
    if (!r.groups.empty()) {
        out << " in group";
        for (int32_t g : r.groups)
            out << " " << g;
    }
    out << " " << r.content;
    return out.str();
}

FrameRecord RecordOf(CLabelsDoc& doc, CFrame* frame) {
    FrameRecord r;
    r.id = frame->ident.frameId;
    r.kind = frame->GetType();
    const FrameGeometry& g = frame->attr.geometry;
    r.x = g.x;
    r.y = g.y;
    r.width = g.width;
    r.height = g.height;
    r.angle = g.angle;
    for (int32_t depth = 0; depth < frame->GroupDepth(); ++depth)
        r.groups.push_back(frame->GetGroupId(depth));
    r.content = Content(doc, frame);
    return r;
}

PageRecords ShownPageRecords(CLabelsDoc& doc, std::vector<FrameRecord>* offPage) {
    CCurrPage* page = doc.CurrPage();
    PageRecords records;
    records.pageId = page->PageIdAt(0);
    // Kept in the page's own order, unsorted, because that order is the stacking order compared
    // later.
    for (int32_t i = 0; i < page->FrameCount(); ++i) {
        CFrame* frame = page->FrameAt(i);
        if (OnShownPage(doc, frame))
            records.frames.push_back(RecordOf(doc, frame));
        else if (offPage)
            offPage->push_back(RecordOf(doc, frame));
    }
    // Groups are kept apart from frames on the page, but those off it join the frames in the one
    // list.
    for (int32_t i = 0; i < page->GroupCount(); ++i) {
        CFrame* group = page->GroupAt(i);
        if (OnShownPage(doc, group))
            records.groups.push_back(RecordOf(doc, group));
        else if (offPage)
            offPage->push_back(RecordOf(doc, group));
    }
    if (offPage)
        SortById(offPage);
    return records;
}

DocumentRecords AllPageRecords(CLabelsDoc& doc) {
    DocumentRecords records;
    const int16_t first = doc.viewBlock.firstPageNumber;
    // Pages are reached by number, not by index: with a first number of 5 and three pages, the
    // loop shows 5, 6 and 7.
    for (int16_t p = first; p < first + doc.GetPageCount(); ++p) {
        doc.GoToPage(p);
        // New for each page, because ShownPageRecords appends to the list it is given and does not
        // empty it.
        std::vector<FrameRecord> off;
        records.pages.push_back(ShownPageRecords(doc, &off));
        // Every spread carries the frames off the pages.
        records.pasteboard = off;
    }
    return records;
}

std::string Differences(const PageRecords& expected, const PageRecords& actual) {
    std::string out;
    if (expected.pageId != actual.pageId)
        out += "page " + std::to_string(expected.pageId) + " expected, page " +
               std::to_string(actual.pageId) + " shown\n";
    CompareById("frame", expected.frames, actual.frames, &out);
    CompareById("group", expected.groups, actual.groups, &out);
    auto order = [](const std::vector<FrameRecord>& frames) {
        std::vector<uint16_t> ids;
        for (const FrameRecord& r : frames)
            ids.push_back(r.id);
        return ids;
    };
    // Looked at only when nothing else differs. A missing or added frame would make the orders
    // unequal anyway and only repeat the report; here the ids are the same, as with [3 7] against
    // [7 3].
    if (out.empty() && order(expected.frames) != order(actual.frames))
        out += "stacking order expected " + Ids(expected.frames) + " but is " + Ids(actual.frames) + "\n";
    return out;
}

std::string Differences(const DocumentRecords& expected, const DocumentRecords& actual) {
    std::string out;
    if (expected.pages.size() != actual.pages.size())
        out += std::to_string(expected.pages.size()) + " pages expected, " +
               std::to_string(actual.pages.size()) + " there\n";
    // Goes as far as the shorter list, the count having been reported above. Pages are named by
    // their place from 1, which need not be the number the document gives them.
    for (size_t p = 0; p < std::min(expected.pages.size(), actual.pages.size()); ++p)
        if (std::string d = Differences(expected.pages[p], actual.pages[p]); !d.empty())
            out += "page " + std::to_string(p + 1) + ":\n" + d;
    CompareById("off the pages, frame", expected.pasteboard, actual.pasteboard, &out);
    return out;
}

std::string Differences(const std::vector<FrameRecord>& expected, const std::vector<FrameRecord>& actual) {
    std::string out;
    CompareById("frame", expected, actual, &out);
    return out;
}

}  // namespace zendrel::test
