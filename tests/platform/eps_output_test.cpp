/*
 * Checks how PostScript reaches a printing device: small builders append text to a growing memory
 * block, pass-through calls cut bytes into packets, EPS files have their PostScript section sent
 * or their bounding box read, and a device without pass-through gets a rasterised picture.
 * DrawRecording stands in for the device: the tests read back the bytes it received and the size
 * of each packet, and switch off its takesPassThrough to see a refusal reported.
 */
#include "platform/eps_output.h"

#include "host/draw_recording.h"
#include "host/eps_rasterizer.h"

#include "support/picture_fixtures.h"
#include "support/test_environment.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using zendrel::test::Bytes;
using zendrel::test::MakeTempFolder;
using zendrel::test::WriteFile;

namespace {

PathRecord Path(const QString& file) {
    PathRecord p = PathOfText(file);
    return p;
}

// Starts as ten zero bytes, an empty C string that is shorter than most texts built here, so the
// builders have to enlarge the block. str reads h->data anew on each call because enlarging may
// move it.
struct Text {
    MemHandle h = MemHandleNewClear(10);
    ~Text() { MemHandleFree(&h); }
    std::string str() const { return static_cast<const char*>(h->data); }
};

std::string Sent(const host::DrawRecording& r) {
    return std::string(r.passThroughBytes.begin(), r.passThroughBytes.end());
}

std::vector<int32_t> Packets(const host::DrawRecording& r) {
    std::vector<int32_t> sizes;
    for (const host::DrawCall* c : r.named("PassThrough"))
        sizes.push_back(c->values[0]);
    return sizes;
}

}  // namespace

TEST(PsText, BuildersAppendTheirPieces) {
    Text t;
    const Point pts[] = {{10, 20}, {30, 20}, {30, 40}};
    ASSERT_EQ(AppendPsClipPath(pts, 3, t.h), 0);
    EXPECT_EQ(t.str(), " newpath 10 20 moveto 30 20 lineto 30 40 lineto  closepath clip ");
    Text move;
    ASSERT_EQ(AppendPsTranslate(-5, 7, move.h), 0);
    EXPECT_EQ(move.str(), " -5 7 translate ");
    ASSERT_EQ(AppendPsTranslate(70000, 0, move.h), 0);  // written as a 16-bit value
    // 70000 - 65536 = 4464; the text is added behind what the block already held.
    EXPECT_EQ(move.str(), " -5 7 translate  4464 0 translate ");
    Text turn;
    ASSERT_EQ(AppendPsRotate(-90, turn.h), 0);
    EXPECT_EQ(turn.str(), " -90 rotate ");
    Text scale;
    // Two decimals are kept by cutting, not rounding, so 1.256 becomes 1.25, and trailing zeros
    // are dropped.
    ASSERT_EQ(AppendPsScale(1.256, -0.5, 2, scale.h), 0);
    EXPECT_EQ(scale.str(), " 1.25 -0.5 scale ");
    ASSERT_EQ(AppendPsText(scale.h, ""), 0);
    EXPECT_EQ(scale.str(), " 1.25 -0.5 scale ");
    MemHandle empty = MemHandleNew(0);
    ASSERT_EQ(AppendPsText(empty, "abc"), 0);
    EXPECT_EQ(std::string(static_cast<char*>(empty->data)), "abc");
    MemHandleFree(&empty);
    EXPECT_EQ(AppendPsText(nullptr, "abc"), MemErrNullHandle);
}

TEST(PsText, PrologAndEpilog) {
    EXPECT_EQ(std::strlen(GetEpsProlog()), 315u);
    EXPECT_EQ(std::strlen(GetEpsEpilog()), 99u);
    EXPECT_EQ(std::string(GetEpsProlog()).substr(0, 26), " /b4_Inc_state save def  /");
    // The prolog saves the interpreter state under the name that the epilog restores at its end:
    // 78 + 21 characters make its 99.
    EXPECT_EQ(std::string(GetEpsEpilog()).substr(78), "b4_Inc_state restore ");
    EXPECT_STREQ(kEpsBeginDocument, "%%BeginDocument:A\n");
    EXPECT_STREQ(kEpsEndDocument, "%%EndDocument\n");
}

TEST(PassThrough, PacketsOfAtMost2048Bytes) {
    host::DrawRecording rec;
    host::DrawContext dc(rec);
    std::string data(5000, '\0');
    // The pattern begins with a zero byte and comes back to it, so the data must be sent by length
    // and not as a string.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    ASSERT_EQ(PassThroughData(dc, reinterpret_cast<const uint8_t*>(data.data()), 5000), 0);
    EXPECT_EQ(Packets(rec), (std::vector<int32_t>{2048, 2048, 904}));
    EXPECT_EQ(Sent(rec), data);
    rec.clear();
    // Empty input succeeds without a packet: the list checked below holds just the 8 bytes of
    // gsave and the 11 of grestore.
    EXPECT_EQ(PassThroughData(dc, nullptr, 0), 0);
    EXPECT_EQ(PassThroughText(dc, ""), 0);
    ASSERT_EQ(PassThroughGsave(dc), 0);
    ASSERT_EQ(PassThroughGrestore(dc), 0);
    EXPECT_EQ(Packets(rec), (std::vector<int32_t>{8, 11}));
    EXPECT_EQ(Sent(rec), " gsave \n grestore \n");
    rec.takesPassThrough = false;
    EXPECT_EQ(PassThroughText(dc, "x"), 1);
    QImage page(4, 4, QImage::Format_RGB32);
    host::DrawContext screen(page);
    EXPECT_EQ(PassThroughText(screen, "x"), 1);
}

TEST(PassThrough, EpsFilesSendTheirPostScriptSection) {
    const QString folder = MakeTempFolder();
    std::string plain = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n";
    plain += std::string(3000, 'p');
    std::string section(1000, 's');
    section.replace(0, 4, "%!PS");
    Bytes binary;
    // Header of 32 bytes: after the magic number come start 32 and length 1000 of the PostScript
    // section, which thus ends at 1032, where 50 further bytes begin. Neither the header nor those
    // bytes may reach the device.
    binary.u32(0xC6D3D0C5).u32(32).u32(1000).u32(0).u32(0).u32(1032).u32(50).u16(0xFFFF).u16(0);
    binary.raw(section).raw(std::string(50, 't'));
    host::DrawRecording rec;
    host::DrawContext dc(rec);
    ASSERT_EQ(PassThroughEpsFile(dc, Path(WriteFile(folder + "/plain.eps", plain))), 0);
    EXPECT_EQ(Sent(rec), plain);
    rec.clear();
    ASSERT_EQ(PassThroughEpsFile(dc, Path(WriteFile(folder + "/binary.eps", binary.data))), 0);
    EXPECT_EQ(Sent(rec), section);
    EXPECT_EQ(Packets(rec), (std::vector<int32_t>{1000}));

    // A device that refuses the data has not printed the picture.
    rec.clear();
    rec.takesPassThrough = false;
    EXPECT_EQ(PassThroughEpsFile(dc, Path(folder + "/plain.eps")), 1);
    rec.takesPassThrough = true;

    EXPECT_EQ(PassThroughEpsFile(dc, Path(folder + "/missing.eps")), 2);
    Bytes past;
    // The section would end at 32 + 5000, past the file's 36 bytes.
    past.u32(0xC6D3D0C5).u32(32).u32(5000).u32(0).u32(0).u32(0).u32(0).u16(0xFFFF).u16(0).raw("%!PS");
    EXPECT_EQ(PassThroughEpsFile(dc, Path(WriteFile(folder + "/past.eps", past.data))), 38);
    rec.clear();
    // Two bytes are too few for the magic number, so the file counts as plain PostScript.
    ASSERT_EQ(PassThroughEpsFile(dc, Path(WriteFile(folder + "/tiny.eps", "%!"))), 0);
    EXPECT_EQ(Sent(rec), "%!");
}

TEST(BoundingBox, ParsedFromTheCommentLine) {
    // line is the text after the colon. Fractions are cut toward zero, 612.5 to 612 and -20.9 to
    // -20, and numbers are taken from that line alone: the four after (atend) belong to the next
    // one.
    const struct {
        const char* line;
        bool ok;
        Rect box;
    } cases[] = {
        {" 0 0 612.5 792", true, Rect{0, 0, 612, 792}},
        {" -10 -20.9 30 40\r\n%%Pages: 1", true, Rect{-10, -20, 30, 40}},
        {" (atend)\n%%Pages: 1 2 3 4", false, Rect{}},
        {" 1 2 3", false, Rect{}},
        {"", false, Rect{}},
    };
    for (const auto& c : cases) {
        Rect box;
        EXPECT_EQ(ParseBoundingBoxLine(c.line, &box), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(box, c.box) << c.line;
        }
    }
}

TEST(BoundingBox, FoundAcrossChunksInTheSectionOrAtTheEnd) {
    const QString folder = MakeTempFolder();
    Rect box{1, 1, 1, 1};
    // The comment straddles bytes 270-283 of the section.
    std::string straddling = "%!PS-Adobe-3.0 EPSF-3.0\n" + std::string(270 - 24, '%');
    straddling += "%%BoundingBox: 5 6 70 80\n" + std::string(500, 'x');
    // 24 header characters and 246 '%' put the comment at 270. The '%' run directly before it
    // makes false starts that the search has to recover from.
    ASSERT_EQ(straddling.find("%%BoundingBox:"), 270u);
    EXPECT_EQ(ReadEpsBoundingBox(Path(WriteFile(folder + "/s.eps", straddling)), &box), 0);
    EXPECT_EQ(box, (Rect{5, 6, 70, 80}));

    // "(atend)" is not a box: the trailer's comment is.
    std::string atend =
        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n%%Pages: 1\n" + std::string(900, 'y');
    atend += "\n%%Trailer\n%%BoundingBox: 1 2 3 4\n%%EOF\n";
    EXPECT_EQ(ReadEpsBoundingBox(Path(WriteFile(folder + "/a.eps", atend)), &box), 0);
    EXPECT_EQ(box, (Rect{1, 2, 3, 4}));
    const std::string never = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n%%Pages: 1 2 3 4\n";
    EXPECT_EQ(ReadEpsBoundingBox(Path(WriteFile(folder + "/n.eps", never)), &box), 2);
    // A failed search clears the box, which still held 1 2 3 4.
    EXPECT_EQ(box, Rect{});

    // Inside the binary header's section only.
    Bytes binary;
    const std::string ps = "%!PS\n%%BoundingBox: 9 8 7 6\n";
    binary.u32(0xC6D3D0C5).u32(40).u32(uint32_t(ps.size())).u32(0).u32(0).u32(0).u32(0).u16(0xFFFF).u16(0);
    binary.raw("%%BoundingBox: 1 1 1 1\n").pad4().raw(ps);
    // The start is known once all parts are in, so the 40 written above is replaced here. The
    // decoy box 1 1 1 1 lies between header and section.
    binary.data.replace(4, 4, Bytes().u32(uint32_t(binary.size() - ps.size())).data);
    EXPECT_EQ(ReadEpsBoundingBox(Path(WriteFile(folder + "/b.eps", binary.data)), &box), 0);
    EXPECT_EQ(box, (Rect{9, 8, 7, 6}));

    // 1 means that the file did not open, 2 that it opened but no usable box was found, also when
    // it ends inside the keyword.
    EXPECT_EQ(ReadEpsBoundingBox(Path(WriteFile(folder + "/none.eps", std::string(1000, 'q'))), &box), 2);
    EXPECT_EQ(ReadEpsBoundingBox(Path(folder + "/missing.eps"), &box), 1);
    EXPECT_EQ(ReadEpsBoundingBox(Path(WriteFile(folder + "/cut.eps", "%%BoundingB")), &box), 2);
    EXPECT_EQ(ReadEpsBoundingBox(Path(WriteFile(folder + "/empty.eps", "")), &box), 2);
}

TEST(EpsRasterised, DevicesWithoutPassThroughGetThePictureDrawn) {
    const QString file = WriteFile(MakeTempFolder() + "/sq.eps",
                                   "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
                                   "1 0 0 setrgbcolor 0 50 50 50 rectfill\n");
    QImage page(60, 60, QImage::Format_RGB32);
    page.fill(Qt::white);
    host::DrawContext dc(page);
    ASSERT_EQ(dc.passThrough(reinterpret_cast<const uint8_t*>("x"), 1), 0);
    if (!host::EpsRasterizerAvailable()) {
        EXPECT_EQ(DrawEpsRasterized(dc, Path(file), Rect{10, 10, 50, 50}), 1);
        return;
    }
    // The 100 x 100 box maps to 40 x 40 pixels at (10, 10). PostScript counts y upwards, so the
    // square from (0, 50) to (50, 100) lands between 10 and 30 both ways; (45, 45) is inside the
    // box but unpainted, (5, 5) outside it.
    ASSERT_EQ(DrawEpsRasterized(dc, Path(file), Rect{10, 10, 50, 50}), 0);
    EXPECT_EQ(page.pixel(15, 15), qRgb(255, 0, 0));  // the top-left quarter of the box
    EXPECT_EQ(page.pixel(45, 45), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(
        DrawEpsRasterized(dc, Path(WriteFile(MakeTempFolder() + "/nobox.eps", "%!PS\n")), Rect{0, 0, 5, 5}),
        1);
}
