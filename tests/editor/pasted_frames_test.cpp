// Frames copied or cut through the Edit menu of the running program and
// pasted into their own document and into another one: every kind comes
// back whole, its record and its drawing those of its original, and stays
// so when the documents holding the copies are saved and opened again.
#include "support/app_fixture.h"
#include "support/label_doc_fixture.h"
#include "support/picture_fixtures.h"
#include "support/test_environment.h"
#include "support/view_input.h"

#include "dbengine/field_table.h"
#include "dbengine/return_address.h"
#include "docmodel/barcode_frame.h"
#include "docmodel/bezier_path.h"
#include "docmodel/counter_frame.h"
#include "docmodel/curr_page.h"
#include "docmodel/curve_frame.h"
#include "docmodel/frame_blocks.h"
#include "docmodel/picture_frame.h"
#include "docmodel/story_table.h"
#include "editor/clipboard_wnd.h"
#include "editor/command_ids.h"
#include "editor/labels_view.h"
#include "editor/lbl_file.h"
#include "editor/select_tool.h"
#include "host/command_target.h"
#include "host/data_folder.h"
#include "host/draw_context.h"
#include "host/input.h"
#include "host/mdi_frame.h"
#include "host/metafile_records.h"
#include "platform/file_functions.h"
#include "platform/little_endian.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace pasted_frames {

using zendrel::test::EmfWriter;
using zendrel::test::EncodeWithQt;
using zendrel::test::MakeTempFolder;
using zendrel::test::SamplePicture;
using zendrel::test::WmfWriter;
using zendrel::test::WriteFile;

// Where the copies go, from the page's corner: beside the originals, on
// the page.
constexpr Point kPastedAt{150, 30};
// Room around a frame's box in its drawing, for its border and caps.
constexpr int kMargin = 12;

// A frame as the user sees and keeps it: its record, as the document file
// holds it, without what names the frame, its place and its neighbours;
// its drawing with its box's corner at one place.
struct Shot {
    int16_t type = 0;
    std::vector<uint8_t> record;
    QImage drawing;
};

// The record of a frame from its own writer, through the file at the path;
// a text box adds the text of its story.
// Left out: the position (with the page's offset it remembers), the ids of
// frame, page, story and groups, the z-orders and the selection, and the
// runaround contour, which a frame builds again as it needs it.
std::vector<uint8_t> RecordOf(CLabelsDoc& doc, CFrame& frame, const QString& path) {
    FileHandle file{};
    EXPECT_EQ(FileCreateAlways(PathOfText(path), FileAccessReadWrite, &file), 0);
    EXPECT_EQ(frame.Write(file, 0), 0);
    FileClose(file);
    QFile read(path);
    EXPECT_TRUE(read.open(QIODevice::ReadOnly));
    const QByteArray all = read.readAll();
    std::vector<uint8_t> bytes(all.begin(), all.end());
    if (bytes.size() < size_t(kFrameRecordBaseSize))
        return bytes;
    uint8_t* attribute = bytes.data();
    std::memset(attribute, 0, 8);
    uint8_t* identity = attribute + kFrameAttributeBlockSize;
    const auto groups = size_t(GetLE32(identity + 28));
    const auto contour = size_t(GetLE32(identity + 40));
    std::memset(identity, 0, 2);
    std::memset(identity + 4, 0, 4);
    std::memset(identity + 10, 0, 4);
    identity[17] = 0;
    std::memset(identity + 26, 0, 2);
    std::memset(identity + 32, 0, 8);
    PutLE32(identity + 40, 0);
    // A barcode keeps where it was last drawn.
    if (dynamic_cast<CBarcodeFrame*>(&frame) &&
        bytes.size() >= size_t(kFrameRecordBaseSize + contour + groups + kBarcodeSpecSize)) {
        uint8_t* spec = bytes.data() + kFrameRecordBaseSize + contour + groups;
        std::memset(spec + barcode_spec_layout::kX, 0,
                    barcode_spec_layout::kTextSize - barcode_spec_layout::kX);
    }
    const size_t blocks = kFrameAttributeBlockSize + kFrameIdentityBlockSize;
    std::vector<uint8_t> kept(bytes.begin(), bytes.begin() + blocks);
    kept.insert(kept.end(), groups, 0);
    kept.insert(kept.end(), bytes.begin() + blocks + contour + groups, bytes.end());
    if (frame.GetType() == kFrameText) {
        for (const std::string& paragraph : zendrel::test::StoryParagraphs(doc, frame.ident.storyId)) {
            kept.insert(kept.end(), paragraph.begin(), paragraph.end());
            kept.push_back('\r');
        }
    }
    return kept;
}

// The frame drawn by itself into white, its box's top-left corner at
// (kMargin, kMargin).
QImage DrawingOf(CLabelsView& view, CFrame& frame) {
    Rect box;
    frame.GetBoundsRect(&box, true, 0);
    QImage image(box.right - box.left + 2 * kMargin, box.bottom - box.top + 2 * kMargin,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    host::DrawContext dc(image);
    view.PushDrawTarget(dc);
    dc.setViewportOrigin(Point{kMargin - box.left, kMargin - box.top});
    frame.Draw(dc, false);
    view.PopDrawTarget();
    return image;
}

// Where two records first differ, for the failure message.
std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return "at byte " + std::to_string(i) + " of " + std::to_string(a.size()) + ": " +
                   std::to_string(a[i]) + " for " + std::to_string(b[i]);
    return a.size() == b.size()
               ? "none"
               : "in length: " + std::to_string(a.size()) + " for " + std::to_string(b.size());
}

QImage Blank(const QImage& like) {
    QImage white(like.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    return white;
}

int DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

class PastedFramesTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
        folder = MakeTempFolder();
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        ReturnAddressFieldText(FieldImagePath, true, FieldValue(""));
        AppFixture::TearDown();
    }

public:
    // A value of the current record as the merge readers give it.
    static char* FieldValue(const std::string& text) {
        static char buffer[256];
        std::memset(buffer, 0, sizeof buffer);
        text.copy(buffer, 255);
        return buffer;
    }
    CChildFrame* Active() const {
        QMdiSubWindow* sub = app->MainFrame()->MdiArea()->activeSubWindow();
        return sub ? qobject_cast<CChildFrame*>(sub->widget()) : nullptr;
    }
    CLabelsDoc* Doc() const { return Active() ? Active()->LabelDocument() : nullptr; }
    CLabelsView* View() const { return Active() ? Active()->LabelView() : nullptr; }

    // The menu item of the command, as the menu shows it.
    QAction* Item(int id) {
        QAction* item = CommandItem(id);
        if (item)
            host::UpdateAction(item);
        return item;
    }
    void Choose(int id) {
        QAction* item = Item(id);
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
        Flush();
    }
    std::string UndoItem() {
        QAction* item = Item(cmd::Undo);
        return item && item->isEnabled() ? item->text().section('\t', 0, 0).toStdString() : std::string();
    }

    // A frame at a box of points from the page's corner.
    template <class T = CFrame>
    T* Place(int16_t kind, const Rect& onPage) {
        CLabelsDoc* doc = Doc();
        const int32_t x = doc->viewBlock.pageLeft;
        const int32_t y = doc->viewBlock.pageTop;
        CFrame* frame = doc->CreateFrame(kind);
        EXPECT_NE(frame, nullptr) << kind;
        if (!frame)
            return nullptr;
        frame->SetBounds(Rect{x + onPage.left, y + onPage.top, x + onPage.right, y + onPage.bottom});
        frame->Recalc(true);
        auto* typed = dynamic_cast<T*>(frame);
        EXPECT_NE(typed, nullptr) << kind;
        return typed;
    }
    // A picture file of the test's folder, loaded as "Import Picture" loads it.
    CPictureFrame* PlacePictureFile(const QString& name, const std::string& bytes, const Rect& onPage) {
        WriteFile(folder + "/" + name, bytes);
        auto* picture = Place<CPictureFrame>(kFramePicture, onPage);
        if (picture) {
            EXPECT_EQ(picture->LoadFile(PathOfText(folder + "/" + name), true), kPictureLoaded)
                << name.toStdString();
        }
        return picture;
    }
    // Edit > Paste with the mouse over the page, the point given from the
    // page's corner.
    void PasteAt(const Point& onPage) {
        Point at{Doc()->viewBlock.pageLeft + onPage.x, Doc()->viewBlock.pageTop + onPage.y};
        Doc()->DocToScreenPoint(&at);
        View()->PointToDevice(&at);
        const QPoint global = View()->mapToGlobal(QPoint(at.x, at.y));
        host::ScriptedInput mouse;
        mouse.setPointer(Point{global.x(), global.y()});
        Choose(cmd::Paste);
    }
    // What another program put on the clipboard, taken by Edit > Paste.
    // It comes in the view's corner, and is dragged onto the page.
    void PasteForeign(QMimeData* data) {
        QGuiApplication::clipboard()->setMimeData(data);
        Choose(cmd::Paste);
        CCurrPage* page = Doc()->CurrPage();
        ASSERT_GT(page->FrameCount(), 0);
        Rect box;
        page->FrameAt(page->FrameCount() - 1)->GetBoundsRect(&box, true, 0);
        Point to{Doc()->viewBlock.pageLeft + 20, Doc()->viewBlock.pageTop + 20};
        Doc()->DocToScreenPoint(&to);
        const Point from{box.left + 5, box.top + 5};
        const Point by{to.x - box.left, to.y - box.top};
        zendrel::test::UserDragOnView(
            *View(), from,
            {Point{from.x + by.x / 2, from.y + by.y / 2}, Point{from.x + by.x, from.y + by.y}});
        Flush();
    }

    // The frames of the shown page in their order, then its groups.
    std::vector<Shot> Shots() {
        CLabelsDoc* doc = Doc();
        CLabelsView* view = View();
        Settle();
        std::vector<Shot> shots;
        CCurrPage* page = doc->CurrPage();
        std::vector<CFrame*> frames;
        for (int32_t i = 0; i < page->FrameCount(); ++i)
            frames.push_back(page->FrameAt(i));
        for (int32_t i = 0; i < page->GroupCount(); ++i)
            frames.push_back(page->GroupAt(i));
        for (CFrame* frame : frames)
            shots.push_back(Shot{frame->GetType(), RecordOf(*doc, *frame, folder + "/record.bin"),
                                 DrawingOf(*view, *frame)});
        return shots;
    }
    // Nothing selected, the text laid out and the view painted.
    void Settle() {
        Doc()->SelectTool(0, 0);
        if (auto* pointer = dynamic_cast<CSelectTool*>(Doc()->Tool(0)))
            pointer->DeselectAll(true);
        Doc()->RefreshLabelView();
        View()->UpdateNow();
        Flush();
    }

    // Each shot of the page against the original's of the same place in
    // `copies` runs of the originals.
    void ExpectCopies(const std::vector<Shot>& originals, int copies, const char* where) {
        SCOPED_TRACE(where);
        const std::vector<Shot> shots = Shots();
        // The page's frames come before its groups.
        std::vector<const Shot*> want;
        for (int c = 0; c < copies; ++c)
            for (const Shot& s : originals)
                if (s.type != kFrameGroup)
                    want.push_back(&s);
        for (int c = 0; c < copies; ++c)
            for (const Shot& s : originals)
                if (s.type == kFrameGroup)
                    want.push_back(&s);
        ASSERT_EQ(shots.size(), want.size());
        for (size_t i = 0; i < shots.size(); ++i) {
            EXPECT_EQ(shots[i].type, want[i]->type) << "frame " << i;
            EXPECT_TRUE(shots[i].record == want[i]->record)
                << "frame " << i << " of type " << shots[i].type << " differs "
                << FirstDifference(shots[i].record, want[i]->record);
            EXPECT_EQ(DifferentPixels(shots[i].drawing, want[i]->drawing), 0)
                << "frame " << i << " of type " << shots[i].type;
        }
    }

    // Saves the active document (an untitled one under the name), closes it
    // and opens it again through the File menu.
    void SaveCloseAndOpen(const QString& name) {
        if (Doc()->GetPathName().isEmpty())
            ui->fileAnswers.push_back(folder + "/" + name);
        Choose(cmd::FileSave);
        ASSERT_FALSE(Doc()->IsModified());
        const QString saved = Doc()->GetPathName();
        Choose(cmd::FileClose);
        ui->fileAnswers.push_back(saved);
        Choose(cmd::OpenLabel);
        ASSERT_NE(Doc(), nullptr);
        ASSERT_EQ(Doc()->GetPathName(), saved);
    }

    QString folder;
};

struct Kind {
    const char* name;
    // Puts the original frames on the active document's page.
    std::function<void(PastedFramesTest&)> make;
};

BarcodeSpec WithData(BarcodeSpec spec, int16_t symbology, const char* data) {
    spec.symbology = symbology;
    spec.barHeight = 30;
    spec.showText = 1;
    spec.data[0] = uint8_t(std::strlen(data));
    std::memcpy(spec.data + 1, data, spec.data[0]);
    return spec;
}

std::string Metafile() {
    EmfWriter emf;
    emf.record(host::emr::CreateBrushIndirect, {1, 0, 0x0000FF, 0});
    emf.record(host::emr::SelectObject, {1});
    emf.record(host::emr::Rectangle, {10, 10, 120, 60});
    emf.record(host::emr::Ellipse, {40, 20, 90, 55});
    return emf.bytes(3000, 1500);
}

std::string WindowsMetafile() {
    WmfWriter w;
    w.record(host::meta::SetWindowOrg, {0, 0});
    w.record(host::meta::SetWindowExt, {720, 1440});
    w.recordBytes(host::meta::CreateBrushIndirect, zendrel::test::Bytes().u16(0).u32(0x0000FF).u16(0).data);
    w.record(host::meta::SelectObject, {0});
    w.record(host::meta::Rectangle, {480, 960, 240, 480});
    return w.placeable(0, 0, 1440, 720, 1440);
}

// The picture at its own scales and offset in its frame, not stretched to it.
void ScaledAndMoved(CPictureFrame* picture) {
    picture->SetScaleWithBox(false);
    picture->placement.scaleX = 150;
    picture->placement.scaleY = 75;
    picture->OffsetPicture(6, 4);
    picture->Recalc(true);
}

const Kind kKinds[] = {
    {"Rectangle",
     [](PastedFramesTest& t) {
         CFrame* f = t.Place(kFrameRect, Rect{20, 20, 90, 60});
         f->SetColor(4, kTargetFill);
         f->SetShade(60, kTargetFill);
         f->SetPattern(3, kTargetFill);
         f->SetBorderWidth(3);
         f->Rotate(20, Point{f->attr.geometry.x, f->attr.geometry.y}, 0);
         f->Recalc(true);
     }},
    {"RoundRectangle",
     [](PastedFramesTest& t) {
         t.Place(kFrameRoundRect, Rect{20, 20, 90, 60})->SetColor(5, kTargetFill);
     }},
    {"Ellipse",
     [](PastedFramesTest& t) {
         t.Place(kFrameEllipse, Rect{20, 20, 90, 60})->SetBorderWidth(4);
     }},
    {"Line",
     [](PastedFramesTest& t) {
         CFrame* f = t.Place(kFrameLine, Rect{20, 20, 120, 70});
         f->SetBorderWidth(3);
         f->attr.geometry.flags = 0x26;
         f->Recalc(true);
     }},
    {"Arc",
     [](PastedFramesTest& t) {
         t.Place(kFrameArc, Rect{20, 20, 90, 60})->SetBorderWidth(2);
     }},
    {"TextBox",
     [](PastedFramesTest& t) {
         auto* data = new QMimeData();
         data->setText(QStringLiteral("Copied words\r\nrun on two lines"));
         t.PasteForeign(data);
     }},
    {"Group",
     [](PastedFramesTest& t) {
         t.Place(kFrameRect, Rect{20, 20, 60, 50})->SetColor(3, kTargetFill);
         t.Place(kFrameEllipse, Rect{70, 30, 110, 70})->SetColor(6, kTargetFill);
         t.Choose(cmd::SelectAll);
         t.Choose(cmd::Group);
     }},
    {"Barcode",
     [](PastedFramesTest& t) {
         auto* f = t.Place<CBarcodeFrame>(kFrameBarcode, Rect{20, 20, 21, 21});
         f->SetBarcodeSpec(WithData(f->Spec(), kBarcodeCode128, "Paste 42"));
         f->Recalc(true);
     }},
    {"Counter",
     [](PastedFramesTest& t) {
         auto* f = t.Place(kFrameCounter, Rect{20, 20, 21, 21});
         CounterSpec spec;
         std::strcpy(spec.prefix, "No ");
         std::strcpy(spec.suffix, " left");
         spec.start = 41;
         spec.padding = 1;
         spec.width = 5;
         f->SetCounterSpec(spec);
         f->SetShowData(true);
         f->Recalc(true);
     }},
    {"QuickAddress",
     [](PastedFramesTest& t) {
         t.Place(kFrameAddress, Rect{20, 20, 160, 90});
     }},
    {"DataField",
     [](PastedFramesTest& t) {
         CFrame* f = t.Place(kFrameField, Rect{20, 20, 21, 21});
         f->SetFieldId(FieldCompany);
         f->Recalc(true);
     }},
    {"NotesField",
     [](PastedFramesTest& t) {
         t.Place(kFrameNotes, Rect{20, 20, 140, 70});
     }},
    {"Curve",
     [](PastedFramesTest& t) {
         auto* f = t.Place<CCurveFrame>(kFrameCurve, Rect{20, 20, 21, 21});
         f->SetPath(NewBezierPath({BezierSegment{{{0, 0}, {30, -40}, {60, 40}, {90, 0}}},
                                   BezierSegment{{{90, 0}, {110, -20}, {120, 20}, {140, 0}}}}));
         f->SetBorderWidth(2);
         f->UpdateBoundsFromPath();
         f->Recalc(true);
     }},
    {"PictureFromARasterFileTurned",
     [](PastedFramesTest& t) {
         CPictureFrame* p = t.PlacePictureFile("sample.png", EncodeWithQt(SamplePicture(60, 40), "PNG"),
                                               Rect{20, 20, 100, 80});
         p->Rotate(30, Point{p->attr.geometry.x, p->attr.geometry.y}, 0);
         p->Recalc(true);
     }},
    {"PictureFromAnEnhancedMetafileAtAnAngleOfItsOwn",
     [](PastedFramesTest& t) {
         CPictureFrame* p = t.PlacePictureFile("drawing.emf", Metafile(), Rect{20, 20, 140, 80});
         p->placement.angle = 15;
         p->Recalc(true);
     }},
    {"PictureFromAWindowsMetafile",
     [](PastedFramesTest& t) {
         t.PlacePictureFile("drawing.wmf", WindowsMetafile(), Rect{20, 20, 140, 80});
     }},
    {"PictureEmbeddedWithItsFileGone",
     [](PastedFramesTest& t) {
         t.PlacePictureFile("gone.png", EncodeWithQt(SamplePicture(50, 30), "PNG"), Rect{20, 20, 80, 60});
         t.SaveCloseAndOpen("embedding.lbl");
         ASSERT_TRUE(QFile::remove(t.folder + "/gone.png"));
         t.SaveCloseAndOpen("embedding.lbl");
     }},
    {"PictureFromAnotherProgram",
     [](PastedFramesTest& t) {
         auto* data = new QMimeData();
         data->setImageData(SamplePicture(48, 36));
         t.PasteForeign(data);
     }},
    {"DrawingFromAnotherProgram",
     [](PastedFramesTest& t) {
         const std::string bits = Metafile();
         auto* data = new QMimeData();
         data->setData(CClipboardWnd::kEmfFormat, QByteArray(bits.data(), qsizetype(bits.size())));
         t.PasteForeign(data);
     }},
    {"FieldPicture",
     [](PastedFramesTest& t) {
         WriteFile(host::DataFolder() + "/face.png", EncodeWithQt(SamplePicture(40, 40), "PNG"));
         ReturnAddressFieldText(FieldImagePath, true, PastedFramesTest::FieldValue("face.png"));
         auto* f = t.Place<CPictureFrame>(kFrameFieldPicture, Rect{20, 20, 100, 80});
         ScaledAndMoved(f);
         f->SetShowData(true);
     }},
    {"RecordPicture",
     [](PastedFramesTest& t) {
         ScaledAndMoved(t.Place<CPictureFrame>(kFrameRecordPicture, Rect{20, 20, 100, 80}));
     }},
};

const Kind& KindNamed(const std::string& name) {
    for (const Kind& kind : kKinds)
        if (kind.name == name)
            return kind;
    ADD_FAILURE() << "no kind " << name;
    return kKinds[0];
}

// Copy, then Paste into the same document and into a new one; both
// documents saved and opened again.
TEST_F(PastedFramesTest, CopiedFramesOfEveryKindPasteWholeHereAndInAnotherDocument) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        ASSERT_NE(NewLabelWindow(), nullptr);
        kind.make(*this);
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<Shot> originals = Shots();
        ASSERT_FALSE(originals.empty());
        for (const Shot& s : originals) {
            if (s.type != kFrameGroup) {
                ASSERT_NE(DifferentPixels(s.drawing, Blank(s.drawing)), 0)
                    << "type " << s.type << " draws nothing";
            }
        }

        Choose(cmd::SelectAll);
        Choose(cmd::Copy);
        PasteAt(kPastedAt);
        ExpectCopies(originals, 2, "pasted beside the original");

        ASSERT_NE(NewLabelWindow(), nullptr);
        PasteAt(kPastedAt);
        ExpectCopies(originals, 1, "pasted into another document");
        SaveCloseAndOpen("other.lbl");
        ExpectCopies(originals, 1, "the other document opened again");

        CChildFrame* other = Active();
        app->MainFrame()->MdiArea()->activateNextSubWindow();
        Flush();
        ASSERT_NE(Active(), other);
        SaveCloseAndOpen("own.lbl");
        ExpectCopies(originals, 2, "the own document opened again");
        Choose(cmd::CloseAll);
        ASSERT_EQ(Active(), nullptr);
    }
}

// Cut takes the frames off the page and Paste brings them back whole. One
// frame cut can be had back by Undo, beside its pasted copy, and taken off
// again by Redo; cutting several asks first and leaves nothing to undo, and
// a paste into another document offers no Undo of its own either.
TEST_F(PastedFramesTest, CutFramesPasteWholeAndUndoTakesBackOnlyTheCut) {
    struct Case {
        const char* name;
        std::vector<const char*> kinds;
        bool undone;
    };
    const Case cases[] = {{"one picture", {"PictureFromARasterFileTurned"}, true},
                          {"a picture and a text box", {"PictureFromARasterFileTurned", "TextBox"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(NewLabelWindow(), nullptr);
        for (const char* kind : c.kinds)
            KindNamed(kind).make(*this);
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<Shot> originals = Shots();
        Choose(cmd::SelectAll);
        if (!c.undone)
            ui->queueAnswer(host::BoxOk);
        Choose(cmd::Cut);
        EXPECT_EQ(Doc()->CurrPage()->FrameCount(), 0);
        EXPECT_EQ(UndoItem(), c.undone ? "Undo Delete Frame" : "");

        PasteAt(kPastedAt);
        ExpectCopies(originals, 1, "pasted");
        if (c.undone) {
            Choose(cmd::Undo);
            ExpectCopies(originals, 2, "the cut undone");
            EXPECT_EQ(UndoItem(), "Redo Delete Frame");
            Choose(cmd::Undo);
            ExpectCopies(originals, 1, "the cut done again");
        }

        ASSERT_NE(NewLabelWindow(), nullptr);
        PasteAt(kPastedAt);
        ExpectCopies(originals, 1, "pasted into another document");
        EXPECT_EQ(UndoItem(), "");
        ui->queueAnswer(host::BoxNo);
        ui->queueAnswer(host::BoxNo);
        Choose(cmd::CloseAll);
        ASSERT_EQ(Active(), nullptr);
    }
}

// A document written by an older version keeps its own record layout for
// reading its file; what is pasted into it comes from the clipboard in the
// current one.
TEST_F(PastedFramesTest, FramesPasteWholeIntoADocumentOfAnOlderVersion) {
    ASSERT_NE(NewLabelWindow(), nullptr);
    const QString old = folder + "/older.lbl";
    ui->fileAnswers.push_back(old);
    Choose(cmd::FileSave);
    Choose(cmd::FileClose);
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(4 * kLblVersionWord));
        const char version[4] = {kDocumentVersionShortBlock, 0, 0, 0};
        ASSERT_EQ(file.write(version, 4), 4);
    }

    ASSERT_NE(NewLabelWindow(), nullptr);
    for (const char* kind : {"Rectangle", "PictureFromARasterFileTurned"})
        KindNamed(kind).make(*this);
    const std::vector<Shot> originals = Shots();
    Choose(cmd::SelectAll);
    Choose(cmd::Copy);
    ui->fileAnswers.push_back(old);
    Choose(cmd::OpenLabel);
    ASSERT_EQ(Doc()->GetPathName(), old);
    ASSERT_EQ(Doc()->version, kDocumentVersionShortBlock);
    PasteAt(kPastedAt);
    ExpectCopies(originals, 1, "pasted");
    SaveCloseAndOpen("older.lbl");
    ExpectCopies(originals, 1, "saved and opened again");
}

}  // namespace pasted_frames
