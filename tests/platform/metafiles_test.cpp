#include "platform/metafiles.h"

#include "host/metafile_records.h"
#include "platform/dib_handle.h"

#include "support/picture_fixtures.h"
#include "support/test_environment.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using zendrel::test::Bytes;
using zendrel::test::EmfWriter;
using zendrel::test::MakeTempFolder;
using zendrel::test::WmfWriter;
using zendrel::test::WriteFile;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;

// A red square in the middle third of a 1440 x 720 window.
WmfWriter RedSquare() {
    WmfWriter w;
    w.record(host::meta::SetWindowOrg, {0, 0});
    w.record(host::meta::SetWindowExt, {720, 1440});
    w.recordBytes(host::meta::CreateBrushIndirect, Bytes().u16(0).u32(0x0000FF).u16(0).data);
    w.record(host::meta::SelectObject, {0});
    w.recordBytes(host::meta::CreatePenIndirect, Bytes().u16(5).i16(0).i16(0).u32(0).data);
    w.record(host::meta::SelectObject, {1});
    w.record(host::meta::Rectangle, {480, 960, 240, 480});
    return w;
}

std::string Name(const QString& path) { return QFile::encodeName(path).toStdString(); }

PathRecord Path(const QString& file) {
    PathRecord p = PathOfText(file);
    return p;
}

MemHandle Handle(const std::string& bytes) {
    MemHandle h = MemHandleNew(uint32_t(bytes.size()));
    std::memcpy(h->data, bytes.data(), bytes.size());
    return h;
}

}  // namespace

TEST(WmfFiles, PlaceableAndPlainExtents) {
    const QString folder = MakeTempFolder();
    const QString placeable = WriteFile(folder + "/p.wmf", RedSquare().placeable(0, 0, 1440, 720, 1440));
    host::WmfHeader header;
    EnhMetafileHandle mf = ReadWmfAsEmf(Name(placeable).c_str(), &header);
    ASSERT_TRUE(mf);
    EXPECT_EQ(mf->header().frame, (Rect{0, 0, 2540, 1270}));
    EXPECT_EQ(header.type, 1);
    EXPECT_EQ(header.headerSize, 9);
    int32_t w = 0, h = 0;
    GetEmfNaturalSize(*mf, &w, &h, 0);
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 360);

    const QString plain = WriteFile(folder + "/plain.wmf", RedSquare().bytes());
    mf = ReadWmfAsEmf(Name(plain).c_str(), nullptr);
    ASSERT_TRUE(mf);
    EXPECT_EQ(mf->header().frame, (Rect{0, 0, 254000, 254000}));

    // A box of no width: both extents become 200.
    mf = ReadWmfAsEmf(
        Name(WriteFile(folder + "/flat.wmf", RedSquare().placeable(0, 0, 0, 720, 1440))).c_str(), nullptr);
    ASSERT_TRUE(mf);
    EXPECT_EQ(mf->header().frame, (Rect{0, 0, 200, 200}));
}

TEST(WmfFiles, RefusedHeadersAndSizes) {
    const QString folder = MakeTempFolder();
    std::string version = RedSquare().bytes();
    version[5] = 0x02;  // version 0x0200
    std::string oversized = RedSquare().placeable(0, 0, 1440, 720, 1440);
    oversized[22 + 6] = char(0xFF);  // size in words far past the file
    oversized[22 + 9] = 0x7F;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"version.wmf", version},
        {"units.wmf", RedSquare().placeable(0, 0, 1440, 720, 0)},
        {"oversized.wmf", oversized},
        {"empty.wmf", ""},
        {"short.wmf", RedSquare().bytes().substr(0, 17)},
        {"placeable-only.wmf", RedSquare().placeable(0, 0, 1440, 720, 1440).substr(0, 30)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ReadWmfAsEmf(Name(WriteFile(folder + "/" + c.name, c.bytes)).c_str(), nullptr))
            << c.name;
    EXPECT_FALSE(ReadWmfAsEmf(Name(folder + "/missing.wmf").c_str(), nullptr));
}

TEST(WmfFiles, EveryTruncationIsReadSafely) {
    const QString folder = MakeTempFolder();
    const std::string good = RedSquare().placeable(0, 0, 1440, 720, 1440);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        const QString file = WriteFile(folder + "/cut" + QString::number(cut) + ".wmf", good.substr(0, cut));
        EXPECT_FALSE(ReadWmfAsEmf(Name(file).c_str(), nullptr)) << cut;
    }
}

TEST(MetafileNames, ChosenByTheExtension) {
    const QString folder = MakeTempFolder();
    const std::string wmf = RedSquare().placeable(0, 0, 1440, 720, 1440);
    EmfWriter e;
    e.record(host::emr::Rectangle, {0, 0, 10, 10});
    const std::string emf = e.bytes(2540, 1270);
    EnhMetafileHandle mf;
    EXPECT_EQ(OpenMetafileFile(&mf, Name(WriteFile(folder + "/picture.wmf", wmf)).c_str()), 0);
    EXPECT_EQ(OpenMetafileFile(&mf, Name(WriteFile(folder + "/picture.EMF", emf)).c_str()), 0);
    EXPECT_EQ(OpenMetafileFile(&mf, Name(WriteFile(folder + "/picture.bmp", wmf)).c_str()), 1);
    EXPECT_FALSE(mf);
    EXPECT_EQ(OpenMetafileFile(&mf, Name(WriteFile(folder + "/swapped.emf", wmf)).c_str()), 1);
    EXPECT_EQ(OpenMetafilePath(Path(folder + "/picture.EMF"), &mf), 0);
    EXPECT_EQ(OpenMetafileFile(&mf, nullptr), 1);
}

TEST(MetafileBits, RoundTripAndNaturalSizes) {
    EmfWriter e;
    e.record(host::emr::Rectangle, {0, 0, 10, 10});
    MemHandle bits = Handle(e.bytes(2540, 1270));
    EnhMetafileHandle mf;
    ASSERT_EQ(BitsToEmf(&mf, bits), 0);
    int32_t w = 0, h = 0;
    GetEmfNaturalSize(*mf, &w, &h, 0);
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 360);
    GetEmfNaturalSize(*mf, &w, &h, 360);
    EXPECT_EQ(w, 360);
    EXPECT_EQ(h, 180);
    GetEmfNaturalSize(*mf, &w, &h, 1000);
    EXPECT_EQ(w, 720);
    MemHandle copy = MemHandleNew(0);
    ASSERT_EQ(EmfToBits(*mf, copy), 0);
    EXPECT_EQ(MemHandleSize(copy), MemHandleSize(bits));
    EXPECT_EQ(std::memcmp(copy->data, bits->data, MemHandleSize(bits)), 0);
    MemHandleFree(&copy);
    MemHandleResize(bits, MemHandleSize(bits) - 4);
    EXPECT_EQ(BitsToEmf(&mf, bits), 1);
    EXPECT_FALSE(mf);
    MemHandleFree(&bits);
    EXPECT_EQ(BitsToEmf(&mf, nullptr), 1);
}

TEST(MetafileBits, ReadFromAFileDrawnAndRendered) {
    const QString file =
        WriteFile(MakeTempFolder() + "/red.wmf", RedSquare().placeable(0, 0, 1440, 720, 1440));
    MemHandle bits = MemHandleNew(0);
    ASSERT_EQ(ReadMetafileBits(Path(file), bits), 0);

    QImage page(300, 100, QImage::Format_RGB32);
    page.fill(kWhite);
    host::DrawContext dc(page);
    // Fitted: the 2:1 picture is centred in the 3:1 rectangle, 200 x 100.
    ASSERT_EQ(DrawEmfBits(dc, bits, Rect{0, 0, 300, 100}, true), 0);
    EXPECT_EQ(page.pixel(150, 50), kRed);
    EXPECT_EQ(page.pixel(110, 50), kWhite);
    EXPECT_EQ(page.pixel(180, 50), kRed);
    EXPECT_EQ(page.pixel(190, 50), kWhite);
    page.fill(kWhite);
    ASSERT_EQ(DrawEmfBits(dc, bits, Rect{0, 0, 300, 100}, false), 0);
    EXPECT_EQ(page.pixel(110, 50), kRed);

    host::DrawContext reference;
    DibHandle dib = NewDibHandle();
    ASSERT_EQ(EmfBitsToDib(reference, bits, dib, 144), 0);
    EXPECT_EQ(DibWidth(dib), 145);
    EXPECT_EQ(DibHeight(dib), 73);
    EXPECT_EQ(GetDibPixel(dib, 0, 0), 0xFEFFFFu);  // the near-white background
    EXPECT_EQ(GetDibPixel(dib, 72, 36), 0x0000FFu);
    ASSERT_EQ(EmfBitsToDibRect(reference, bits, dib, Rect{0, 0, 49, 24}), 0);
    EXPECT_EQ(DibWidth(dib), 51);
    ASSERT_EQ(ReadMetafileDib(Path(file), reference, dib, 72), 0);
    EXPECT_EQ(DibWidth(dib), 73);
    FreeDibHandle(&dib);

    MemHandle junk = Handle("not a metafile");
    EXPECT_EQ(DrawEmfBits(dc, junk, Rect{0, 0, 10, 10}, true), 1);
    DibHandle none = NewDibHandle();
    EXPECT_EQ(EmfBitsToDib(reference, junk, none, 10), 1);
    EXPECT_TRUE(IsBadDibHandle(none));
    FreeDibHandle(&none);
    MemHandleFree(&junk);
    MemHandleFree(&bits);
}

TEST(PictureParts, FreeReleasesEverything) {
    PictureParts parts;
    parts.image = NewDibHandle();
    AllocDib(parts.image, 2, 2, 24);
    parts.mask = NewDibHandle();
    EmfWriter e;
    const std::string emf = e.bytes(100, 100);
    parts.metafile = host::EnhMetafile::fromBits(reinterpret_cast<const uint8_t*>(emf.data()), emf.size());
    parts.Free();
    EXPECT_EQ(parts.image, nullptr);
    EXPECT_EQ(parts.mask, nullptr);
    EXPECT_FALSE(parts.metafile);
    parts.flag = 1;
    parts.Clear();
    EXPECT_EQ(parts.flag, 0);
}
