/*
 * Drives the picture browser through live Qt widgets, from its static helpers up to the whole
 * dialog. Pane tests fill a temporary folder, show a pane of known client width, give it the
 * folder and then compare counts, selection, scroll position or pixels of its surface. Tree tests
 * walk folders made on disk, which the tree reads again when a branch is reopened. Dialog tests
 * call BrowseImageFile with a script that plays the user while the dialog is open, so the script
 * has to be set before the call. Cells are located in unscrolled coordinates and shifted by the
 * scroll position before a click.
 */
#include "dialogs/image_browser.h"

#include "host/metafile_records.h"
#include "host/ui_sink.h"
#include "support/picture_fixtures.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using zendrel::test::Bytes;
using zendrel::test::EncodeWithQt;
using zendrel::test::MakeTempFolder;
using zendrel::test::WmfWriter;
using zendrel::test::WriteFile;

// QRgb is laid out as 0xAARRGGBB. The alpha byte is FF because QImage::pixel reports opaque alpha
// for formats without an alpha channel, and the pixel comparisons in these tests are mostly exact.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// One flat colour means that a sample taken well inside the drawn thumbnail gives that colour,
// however the picture was scaled.
std::string SolidBmp(QRgb colour, int w = 30, int h = 30) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return EncodeWithQt(image, "BMP");
}

// The default single byte does not decode as a picture. That is enough for tests of listing,
// scrolling and choosing, which go by file name and existence; tests that look at thumbnail pixels
// write encoded images instead.
QString FolderWith(const std::vector<QString>& names, const std::string& bytes = "x") {
    const QString folder = MakeTempFolder();
    for (const QString& name : names)
        WriteFile(folder + "/" + name, bytes);
    return folder;
}

// The scroll bar takes its width out of the pane, so its size hint is added to get the client
// width asked for. Column counts depend on that width. The caller owns the pane and must keep it
// alive while using its surface.
std::unique_ptr<CThumbnailPane> ShownPane(int clientWidth, int height) {
    auto pane = std::make_unique<CThumbnailPane>();
    pane->resize(clientWidth + pane->ScrollBar()->sizeHint().width(), height);
    pane->show();
    // Waits until the window is exposed, so that later reads of the surface and simulated clicks
    // meet a pane that is on screen.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    return pane;
}

// Turns a cell index into a point in the visible pane. CellRect knows nothing of scrolling, so the
// scroll position is taken off the vertical coordinate. The index may lie past the last picture,
// which lets a test click on an empty place in the grid.
QPoint CellCentre(const CThumbnailPane& pane, int index) {
    const Rect r = CThumbnailPane::CellRect(index, pane.Columns());
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2 - pane.ScrollPosition());
}

// Fixture for tests that run the whole dialog. The script is static state of CImageBrowserDlg and
// its lambda refers to arguments of Browse that are gone once Browse returns, so TearDown must
// clear it or a later dialog could call a dead reference.
class ImageBrowserTest : public ::testing::Test {
protected:
    void TearDown() override { CImageBrowserDlg::SetScript(nullptr); }

    // One run of BrowseImageFile with the script; the tree's folder at the
    // start is recorded.
    bool Browse(const std::function<void(CImageBrowserDlg&)>& script, PathRecord* out) {
        // The script has to be in place before BrowseImageFile, which does not return until the
        // dialog is finished. An ASSERT that fails inside a script leaves only that lambda; the
        // test notices because the dialog then ends without a choice and Browse returns false.
        CImageBrowserDlg::SetScript([&](CImageBrowserDlg& d) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            // Noted before the test's own script can select another folder, so this is the folder
            // the dialog opened with.
            startFolders.push_back(d.Pane()->Folder());
            script(d);
        });
        return BrowseImageFile(out);
    }

    // Collects the beeps made while the dialog runs, so a test can check that a refusal was
    // signalled.
    host::RecordingUiSink ui;
    // One entry per Browse call, in call order; the first entry depends on where the program
    // starts and is not compared.
    std::vector<QString> startFolders;
};

}  // namespace

// The table covers both sides of the rule: upper and lower case are equal, a name that is nothing
// but an extension (".bmp") counts, while a name without a dot ("png"), with nothing after the dot
// ("a.") or with a further extension ("logo.png.txt") does not.
TEST(ThumbnailPane, PictureFilesByTheTextAfterTheLastDot) {
    const struct {
        const char* name;
        bool picture;
    } cases[] = {
        {"photo.jpg", true}, {"PHOTO.JPG", true},  {"scan.TiF", true},      {"clip.emf", true},
        {".bmp", true},      {"photo.jpeg", true}, {"PHOTO.JPEG", true},    {"logo.png", true},
        {"Logo.PNG", true},  {"scan.tiff", true},  {"app.ico", true},       {"doc.wpg", true},
        {"page.ps", true},   {"fax.fxs", false},   {"logo.png.txt", false}, {"notes.txt", false},
        {"png", false},      {"a.", false},        {"bmp", false},          {"a", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CThumbnailPane::IsPictureFile(c.name), c.picture) << c.name;
    // A null name is answered with false, just like the empty name in the table.
    EXPECT_FALSE(CThumbnailPane::IsPictureFile(nullptr));
}

// The picture is scaled up or down until one side meets the target, and the other side is centred.
// For 100 x 90 in the 112 x 88 cell the height limits: the width is 100 * 88 / 90 = 97 after
// truncation, the left edge 10 + (112 - 97) / 2 = 17 and the right edge 17 + 97 = 114. For 300 x
// 30 the width limits: the height is 112 * 30 / 300 = 11, and the top 15 + (88 - 11) / 2 = 53.
TEST(ThumbnailPane, FitRectKeepsProportionsInsideTheTarget) {
    const Rect square{0, 0, 100, 100};
    const Rect cell{10, 15, 122, 103};  // 112 x 88
    const struct {
        int w, h;
        Rect target, expected;
    } cases[] = {
        {200, 100, square, {0, 25, 100, 75}},  // wider: lowered
        {100, 200, square, {25, 0, 75, 100}},  // taller: narrowed
        {50, 50, square, square},              // square fills a square
        {50, 50, cell, {22, 15, 110, 103}},    // but is not stretched into a wide one
        {100, 90, cell, {17, 15, 114, 103}},   // slightly wide stays inside the height
        {300, 30, cell, {10, 53, 122, 64}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CThumbnailPane::FitRect(c.w, c.h, c.target), c.expected) << c.w << " x " << c.h;
}

// Rows are the picture count divided by the columns, rounded up: 25 pictures in 4 columns need 7
// rows. The content height is 115 per row plus 15, so 7 rows give 820 and 5 rows give 590. The
// bar's maximum is the content height less the pane height plus 1, and 0 once the pane is higher
// than the content.
TEST(ThumbnailPane, GridAndScrollRange) {
    std::vector<QString> names;
    // The number is padded to two digits so that sorting by name and by number give the same
    // order.
    for (int i = 0; i < 25; ++i)
        names.push_back(QString("p%1.bmp").arg(i, 2, 10, QChar('0')));
    names.push_back("notes.txt");
    const QString folder = FolderWith(names);
    // A folder whose name ends like a picture. Neither it nor notes.txt may be counted, so the
    // count stays at 25.
    QDir(folder).mkdir("sub.bmp");
    const struct {
        int width, height, columns, rows, content, barMaximum;
    } cases[] = {
        {500, 400, 4, 7, 820, 421},  // 820 - 400 + 115 - 115 + 1
        {800, 400, 6, 5, 590, 191},
        {100, 400, 1, 25, 2890, 2491},
        {500, 900, 4, 7, 820, 0},  // everything fits
    };
    for (const auto& c : cases) {
        auto pane = ShownPane(c.width, c.height);
        // Checked with ASSERT because the expected columns, and all that follows from them, hold
        // only for this exact client width.
        ASSERT_EQ(pane->ClientWidth(), c.width);
        pane->SetFolder(folder);
        EXPECT_EQ(pane->PictureCount(), 25);
        EXPECT_EQ(pane->Columns(), c.columns) << c.width;
        EXPECT_EQ(pane->Rows(), c.rows) << c.width;
        EXPECT_EQ(pane->ContentHeight(), c.content) << c.width;
        EXPECT_EQ(pane->ScrollBar()->maximum(), c.barMaximum) << c.width;
    }
    auto pane = ShownPane(500, 400);
    pane->SetFolder(folder);
    // A page step moves by 115, the height of one row of cells, and not by the height of the pane.
    pane->ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(pane->ScrollPosition(), 115);
    // "Bottom" (End on the bar) is the maximum less one pitch; stepping
    // still reaches 421.
    QTest::keyClick(pane->ScrollBar(), Qt::Key_End);
    EXPECT_EQ(pane->ScrollPosition(), 420);
    // A full step from 420 would end at 535, so the bar's maximum of 421 stops it.
    pane->ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(pane->ScrollPosition(), 421);
    pane->ScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(pane->ScrollPosition(), 0);
    pane->SetFolder(folder);
    EXPECT_EQ(pane->ScrollPosition(), 0);
}

// Sorting puts a.bmp in cell 0 and b.bmp in cell 1. The second file cannot be decoded but still
// takes up a cell that can be selected, which the later clicks depend on.
TEST(ThumbnailPane, DrawsThumbnailsNamesAndOneSelectionFrame) {
    const QString folder = MakeTempFolder();
    WriteFile(folder + "/a.bmp", SolidBmp(kRed, 60, 30));
    WriteFile(folder + "/b.bmp", "unreadable");
    auto pane = ShownPane(500, 300);
    pane->SetFolder(folder);
    pane->updateNow();
    const QImage& s = pane->surface();
    const Rect a = CThumbnailPane::CellRect(0, pane->Columns());
    // The lowest 12 pixel rows of a cell hold the name, so the middle of the picture area lies 6
    // pixels above the middle of the cell.
    EXPECT_EQ(s.pixel((a.left + a.right) / 2, (a.top + a.bottom - 12) / 2), kRed);
    // Wider than the cell's picture area: white above and below.
    EXPECT_EQ(s.pixel((a.left + a.right) / 2, a.top + 2), kWhite);
    // Looks for a single dark pixel in the name strip instead of comparing glyphs, since the
    // shapes depend on the font installed.
    bool nameInk = false;
    for (int x = a.left; x < a.right; ++x)
        for (int y = a.bottom - 12; y < a.bottom; ++y)
            nameInk = nameInk || QColor(s.pixel(x, y)).lightness() < 128;
    EXPECT_TRUE(nameInk);

    // The frame inverts a 2-pixel band around the cell, one pixel off it
    // on every side.
    const QPoint corner(a.left - 2, a.top - 2);
    EXPECT_EQ(pane->surface().pixel(corner), kWhite);
    QTest::mouseClick(pane.get(), Qt::LeftButton, {}, CellCentre(*pane, 0));
    EXPECT_EQ(pane->Selection(), 0);
    EXPECT_EQ(pane->surface().pixel(corner), kBlack);
    EXPECT_EQ(pane->surface().pixel(a.left - 3, a.top - 3), kBlack);
    EXPECT_EQ(pane->surface().pixel(a.left - 1, a.top - 1), kWhite);
    // The right and bottom edges of a Rect are exclusive, so a.right is already the first pixel
    // outside the cell. That makes a.right the gap, a.right + 1 and a.right + 2 the band, and
    // a.right + 3 plain background. On the left the same distances are a.left - 1, then - 2 and -
    // 3, with the first of them the gap.
    EXPECT_EQ(pane->surface().pixel(a.right + 1, a.bottom + 1), kBlack);
    EXPECT_EQ(pane->surface().pixel(a.right + 2, a.bottom + 2), kBlack);
    EXPECT_EQ(pane->surface().pixel(a.right, a.bottom), kWhite);
    EXPECT_EQ(pane->surface().pixel(a.right + 3, a.bottom + 3), kWhite);
    // Inverting twice restores the background, so choosing the selected cell again must not toggle
    // the frame off.
    QTest::mouseClick(pane.get(), Qt::LeftButton, {}, CellCentre(*pane, 0));
    EXPECT_EQ(pane->surface().pixel(corner), kBlack);
    // A full repaint starts from a fresh background and has to put the frame back exactly once; a
    // second inversion would erase it.
    pane->invalidateAll();
    pane->updateNow();
    EXPECT_EQ(pane->surface().pixel(corner), kBlack);
    QTest::mouseClick(pane.get(), Qt::LeftButton, {}, CellCentre(*pane, 1));
    EXPECT_EQ(pane->Selection(), 1);
    // Moving the selection takes the frame off the old cell as well as drawing it round the new
    // one.
    EXPECT_EQ(pane->surface().pixel(corner), kWhite);
    // A click between cells or past the last one changes nothing.
    QTest::mouseClick(pane.get(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(pane.get(), Qt::LeftButton, {}, CellCentre(*pane, 2));
    EXPECT_EQ(pane->Selection(), 1);
}

// Builds a small metafile by hand that fills its whole window with red, next to a file that is no
// metafile at all.
TEST(ThumbnailPane, MetafilesAreDrawnAndBrokenOnesLeaveTheNameOnly) {
    WmfWriter w;
    w.record(host::meta::SetWindowOrg, {0, 0});
    // WMF records store their parameters in reverse order, so the height of 720 comes before the
    // width of 1440. The Rectangle record likewise lists bottom, right, top and left.
    w.record(host::meta::SetWindowExt, {720, 1440});
    // The record holds the brush style (0 is solid), the colour and the hatch. A metafile colour
    // has red in its lowest byte, so 0x0000FF is red here, unlike in a QRgb.
    w.recordBytes(host::meta::CreateBrushIndirect, Bytes().u16(0).u32(0x0000FF).u16(0).data);
    // Selects by slot number in the metafile's object table. The brush is the first object
    // created, so it has slot 0; without this step the rectangle would be filled with the default
    // brush.
    w.record(host::meta::SelectObject, {0});
    w.record(host::meta::Rectangle, {720, 1440, 0, 0});
    const QString folder = MakeTempFolder();
    WriteFile(folder + "/a.wmf", w.placeable(0, 0, 1440, 720, 1440));
    WriteFile(folder + "/b.emf", "broken");
    auto pane = ShownPane(500, 300);
    pane->SetFolder(folder);
    pane->updateNow();
    const Rect a = CThumbnailPane::CellRect(0, pane->Columns());
    const Rect b = CThumbnailPane::CellRect(1, pane->Columns());
    EXPECT_EQ(pane->surface().pixel((a.left + a.right) / 2, (a.top + a.bottom - 12) / 2), kRed);
    // Twice as wide as high: lowered into the cell.
    EXPECT_EQ(pane->surface().pixel((a.left + a.right) / 2, a.top + 3), kWhite);
    // Stops 12 rows short of the bottom, because the name is still drawn in that strip when the
    // picture cannot be.
    for (int y = b.top; y < b.bottom - 12; ++y)
        EXPECT_EQ(pane->surface().pixel((b.left + b.right) / 2, y), kWhite) << y;
}

// A client width of 500 gives 4 columns, so the four red files fill the first row and the blue
// ones the rows below. Three rows are 360 high, which leaves a bar maximum of 161 in a pane of
// 200, enough for a full step of 115.
TEST(ThumbnailPane, ScrollingMovesTheThumbnails) {
    const QString folder = MakeTempFolder();
    for (int i = 0; i < 12; ++i)
        WriteFile(folder + QString("/p%1.bmp").arg(i, 2, 10, QChar('0')),
                  SolidBmp(i < 4 ? kRed : 0xFF0000FF));
    auto pane = ShownPane(500, 200);
    pane->SetFolder(folder);
    pane->updateNow();
    const Rect first = CThumbnailPane::CellRect(0, pane->Columns());
    const QPoint centre((first.left + first.right) / 2, (first.top + first.bottom - 12) / 2);
    EXPECT_EQ(pane->surface().pixel(centre), kRed);
    pane->ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(pane->ScrollPosition(), 115);
    // The point on screen is unchanged, but the second row has moved up by exactly one row height
    // into the place of the first.
    EXPECT_EQ(pane->surface().pixel(centre), 0xFF0000FFu);
    // A click hits the cell under the point at the scroll position.
    QTest::mouseClick(pane.get(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(pane->Selection(), 4);
}

// The selection is an index into the names read by SetFolder. If the folder were read again when
// the path is asked for, a0.bmp would sort ahead of b.bmp and index 1 would mean another file.
TEST(ThumbnailPane, TheChoiceComesFromTheListingShown) {
    const QString folder = FolderWith({"a.bmp", "b.bmp", "c.bmp"});
    auto pane = ShownPane(500, 300);
    pane->SetFolder(folder);
    pane->Select(1);
    // A file added in front since the listing does not shift the choice.
    WriteFile(folder + "/a0.bmp", "x");
    QString path;
    EXPECT_EQ(pane->GetSelectedPath(&path), 0);
    EXPECT_EQ(path, QDir(folder).absoluteFilePath("b.bmp"));
    // A file gone since is refused.
    QFile::remove(folder + "/b.bmp");
    // The return value is 0 for a usable path and 1 for a refusal. The path from the earlier call
    // must be emptied too, so that a caller cannot go on with a stale one.
    EXPECT_EQ(pane->GetSelectedPath(&path), 1);
    EXPECT_TRUE(path.isEmpty());
}

// Opening a FIFO for reading waits until some process opens it for writing. If x.bmp were listed
// because of its name, painting its thumbnail could hang the program, so the file type has to be
// checked before anything is opened.
TEST(ThumbnailPane, OnlyRegularFilesAreListedSoAFifoNeverBlocks) {
    const QString folder = FolderWith({"a.bmp"});
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/x.bmp").constData(), 0600), 0);
    auto pane = ShownPane(500, 300);
    pane->SetFolder(folder);
    pane->updateNow();
    EXPECT_EQ(pane->Files(), (std::vector<QString>{"a.bmp"}));
}

// Goes through the life of one branch in order: select, expand, collapse, list again. Each step
// starts from the state the one before it left, so the steps cannot be reordered freely.
TEST(FolderTree, SelectsAPathAndListsFoldersOnly) {
    const QString folder = MakeTempFolder();
    QDir(folder).mkpath("one/deep");
    QDir(folder).mkpath("two");
    WriteFile(folder + "/file.bmp", "x");
    CFolderTree tree;
    EXPECT_EQ(tree.DrivesItem()->text(0), "Drives");
    // "Drives" is a heading and not a folder on disk, so its path is empty.
    EXPECT_EQ(tree.GetItemPath(tree.DrivesItem()), "");
    EXPECT_EQ(tree.GetItemPath(tree.DesktopItem()), tree.DesktopPath() + "/");
    ASSERT_TRUE(tree.SelectPath(folder + "/"));
    QTreeWidgetItem* item = tree.currentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(tree.GetItemPath(item), folder + "/");
    // Two children, since file.bmp is not a folder and gets no item.
    ASSERT_EQ(item->childCount(), 2);
    EXPECT_EQ(item->child(0)->text(0), "one");
    EXPECT_EQ(item->child(1)->text(0), "two");
    EXPECT_EQ(tree.GetItemPath(item->child(0)), folder + "/one/");

    // An expanded folder without sub-folders has no closing slash.
    item->child(1)->setExpanded(true);
    EXPECT_EQ(tree.GetItemPath(item->child(1)), folder + "/two");

    // Collapsing drops the descendants; expanding lists them again.
    item->setExpanded(false);
    // One child remains under the collapsed folder in place of the two listed before.
    EXPECT_EQ(item->childCount(), 1);
    QDir(folder).mkdir("three");
    // "three" was made while the branch was closed, so finding it shows that expanding reads the
    // disk again. Children are sorted by name, which puts it between "one" and "two".
    item->setExpanded(true);
    ASSERT_EQ(item->childCount(), 3);
    EXPECT_EQ(item->child(1)->text(0), "three");

    // Collapsing above the selection selects the collapsed folder.
    tree.setCurrentItem(item->child(0));
    item->setExpanded(false);
    EXPECT_EQ(tree.currentItem(), item);
    item->setExpanded(true);

    // Names differ by case on Linux.
    EXPECT_EQ(tree.FindChild(item, "ONE"), nullptr);
    // A path that cannot be followed to its end also clears the current item instead of leaving
    // the previous folder selected.
    EXPECT_FALSE(tree.SelectPath(folder + "/missing/"));
    EXPECT_EQ(tree.currentItem(), nullptr);
}

// The mounted drives differ between machines, so only the rules are checked: the root comes first,
// each entry ends in a slash, and nothing below /proc or /sys is offered.
TEST(FolderTree, DrivesHoldTheRootFirst) {
    const std::vector<QString> drives = CFolderTree::DriveStrings();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front(), "/");
    for (const QString& drive : drives) {
        EXPECT_TRUE(drive.endsWith('/')) << drive.toStdString();
        EXPECT_FALSE(drive.startsWith("/proc/") || drive.startsWith("/sys/")) << drive.toStdString();
    }
}

// OK follows the selection: it is off at the start, stays off when a folder with pictures is
// opened, and comes on only when a thumbnail is clicked.
TEST_F(ImageBrowserTest, ChoosingAPictureAndReopeningInItsFolder) {
    const QString folder = MakeTempFolder();
    WriteFile(folder + "/a.bmp", SolidBmp(kRed));
    WriteFile(folder + "/b.bmp", SolidBmp(kRed));
    PathRecord out;
    EXPECT_TRUE(Browse(
        [&](CImageBrowserDlg& d) {
            EXPECT_FALSE(d.OkButton()->isEnabled());
            ASSERT_TRUE(d.Tree()->SelectPath(folder));
            // A folder without sub-folders has no closing slash.
            EXPECT_EQ(d.windowTitle(), folder);
            EXPECT_EQ(d.Pane()->PictureCount(), 2);
            EXPECT_FALSE(d.OkButton()->isEnabled());
            QTest::mouseClick(d.Pane(), Qt::LeftButton, {}, CellCentre(*d.Pane(), 1));
            EXPECT_TRUE(d.OkButton()->isEnabled());
            d.OkButton()->click();
        },
        &out));
    char text[256];
    ASSERT_EQ(PathToString(out, text), 0);
    EXPECT_EQ(QString::fromUtf8(text), QDir(folder).absoluteFilePath("b.bmp"));

    // Cancel keeps the last path; both later runs open in its folder.
    EXPECT_FALSE(Browse([](CImageBrowserDlg& d) { d.CancelButton()->click(); }, &out));
    // A script that presses nothing also ends the dialog without a choice.
    EXPECT_FALSE(Browse([](CImageBrowserDlg&) {}, &out));
    ASSERT_EQ(startFolders.size(), 3u);
    EXPECT_EQ(startFolders[1], folder);
    EXPECT_EQ(startFolders[2], folder);
}

// Mixes three encodings and the case of the extensions to show that listing and decoding agree:
// what is offered can also be drawn.
TEST_F(ImageBrowserTest, EveryPictureTheProgramOpensIsOfferedAndDrawn) {
    const QString folder = MakeTempFolder();
    QImage red(30, 30, QImage::Format_RGB32);
    red.fill(kRed);
    WriteFile(folder + "/a.png", EncodeWithQt(red, "PNG"));
    WriteFile(folder + "/b.jpeg", EncodeWithQt(red, "JPEG"));
    WriteFile(folder + "/c.TIFF", EncodeWithQt(red, "TIFF"));
    WriteFile(folder + "/d.txt", "text");
    PathRecord out;
    EXPECT_TRUE(Browse(
        [&](CImageBrowserDlg& d) {
            ASSERT_TRUE(d.Tree()->SelectPath(folder));
            CThumbnailPane& pane = *d.Pane();
            ASSERT_EQ(pane.PictureCount(), 3);
            EXPECT_EQ(pane.Files(), (std::vector<QString>{"a.png", "b.jpeg", "c.TIFF"}));
            pane.updateNow();
            for (int i = 0; i < 3; ++i) {
                const Rect r = CThumbnailPane::CellRect(i, pane.Columns());
                const QColor centre(
                    pane.surface().pixel((r.left + r.right) / 2, (r.top + r.bottom - 12) / 2));
                // JPEG is lossy, so the red may be slightly off after decoding. Limits are used in
                // place of an exact comparison.
                EXPECT_GT(centre.red(), 200) << i;
                EXPECT_LT(centre.green(), 60) << i;
            }
            QTest::mouseDClick(d.Pane(), Qt::LeftButton, {}, CellCentre(pane, 0));
        },
        &out));
    EXPECT_STREQ(out.name, "a");
    EXPECT_STREQ(out.extension, ".png");
}

// The file is removed between the click and OK. The dialog must then beep, stay open, read the
// folder again and drop the selection, which turns OK off.
TEST_F(ImageBrowserTest, DoubleClickChoosesAndAFileGoneIsRefused) {
    const QString folder = FolderWith({"a.bmp", "b.bmp"});
    PathRecord out;
    EXPECT_TRUE(Browse(
        [&](CImageBrowserDlg& d) {
            ASSERT_TRUE(d.Tree()->SelectPath(folder));
            QTest::mouseClick(d.Pane(), Qt::LeftButton, {}, CellCentre(*d.Pane(), 0));
            QFile::remove(folder + "/a.bmp");
            d.OkButton()->click();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(ui.beeps.size(), 1u);
            EXPECT_EQ(d.Pane()->Files(), (std::vector<QString>{"b.bmp"}));
            EXPECT_FALSE(d.OkButton()->isEnabled());
            // After the new listing b.bmp has moved up to index 0, so the same cell now stands for
            // another file.
            QTest::mouseDClick(d.Pane(), Qt::LeftButton, {}, CellCentre(*d.Pane(), 0));
        },
        &out));
    EXPECT_STREQ(out.name, "b");
    EXPECT_STREQ(out.extension, ".bmp");
}

// Checks distances between the controls instead of fixed sizes, as button sizes depend on the
// style. The margin and the gaps are 10 pixels: in a dialog of 800 x 500 the outer edges lie at
// 790 and 490.
TEST_F(ImageBrowserTest, ResizingKeepsTheLayout) {
    PathRecord out;
    Browse(
        [&](CImageBrowserDlg& d) {
            d.resize(800, 500);
            // Lets pending resize events run before the geometry is read.
            QCoreApplication::processEvents();
            const QRect tree = d.Tree()->geometry();
            const QRect pane = d.Pane()->geometry();
            const QRect cancel = d.CancelButton()->geometry();
            const QRect ok = d.OkButton()->geometry();
            // QRect::bottom and QRect::right give the last pixel inside, so 1 is added to get the
            // edge itself.
            EXPECT_EQ(tree.bottom() + 1, 490);
            EXPECT_EQ(pane.right() + 1, 790);
            // The button row ends 10 pixels above the dialog's bottom and the pane 10 pixels above
            // the buttons, which makes 20 plus the button height.
            EXPECT_EQ(pane.bottom() + 1, 500 - 20 - ok.height());
            EXPECT_EQ(ok.left(), cancel.right() + 1 + 10);
            EXPECT_EQ(ok.bottom() + 1, 490);
            // The two buttons are centred as a pair under the pane, not under the whole dialog.
            EXPECT_EQ((cancel.left() + ok.right() + 1) / 2, (pane.left() + pane.right() + 1) / 2);
            EXPECT_EQ(d.minimumWidth(), tree.width() + cancel.width() + ok.width() + 50);
            EXPECT_EQ(d.minimumHeight(), 200);
        },
        &out);
}
