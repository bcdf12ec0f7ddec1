// A story typed into a text box through the view lays out alike while the
// text tool edits it, once it is deselected and redrawn, and on paper.
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/print_fixture.h"
#include "editor/text_tool.h"
#include "support/tool_session_fixture.h"
#include "text/text_line.h"
#include "text/text_manager.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;
using zendrel::test::PrintFixture;

constexpr int32_t kDpi = 300;
// The size the story is typed at: the text tool's first size.
constexpr int32_t kSize = 12;

// A line as a reader sees it: its characters without trailing spaces and
// end mark, with the hyphen drawn after it.
struct ShownLine {
    std::string text;
    int32_t baseline = 0;
};

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

Texts TextsOf(const std::vector<ShownLine>& lines) {
    Texts out;
    for (const ShownLine& line : lines)
        out.push_back(line.text);
    return out;
}

class TextBoxLayoutTest : public ToolSessionTest {
protected:
    // A new document in a new view, as at the start.
    void Reopen() {
        view.reset();
        ToolSessionTest::SetUp();
    }

    void UseHyphenation(bool on) {
        LabelPrefs prefs = doc->GetLabelPrefs();
        prefs.lineEndMode = on ? 1 : 0;
        prefs.textWrap = on ? 0 : 1;
        doc->SetLabelPrefs(prefs);
        doc->ApplyLabelPrefs(false);
    }

    void Press(int key, const QString& typed = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QApplication::sendEvent(view.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        QApplication::sendEvent(view.get(), &release);
    }

    // Typed key by key into the view; '\r' is Return.
    void Type(const std::string& text) {
        for (const char c : text)
            Press(c == '\r'  ? Qt::Key_Return
                  : c == ' ' ? Qt::Key_Space
                             : Qt::Key_A + (QChar(c).toUpper().unicode() - 'A'),
                  QString(QChar::fromLatin1(c)));
    }

    // A text box dragged out with the text tool, being edited.
    CFrame* DrawBox(const Point& corner, int32_t width, int32_t height) {
        doc->SelectTool(2, 1);
        Drag(corner, {Point{corner.x + width, corner.y + height}});
        const int16_t boxes = doc->CurrPage()->FrameCount();
        return boxes >= 1 ? doc->CurrPage()->FrameAt(boxes - 1) : nullptr;
    }

    // The lines of the box's line table, as they are drawn on screen.
    std::vector<ShownLine> ScreenLines(CFrame* box) {
        CTextManager* engine = doc->StoryTable()->TextManager();
        std::vector<ShownLine> out;
        TextLine line;
        for (int32_t i = 1; LineTableOf(box)->GetLine(i, &line); ++i) {
            EXPECT_FALSE(engine->LoadParagraph(line.paragraph));
            const std::string text(reinterpret_cast<const char*>(engine->Text()) + line.start, line.length);
            out.push_back(ShownLine{Trimmed(text) + (line.hyphenated ? "-" : ""), line.y});
        }
        return out;
    }

    // The lines of the box's line table as stored: characters, trailing
    // spaces kept, the hyphen flag and the baseline.
    Texts StoredLines(CFrame* box) {
        CTextManager* engine = doc->StoryTable()->TextManager();
        Texts out;
        TextLine line;
        for (int32_t i = 1; LineTableOf(box)->GetLine(i, &line); ++i) {
            EXPECT_FALSE(engine->LoadParagraph(line.paragraph));
            out.push_back(
                "[" + std::string(reinterpret_cast<const char*>(engine->Text()) + line.start, line.length) +
                (line.hyphenated ? "-" : "") + "] at " + std::to_string(line.y));
        }
        return out;
    }

    // The lines printed for one label: the text drawn on each baseline.
    std::vector<ShownLine> PrintedLines() {
        host::RecordingPrintDevice device(zendrel::test::LetterCaps());
        doc->PrintManager()->printDialog = [&device](PrintJobRecord& job) {
            job.from = 1;
            job.to = 1;
            job.copies = 1;
            job.printerDC = std::make_unique<PrintFixture::ForwardingDevice>(device);
            return 1;
        };
        doc->PrintLabels();
        EXPECT_EQ(device.pages.size(), 1u);
        std::map<int32_t, std::string> byBaseline;
        if (!device.pages.empty())
            for (const host::DrawCall* call : device.pages[0].named("TextOut"))
                byBaseline[call->points[0].y] += call->text;
        std::vector<ShownLine> out;
        for (const auto& [baseline, text] : byBaseline)
            out.push_back(ShownLine{Trimmed(text), baseline});
        return out;
    }
};

// The box the user drew (2.6 x 1 inches) and narrower ones, where the
// hyphenated word's line once broke differently while it was typed.
TEST_F(TextBoxLayoutTest, EditingRedrawAndPrintBreakTheStoryAlike) {
    const struct {
        const char* what;
        bool hyphenation;
        int32_t width;
        int32_t height;
        Texts lines;  // on paper, where the user compared them
    } cases[] = {
        {"hyphenation in a 2.6 inch box",
         true,
         187,
         72,
         {"Please receive the pakage", "Internationalization telecommu-", "nications"}},
        {"hyphenation where no hyphen of the whole word fits",
         true,
         152,
         72,
         {"Please receive the pakage", "Internationalization", "telecommunications"}},
        {"hyphenation where the whole word breaks earlier",
         true,
         168,
         72,
         {"Please receive the pakage", "Internationalization telecom-", "munications"}},
        {"hyphenation in a box that holds two lines",
         true,
         168,
         43,
         {"Please receive the pakage", "Internationalization telecom-"}},
        {"text wrap in a 2.6 inch box",
         false,
         187,
         72,
         {"Please receive the pakage", "Internationalization", "telecommunications"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reopen();
        UseHyphenation(c.hyphenation);
        const Point corner{300, 120};
        CFrame* box = DrawBox(corner, c.width, c.height);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->attr.geometry.width, c.width);
        ASSERT_EQ(box->attr.geometry.height, c.height);
        auto* tool = dynamic_cast<CTextTool*>(doc->Tool(kTextToolId));
        ASSERT_EQ(tool->Frame(), box);

        Type("Please receive the pakage\rInternationalization telecommunications");
        const std::vector<ShownLine> editing = ScreenLines(box);
        // A press beside the box ends editing; the view is drawn afresh.
        Click(Point{corner.x + c.width + 40, corner.y + 10});
        ASSERT_EQ(tool->Frame(), nullptr);
        Settle();
        const std::vector<ShownLine> redrawn = ScreenLines(box);
        TextLine first;
        ASSERT_TRUE(LineTableOf(box)->GetLine(1, &first));
        // Printing builds the page's frames afresh: box is not used after it.
        const std::vector<ShownLine> printed = PrintedLines();

        EXPECT_EQ(TextsOf(editing), TextsOf(redrawn));
        EXPECT_EQ(TextsOf(printed), TextsOf(redrawn));
        EXPECT_EQ(TextsOf(printed), c.lines);
        // The first line of the second paragraph stands as far below the
        // first paragraph as a line within a paragraph below the line above.
        ASSERT_EQ(redrawn.size(), printed.size());
        const int32_t pitch = first.depth + kSize;
        for (size_t i = 1; i < redrawn.size(); ++i) {
            EXPECT_EQ(redrawn[i].baseline - redrawn[i - 1].baseline, pitch) << "line " << i + 1;
            EXPECT_NEAR(printed[i].baseline - printed[i - 1].baseline, pitch * kDpi / 72.0, 1.0)
                << "line " << i + 1;
        }
    }
}

// Deleting inside a line's first word may let it move up or hyphenate the
// line above elsewhere; typing past the box's end changes the word its last
// line breaks at. After every key the lines are those a fresh layout gives.
TEST_F(TextBoxLayoutTest, EveryKeyLeavesTheLinesAFreshLayoutGives) {
    struct Step {
        int key;
        const char* typed;
    };
    const Step left{Qt::Key_Left, ""}, back{Qt::Key_Backspace, "\b"}, del{Qt::Key_Delete, ""};
    // From the end of "telecommunications": the word shrinks from inside
    // until it fits the line above, then is split, joined and lengthened.
    const Step steps[] = {left,
                          left,
                          left,
                          left,
                          left,
                          back,
                          back,
                          back,
                          back,
                          back,
                          back,
                          back,
                          back,
                          back,
                          back,
                          back,
                          back,
                          del,
                          {Qt::Key_O, "o"},
                          {Qt::Key_Space, " "},
                          back,
                          left,
                          left,
                          back,
                          back,
                          {Qt::Key_Space, " "},
                          {Qt::Key_End, ""},
                          {Qt::Key_S, "s"},
                          {Qt::Key_S, "s"}};
    for (const bool hyphenation : {true, false}) {
        for (int32_t width = 140; width <= 200; width += 6) {
            for (const int32_t height : {43, 72}) {
                SCOPED_TRACE(std::string(hyphenation ? "hyphenation" : "text wrap") + " in a box " +
                             std::to_string(width) + " x " + std::to_string(height));
                Reopen();
                UseHyphenation(hyphenation);
                CFrame* box = DrawBox(Point{300, 120}, width, height);
                ASSERT_NE(box, nullptr);
                auto* tool = dynamic_cast<CTextTool*>(doc->Tool(kTextToolId));
                Type("Please receive the pakage\rInternationalization telecommunications");
                for (size_t k = 0; k < std::size(steps); ++k) {
                    Press(steps[k].key, QString::fromLatin1(steps[k].typed));
                    const Texts editing = StoredLines(box);
                    doc->FrameTable()->ReflowFrame(box->ident.frameId);
                    tool->AttachEngineToFrame();
                    ASSERT_EQ(editing, StoredLines(box)) << "after key " << k + 1;
                }
            }
        }
    }
}

}  // namespace
