#pragma once
// Label documents for tests: made directly, without a window, on a label
// of 4 x 1.5 inches (288 x 108 points), whose page lies at (288, 108) in
// an extent of 864 x 324.
#include "docmodel/curr_page.h"
#include "docmodel/frame_table.h"
#include "docmodel/page_table.h"
#include "docmodel/story_table.h"
#include "editor/labels_doc.h"
#include "editor/text_tool.h"
#include "text/text_manager.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zendrel::test {

inline CLabelType MakeLabelType(double widthInches = 4.0, double heightInches = 1.5) {
    CLabelType type;
    type.Clear();
    std::strcpy(type.itemNumber, "5160");
    std::strcpy(type.name, "Address");
    type.width = widthInches;
    type.height = heightInches;
    type.across = 3;
    type.down = 10;
    type.unit = UnitInches;
    return type;
}

// The 5160 address label: 2.625 x 1 inches, three across and ten down.
inline CLabelType AddressLabelType5160() {
    CLabelType type = MakeLabelType(2.625, 1.0);
    type.topMargin = 0.5;
    type.leftMargin = 0.188;
    type.horizontalGap = 0.125;
    return type;
}

// A document with the pages, showing the first one.
inline std::unique_ptr<CLabelsDoc> MakeLabelDocument(int16_t pages = 1) {
    auto doc = std::make_unique<CLabelsDoc>();
    doc->autoDelete = false;
    EXPECT_TRUE(doc->CreateNew(MakeLabelType()));
    if (pages > 1)
        doc->PageTable()->InsertPages(1, int16_t(pages - 1), -2, 0);
    doc->GoToPage(1);
    return doc;
}

// A frame of the kind placed on the shown spread at a box in document units.
inline CFrame* PlaceFrame(CLabelsDoc& doc, int16_t kind, const Rect& box) {
    CFrame* frame = doc.CreateFrame(kind);
    if (frame)
        frame->SetBounds(box);
    return frame;
}

// A text box of `count` lines "Line n of the turned box, long enough to
// show", in a story of its own.
inline void FillWithNumberedLines(CLabelsDoc& doc, CFrame* box, int count) {
    std::string lines;
    for (int i = 1; i <= count; ++i)
        lines += "Line " + std::to_string(i) + " of the turned box, long enough to show\r";
    MemHandle text = MemHandleNew(uint32_t(lines.size()));
    std::memcpy(text->data, lines.data(), lines.size());
    const uint16_t story = doc.FrameTable()->NewStoryForFrame(box, true);
    EXPECT_EQ(doc.StoryTable()->ImportText(text, story), 0);
    MemHandleFree(&text);
}

// A text box placed on the shown spread, with a story of its own, being
// edited with the text tool as after a click into it; its story.
inline uint16_t EditNewTextBox(CLabelsDoc& doc, const Rect& box) {
    CFrame* frame = PlaceFrame(doc, kFrameText, box);
    EXPECT_NE(frame, nullptr);
    if (!frame)
        return 0;
    const uint16_t story = doc.FrameTable()->NewStoryForFrame(frame, true);
    doc.StoryTable()->LoadEntry(story, kEntryHeld);
    doc.FrameTable()->ReflowFrame(frame->ident.frameId);
    doc.SelectTool(kTextToolId, 0);
    dynamic_cast<CTextTool*>(doc.Tool(kTextToolId))->BeginEditing(frame, true);
    return story;
}

// The story's paragraphs, each without its end.
inline std::vector<std::string> StoryParagraphs(CLabelsDoc& doc, uint16_t story) {
    std::vector<std::string> paragraphs;
    CTextManager* engine = doc.StoryTable()->TextManager();
    EXPECT_EQ(doc.StoryTable()->LoadEntry(story, kEntryHeld), 0);
    for (int32_t i = 0; i < engine->Count(); ++i) {
        EXPECT_EQ(engine->LoadParagraph(i), 0);
        const auto* text = reinterpret_cast<const char*>(engine->Text());
        paragraphs.emplace_back(text, engine->TextLength() > 0 ? engine->TextLength() - 1 : 0);
    }
    return paragraphs;
}

}  // namespace zendrel::test
