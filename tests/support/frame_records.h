#pragma once
// The frames of a label document as a user tells them apart: what kind
// each is, where it lies and how it is turned, what it shows (its text, its
// barcode's data, its counter, its field, its picture's pixels), its
// groups, the page it lies on and its place in the stacking order. Records
// of two documents, or of one document at two times, compare whole.
#include <cstdint>
#include <string>
#include <vector>

class CFrame;
class CLabelsDoc;

namespace zendrel::test {

struct FrameRecord {
    uint16_t id = 0;
    int16_t kind = 0;
    int32_t x = 0;
    int32_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    float angle = 0;
    // Group ids, the outermost first.
    std::vector<int32_t> groups;
    // What it shows and how it is drawn, in words.
    std::string content;
    friend bool operator==(const FrameRecord&, const FrameRecord&) = default;
};

std::string Describe(const FrameRecord& r);

// One page's frames, the bottom one first, and its group frames.
struct PageRecords {
    int32_t pageId = -1;
    std::vector<FrameRecord> frames;
    std::vector<FrameRecord> groups;
    friend bool operator==(const PageRecords&, const PageRecords&) = default;
};

// Every page in order, and the frames off the pages (by id: the order of
// the pasteboard is not the user's).
struct DocumentRecords {
    std::vector<PageRecords> pages;
    std::vector<FrameRecord> pasteboard;
    friend bool operator==(const DocumentRecords&, const DocumentRecords&) = default;
};

FrameRecord RecordOf(CLabelsDoc& doc, CFrame* frame);
// The shown page as it is loaded, and the frames of the spread off the page
// (by id) into `offPage` when given.
PageRecords ShownPageRecords(CLabelsDoc& doc, std::vector<FrameRecord>* offPage = nullptr);
// Every page, each shown in turn; the document is left on its last page.
DocumentRecords AllPageRecords(CLabelsDoc& doc);

// What differs, one line each; empty when nothing does.
std::string Differences(const PageRecords& expected, const PageRecords& actual);
std::string Differences(const DocumentRecords& expected, const DocumentRecords& actual);
// The same of two lists of frames taken by id, their order aside.
std::string Differences(const std::vector<FrameRecord>& expected, const std::vector<FrameRecord>& actual);

}  // namespace zendrel::test
