#pragma once
// The text engine of a label document, for tests: a story to fill, a
// fixed-width measurer for exact line breaks, and the lines of a frame as
// text.
#include "support/fixed_width_measurer.h"
#include "support/label_doc_fixture.h"
#include "support/text_frame_fixture.h"
#include "text/text_manager.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zendrel::test {

class TextEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = MakeLabelDocument();
        engine = doc->StoryTable()->TextManager();
        story = doc->StoryTable()->NewEntry(true);
        ASSERT_NE(story, 0);
    }

    void UseFixedWidth() { engine->SetMeasurer(std::make_unique<FixedWidthMeasurer>()); }

    // The story's paragraphs become these texts, each ending with '\r'.
    void SetStory(const std::vector<std::string>& texts) {
        ASSERT_EQ(doc->StoryTable()->LoadEntry(story, kEntryHeld), 0);
        engine->DeleteAll();
        for (const std::string& text : texts) {
            ASSERT_NE(engine->NewEntry(true), 0);
            if (!text.empty()) {
                ASSERT_TRUE(engine->InsertChars(0, reinterpret_cast<const uint8_t*>(text.data()),
                                                uint16_t(text.size())));
            }
        }
    }

    // The text of a paragraph without its end mark; "?" when it cannot be loaded.
    std::string Paragraph(int32_t n) {
        if (engine->LoadParagraph(n))
            return "?";
        const auto* text = reinterpret_cast<const char*>(engine->Text());
        return std::string(text, engine->TextLength() > 0 ? engine->TextLength() - 1 : 0);
    }

    std::vector<std::string> Paragraphs() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < engine->Count(); ++i)
            out.push_back(Paragraph(i));
        return out;
    }

    // The characters of each line of the frame, the end mark as '|'.
    std::vector<std::string> LineTexts(CTextLineTable& lines) {
        std::vector<std::string> out;
        TextLine line;
        for (int32_t i = 1; lines.GetLine(i, &line); ++i) {
            engine->LoadParagraph(line.paragraph);
            std::string text(reinterpret_cast<const char*>(engine->Text()) + line.start, line.length);
            for (char& c : text)
                if (c == '\r')
                    c = '|';
            out.push_back(text);
        }
        return out;
    }

    std::vector<TextLine> Lines(CTextLineTable& lines) {
        std::vector<TextLine> out;
        TextLine line;
        for (int32_t i = 1; lines.GetLine(i, &line); ++i)
            out.push_back(line);
        return out;
    }

    // Lays the story out from its start into a frame of the box (document
    // points, no inset) that is not in the frame table.
    TextPosition LayOut(CTestTextFrame& frame, const Rect& box) {
        SetFrameBox(frame, box);
        engine->SetFrameRect(box);
        engine->LoadWrapOutlineOf(frame);
        TextPosition end;
        engine->LayoutFrame(0, 0, &end, &frame);
        return end;
    }

    std::unique_ptr<CLabelsDoc> doc;
    CTextManager* engine = nullptr;
    uint16_t story = 0;
};

}  // namespace zendrel::test
