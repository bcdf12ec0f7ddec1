// A story typed into a text box through the view lays out alike while the
// text tool edits it, once it is deselected and redrawn, and on paper.
#include "dialogs/modal_dialog.h"
#include "dialogs/pickers.h"
#include "dialogs/tabs_dlg.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "docmodel/text_frame.h"
#include "editor/command_ids.h"
#include "editor/zoom.h"
#include "host/draw_recording.h"
#include "editor/print_fixture.h"
#include "editor/text_tool.h"
#include "support/tool_session_fixture.h"
#include "text/text_line.h"
#include "text/text_manager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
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

    // Typed key by key into the view; '\r' is Return, '\t' Tab.
    void Type(const std::string& text) {
        for (const char c : text)
            Press(c == '\r'   ? int(Qt::Key_Return)
                  : c == '\t' ? int(Qt::Key_Tab)
                              : int(QChar::fromLatin1(c).toUpper().unicode()),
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

// A tab stop as the user sets it: its position in centimetres typed into
// the Tabs dialog with its kind's item there (0 left, 1 centre, 2 right),
// or of another kind (as a stored document may hold) set in the paragraph.
struct StopSet {
    double cm;
    int32_t item;
    uint8_t kind;
};

// The pen positions of the characters the view draws, line by line from
// the top (tabs draw nothing without a leader).
std::vector<std::vector<int32_t>> PenPositions(const host::DrawRecording& recording) {
    std::map<int32_t, std::vector<int32_t>> byBaseline;
    for (const host::DrawCall* call : recording.named("TextOut"))
        for (size_t i = 0; i < call->text.size(); ++i)
            byBaseline[call->points[0].y].push_back(call->points[0].x);
    std::vector<std::vector<int32_t>> out;
    for (auto& [baseline, xs] : byBaseline)
        out.push_back(xs);
    return out;
}

// "Qty⇥Item⇥Price" over "2⇥apple⇥1.50" in Liberation Sans, typed into a
// box whose stops were set in the Tabs dialog (or the default stops): the
// text after every tab starts at the tab's own place as layout worked it
// out, on every line, on screen at 100 % and 200 % and on paper. That is
// the stop itself for left stops, default stops and stops of another
// kind; for a right stop the place where the column's text ends at the
// stop, for a centre stop where it is centred on it.
TEST_F(TextBoxLayoutTest, TabColumnsStartAtTheirTabsPlaceOnScreenAndPaper) {
    const struct {
        const char* what;
        std::vector<StopSet> stops;
        bool atTheStops;  // the columns start at the stops, alike on both lines
    } cases[] = {
        {"default stops", {}, true},
        {"left stops at 2 and 4 cm", {{2, 0, kTabLeft}, {4, 0, kTabLeft}}, true},
        {"right stops", {{2.5, 2, kTabRight}, {5, 2, kTabRight}}, false},
        {"centre stops", {{2, 1, kTabCenter}, {4.5, 1, kTabCenter}}, false},
        {"stops of a kind the dialog does not offer", {{2, -1, 3}, {4, -1, 3}}, true},
    };
    const int32_t defaultStep = LabelPrefs{}.tabWidth;
    const std::vector<Texts> columns = {{"Qty", "Item", "Price"}, {"2", "apple", "1.50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reopen();
        CFrame* box = DrawBox(Point{300, 120}, 250, 60);
        ASSERT_NE(box, nullptr);
        auto* tool = dynamic_cast<CTextTool*>(doc->Tool(kTextToolId));
        CTextManager* engine = doc->StoryTable()->TextManager();
        if (!c.stops.empty() && c.stops[0].item >= 0) {
            doc->horizontalRulerUnitPref = 2;
            SetModalScript([&](QDialog& shown) {
                auto& d = dynamic_cast<CDlgTabs&>(shown);
                for (const StopSet& stop : c.stops) {
                    d.PositionEdit()->selectAll();
                    QTest::keyClicks(d.PositionEdit(), QString::number(stop.cm));
                    d.KindCombo()->setCurrentIndex(stop.item);
                    d.KindCombo()->activated(stop.item);
                    d.AddButton()->click();
                }
                d.OkButton()->click();
            });
            doc->OnCommand(cmd::Tabs);
            SetModalScript(nullptr);
        } else if (!c.stops.empty()) {
            TabStopBlock tabs;
            tabs.inUse = 1;
            for (size_t k = 0; k < c.stops.size(); ++k) {
                tabs.stops[k].position = int16_t(c.stops[k].cm * 72 / 2.54);
                tabs.stops[k].kind = c.stops[k].kind;
            }
            tool->AttachEngineToFrame();
            engine->ApplyTabStops(tabs);
        }
        Type("Qty\tItem\tPrice\r2\tapple\t1.50");
        ASSERT_EQ(tool->Frame(), box);
        tool->AttachEngineToFrame();
        Rect area;
        dynamic_cast<CTextFrame*>(box)->GetTextRect(&area);

        // Where each column starts, in points from the text's left, as the
        // stops and the characters' widths on the measuring device put it.
        std::vector<std::vector<int32_t>> starts;
        for (int32_t p = 0; p < 2; ++p) {
            ASSERT_FALSE(engine->LoadParagraph(p));
            TabStopBlock tabs;
            engine->GetTabStops(&tabs);
            ASSERT_EQ(tabs.inUse != 0, !c.stops.empty());
            std::vector<int32_t> widths;
            uint16_t offset = 0;
            for (const std::string& word : columns[size_t(p)]) {
                int32_t width = 0;
                for (size_t k = 0; k < word.size(); ++k, ++offset) {
                    int16_t size = 0, w = 0, depth = 0;
                    engine->MeasureChar(offset, &size, &w, &depth);
                    width += w;
                }
                widths.push_back(width);
                ++offset;  // the tab
            }
            std::vector<int32_t> at{0};
            int32_t x = widths[0];
            for (size_t k = 1; k < widths.size(); ++k) {
                int32_t start = 0;
                if (c.stops.empty()) {
                    start = (x / defaultStep + 1) * defaultStep;
                } else {
                    const TabStop& stop = tabs.stops[k - 1];
                    EXPECT_NEAR(stop.position, c.stops[k - 1].cm * 72 / 2.54, 1);
                    start = stop.position;
                    if ((stop.kind & 7) == kTabRight)
                        start -= widths[k];
                    else if ((stop.kind & 7) == kTabCenter)
                        start -= widths[k] / 2;
                }
                ASSERT_GT(start, x) << "column " << k + 1 << " fits after the one before";
                at.push_back(start);
                x = start + widths[k];
            }
            starts.push_back(at);
        }
        if (c.atTheStops) {
            EXPECT_EQ(starts[0], starts[1]);
        }

        for (const int16_t viewSize : {kViewSize100, kViewSize200}) {
            SCOPED_TRACE(viewSize == kViewSize100 ? "on screen at 100 %" : "on screen at 200 %");
            doc->SetViewSize(viewSize, false);
            Settle();
            host::DrawRecording recording;
            host::DrawContext drawn(recording);
            ASSERT_TRUE(view->PushDrawTarget(drawn));
            doc->DrawView(drawn);
            view->PopDrawTarget();
            const std::vector<std::vector<int32_t>> pens = PenPositions(recording);
            ASSERT_EQ(pens.size(), 2u);
            // The caret put before a column's first letter after a tab
            // stands there too.
            tool->AttachEngineToFrame();
            for (size_t line = 0; line < 2; ++line) {
                size_t glyph = 0;
                for (size_t k = 0; k < 3; ++k) {
                    SCOPED_TRACE("line " + std::to_string(line + 1) + " column " + std::to_string(k + 1));
                    ASSERT_LT(glyph, pens[line].size());
                    const int32_t x = doc->DocToScreen(area.left + starts[line][k]);
                    EXPECT_EQ(pens[line][glyph], x);
                    if (k > 0) {
                        ASSERT_FALSE(engine->LoadParagraph(int32_t(line)));
                        engine->SetCaretOffset(uint16_t(glyph + k));
                        int32_t caretX = 0, top = 0;
                        int16_t height = 0;
                        engine->CaretPoint(&caretX, &top, &height);
                        EXPECT_EQ(caretX, x);
                    }
                    glyph += columns[line][k].size();
                }
            }
        }

        // On paper, where the label prints in the sheet's first cell.
        const QString pdf = zendrel::test::MakeTempFolder() + "/tabs.pdf";
        doc->PrintManager()->printDialog = [&pdf](PrintJobRecord& job) {
            job.from = 1;
            job.to = 1;
            job.copies = 1;
            job.printerDC = std::make_unique<host::PdfPrintDevice>(pdf, zendrel::test::LetterLayout(), kDpi);
            return 1;
        };
        doc->PrintLabels();
        Rect cell;
        doc->GetCellRect(&cell, 0, 0);
        const double left = cell.left + area.left - doc->viewBlock.pageLeft;
        const std::vector<zendrel::test::PdfWord> words = zendrel::test::PdfWords(pdf);
        for (size_t line = 0; line < 2; ++line) {
            for (size_t k = 0; k < 3; ++k) {
                const QString word = QString::fromStdString(columns[line][k]);
                const zendrel::test::PdfWord* printed = zendrel::test::FindWord(words, word);
                ASSERT_NE(printed, nullptr) << word.toStdString();
                EXPECT_NEAR(printed->xMin, left + starts[line][k], 0.25) << word.toStdString();
            }
        }
    }
}

}  // namespace
