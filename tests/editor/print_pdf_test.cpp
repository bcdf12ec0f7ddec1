// Printing through the real document into PDF files, read back with the
// poppler tools; the print dialog's rules; the /p and /pt switches.
#include "support/app_fixture.h"
#include "print_fixture.h"
#include "support/file_faults.h"
#include "support/ink_cells.h"
#include "support/picture_fixtures.h"
#include "support/turned_picture_compare.h"
#include "support/turned_top_line.h"

#include "docmodel/picture_frame.h"
#include "docmodel/story_table.h"
#include "docmodel/text_frame.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/print_dialog.h"
#include "host/doc_manager.h"
#include "platform/dib_drawing.h"
#include "platform/little_endian.h"
#include "platform/mem_handle.h"
#include "editor/print_progress_dlg.h"
#include "editor/shell_print.h"
#include "editor/swap_store_adapter.h"
#include "platform/swap_store.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <functional>

using namespace zendrel::test;

namespace {

// The page content of the PDF: its streams inflated, split into tokens.
QStringList PdfContentTokens(const QString& pdf) {
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QStringList tokens;
    for (qsizetype at = bytes.indexOf("stream\n"); at >= 0; at = bytes.indexOf("stream\n", at)) {
        at += 7;
        const qsizetype end = bytes.indexOf("endstream", at);
        if (end < 0)
            break;
        // qUncompress wants the inflated size first; an upper bound will do.
        QByteArray packed(4, '\0');
        packed[0] = char(0x10);
        packed += bytes.mid(at, end - at);
        const QByteArray plain = qUncompress(packed);
        if (plain.contains("BT"))
            tokens += QString::fromLatin1(plain).split(QRegularExpression(QStringLiteral("\\s+")),
                                                       Qt::SkipEmptyParts);
        at = end;
    }
    return tokens;
}

// Save/restore pairs (q ... Q) with nothing painted between them, from the
// page's first painting on: the PDF writer opens each page with a few
// pairs of its own before anything is drawn.
int EmptyStatePairs(const QStringList& tokens) {
    static const QStringList painting{"f", "f*", "F",  "S",  "s",  "B",  "B*",
                                      "b", "b*", "Tj", "TJ", "Do", "sh", "EI"};
    qsizetype i = 0;
    while (i < tokens.size() && !painting.contains(tokens[i]))
        ++i;
    std::vector<bool> levels;  // whether each open pair has painted
    int empty = 0;
    for (++i; i < tokens.size(); ++i) {
        const QString& t = tokens[i];
        if (t == QStringLiteral("q")) {
            levels.push_back(false);
        } else if (t == QStringLiteral("Q")) {
            if (levels.empty())
                continue;
            const bool painted = levels.back();
            levels.pop_back();
            empty += painted ? 0 : 1;
            if (painted && !levels.empty())
                levels.back() = true;
        } else if (painting.contains(t) && !levels.empty()) {
            levels.back() = true;
        }
    }
    return empty;
}

// Clicks Cancel of the progress window as the page starts.
class CancellingDevice : public PrintFixture::ForwardingDeviceBase {
public:
    CancellingDevice(host::PrintDevice& target, int32_t page) : ForwardingDeviceBase(target), page_(page) {}
    host::DrawContext* startPage() override {
        if (++started_ == page_)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* progress = dynamic_cast<CPrintProgressDlg*>(w); progress && progress->isVisible())
                    progress->CancelButton()->click();
        return ForwardingDeviceBase::startPage();
    }

private:
    int32_t page_;
    int32_t started_ = 0;
};

// Pictures park their bitmaps in the swap store the application installs.
struct InstalledSwapStore {
    CSwapStoreAdapter store;
    InstalledSwapStore() { InstallSwapStoreAccess(&store); }
    ~InstalledSwapStore() { InstallSwapStoreAccess(nullptr); }
};

class PrintPdfTest : public PrintFixture {
protected:
    // Prints the document's labels (all of them) into the PDF through the
    // device made for it.
    void PrintTo(std::unique_ptr<host::PrintDevice> device) {
        doc->PrintManager()->printDialog = [&](PrintJobRecord& job) {
            job.from = job.to = 0;
            job.copies = 1;
            job.printerDC = std::move(device);
            return 1;
        };
        doc->PrintLabels();
    }

    // One label of 8 x 10 inches on its sheet, without screen aids, shown
    // in the view from its first page.
    void MakeOneLabelSheetIn(CLabelsView& view) {
        doc = std::make_unique<CLabelsDoc>();
        doc->autoDelete = false;
        CLabelType type = MakeLabelType(8, 10);
        type.across = type.down = 1;
        ASSERT_TRUE(doc->CreateNew(type));
        doc->screenAids = 0;
        doc->GoToPage(1);
        view.AttachDocument(doc.get());
        view.resize(900, 330);
        view.OnInitialUpdate();
    }

    // A borderless frame at the box (points from the page's top-left
    // corner) holding the picture stretched with the box; null when it
    // cannot be made.
    CPictureFrame* PlacePicture(const QImage& image, const Rect& box) {
        auto* picture = dynamic_cast<CPictureFrame*>(
            PlaceFrame(*doc, kFramePicture,
                       Rect{doc->viewBlock.pageLeft + box.left, doc->viewBlock.pageTop + box.top,
                            doc->viewBlock.pageLeft + box.right, doc->viewBlock.pageTop + box.bottom}));
        DibHandle dib = NewDibHandle();
        if (!picture || ImageToDibHandle(image, 24, dib) != 0 || picture->SetBitmap(dib, true) != 0) {
            ADD_FAILURE() << "the picture was not placed";
            return nullptr;
        }
        picture->SetScaleWithBox(true);
        picture->attr.geometry.penWidth = 0;
        return picture;
    }

    // The area (in dots) of the PDF's first page as cairo renders it, which
    // lays a picture's pixels on the page's as they are; pdftoppm blends
    // each with its neighbours.
    QImage FirstPageThroughCairo(int dpi, const QRect& area) {
        const QString png = MakeTempFolder() + "/page";
        RunTool("pdftocairo",
                {"-r", QString::number(dpi), "-x", QString::number(area.x()), "-y", QString::number(area.y()),
                 "-W", QString::number(area.width()), "-H", QString::number(area.height()), "-f", "1", "-l",
                 "1", "-singlefile", "-png", pdf, png});
        return QImage(png + ".png").convertToFormat(QImage::Format_RGB32);
    }

    QString pdf = MakeTempFolder() + "/labels.pdf";
};

TEST_F(PrintPdfTest, RecordsLandInTheirCellsAsText) {
    database = std::make_unique<NumberedDatabase>(45);
    MakeDocument();
    PrintTo(std::make_unique<host::PdfPrintDevice>(pdf, LetterLayout(), 300));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(PdfPages(pdf), 2);
    const std::vector<PdfWord> words = PdfWords(pdf);
    // Each record is its own word in its cell (288 x 108 points, no
    // margins); the third column and the last rows lie past the paper.
    for (int32_t record : {1, 2, 4, 20, 31, 35}) {
        SCOPED_TRACE(record);
        const PdfWord* w = FindWord(words, QStringLiteral("R%1").arg(record, 5, 10, QLatin1Char('0')));
        ASSERT_NE(w, nullptr);
        const int32_t index = (record - 1) % 30;
        EXPECT_EQ(w->page, record <= 30 ? 1 : 2);
        EXPECT_EQ(int(w->xMin) / 288, index % 3);
        EXPECT_EQ(int(w->yMin) / 108, index / 3);
        EXPECT_GE(w->xMin - (index % 3) * 288, 10);
    }
    // The first record's glyphs are ink; an empty cell is paper.
    const QString png = MakeTempFolder() + "/page";
    RunTool("pdftoppm", {"-r", "72", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, png});
    QImage image(png + ".png");
    ASSERT_FALSE(image.isNull());
    const PdfWord* first = FindWord(words, QStringLiteral("R00001"));
    int dark = 0;
    for (int y = int(first->yMin); y <= int(first->yMax); ++y)
        for (int x = int(first->xMin); x <= int(first->xMax); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 5);
    const PdfWord* second = FindWord(words, QStringLiteral("R00044"));
    ASSERT_NE(second, nullptr);
    QImage second_page;
    RunTool("pdftoppm", {"-r", "72", "-f", "2", "-l", "2", "-png", "-singlefile", pdf, png});
    second_page.load(png + ".png");
    ASSERT_FALSE(second_page.isNull());
    // The second sheet ends after its fifteenth cell.
    for (const QPoint p : {QPoint(288 + 60, 5 * 108 + 20), QPoint(100, 6 * 108 + 50)})
        EXPECT_EQ(qGray(second_page.pixel(p)), 255);
}

// A merged page holds what changes it: labels whose frames lie inside
// their cells need no clip, no state is saved only to be restored
// unchanged, and the one-point line a field frame draws before its text
// on paper, which paints nothing, is not stroked.
TEST_F(PrintPdfTest, MergedPagesHoldNoEmptyStateOrClipThatClipsNothing) {
    database = std::make_unique<NumberedDatabase>(30);
    MakeDocument();
    PrintTo(std::make_unique<host::PdfPrintDevice>(pdf, LetterLayout(), 300));
    ASSERT_EQ(PdfPages(pdf), 1);
    const QStringList tokens = PdfContentTokens(pdf);
    ASSERT_GE(tokens.count(QStringLiteral("BT")), 30);
    EXPECT_FALSE(tokens.contains(QStringLiteral("W")) || tokens.contains(QStringLiteral("W*")));
    EXPECT_EQ(EmptyStatePairs(tokens), 0);
    EXPECT_EQ(tokens.count(QStringLiteral("S")) + tokens.count(QStringLiteral("s")), 0);
}

// Paper is white: a frame's white background printed where nothing lies
// beneath it changes nothing and is left out of the page, while one over
// a printed figure still covers that figure.
TEST_F(PrintPdfTest, WhiteBackgroundsPrintOnlyOverWhatLiesBeneath) {
    for (const bool figureBeneath : {false, true}) {
        SCOPED_TRACE(figureBeneath);
        database = std::make_unique<NumberedDatabase>(30);
        doc = MakeLabelDocument(1);
        doc->screenAids = 0;
        doc->GoToPage(1);
        const int32_t x = doc->viewBlock.pageLeft;
        const int32_t y = doc->viewBlock.pageTop;
        if (figureBeneath) {
            CFrame* box = PlaceFrame(*doc, kFrameRect, Rect{x + 5, y + 5, x + 100, y + 60});
            ASSERT_NE(box, nullptr);
            box->attr.backColor = box->attr.fillColor = 15;  // black
        }
        auto* field = dynamic_cast<CDBFieldFrame*>(
            PlaceFrame(*doc, kFrameField, Rect{x + 10, y + 10, x + 200, y + 40}));
        ASSERT_NE(field, nullptr);
        field->SetFieldId(FieldLastName);
        field->attr.backColor = 0;  // white
        PrintTo(std::make_unique<host::PdfPrintDevice>(pdf, LetterLayout(), 300));
        ASSERT_EQ(PdfPages(pdf), 1);
        const QStringList tokens = PdfContentTokens(pdf);
        int whitePaints = 0;
        for (qsizetype i = 3; i < tokens.size(); ++i)
            whitePaints +=
                tokens[i] == QStringLiteral("scn") && tokens.mid(i - 3, 3).join(' ') == "1 1 1" ? 1 : 0;
        // Over the figure: every field's background, and what the figure's
        // own border paints in white.
        if (figureBeneath) {
            EXPECT_GE(whitePaints, 30);
        } else {
            EXPECT_EQ(whitePaints, 0);
        }
        EXPECT_EQ(tokens.count(QStringLiteral("BT")), 30);
        EXPECT_EQ(EmptyStatePairs(tokens), 0);

        // At the device's 300 dots an inch: the field frame covers 41 to
        // 241 across and 41 to 111 down, the figure 24 to 411 and 24 to 245.
        const QString png = MakeTempFolder() + "/page";
        RunTool("pdftoppm", {"-r", "300", "-f", "1", "-l", "1", "-singlefile", "-png", pdf, png});
        const QImage image(png + ".png");
        ASSERT_FALSE(image.isNull());
        const std::vector<PdfWord> words = PdfWords(pdf);
        const PdfWord* first = FindWord(words, QStringLiteral("R00001"));
        ASSERT_NE(first, nullptr);
        int ink = 0;
        for (int py = int(first->yMin * 300 / 72); py <= int(first->yMax * 300 / 72); ++py)
            for (int px = int(first->xMin * 300 / 72); px <= int(first->xMax * 300 / 72); ++px)
                ink += qGray(image.pixel(px, py)) < 128 ? 1 : 0;
        EXPECT_GT(ink, 100);
        EXPECT_EQ(qGray(image.pixel(150, 106)), 255);                      // the background beside the text
        EXPECT_EQ(qGray(image.pixel(200, 200)), figureBeneath ? 0 : 255);  // the figure past the frame
        EXPECT_EQ(qGray(image.pixel(600, 200)), 255);
        doc.reset();
        database.reset();
    }
}

TEST_F(PrintPdfTest, ATiledLabelPrintsItsRightEdge) {
    database = std::make_unique<NumberedDatabase>(1);
    doc = std::make_unique<CLabelsDoc>();
    doc->autoDelete = false;
    CLabelType type = MakeLabelType(16, 12);
    type.across = 1;
    type.down = 1;
    ASSERT_TRUE(doc->CreateNew(type));
    doc->GoToPage(1);
    const int32_t x = doc->viewBlock.pageLeft;
    const int32_t y = doc->viewBlock.pageTop;
    auto* field =
        dynamic_cast<CDBFieldFrame*>(PlaceFrame(*doc, kFrameField, Rect{x + 1090, y + 20, x + 1150, y + 40}));
    ASSERT_NE(field, nullptr);
    field->SetFieldId(FieldLastName);
    PrintTo(std::make_unique<host::PdfPrintDevice>(pdf, LetterLayout(), 300));
    EXPECT_EQ(PdfPages(pdf), 4);
    const std::vector<PdfWord> words = PdfWords(pdf);
    const PdfWord* w = FindWord(words, QStringLiteral("R00001"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->page, 2);
    // The second tile starts 612 - 25 points into the label.
    EXPECT_NEAR(w->xMin, 1090 - 587, 3);
}

// A turned text box prints whole at a resolution where its bitmap would
// pass five million bytes: the page at 600 dots an inch has its lines
// where the page at 150 has them, not a few lines of its top left blown up
// over the box.
TEST_F(PrintPdfTest, ATurnedBoxTooLargeForItsBitmapPrintsAllItsLines) {
    database = std::make_unique<NumberedDatabase>(1);
    CLabelsView view;
    ASSERT_NO_FATAL_FAILURE(MakeOneLabelSheetIn(view));
    const int32_t x = doc->viewBlock.pageLeft;
    const int32_t y = doc->viewBlock.pageTop;
    CFrame* box = PlaceFrame(*doc, kFrameText, Rect{x + 60, y + 250, x + 480, y + 550});
    ASSERT_NE(box, nullptr);
    zendrel::test::FillWithNumberedLines(*doc, box, 22);
    box->attr.geometry.angle = 30;
    box->Recalc(true);
    doc->FrameTable()->ReflowFrame(box->ident.frameId);
    ASSERT_GT(int64_t(420 * 600 / 72) * (300 * 600 / 72) * 3, 5000000);
    ASSERT_LT(int64_t(420 * 150 / 72) * (300 * 150 / 72) * 3, 5000000);

    // The turned box lies within (60, 40) - (580, 520) on the paper.
    std::vector<bool> cells[2];
    for (const int dpi : {150, 600}) {
        SCOPED_TRACE(dpi);
        PrintTo(std::make_unique<host::PdfPrintDevice>(pdf, LetterLayout(), dpi));
        const QString png = MakeTempFolder() + "/page";
        RunTool("pdftoppm", {"-r", "72", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, png});
        const QImage page(png + ".png");
        ASSERT_FALSE(page.isNull());
        cells[dpi == 600] = InkCells(page, QRect(60, 40, 520, 480), 5);
    }
    EXPECT_GT(InkedCount(cells[0]), 500);
    EXPECT_GT(InkAgreement(cells[0], cells[1]), 0.7);
}

// A picture frame 8,000 points long holding a picture of red and blue
// stripes 25 pixels wide, 8,000 x 20 stretched with the box, turned down
// to the right by 30 degrees: far larger turned than a bitmap may be, it
// prints its stripes in turn along its band and nothing beside it.
TEST_F(PrintPdfTest, ALongThinTurnedPicturePrintsItsStripesAlongItsBand) {
    const InstalledSwapStore swapStore;
    database = std::make_unique<NumberedDatabase>(1);
    CLabelsView view;
    ASSERT_NO_FATAL_FAILURE(MakeOneLabelSheetIn(view));
    QImage stripes(8000, 20, QImage::Format_RGB32);
    for (int px = 0; px < stripes.width(); ++px)
        for (int py = 0; py < stripes.height(); ++py)
            stripes.setPixel(px, py, (px / 25) % 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0));
    CPictureFrame* picture = PlacePicture(stripes, Rect{60, 40, 8060, 140});
    ASSERT_NE(picture, nullptr);
    picture->attr.geometry.angle = -30;
    picture->Recalc(true);
    ASSERT_TRUE(picture->TurnedInParts());

    PrintTo(std::make_unique<host::PdfPrintDevice>(pdf, LetterLayout(), 150));
    const QString png = MakeTempFolder() + "/page";
    RunTool("pdftoppm", {"-r", "72", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, png});
    const QImage page = QImage(png + ".png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    // Along the band's middle, t points from its start, the picture's
    // column t; and 90 points to either side of it, the paper.
    const double c = std::cos(30 * M_PI / 180), s = std::sin(30 * M_PI / 180);
    auto at = [&](double t, double off) {
        return page.pixel(int(60 + t * c - (50 + off) * s), int(40 + t * s + (50 + off) * c));
    };
    for (int stripe = 4; stripe < 24; ++stripe) {
        SCOPED_TRACE(stripe);
        const double t = stripe * 25 + 12.5;
        const QRgb middle = at(t, 0);
        const bool red = stripe % 2 == 0;
        EXPECT_GT(red ? qRed(middle) : qBlue(middle), 200);
        EXPECT_LT(red ? qBlue(middle) : qRed(middle), 60);
        EXPECT_LT(qGreen(middle), 60);
        EXPECT_EQ(at(t, -90), qRgb(255, 255, 255));
        EXPECT_EQ(at(t, 90), qRgb(255, 255, 255));
    }
}

// Long thin pictures black along their top and bottom, stretched into
// frames on the label and turned by 1, 3 and 30 degrees, printed at 300
// dots an inch: their top lines climb a dot at a time where the pictures
// stretched and turned whole have them, opaque or letting the paper
// through, not in steps of the four dots a point grows to. One small; one
// whose turned whole passes what a bitmap holds even at the document's
// size, and whose part on the paper passes it too at 30 degrees, so that
// it is printed a band at a time.
TEST_F(PrintPdfTest, ALongPictureTurnedInItsFramePrintsItsTopLineStraight) {
    const InstalledSwapStore swapStore;
    database = std::make_unique<NumberedDatabase>(1);
    CLabelsView view;
    ASSERT_NO_FATAL_FAILURE(MakeOneLabelSheetIn(view));
    const struct {
        const char* name;
        QSize strip;
        Rect frame;
        // How far along its top line it is read back, in points.
        int checked;
        bool madeInParts;
    } pictures[] = {
        {"in a small frame", {640, 11}, {60, 100, 220, 110}, 160, false},
        {"past what a bitmap holds", {12000, 120}, {60, 400, 7860, 490}, 340, true},
    };
    std::vector<QImage> strips;
    std::vector<int16_t> indices;
    for (const auto& p : pictures) {
        strips.push_back(RuledStrip(p.strip.width(), p.strip.height()));
        ASSERT_NE(PlacePicture(strips.back(), p.frame), nullptr);
        // Printing reads the page's frames back in: the frame is found again.
        indices.push_back(int16_t(doc->CurrPage()->FrameCount() - 1));
    }
    constexpr double kDots = 300.0 / 72;
    for (const int angle : {1, 3, 30})
        for (const bool transparent : {false, true}) {
            for (size_t i = 0; i < indices.size(); ++i) {
                auto* picture = dynamic_cast<CPictureFrame*>(doc->CurrPage()->FrameAt(indices[i]));
                ASSERT_NE(picture, nullptr);
                picture->attr.geometry.angle = float(angle);
                picture->attr.backColor = transparent ? kNoBackground : 0;
                picture->Recalc(true);
                ASSERT_EQ(picture->TurnedInParts(), pictures[i].madeInParts);
            }
            PrintTo(std::make_unique<host::PdfPrintDevice>(pdf, LetterLayout(), 300));
            // The paper about the checked stretch of each one's top line,
            // which turns about the frame's first corner; read back at once.
            std::vector<QRect> areas;
            QRect read;
            for (const auto& p : pictures) {
                const double rise = p.checked * std::sin(angle * M_PI / 180);
                areas.emplace_back(int((p.frame.left - 10) * kDots), int((p.frame.top - rise - 20) * kDots),
                                   int((p.checked + 20) * kDots), int((rise + 30) * kDots));
                read |= areas.back();
            }
            // As a plain pixel map: a large PNG costs more to write than to render.
            const QString ppm = MakeTempFolder() + "/page";
            RunTool("pdftoppm",
                    {"-r", "300", "-x", QString::number(read.x()), "-y", QString::number(read.y()), "-W",
                     QString::number(read.width()), "-H", QString::number(read.height()), "-f", "1", "-l",
                     "1", "-singlefile", pdf, ppm});
            const QImage page = QImage(ppm + ".ppm").convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(page.size(), read.size());
            for (size_t i = 0; i < std::size(pictures); ++i) {
                const auto& p = pictures[i];
                SCOPED_TRACE(testing::Message() << p.name << ", " << angle << " degrees"
                                                << (transparent ? ", transparent" : ""));
                const QImage printed = page.copy(areas[i].translated(-read.topLeft()));
                const QPointF corner(p.frame.left * kDots - areas[i].x(), p.frame.top * kDots - areas[i].y());
                const QSizeF size((p.frame.right - p.frame.left) * kDots,
                                  (p.frame.bottom - p.frame.top) * kDots);
                const QImage whole =
                    SmoothlyOnto(strips[i], printed.size(),
                                 TurnedQuad(corner + QPointF(0.5, 0.5), size, angle), 0xFFFFFFFF);
                const int length = int(p.checked * kDots * std::cos(angle * M_PI / 180));
                EXPECT_EQ(TopLineFaults(printed, whole, int(corner.x()) + 4, int(corner.x()) + length - 4),
                          "");
            }
        }
}

// A picture prints into the PDF as it is: a checkerboard of black and
// white pixels, printed at a pixel a dot, reads back in black and white
// alone, where a picture kept as JPEG comes back in greys.
TEST_F(PrintPdfTest, APicturePrintsIntoThePdfAsItIs) {
    const InstalledSwapStore swapStore;
    database = std::make_unique<NumberedDatabase>(1);
    CLabelsView view;
    ASSERT_NO_FATAL_FAILURE(MakeOneLabelSheetIn(view));
    QImage checkers(240, 120, QImage::Format_RGB32);
    for (int y = 0; y < checkers.height(); ++y)
        for (int x = 0; x < checkers.width(); ++x)
            checkers.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    ASSERT_NE(PlacePicture(checkers, Rect{72, 72, 72 + 80, 72 + 40}), nullptr);
    // 80 points at 216 dpi are 240 dots.
    PrintTo(std::make_unique<host::PdfPrintDevice>(pdf, LetterLayout(), 216));
    const QImage printed = FirstPageThroughCairo(216, QRect(218, 218, 236, 116));
    ASSERT_EQ(printed.size(), QSize(236, 116));
    int black = 0, grey = 0;
    for (int y = 0; y < printed.height(); ++y)
        for (int x = 0; x < printed.width(); ++x) {
            const QRgb p = printed.pixel(x, y) & 0xFFFFFF;
            black += p == 0;
            grey += p != 0 && p != 0xFFFFFF;
        }
    EXPECT_EQ(grey, 0);
    EXPECT_GT(black, 236 * 116 / 3);
}

// The quad of a frame turned by `degrees` about its first corner at
// `corner` (whole pixels), its sides `size` pixels long, as the frame
// works it out: each corner's offset from the first truncated to whole
// pixels toward it.
QPolygonF TruncatedQuad(const QPoint& corner, const QSize& size, double degrees) {
    const double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
    QPolygonF quad;
    for (const QPointF d : {QPointF(0, 0), QPointF(size.width(), 0), QPointF(size.width(), size.height()),
                            QPointF(0, size.height())})
        quad << QPointF(corner) +
                    QPointF(std::trunc(d.x() * c + d.y() * s), std::trunc(d.y() * c - d.x() * s));
    return quad;
}

// Printed to a PDF at 150 and 300 dpi and read back, a turned picture
// prints all of itself as Qt lays it, stretched to the size it prints at
// and turned, both smoothly: no more than one pixel in a hundred inside
// its frame's quad differs by more than a little, and every black line of
// the long strip is there all along it. The turned copy made at the
// document's size and stretched up loses the strip's bottom rows past the
// quad, and prints a small picture in blocks as large as a point has grown.
TEST_F(PrintPdfTest, ATurnedPicturePrintsAllOfItselfAsSmoothlyAsQtTurnsIt) {
    const InstalledSwapStore swapStore;
    database = std::make_unique<NumberedDatabase>(1);
    CLabelsView view;
    ASSERT_NO_FATAL_FAILURE(MakeOneLabelSheetIn(view));
    // On whole multiples of 12 points: whole pixels at both resolutions.
    const struct {
        const char* name;
        QImage picture;
        QRect frame;
        std::vector<int> angles;
        // Its black lines as deep in points as this.
        double lineDepth;
    } pictures[] = {
        {"the long strip in a small frame",
         GradientStrip(12000, 40),
         {72, 120, 264, 12},
         {1, 3, 30},
         12 * 4 / 40.0},
        {"the long strip past what a bitmap holds",
         GradientStrip(12000, 120),
         {72, 360, 7800, 84},
         {1, 3, 30},
         84 * 4 / 120.0},
        {"a small picture", SunAndLetters(), {120, 540, 96, 72}, {30}, 0},
    };
    std::vector<int16_t> indices;
    for (const auto& p : pictures) {
        const QRect& f = p.frame;
        ASSERT_NE(
            PlacePicture(p.picture, Rect{f.left(), f.top(), f.left() + f.width(), f.top() + f.height()}),
            nullptr);
        // Printing reads the page's frames back in: the frame is found again.
        indices.push_back(int16_t(doc->CurrPage()->FrameCount() - 1));
    }
    for (const int dpi : {150, 300})
        for (const int angle : {1, 3, 30}) {
            for (size_t i = 0; i < indices.size(); ++i) {
                auto* picture = dynamic_cast<CPictureFrame*>(doc->CurrPage()->FrameAt(indices[i]));
                ASSERT_NE(picture, nullptr);
                const auto& turns = pictures[i].angles;
                picture->attr.geometry.angle =
                    float(std::find(turns.begin(), turns.end(), angle) != turns.end() ? angle : 0);
                picture->Recalc(true);
            }
            PrintTo(std::make_unique<host::PdfPrintDevice>(pdf, LetterLayout(), dpi));
            const double dots = dpi / 72.0;
            // The paper about each one's first 200 points, read back at once.
            std::vector<QRect> areas;
            QRect read;
            for (const auto& p : pictures) {
                const double rise = 200 * std::sin(angle * M_PI / 180);
                areas.emplace_back(int((p.frame.left() - 10) * dots), int((p.frame.top() - rise - 10) * dots),
                                   int(220 * dots), int((rise + p.frame.height() + 20) * dots));
                read |= areas.back();
            }
            const QImage page = FirstPageThroughCairo(dpi, read);
            ASSERT_EQ(page.size(), read.size());
            for (size_t i = 0; i < std::size(pictures); ++i) {
                const auto& p = pictures[i];
                if (std::find(p.angles.begin(), p.angles.end(), angle) == p.angles.end())
                    continue;
                SCOPED_TRACE(testing::Message()
                             << p.name << ", " << angle << " degrees at " << dpi << " dpi");
                const QImage printed = page.copy(areas[i].translated(-read.topLeft()));
                const QPoint corner(int(p.frame.left() * dots) - areas[i].x(),
                                    int(p.frame.top() * dots) - areas[i].y());
                const QPolygonF quad = TruncatedQuad(
                    corner, QSize(int(p.frame.width() * dots), int(p.frame.height() * dots)), angle);
                // The printer shows the pixels whose top-left corners lie inside
                // the quad, Qt the ones whose centres do.
                const QPolygonF placed = quad.translated(0.5, 0.5);
                const QImage smooth = SmoothlyOnto(p.picture, printed.size(), placed, 0xFFFFFFFF);
                const PictureDifference d =
                    CompareInside(printed, smooth, CoveredOutline(placed), printed.rect());
                EXPECT_GT(d.compared, 3000);
                EXPECT_LE(d.share(), 0.01) << Describe(d);
                if (p.lineDepth * dots >= 2) {
                    EXPECT_EQ(MissingLines(printed, smooth, placed, printed.rect()), "");
                }
            }
        }
}

// A turned strip over a red box on a 5160 label, a frame like it unturned
// its reference: the long strip (black rules 4 of its 40 rows deep along
// its top and bottom, no ticks) stretched across the label and turned by
// 3 degrees, and a short one turned by 30. Printed at 300 and 600 dpi and
// read back, each shows both of its rules, all along it, as thick across
// as the unturned one shows its top rule, which its clip leaves whole,
// within a pixel; and nothing lighter than the box and the black edge
// shows beside its outline. The frame's white fill printed as a figure
// lies half a pixel above and left of the pixels the picture is clipped
// to: a pale seam ran along its upper edge.
TEST_F(PrintPdfTest, ATurnedStripPrintsBothRulesWholeWithNoSeamOverTheBoxBelow) {
    const InstalledSwapStore swapStore;
    database = std::make_unique<NumberedDatabase>(1);
    const QImage strip = GradientStrip(12000, 40, 4, 1000, 0);
    const struct {
        const char* name;
        Rect frame;  // points from the label's corner
        int angle;
    } strips[] = {
        {"the long strip across the label", {0, 44, 189, 56}, 3},
        {"a short strip", {40, 58, 136, 70}, 30},
    };
    constexpr QRgb kRed = 0xFFFF0000;
    for (const auto& s : strips)
        for (const int dpi : {300, 600}) {
            SCOPED_TRACE(testing::Message() << s.name << " at " << dpi << " dpi");
            doc = std::make_unique<CLabelsDoc>();
            doc->autoDelete = false;
            ASSERT_TRUE(doc->CreateNew(AddressLabelType5160()));
            doc->screenAids = 0;
            doc->GoToPage(1);
            CFrame* box = PlaceFrame(*doc, kFrameRect,
                                     Rect{doc->viewBlock.pageLeft, doc->viewBlock.pageTop,
                                          doc->viewBlock.pageLeft + 189, doc->viewBlock.pageTop + 72});
            ASSERT_NE(box, nullptr);
            box->attr.backColor = box->attr.fillColor = 3;  // red
            box->attr.geometry.penWidth = 0;
            box->Recalc(true);
            ASSERT_NE(PlacePicture(strip, s.frame), nullptr);
            const int16_t index = int16_t(doc->CurrPage()->FrameCount() - 1);
            Rect cell;
            doc->GetCellRect(&cell, 0, 0);
            const double dots = dpi / 72.0;
            const QRect label(int(cell.left * dots), int(cell.top * dots), int(189 * dots), int(72 * dots));
            const QPoint corner(int((cell.left + s.frame.left) * dots) - label.x(),
                                int((cell.top + s.frame.top) * dots) - label.y());
            const QSize size(int((s.frame.right - s.frame.left) * dots),
                             int((s.frame.bottom - s.frame.top) * dots));
            int rule = 0;
            for (const int angle : {0, s.angle}) {
                auto* picture = dynamic_cast<CPictureFrame*>(doc->CurrPage()->FrameAt(index));
                ASSERT_NE(picture, nullptr);
                picture->attr.geometry.angle = float(angle);
                picture->Recalc(true);
                PrintTo(std::make_unique<host::PdfPrintDevice>(pdf, LetterLayout(), dpi));
                const QImage printed = FirstPageThroughCairo(dpi, label);
                ASSERT_EQ(printed.size(), label.size());
                // The printer shows the pixels whose top-left corners lie
                // inside the quad, Qt the ones whose centres do.
                const QPolygonF outline = TruncatedQuad(corner, size, angle).translated(0.5, 0.5);
                if (angle == 0) {
                    rule = UsualTopRule(printed, outline);
                    ASSERT_GE(rule, dpi / 72);
                    continue;
                }
                EXPECT_EQ(RuleFaults(printed, outline, angle, rule), "");
                EXPECT_EQ(
                    SeamFaults(printed, outline, kRed, 0xFF000000, printed.rect().adjusted(2, 2, -2, -2)),
                    "");
            }
            doc.reset();
        }
}

// After printing, a text box runs around the frame above it as before:
// the labels are printed by moving the page's frames to each cell and
// back, and the text laid out again when it had moved back ahead of the
// frame above it ran as if nothing were there.
TEST_F(PrintPdfTest, PrintingLeavesTextRunningAroundTheFrameAboveIt) {
    database = std::make_unique<NumberedDatabase>(3);
    doc = MakeLabelDocument();
    doc->screenAids = 0;
    const int32_t x = doc->viewBlock.pageLeft;
    const int32_t y = doc->viewBlock.pageTop;
    auto* text =
        dynamic_cast<CTextFrame*>(PlaceFrame(*doc, kFrameText, Rect{x + 10, y + 10, x + 150, y + 60}));
    ASSERT_NE(text, nullptr);
    FillWithNumberedLines(*doc, text, 3);
    CFrame* box = PlaceFrame(*doc, kFrameRect, Rect{x + 90, y + 5, x + 200, y + 30});
    ASSERT_NE(box, nullptr);
    box->Recalc(true);
    doc->CurrPage()->ReflowTextFrames();
    const uint16_t textId = text->ident.frameId;
    const auto lines = [&] {
        std::vector<TextLine> out;
        auto* frame = dynamic_cast<CTextFrame*>(doc->FrameTable()->GetLoadedFrame(textId));
        for (int32_t i = 0; frame && i < frame->LineCount(); ++i) {
            TextLine line;
            frame->GetLine(i, &line);
            out.push_back(line);
        }
        return out;
    };
    const std::vector<TextLine> before = lines();
    ASSERT_GE(before.size(), 2u);
    // The box above narrows the first line of text.
    const auto first =
        std::find_if(before.begin(), before.end(), [](const TextLine& l) { return l.length > 0; });
    ASSERT_NE(first, before.end());
    EXPECT_LT(first->right, x + 90);
    PrintTo(std::make_unique<host::PdfPrintDevice>(pdf, LetterLayout(), 72));
    ASSERT_TRUE(ui.boxes.empty());
    EXPECT_EQ(lines(), before);
}

TEST_F(PrintPdfTest, CancelLeavesNoFile) {
    database = std::make_unique<NumberedDatabase>(200);
    MakeDocument();
    host::PdfPrintDevice target(pdf, LetterLayout(), 300);
    PrintTo(std::make_unique<CancellingDevice>(target, 3));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "Printing canceled by user.");
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(PrintPdfTest, APdfNotWrittenWholeIsAnErrorAndLeavesNoFile) {
    // Text reaches the file through its buffer; a picture's bytes, more
    // than the buffer holds, go straight to the disk and stop part way.
    const QString noise =
        WriteFile(MakeTempFolder() + "/noise.png", EncodeWithQt(NoisePicture(40, 40), "PNG"));
    for (const bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "picture" : "text");
        ui.boxes.clear();
        doc.reset();
        database.reset();
        database = std::make_unique<NumberedDatabase>(90);
        MakeDocument();
        if (picture) {
            auto* frame = dynamic_cast<CPictureFrame*>(
                PlaceFrame(*doc, kFramePicture,
                           Rect{doc->viewBlock.pageLeft + 10, doc->viewBlock.pageTop + 40,
                                doc->viewBlock.pageLeft + 110, doc->viewBlock.pageTop + 100}));
            ASSERT_NE(frame, nullptr);
            ASSERT_EQ(frame->LoadFile(PathOfText(noise), true), kPictureLoaded);
        }
        {
            // A file may not grow past a few kilobytes, as on a full disk.
            FileSizeLimit limit(6000);
            PrintTo(std::make_unique<host::PdfPrintDevice>(pdf, LetterLayout(), 300));
        }
        ASSERT_FALSE(ui.boxes.empty());
        EXPECT_EQ(ui.boxes.back().request.text, "Error while printing. [112]");
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
}

TEST_F(PrintPdfTest, AReadOnlyPdfIsRefusedAndKept) {
    database = std::make_unique<NumberedDatabase>(3);
    MakeDocument();
    WriteFile(pdf, "older");
    ASSERT_TRUE(QFile::setPermissions(pdf, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    PrintTo(std::make_unique<host::PdfPrintDevice>(pdf, LetterLayout(), 300));
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().request.text, "Error while printing. [5]");
    EXPECT_EQ(ReadFile(pdf), "older");
}

// ---- the dialog ----

TEST_F(PrintPdfTest, TheDialogNamesRangeAndDatabaseByTheJob) {
    database = std::make_unique<NumberedDatabase>(3);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    struct Case {
        uint8_t noMerge;
        int16_t ordinal;
        const char* all;
        const char* range;
        const char* name;  // null: hidden
    };
    const Case cases[] = {
        {0, 1, "All Records", "Records", "numbered.dbl"},
        {0, 0, "All Records", "Records", "No database is choosen"},
        {1, 1, "All", "Labels", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.all);
        PrintJobRecord job;
        job.noMerge = c.noMerge;
        job.databaseOrdinal = c.ordinal;
        job.copies = 3;
        CPrintDialog dialog(&job, printer);
        EXPECT_EQ(dialog.findChild<QRadioButton*>("1056")->text(), c.all);
        EXPECT_EQ(dialog.findChild<QRadioButton*>("1058")->text(), c.range);
        auto* name = dialog.findChild<QLabel*>("1432");
        EXPECT_EQ(name->isHidden(), c.name == nullptr);
        EXPECT_EQ(dialog.findChild<QPushButton*>("1434")->isHidden(), c.name == nullptr);
        if (c.name) {
            EXPECT_EQ(name->text(), c.name);
        }
        EXPECT_EQ(dialog.findChild<QSpinBox*>("1154")->value(), 3);
    }
}

TEST_F(PrintPdfTest, OkTakesRangeCopiesAndTheFileToPrintTo) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    PrintJobRecord job;
    job.noMerge = 1;
    CPrintDialog dialog(&job, printer);
    dialog.findChild<QLineEdit*>("1152")->setText("7");
    dialog.findChild<QLineEdit*>("1153")->setText("5");
    dialog.findChild<QRadioButton*>("1058")->setChecked(true);
    dialog.findChild<QSpinBox*>("1154")->setValue(2);
    dialog.PrintToFile()->setChecked(true);
    ui.fileAnswers.push_back(pdf);
    dialog.findChild<QPushButton*>("1")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(job.from, 7);
    EXPECT_EQ(job.to, 5);
    EXPECT_EQ(job.copies, 2);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), pdf);
}

TEST_F(PrintPdfTest, PrintToAnExistingFileIsAskedBeforeTheFileIsReplaced) {
    WriteFile(pdf, "older");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    for (const int answer : {host::BoxNo, host::BoxYes}) {
        SCOPED_TRACE(answer);
        PrintJobRecord job;
        job.noMerge = 1;
        CPrintDialog dialog(&job, printer);
        dialog.PrintToFile()->setChecked(true);
        ui.boxes.clear();
        ui.fileDialogs.clear();
        ui.fileAnswers.assign({pdf});
        ui.answers.assign({answer});
        dialog.findChild<QPushButton*>("1")->click();
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].request.text, "labels.pdf already exists.\nDo you want to replace it?");
        // No asks for the file again; cancelling that prints nothing.
        EXPECT_EQ(ui.fileDialogs.size(), answer == host::BoxNo ? 2u : 1u);
        EXPECT_EQ(dialog.result(), answer == host::BoxYes ? QDialog::Accepted : QDialog::Rejected);
    }
    EXPECT_EQ(ReadFile(pdf), "older");
}

TEST_F(PrintPdfTest, SkipCardsAndChangeDatabaseReachTheirDialogs) {
    database = std::make_unique<NumberedDatabase>(3);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    PrintJobRecord job;
    job.databaseOrdinal = 1;
    ExtensionPoints().firstLabelDialog = [](PrintJobRecord& j) {
        j.startColumn = 2;
        j.startRow = 3;
        return true;
    };
    ExtensionPoints().changeDatabaseDialog = [](int16_t& ordinal) {
        ordinal = 5;
        return 1;
    };
    CPrintDialog dialog(&job, printer);
    dialog.findChild<QPushButton*>("1433")->click();
    EXPECT_EQ(job.startColumn, 2);
    EXPECT_EQ(job.startRow, 3);
    dialog.findChild<QPushButton*>("1434")->click();
    EXPECT_EQ(job.databaseOrdinal, 5);
    EXPECT_EQ(dialog.findChild<QLabel*>("1432")->text(), "No database is chosen");
    ResetExtensionPoints();
}

// ---- the switches ----

class ShellPrintTest : public AppFixture {};

TEST_F(ShellPrintTest, PrintSwitchesPrintTheSheetBesideTheDocument) {
    // A saved document with a rectangle on its label.
    const QString file = Data("sheet.lbl");
    {
        auto doc = MakeLabelDocument();
        const int32_t x = doc->viewBlock.pageLeft;
        const int32_t y = doc->viewBlock.pageTop;
        PlaceFrame(*doc, kFrameRect, Rect{x + 5, y + 5, x + 100, y + 50});
        doc->SetModifiedFlag(true);
        ASSERT_TRUE(doc->OnSaveDocument(file));
    }
    // An older file of that name stays as it was.
    WriteFile(Data("sheet.pdf"), "older");
    EXPECT_FALSE(Start(Command(ShellCommand::FilePrint, file)));
    Stop();
    EXPECT_EQ(ReadFile(Data("sheet.pdf")), "older");
    EXPECT_EQ(PdfPages(Data("sheet (2).pdf")), 1);
    EXPECT_TRUE(ui->boxes.empty());

    EXPECT_FALSE(Start(Command(ShellCommand::FilePrintTo, file, "No Such Printer")));
    Stop();
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].request.text, "Error while printing. [-1]");
    EXPECT_FALSE(QFileInfo::exists(Data("sheet (3).pdf")));
}

TEST_F(ShellPrintTest, WithoutASystemPrinterTheMetricsAreLetter) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    if (app->HasSystemPrinter())
        GTEST_SKIP() << "a system printer is installed";
    Size page;
    Rect printable;
    EXPECT_FALSE(app->GetPrinterPageMetrics(&page, &printable));
    EXPECT_EQ(page, (Size{612, 792}));
    EXPECT_EQ(printable, (Rect{31, 30, 583, 760}));
}

}  // namespace

namespace {

// ---- through the menus of a running program ----

class PrintInAppTest : public AppFixture {
protected:
    CLabelsDoc* LabelDocument() const {
        for (host::Document* d : host::TheDocManager().Documents())
            if (auto* doc = dynamic_cast<CLabelsDoc*>(d))
                return doc;
        return nullptr;
    }

    // The program started, with a new label document holding a rectangle.
    CLabelsDoc* StartWithARectangle() {
        if (!Start(Command(ShellCommand::FileWait)))
            return nullptr;
        ExtensionPoints().chooseLabelType = [](CLabelType& type) { return FirstBuiltInLabelType(&type); };
        host::SendCommand(cmd::NewLabel);
        CLabelsDoc* doc = LabelDocument();
        if (doc) {
            const int32_t x = doc->viewBlock.pageLeft;
            const int32_t y = doc->viewBlock.pageTop;
            PlaceFrame(*doc, kFrameRect, Rect{x + 2, y + 2, x + 40, y + 20});
        }
        return doc;
    }

    // Answers the next modal dialog once it is shown.
    static void WhenModal(std::function<void(QWidget*)> answer) {
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, answer] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            answer(w);
        });
        timer->start();
    }
};

TEST_F(PrintInAppTest, SheetOfActiveLabelsPrintsThroughTheDialogToAFile) {
    CLabelsDoc* doc = StartWithARectangle();
    ASSERT_NE(doc, nullptr);
    const QString pdf = MakeTempFolder() + "/sheet.pdf";
    ui->fileAnswers.push_back(pdf);
    bool shown = false;
    WhenModal([&](QWidget* w) {
        auto* dialog = dynamic_cast<CPrintDialog*>(w);
        if (!dialog)
            return;
        shown = true;
        EXPECT_EQ(dialog->findChild<QRadioButton*>("1056")->text(), "All");
        dialog->PrintToFile()->setChecked(true);
        dialog->findChild<QPushButton*>("1")->click();
    });
    host::SendCommand(cmd::SheetOfActiveLabels);
    EXPECT_TRUE(shown);
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_EQ(OpenDatabases().noMerge, 0);
    EXPECT_EQ(OpenDatabases().returnAddress, 0);
    EXPECT_EQ(doc->viewDrawing, 255);

    // Print Setup shows the printer part only.
    bool setupShown = false;
    WhenModal([&](QWidget* w) {
        setupShown = w->objectName() == "PrintSetup" && !w->findChild<QRadioButton*>("1056");
        w->findChild<QPushButton*>("2")->click();
    });
    host::SendCommand(cmd::PrintSetup);
    EXPECT_TRUE(setupShown);

    // Page Setup works on the application's printer.
    bool pageSetupShown = false;
    WhenModal([&](QWidget* w) {
        pageSetupShown = dynamic_cast<QPageSetupDialog*>(w) != nullptr;
        static_cast<QDialog*>(w)->reject();
    });
    host::SendCommand(cmd::PageSetup);
    EXPECT_TRUE(pageSetupShown);
    doc->SetModifiedFlag(false);
}

TEST_F(PrintInAppTest, ReturnInThePrintDialogPrints) {
    CLabelsDoc* doc = StartWithARectangle();
    ASSERT_NE(doc, nullptr);
    host::RecordingPrintDevice recording(LetterCaps());
    host::SetPrintDeviceFactory(
        [&](QPrinter&) { return std::make_unique<PrintFixture::ForwardingDevice>(recording); });
    // Without a system printer the dialog prints to a file and asks for it.
    ui->fileAnswers.push_back(MakeTempFolder() + "/sheet.pdf");
    // Return where the focus is as the Print dialog opens; any other
    // dialog it leads to is recorded and closed.
    QStringList shown;
    bool returned = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The progress window of the print comes and goes by itself.
        if (!w || !w->isVisible() || dynamic_cast<CPrintProgressDlg*>(w))
            return;
        shown.push_back(w->windowTitle());
        if (!dynamic_cast<CPrintDialog*>(w) || returned) {
            w->reject();
            return;
        }
        returned = true;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != w)
            focus = w->focusWidget() ? w->focusWidget() : w;
        QTest::keyClick(focus, Qt::Key_Return);
    });
    timer.start();
    host::SendCommand(cmd::SheetOfActiveLabels);
    timer.stop();
    host::SetPrintDeviceFactory({});
    EXPECT_EQ(shown, QStringList{"Print"});
    EXPECT_EQ(recording.pages.size(), 1u);
    EXPECT_EQ(recording.steps.back(), "EndDoc");
    doc->SetModifiedFlag(false);
}

TEST_F(PrintInAppTest, ADamagedContourIsToldOncePerJob) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    ExtensionPoints().chooseLabelType = [](CLabelType& type) { return FirstBuiltInLabelType(&type); };
    host::SendCommand(cmd::NewLabel);
    CLabelsDoc* doc = LabelDocument();
    ASSERT_NE(doc, nullptr);
    const int32_t x = doc->viewBlock.pageLeft;
    const int32_t y = doc->viewBlock.pageTop;
    auto* text = dynamic_cast<CTextFrame*>(PlaceFrame(*doc, kFrameText, Rect{x + 2, y + 2, x + 60, y + 20}));
    ASSERT_NE(text, nullptr);
    if (text->ident.storyId == 0 || text->ident.storyId == 0xFFFF)
        doc->FrameTable()->NewStoryForFrame(text, true);
    for (int job = 1; job <= 2; ++job) {
        SCOPED_TRACE(job);
        text = dynamic_cast<CTextFrame*>(doc->CurrPage()->FrameAt(0));
        ASSERT_NE(text, nullptr);
        MemHandle damaged = MemHandleNewClear(4 + 3 * 8);
        PutLE16(static_cast<uint8_t*>(damaged->data), 2);
        text->SetRunaroundContour(damaged);
        ui->boxes.clear();
        host::RecordingPrintDevice device(LetterCaps());
        doc->PrintManager()->printDialog = [&](PrintJobRecord& j) {
            j.from = j.to = 0;
            j.copies = 2;
            j.printerDC = std::make_unique<PrintFixture::ForwardingDevice>(device);
            return 1;
        };
        host::SendCommand(cmd::ReturnAddressLabels);
        EXPECT_EQ(device.pages.size(), 2u);
        int contourAlerts = 0;
        for (const auto& box : ui->boxes)
            contourAlerts += box.request.text.rfind("n=", 0) == 0 ? 1 : 0;
        EXPECT_EQ(contourAlerts, 1);
    }
    doc->SetModifiedFlag(false);
}

}  // namespace
