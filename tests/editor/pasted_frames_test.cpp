// Frames copied or cut through the Edit menu of the running program and
// pasted into their own document and into another one: every kind comes
// back whole, its record and its drawing those of its original, and stays
// so when the documents holding the copies are saved and opened again.
#include "pasted_frames_fixture.h"

#include "docmodel/bezier_path.h"
#include "docmodel/counter_frame.h"
#include "docmodel/curve_frame.h"
#include "editor/clipboard_wnd.h"
#include "editor/lbl_file.h"
#include "host/data_folder.h"
#include "host/metafile_records.h"

#include <functional>

namespace pasted_frames {

using zendrel::test::EmfWriter;
using zendrel::test::EncodeWithQt;
using zendrel::test::SamplePicture;
using zendrel::test::WmfWriter;

// One row of the table below. The maker gets the running test as its argument, so the table itself
// can be static while the frames are made anew for each use. It works on the active document, so a
// label window must be open before it is called.
struct Kind {
    const char* name;
    // Puts the original frames on the active document's page.
    std::function<void(PastedFramesTest&)> make;
};

// The brush is created under index 1 and selected by that same index, so the rectangle and the
// ellipse after it are filled with it. Index 0 is reserved in an enhanced metafile for the
// metafile itself.
std::string Metafile() {
    EmfWriter emf;
    emf.record(host::emr::CreateBrushIndirect, {1, 0, 0x0000FF, 0});
    emf.record(host::emr::SelectObject, {1});
    emf.record(host::emr::Rectangle, {10, 10, 120, 60});
    emf.record(host::emr::Ellipse, {40, 20, 90, 55});
    return emf.bytes(3000, 1500);
}

// Windows metafile records hold their parameters last one first. The extent {720, 1440} is
// therefore 1440 wide and 720 high, as in the placeable header, and the rectangle {480, 960, 240,
// 480} runs from (480, 240) to (960, 480). Objects carry no index of their own here: they are
// numbered from 0 as they are created, so 0 selects the brush.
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
    // The two scales differ from each other, and so do the two offsets, so a copy that swapped
    // them would not match its original.
    picture->placement.scaleX = 150;
    picture->placement.scaleY = 75;
    picture->OffsetPicture(6, 4);
    picture->Recalc(true);
}

// The names appear in the failure trace and are also the keys for KindNamed, so renaming an entry
// means changing the tests that ask for it.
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
         // The clipboard takes ownership of the mime data in PasteForeign, so it is not deleted
         // here.
         auto* data = new QMimeData();
         data->setText(QStringLiteral("Copied words\r\nrun on two lines"));
         t.PasteForeign(data);
     }},
    {"Group",
     [](PastedFramesTest& t) {
         t.Place(kFrameRect, Rect{20, 20, 60, 50})->SetColor(3, kTargetFill);
         t.Place(kFrameEllipse, Rect{70, 30, 110, 70})->SetColor(6, kTargetFill);
         // Group works on the selection, so everything is selected first. ExpectCopies wants the
         // shapes of all copies ahead of the groups: two shapes and a group, twice, are expected
         // as four shapes and then two groups.
         t.Choose(cmd::SelectAll);
         t.Choose(cmd::Group);
     }},
    {"Barcode",
     [](PastedFramesTest& t) {
         auto* f = t.Place<CBarcodeFrame>(kFrameBarcode, Rect{20, 20, 21, 21});
         // The frame's own spec is the starting point, so what WithData does not set stays as it
         // was. The data is stored with its length first: "Paste 42" gives 8 in data[0] and the
         // characters from data[1] on.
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
         // The second segment starts at (90, 0), where the first one ends, so the two make one
         // unbroken curve.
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
         // This turns the frame itself, about its own position; the metafile picture below sets an
         // angle in its placement instead.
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
         // The first round gives the untitled document its file. Only the second opening happens
         // with the picture file gone, so what is drawn after it has to come from the document.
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
         // QByteArray copies the bytes, so the local string may go away while the clipboard still
         // holds the data.
         data->setData(CClipboardWnd::kEmfFormat, QByteArray(bits.data(), qsizetype(bits.size())));
         t.PasteForeign(data);
     }},
    {"FieldPicture",
     [](PastedFramesTest& t) {
         WriteFile(host::DataFolder() + "/face.png", EncodeWithQt(SamplePicture(40, 40), "PNG"));
         // FieldValue returns a static buffer, so the pointer outlives this maker. The value is
         // emptied only in TearDown and so still holds when the copies and the reopened documents
         // are drawn.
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

// An unknown name is recorded as a failure that does not stop the test, and the first entry is
// returned so that the reference is valid.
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
        // A failed ASSERT inside a maker or a helper only leaves that function, so the test has to
        // stop itself here.
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<Shot> originals = Shots();
        ASSERT_FALSE(originals.empty());
        for (const Shot& s : originals) {
            if (s.type != kFrameGroup) {
                // Two empty drawings would compare as equal, so a frame that draws nothing would
                // prove nothing about its copy.
                ASSERT_NE(DifferentPixels(s.drawing, Blank(s.drawing)), 0)
                    << "type " << s.type << " draws nothing";
            }
        }

        // Shots deselects everything before it draws, so the selection for Copy has to be made
        // after it.
        Choose(cmd::SelectAll);
        Choose(cmd::Copy);
        PasteAt(kPastedAt);
        ExpectCopies(originals, 2, "pasted beside the original");

        // The new window becomes the active one, and the paste and the comparison below work on
        // whichever document is active.
        ASSERT_NE(NewLabelWindow(), nullptr);
        PasteAt(kPastedAt);
        ExpectCopies(originals, 1, "pasted into another document");
        SaveCloseAndOpen("other.lbl");
        ExpectCopies(originals, 1, "the other document opened again");

        CChildFrame* other = Active();
        // Two windows are open, so the next one is the document with the originals.
        app->MainFrame()->MdiArea()->activateNextSubWindow();
        Flush();
        ASSERT_NE(Active(), other);
        // The name serves only an untitled document. The kind that was already saved as
        // embedding.lbl keeps that path.
        SaveCloseAndOpen("own.lbl");
        ExpectCopies(originals, 2, "the own document opened again");
        // Both documents have just been saved and opened again, so no answers are queued for
        // closing them.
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
        // True where the cut can be undone; false where it asks for confirmation first.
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
        // The answer must be queued before the command, because the question comes up while Cut is
        // running.
        if (!c.undone)
            ui->queueAnswer(host::BoxOk);
        Choose(cmd::Cut);
        EXPECT_EQ(Doc()->CurrPage()->FrameCount(), 0);
        EXPECT_EQ(UndoItem(), c.undone ? "Undo Delete Frame" : "");

        PasteAt(kPastedAt);
        ExpectCopies(originals, 1, "pasted");
        if (c.undone) {
            // The paste has not replaced the cut as the step to undo, so this brings the original
            // back beside its copy and the page holds two.
            Choose(cmd::Undo);
            ExpectCopies(originals, 2, "the cut undone");
            EXPECT_EQ(UndoItem(), "Redo Delete Frame");
            // The same command now stands for Redo; it removes the restored original and leaves
            // the pasted copy.
            Choose(cmd::Undo);
            ExpectCopies(originals, 1, "the cut done again");
        }

        ASSERT_NE(NewLabelWindow(), nullptr);
        PasteAt(kPastedAt);
        ExpectCopies(originals, 1, "pasted into another document");
        EXPECT_EQ(UndoItem(), "");
        // Both documents are unsaved, so there is one refusal to save for each.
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
        // The file is patched while no window has it open, and the end of this block closes it
        // before it is opened as a document. ReadWrite keeps the contents, which WriteOnly alone
        // would truncate.
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The version is a four-byte little-endian word, so its index is multiplied by 4 and its
        // value goes into the first byte.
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
    // Opening the older document makes it the active one, so the paste goes there and not beside
    // the originals.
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
