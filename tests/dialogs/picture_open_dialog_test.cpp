/*
 * Drives the file dialog with its picture preview on files written to a temporary folder. Run
 * installs a script and calls OpenFileWithPreview, which takes its folder, title and switches from
 * one state record and leaves the chosen path and last folder there. The scripts announce
 * selections by emitting the dialog's own signals, then read the kind of picture and the pixels
 * from the preview pane. The state must be filled before Run, and the results are read after it
 * returns. Filter texts and the fitting of a picture are checked without a dialog.
 */
#include "dialogs/picture_open_dialog.h"

#include "host/metafile_records.h"
#include "host/ui_sink.h"
#include "support/picture_fixtures.h"
#include "support/test_environment.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>

namespace {

using zendrel::test::Bytes;
using zendrel::test::EncodeWithQt;
using zendrel::test::MakeTempFolder;
using zendrel::test::WmfWriter;
using zendrel::test::WriteFile;

// Pixels are compared as whole ARGB values, so the alpha byte has to be FF for opaque colours to
// match.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;

std::string SolidBmp(QRgb colour, int w = 40, int h = 20) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return EncodeWithQt(image, "BMP");
}

// A red square in the middle third of a 2:1 picture.
WmfWriter RedSquare() {
    // Metafile parameters are stored last one first. The extent is height 720, then width 1440,
    // and the rectangle is bottom, right, top, left: 480 to 960 across and 240 to 480 down, the
    // middle third each way.
    WmfWriter w;
    w.record(host::meta::SetWindowOrg, {0, 0});
    w.record(host::meta::SetWindowExt, {720, 1440});
    // The colour value has red in its lowest byte, so 0x0000FF is red. Objects take the lowest
    // free slot, which makes the brush 0 and the pen 1; creating them in another order would break
    // both selections.
    w.recordBytes(host::meta::CreateBrushIndirect, Bytes().u16(0).u32(0x0000FF).u16(0).data);
    w.record(host::meta::SelectObject, {0});
    // Style 5 is the null pen, so the rectangle is filled without an outline.
    w.recordBytes(host::meta::CreatePenIndirect, Bytes().u16(5).i16(0).i16(0).u32(0).data);
    w.record(host::meta::SelectObject, {1});
    w.record(host::meta::Rectangle, {480, 960, 240, 480});
    return w;
}

// The field size N comes from the array itself. Longer text is cut to N - 1 bytes, and the cleared
// field supplies the ending zero and keeps no remains of an earlier text.
template <size_t N>
void Put(char (&field)[N], const QString& text) {
    const QByteArray bytes = QFile::encodeName(text);
    std::memset(field, 0, N);
    std::memcpy(field, bytes.constData(), std::min(size_t(bytes.size()), N - 1));
}

QRgb PaneCentre(CPicturePreview& pane) {
    // The surface is drawn anew first, so the pixel shows the present selection and switch and not
    // an earlier drawing.
    pane.Redraw();
    return pane.surface().pixel(pane.width() / 2, pane.height() / 2);
}

// True only if every pixel has the colour, so a single leftover pixel of an old picture is enough
// to fail. Alpha is left out of the comparison.
bool PaneIsAll(CPicturePreview& pane, QColor colour) {
    pane.Redraw();
    const QImage& image = pane.surface();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)).rgb() != colour.rgb())
                return false;
    return true;
}

class PictureOpenDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTempFolder();
        red = WriteFile(folder + "/red.bmp", SolidBmp(kRed));
        blue = WriteFile(folder + "/blue.bmp", SolidBmp(kBlue));
        Put(state.initialFolder, folder);
        Put(state.title, "Pick one");
        state.showPreview = 1;
        state.pictureMode = 1;
    }
    void TearDown() override { CPictureOpenDialog::SetScript(nullptr); }

    int32_t Run(const CPictureOpenDialog::Script& script) {
        CPictureOpenDialog::SetScript([script](CPictureOpenDialog& d) {
            // The window has to be on screen before the script checks visibility or reads pixels
            // from a pane with its final size.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            script(d);
        });
        return OpenFileWithPreview(&state);
    }

    host::RecordingUiSink ui;
    QString folder;
    QString red;
    QString blue;
    // Both input and output: tests change fields before Run and read the results from the same
    // record afterwards.
    OpenFileDialogState state;
};

}  // namespace

TEST(PictureOpenFilters, TextsOfBothModes) {
    const QStringList pictures = OpenFileFilters(true);
    ASSERT_EQ(pictures.size(), 20);
    const struct {
        int index;
        const char* text;
    } cases[] = {
        {0, "All Files (*)"},
        {1, "Bitmap (*.bmp)"},
        {7, "JPEG (*.jpg *jff *jft)"},
        {14, "SUN Ruster (*.ras)"},
        {17, "Windows Metafile (*.wmf *.emf)"},
        {19, "WordPerfect (*.wpg)"},
    };
    // The texts are compared letter for letter, because a filter is also selected by its exact
    // text, as the upper-case test below does.
    for (const auto& c : cases)
        EXPECT_EQ(pictures[c.index].toStdString(), c.text);
    EXPECT_EQ(OpenFileFilters(false), (QStringList{"All Files (*)", "Quintar Documents (*.lbl)"}));
}

TEST(PictureOpenFilters, PreviewFitsThePane) {
    const struct {
        int w, h;
        // 400 x 200 scales to 196 x 98 and is centred at 49 to 147; taking 2 off every side gives
        // 2, 51, 194, 145. A picture without width gives an empty rectangle.
        Rect expected;
    } cases[] = {
        {400, 200, {2, 51, 194, 145}},  // twice as wide: full width, centred vertically
        {50, 100, {51, 2, 145, 194}},   // smaller than the pane: enlarged
        {196, 196, {2, 2, 194, 194}},
        {0, 10, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPicturePreview::FitPicture(196, 196, c.w, c.h), c.expected) << c.w << " x " << c.h;
}

TEST_F(PictureOpenDialogTest, OpensAsTheStateSaysWithTheFiltersAndPreview) {
    // The path names another folder, yet the dialog must open in initialFolder.
    Put(state.filePath, "/elsewhere/red.bmp");
    Run([&](CPictureOpenDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Pick one");
        EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(d.nameFilters(), OpenFileFilters(true));
        EXPECT_EQ(d.selectedNameFilter(), "All Files (*)");
        EXPECT_EQ(QDir(d.directory()).absolutePath(), QDir(folder).absolutePath());
        EXPECT_TRUE(d.ShowPreviewBox()->isChecked());
        EXPECT_EQ(d.ShowPreviewBox()->text(), "Show preview");
        EXPECT_TRUE(d.Preview()->isVisible());
    });
}

TEST_F(PictureOpenDialogTest, SelectingPreviewsOnceAndTheSwitchShowsButtonFace) {
    Run([&](CPictureOpenDialog& d) {
        CPicturePreview& pane = *d.Preview();
        EXPECT_TRUE(PaneIsAll(pane, pane.palette().color(QPalette::Button)));
        emit d.currentChanged(red);
        EXPECT_EQ(pane.PictureKind(), CPicturePreview::Raster);
        EXPECT_EQ(PaneCentre(pane), kRed);
        EXPECT_EQ(std::string(d.State().filePath), red.toStdString());

        // The same file again is not read again.
        WriteFile(red, SolidBmp(kBlue));
        emit d.currentChanged(red);
        EXPECT_EQ(PaneCentre(pane), kRed);

        // Switching off blanks the pane but keeps the picture loaded.
        d.ShowPreviewBox()->click();
        EXPECT_EQ(d.State().showPreview, 0);
        EXPECT_TRUE(PaneIsAll(pane, pane.palette().color(QPalette::Button)));
        // Off, selections still load; on again, the last one shows at once.
        emit d.currentChanged(blue);
        EXPECT_TRUE(PaneIsAll(pane, pane.palette().color(QPalette::Button)));
        d.ShowPreviewBox()->click();
        EXPECT_EQ(PaneCentre(pane), kBlue);
        // Picture twice as wide as high: the band above it is the window colour.
        EXPECT_EQ(QColor(pane.surface().pixel(pane.width() / 2, 10)), pane.palette().color(QPalette::Base));
    });
    // Two clicks, off and on, bring the switch back to its starting value.
    EXPECT_EQ(state.showPreview, 1);
}

TEST_F(PictureOpenDialogTest, MetafilesPreviewWithAndWithoutPlaceableHeader) {
    const QString placeable = WriteFile(folder + "/p.wmf", RedSquare().placeable(0, 0, 1440, 720, 1440));
    const QString plain = WriteFile(folder + "/plain.WMF", RedSquare().bytes());
    const QString broken = WriteFile(folder + "/broken.wmf", "not a metafile");
    Run([&](CPictureOpenDialog& d) {
        CPicturePreview& pane = *d.Preview();
        for (const QString& file : {placeable, plain}) {
            emit d.currentChanged(file);
            EXPECT_EQ(pane.PictureKind(), CPicturePreview::Metafile) << file.toStdString();
            EXPECT_EQ(PaneCentre(pane), kRed) << file.toStdString();
        }
        // Sent after a good picture, so the pane has to drop that one and not go on showing it.
        emit d.currentChanged(broken);
        EXPECT_EQ(pane.PictureKind(), CPicturePreview::None);
        EXPECT_TRUE(PaneIsAll(pane, pane.palette().color(QPalette::Button)));
    });
}

TEST_F(PictureOpenDialogTest, DocumentModePreviewsNothing) {
    state.pictureMode = 0;
    Run([&](CPictureOpenDialog& d) {
        EXPECT_EQ(d.nameFilters(), OpenFileFilters(false));
        // The same file gives a preview in picture mode, so only the mode can account for the
        // empty pane.
        emit d.currentChanged(red);
        EXPECT_EQ(d.Preview()->PictureKind(), CPicturePreview::None);
    });
}

TEST_F(PictureOpenDialogTest, AFifoNamedLikeAPictureIsNotOpened) {
    const QString fifo = folder + "/x.bmp";
    // Opening a FIFO for reading blocks until something writes to it, so a preview that trusted
    // the name would hang the dialog. The file type has to be checked before opening.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Run([&](CPictureOpenDialog& d) {
        // A real picture comes first, so None afterwards means that the FIFO cleared it, not that
        // nothing had been loaded yet.
        emit d.currentChanged(red);
        emit d.currentChanged(fifo);
        EXPECT_EQ(d.Preview()->PictureKind(), CPicturePreview::None);
    });
}

TEST_F(PictureOpenDialogTest, CancelReturns2AndKeepsTheFolderBrowsedLast) {
    const QString other = MakeTempFolder();
    WriteFile(other + "/g.bmp", SolidBmp(kRed));
    EXPECT_EQ(Run([&](CPictureOpenDialog& d) {
                  d.setDirectory(other);
                  emit d.directoryEntered(other);
                  emit d.currentChanged(other + "/g.bmp");
                  d.reject();
              }),
              2);
    // Cancel reports 2 but still stores the last folder and the last selected path, so the next
    // opening can start where the user was.
    EXPECT_EQ(std::string(state.initialFolder), QDir(other).absolutePath().toStdString());
    EXPECT_EQ(std::string(state.filePath), (other + "/g.bmp").toStdString());
    EXPECT_EQ(std::string(state.title), "Pick one");
}

TEST_F(PictureOpenDialogTest, OkReturnsTheChosenPath) {
    EXPECT_EQ(Run([&](CPictureOpenDialog& d) {
                  // This object name and "listView" below belong to Qt's own dialog widgets, which
                  // exist because the native dialog is switched off.
                  d.findChild<QLineEdit*>("fileNameEdit")->setText(blue);
                  d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
              }),
              1);
    EXPECT_EQ(std::string(state.filePath), blue.toStdString());
}

TEST_F(PictureOpenDialogTest, UpperCaseExtensionsAreListed) {
    WriteFile(folder + "/UP.JPG", EncodeWithQt(QImage(4, 4, QImage::Format_RGB32), "JPEG"));
    WriteFile(folder + "/down.jpg", EncodeWithQt(QImage(4, 4, QImage::Format_RGB32), "JPEG"));
    WriteFile(folder + "/note.txt", "text");
    Run([&](CPictureOpenDialog& d) {
        d.selectNameFilter("JPEG (*.jpg *jff *jft)");
        auto* list = d.findChild<QListView*>("listView");
        ASSERT_NE(list, nullptr);
        std::set<std::string> shown;
        (void)QTest::qWaitFor(
            [&] {
                // Qt reads folders in the background, so the names are collected afresh on each
                // try until both are there or three seconds have passed.
                shown.clear();
                const QModelIndex root = list->rootIndex();
                for (int i = 0; i < list->model()->rowCount(root); ++i)
                    shown.insert(list->model()->index(i, 0, root).data().toString().toStdString());
                return shown == std::set<std::string>{"UP.JPG", "down.jpg"};
            },
            3000);
        // Checked again outside the wait, so a timeout prints the names that were shown. The text
        // file must be missing from them.
        EXPECT_EQ(shown, (std::set<std::string>{"UP.JPG", "down.jpg"}));
    });
}
