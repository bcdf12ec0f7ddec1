// Frames and text given fonts through the text toolbar, copied in one
// document through the Edit menu and pasted into another: the copies name,
// by the other document's own font ids, the fonts their originals name,
// and draw as their originals do, also once the document copied from is
// closed and once the other document is saved and opened again.
#include "pasted_frames_fixture.h"

#include "dialogs/font_combo_box.h"
#include "dialogs/toolbar_draw.h"
#include "dialogs/toolbar_draw_tools.h"
#include "docmodel/counter_frame.h"
#include "docmodel/doc_font_table.h"
#include "docmodel/frame_table.h"
#include "docmodel/font_catalog.h"
#include "editor/text_tool.h"
#include "host/doc_manager.h"
#include "text/paragraph_block.h"
#include "text/text_manager.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pasted_fonts {

using pasted_frames::DifferentPixels;
using pasted_frames::DrawingOf;
using pasted_frames::kPastedAt;
using pasted_frames::PastedFramesTest;
using pasted_frames::WithData;

// Two faces the test machine has, drawn unlike each other and unlike a new
// document's own font.
constexpr const char* kSerif = "Liberation Serif";
constexpr const char* kMono = "DejaVu Sans Mono";
// What the document pasted into chose first.
constexpr const char* kOwnFace = "DejaVu Serif";

constexpr int32_t kFontSlot = 2;
static_assert(RunAttributeBit(kFontSlot) == RunFont);

// Every font id a frame carries: its own font, its outline text's font and
// the font of every run of its story; and the font each names in the
// frame's document.
struct Fonts {
    std::vector<int32_t> ids;
    std::vector<std::string> named;
};

std::string FontNamed(CLabelsDoc& doc, int32_t id) {
    FontDescriptor d;
    if (!doc.FontTable()->DocFontDescriptor(id, &d))
        return "no font under " + std::to_string(id);
    return std::string(d.face) + " (kind " + std::to_string(d.typeFlags) + ", charset " +
           std::to_string(d.charset) + ", pitch " + std::to_string(d.pitchAndFamily) + ")";
}

Fonts FontsOf(CLabelsDoc& doc, CFrame& frame) {
    Fonts fonts;
    FrameAttributeBlock attributes;
    frame.GetAttributes(&attributes);
    fonts.ids = {attributes.fontId, frame.outlineText.fontId};
    if (frame.GetType() == kFrameText) {
        CTextManager* engine = doc.StoryTable()->TextManager();
        EXPECT_EQ(doc.StoryTable()->LoadEntry(frame.ident.storyId, kEntryHeld), 0);
        for (int32_t i = 0; i < engine->Count(); ++i) {
            EXPECT_FALSE(engine->LoadParagraph(i));
            for (const TextRun& run : engine->Runs())
                if (run.flags & RunFont)
                    fonts.ids.push_back(int16_t(run.values[size_t(kFontSlot)]));
        }
    }
    for (int32_t id : fonts.ids)
        fonts.named.push_back(FontNamed(doc, id));
    return fonts;
}

// A frame as the user sees it: its drawing with its box's corner at one
// place, and its fonts.
struct Look {
    QImage drawing;
    Fonts fonts;
};

class PastedFontsTest : public PastedFramesTest {
public:
    // The face picked from the text toolbar's face list.
    void ChooseFace(const char* face) {
        CToolBarDraw* bar = app->MainFrame()->TextToolBar();
        const int32_t index = GlobalFontCatalog().FindFont(face, host::kFontTypeTrueType);
        ASSERT_GE(index, 0) << face << " is not installed";
        app->MainFrame()->UpdateCommandUI();
        ASSERT_TRUE(bar->FaceCombo()->isEnabled()) << face;
        bar->FaceCombo()->setCurrentIndex(index);
        emit bar->FaceCombo()->activated(index);
        Flush();
    }
    // The tool's button of the tool palette pressed.
    void PressTool(int16_t tool) {
        for (QAction* action : app->MainFrame()->ToolPalette()->actions()) {
            if (host::CommandId(action) == cmd::ToolButtons.first + tool) {
                action->trigger();
                Flush();
                ASSERT_EQ(Doc()->currentTool, tool);
                return;
            }
        }
        FAIL() << "no button for tool " << tool;
    }
    CTextTool* TextTool() const { return dynamic_cast<CTextTool*>(Doc()->Tool(kTextToolId)); }
    // The text tool's button, then a click into the box near its lower
    // right corner, away from where a drag over its text begins.
    void EditWithTextTool(CFrame* box) {
        PressTool(kTextToolId);
        Rect r;
        box->GetBoundsRect(&r, true, 0);
        zendrel::test::UserDragOnView(*View(), Point{r.right - 3, r.bottom - 3}, {});
        Flush();
        ASSERT_EQ(TextTool()->Frame(), box);
    }
    // The view point of a position of the edited box's story, in the middle
    // of its line.
    Point TextPoint(int32_t paragraph, uint16_t offset) {
        TextTool()->AttachEngineToFrame();
        Point p;
        int16_t height = 0;
        Doc()->StoryTable()->TextManager()->PointOfPosition(&p, offset, paragraph, &height);
        return Point{p.x, p.y - height / 2};
    }
    // The characters of a paragraph selected by a drag over them, from
    // its end: its start lies at the box's edge, where the handles are.
    void DragOverParagraph(int32_t paragraph, uint16_t length) {
        const Point from = TextPoint(paragraph, length);
        const Point to = TextPoint(paragraph, 0);
        zendrel::test::UserDragOnView(*View(), from, {Point{(from.x + to.x) / 2, from.y}, to});
        Flush();
    }
    // A text box of the lines from another program, each line in its face,
    // at the point given from the page's corner.
    CFrame* TextBoxWithFaces(const std::vector<std::pair<QString, const char*>>& lines,
                             const Point& onPage = Point{20, 20}) {
        QString text;
        for (const auto& [line, face] : lines)
            text += (text.isEmpty() ? QString() : QStringLiteral("\r\n")) + line;
        // The box is made a line taller, so that the last line fits too.
        if (lines.size() > 1)
            text += QStringLiteral("\r\n");
        auto* data = new QMimeData();
        data->setText(text);
        PasteForeign(data, onPage);
        CCurrPage* page = Doc()->CurrPage();
        CFrame* box = page->FrameAt(page->FrameCount() - 1);
        for (int32_t i = 0; i < int32_t(lines.size()); ++i) {
            if (!lines[size_t(i)].second)
                continue;
            if (TextTool()->Frame() != box || Doc()->currentTool != kTextToolId)
                EditWithTextTool(box);
            DragOverParagraph(i, uint16_t(lines[size_t(i)].first.size()));
            ChooseFace(lines[size_t(i)].second);
        }
        Settle();
        return box;
    }
    // Each frame of the shown page, groups left out.
    std::vector<Look> Looks() {
        Settle();
        std::vector<Look> looks;
        CCurrPage* page = Doc()->CurrPage();
        for (int32_t i = 0; i < page->FrameCount(); ++i)
            looks.push_back(Look{DrawingOf(*View(), *page->FrameAt(i)), FontsOf(*Doc(), *page->FrameAt(i))});
        return looks;
    }
    // The page's `count` frames, from `first` on against the originals:
    // drawn alike, every pixel, and naming the same fonts; with `sameIds`,
    // by the same ids.
    void ExpectLikeOriginals(const std::vector<Look>& originals, size_t first, size_t count, bool sameIds,
                             const char* where) {
        SCOPED_TRACE(where);
        const std::vector<Look> looks = Looks();
        ASSERT_EQ(looks.size(), count);
        ASSERT_LE(first + originals.size(), count);
        for (size_t i = 0; i < originals.size(); ++i) {
            const Look& copy = looks[first + i];
            EXPECT_EQ(copy.fonts.named, originals[i].fonts.named) << "frame " << i;
            if (sameIds) {
                EXPECT_EQ(copy.fonts.ids, originals[i].fonts.ids) << "frame " << i;
            }
            const QSize size = originals[i].drawing.size();
            if (copy.drawing.size() != size) {
                ADD_FAILURE() << "frame " << i << " drawn " << copy.drawing.width() << " x "
                              << copy.drawing.height() << " for " << size.width() << " x " << size.height();
            } else {
                EXPECT_EQ(DifferentPixels(copy.drawing, originals[i].drawing), 0) << "frame " << i;
            }
        }
    }
    // Each face is among the fonts the frames name.
    static void ExpectGiven(const std::vector<Look>& looks, const std::vector<const char*>& faces) {
        for (const char* face : faces) {
            bool named = false;
            for (const Look& look : looks)
                for (const std::string& font : look.fonts.named)
                    named = named || font.rfind(std::string(face) + " (", 0) == 0;
            EXPECT_TRUE(named) << face << " was not given";
        }
    }
    // Whether the active document has a font of the face.
    bool Uses(const char* face) const {
        for (const auto& [id, entry] : Doc()->FontTable()->UsedFonts())
            if (std::string(entry.descriptor.face) == face)
                return true;
        return false;
    }
    void Activate(CChildFrame* window) {
        QMdiArea* area = app->MainFrame()->MdiArea();
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->widget() == window)
                area->setActiveSubWindow(sub);
        Flush();
        ASSERT_EQ(Active(), window);
    }
    // File > Close without saving.
    void CloseUnsaved() {
        ui->queueAnswer(host::BoxNo);
        Choose(cmd::FileClose);
    }
    // Window > Close All, none of the documents saved.
    void CloseAllUnsaved() {
        for (host::Document* document : host::TheDocManager().Documents())
            if (document->IsModified())
                ui->queueAnswer(host::BoxNo);
        Choose(cmd::CloseAll);
        ASSERT_EQ(Active(), nullptr);
    }
    // The document has used a face of its own and both faces after it: the
    // ids the document copied from gives them name other fonts here, and
    // the faces have other ids. The frame that took them is gone again.
    void UseFacesUnderOtherIds() {
        CFrame* box = Place(kFrameField, Rect{20, 20, 21, 21});
        ASSERT_NE(box, nullptr);
        box->SetFieldId(FieldCompany);
        box->Recalc(true);
        Choose(cmd::SelectAll);
        ChooseFace(kOwnFace);
        ChooseFace(kMono);
        ChooseFace(kSerif);
        Choose(cmd::Clear);
        ASSERT_EQ(Doc()->CurrPage()->FrameCount(), 0);
    }
};

// Where the copies go.
struct Target {
    const char* name;
    bool ownDocument;
    bool sourceClosed;
    bool facesUnderOtherIds;
};

const Target kTargets[] = {
    {"the document copied from", true, false, false},
    {"a new document", false, false, false},
    {"a document that has other fonts under their ids", false, false, true},
    {"a new document, the one copied from closed", false, true, false},
};

struct Kind {
    const char* name;
    // Puts the original frames on the active document's page, with fonts
    // the document did not have.
    std::function<void(PastedFontsTest&)> make;
    // The faces the frames were given.
    std::vector<const char*> faces;
};

const Kind kKinds[] = {
    {"TextBoxInTwoFaces",
     [](PastedFontsTest& t) {
         t.TextBoxWithFaces({{QStringLiteral("Serif words"), kSerif}, {QStringLiteral("Mono words"), kMono}});
     },
     {kSerif, kMono}},
    {"Counter",
     [](PastedFontsTest& t) {
         CFrame* f = t.Place(kFrameCounter, Rect{20, 20, 21, 21});
         CounterSpec spec;
         std::strcpy(spec.prefix, "No ");
         spec.start = 41;
         f->SetCounterSpec(spec);
         f->SetShowData(true);
         f->Recalc(true);
         t.Choose(cmd::SelectAll);
         t.ChooseFace(kSerif);
     },
     {kSerif}},
    {"DataField",
     [](PastedFontsTest& t) {
         CFrame* f = t.Place(kFrameField, Rect{20, 20, 21, 21});
         f->SetFieldId(FieldCompany);
         f->Recalc(true);
         t.Choose(cmd::SelectAll);
         t.ChooseFace(kMono);
     },
     {kMono}},
    {"NotesField",
     [](PastedFontsTest& t) {
         t.Place(kFrameNotes, Rect{20, 20, 140, 70});
         t.Choose(cmd::SelectAll);
         t.ChooseFace(kSerif);
     },
     {kSerif}},
    {"QuickAddress",
     [](PastedFontsTest& t) {
         t.Place(kFrameAddress, Rect{20, 20, 160, 90});
         t.Choose(cmd::SelectAll);
         t.ChooseFace(kSerif);
     },
     {kSerif}},
    {"BarcodeWithItsText",
     [](PastedFontsTest& t) {
         auto* f = t.Place<CBarcodeFrame>(kFrameBarcode, Rect{20, 20, 21, 21});
         f->SetBarcodeSpec(WithData(f->Spec(), kBarcodeCode128, "Paste 42"));
         f->Recalc(true);
         t.Choose(cmd::SelectAll);
         t.ChooseFace(kMono);
     },
     {kMono}},
};

// Copied through the Edit menu and pasted through it: beside the originals
// (where nothing changes), into another document, into one that names the
// faces by other ids, and into another once the first is closed; the
// target saved and opened again.
TEST_F(PastedFontsTest, FramesPastedIntoAnotherDocumentKeepTheirFonts) {
    for (const Kind& kind : kKinds) {
        for (const Target& target : kTargets) {
            SCOPED_TRACE(std::string(kind.name) + " into " + target.name);
            CChildFrame* other = nullptr;
            if (!target.ownDocument && !target.sourceClosed) {
                other = NewLabelWindow();
                ASSERT_NE(other, nullptr);
                ASSERT_FALSE(Uses(kSerif) || Uses(kMono));
                if (target.facesUnderOtherIds)
                    UseFacesUnderOtherIds();
                ASSERT_FALSE(HasFatalFailure());
            }
            ASSERT_NE(NewLabelWindow(), nullptr);
            kind.make(*this);
            ASSERT_FALSE(HasFatalFailure());
            const std::vector<Look> originals = Looks();
            ASSERT_FALSE(originals.empty());
            ExpectGiven(originals, kind.faces);
            const size_t fonts = Doc()->FontTable()->UsedFonts().size();
            Choose(cmd::SelectAll);
            Choose(cmd::Copy);

            size_t first = 0;
            if (target.ownDocument) {
                first = originals.size();
            } else if (target.sourceClosed) {
                CloseUnsaved();
                ASSERT_NE(NewLabelWindow(), nullptr);
                ASSERT_FALSE(Uses(kSerif) || Uses(kMono));
            } else {
                Activate(other);
            }
            ASSERT_FALSE(HasFatalFailure());
            PasteAt(kPastedAt);
            const size_t count = first + originals.size();
            ExpectLikeOriginals(originals, first, count, target.ownDocument, "pasted");
            if (target.ownDocument) {
                EXPECT_EQ(Doc()->FontTable()->UsedFonts().size(), fonts) << "fonts added";
            }
            SaveCloseAndOpen("pasted.lbl");
            ExpectLikeOriginals(originals, first, count, target.ownDocument, "saved and opened again");
            CloseAllUnsaved();
        }
    }
}

// Text given its faces in one text box, copied with the text tool and
// pasted over the whole text of another box: in the same document, in
// another one, and in another once the first is closed.
TEST_F(PastedFontsTest, TextPastedIntoABoxOfAnotherDocumentKeepsItsFonts) {
    struct Case {
        const char* name;
        std::vector<std::pair<QString, const char*>> copied;
        // The text the box pasted into holds first, lines as long.
        std::vector<QString> replaced;
    };
    const Case cases[] = {
        {"one paragraph in one face",
         {{QStringLiteral("Serif words"), kSerif}},
         {QStringLiteral("Plain words")}},
        {"two paragraphs in two faces",
         {{QStringLiteral("Serif words"), kSerif}, {QStringLiteral("Mono words"), kMono}},
         {QStringLiteral("Plain words"), QStringLiteral("Some words")}},
    };
    for (const Case& c : cases) {
        for (const Target& target : kTargets) {
            SCOPED_TRACE(std::string(c.name) + " into " + target.name);
            std::vector<std::pair<QString, const char*>> plain;
            for (const QString& line : c.replaced)
                plain.emplace_back(line, nullptr);
            CChildFrame* other = nullptr;
            if (!target.ownDocument) {
                other = NewLabelWindow();
                ASSERT_NE(other, nullptr);
                ASSERT_FALSE(Uses(kSerif) || Uses(kMono));
                if (target.facesUnderOtherIds)
                    UseFacesUnderOtherIds();
                TextBoxWithFaces(plain);
            }
            ASSERT_NE(NewLabelWindow(), nullptr);
            CFrame* into = target.ownDocument ? TextBoxWithFaces(plain, kPastedAt) : nullptr;
            CFrame* box = TextBoxWithFaces(c.copied);
            ASSERT_FALSE(HasFatalFailure());
            const std::vector<Look> originals = Looks();
            ASSERT_EQ(originals.size(), target.ownDocument ? 2u : 1u);
            const Look original = originals.back();
            std::vector<const char*> faces;
            for (const auto& [line, face] : c.copied)
                faces.push_back(face);
            ExpectGiven({original}, faces);
            const size_t fonts = Doc()->FontTable()->UsedFonts().size();

            EditWithTextTool(box);
            Choose(cmd::SelectAll);
            Choose(cmd::Copy);
            if (target.sourceClosed)
                CloseUnsaved();
            if (other)
                Activate(other);
            ASSERT_FALSE(HasFatalFailure());
            if (!into)
                into = Doc()->CurrPage()->FrameAt(0);
            EditWithTextTool(into);
            Choose(cmd::SelectAll);
            Choose(cmd::Paste);
            const size_t count = target.ownDocument ? 2 : 1;
            ExpectLikeOriginals({original}, 0, count, target.ownDocument, "pasted");
            if (target.ownDocument) {
                EXPECT_EQ(Doc()->FontTable()->UsedFonts().size(), fonts) << "fonts added";
            }
            SaveCloseAndOpen("pasted.lbl");
            ExpectLikeOriginals({original}, 0, count, target.ownDocument, "saved and opened again");
            CloseAllUnsaved();
        }
    }
}

}  // namespace pasted_fonts
