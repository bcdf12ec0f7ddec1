#pragma once
// Frames copied or cut through the Edit menu of the running program and
// pasted into their own document and into another one, compared with their
// originals by record and by drawing.
#include "support/app_fixture.h"
#include "support/label_doc_fixture.h"
#include "support/picture_fixtures.h"
#include "support/test_environment.h"
#include "support/view_input.h"

#include "dbengine/field_table.h"
#include "dbengine/return_address.h"
#include "docmodel/barcode_frame.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame_blocks.h"
#include "docmodel/picture_frame.h"
#include "docmodel/story_table.h"
#include "editor/command_ids.h"
#include "editor/labels_view.h"
#include "editor/select_tool.h"
#include "host/command_target.h"
#include "host/draw_context.h"
#include "host/input.h"
#include "host/mdi_frame.h"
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
#include <string>
#include <vector>

namespace pasted_frames {

using zendrel::test::MakeTempFolder;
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
inline std::vector<uint8_t> RecordOf(CLabelsDoc& doc, CFrame& frame, const QString& path) {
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
inline QImage DrawingOf(CLabelsView& view, CFrame& frame) {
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
inline std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return "at byte " + std::to_string(i) + " of " + std::to_string(a.size()) + ": " +
                   std::to_string(a[i]) + " for " + std::to_string(b[i]);
    return a.size() == b.size()
               ? "none"
               : "in length: " + std::to_string(a.size()) + " for " + std::to_string(b.size());
}

inline QImage Blank(const QImage& like) {
    QImage white(like.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    return white;
}

inline int DifferentPixels(const QImage& a, const QImage& b) {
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
    // It comes in the view's corner, and is dragged onto the page, to the
    // point given from the page's corner.
    void PasteForeign(QMimeData* data, const Point& onPage = Point{20, 20}) {
        QGuiApplication::clipboard()->setMimeData(data);
        Choose(cmd::Paste);
        CCurrPage* page = Doc()->CurrPage();
        ASSERT_GT(page->FrameCount(), 0);
        Rect box;
        page->FrameAt(page->FrameCount() - 1)->GetBoundsRect(&box, true, 0);
        Point to{Doc()->viewBlock.pageLeft + onPage.x, Doc()->viewBlock.pageTop + onPage.y};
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

inline BarcodeSpec WithData(BarcodeSpec spec, int16_t symbology, const char* data) {
    spec.symbology = symbology;
    spec.barHeight = 30;
    spec.showText = 1;
    spec.data[0] = uint8_t(std::strlen(data));
    std::memcpy(spec.data + 1, data, spec.data[0]);
    return spec;
}

}  // namespace pasted_frames
