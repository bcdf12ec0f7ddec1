/*
 * Carries DIBs out of a handle and back in through a file, a byte buffer, a swap store or a memory
 * block, then compares the two pictures byte for byte. The stream forms put a 4-byte size before
 * the packed DIB; the memory block has no such prefix. Results are plain codes: 0 for success, 38
 * where the data ends too soon, 13 for a stored DIB that makes no sense, 1 for other refusals. A
 * load refused into a fresh handle must leave that handle bad.
 */
#include "platform/dib_storage.h"
#include "platform/little_endian.h"
#include "platform/swap_store.h"

#include "support/picture_fixtures.h"
#include "support/test_environment.h"

#include <QFile>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using zendrel::test::Bytes;

namespace {

// Owns one handle for a scope. An implicit copy would copy the handle too, and both destructors
// would then free it, so these objects are kept in place.
struct Dib {
    DibHandle h = NewDibHandle();
    ~Dib() { FreeDibHandle(&h); }
};

// A 4 x 3 picture at the given depth with a recognisable pattern.
void Fill(DibHandle dib, int32_t bits) {
    ASSERT_EQ(AllocDib(dib, 4, 3, bits), 0);
    // Indexes alternate between 0 and 1, which fit even one bit per pixel; at 24 bits the colour
    // varies, so (3, 2) gives (180, 160, 7).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            SetDibPixelValue(
                dib, x, y,
                bits == 24 ? MakeColorRef(uint8_t(x * 60), uint8_t(y * 80), 7) : uint32_t(x + y) % 2);
    // The colour table follows the 40-byte header, four bytes an entry in blue, green, red order,
    // so 4 + 2 is the red byte of entry 1. Changing it lets SameBytes notice a table that was
    // rebuilt instead of stored. At 24 bits this offset already lies in the pixels.
    uint8_t* table = GetDibRecord(dib)->info + 40;
    if (bits <= 8)
        table[4 + 2] = 0xCC;
}

bool SameBytes(DibHandle a, DibHandle b) {
    const DibRecord* ra = GetDibRecord(a);
    const DibRecord* rb = GetDibRecord(b);
    return ra && rb && ra->size == rb->size && std::memcmp(ra->info, rb->info, size_t(ra->size)) == 0;
}

PathRecord Path(const QString& file) {
    PathRecord p = PathOfText(file);
    return p;
}

// The swap file, as an adapter over a byte vector.
class MemoryStore : public SwapStoreAccess {
public:
    std::vector<uint8_t> bytes;
    bool full = false;
    // Hands out the current end of the bytes without reserving anything: space appears when
    // WriteAt grows the vector. A full store answers -1.
    int32_t AllocBlock(CSwapFile&, int32_t) override { return full ? -1 : int32_t(bytes.size()); }
    int32_t WriteAt(CSwapFile&, int32_t at, int32_t n, const void* from) override {
        if (size_t(at) + size_t(n) > bytes.size())
            bytes.resize(size_t(at) + size_t(n));
        std::memcpy(bytes.data() + at, from, size_t(n));
        return 0;
    }
    int32_t ReadAt(CSwapFile&, int32_t at, int32_t n, void* to) override {
        if (at < 0 || size_t(at) + size_t(n) > bytes.size())
            return 38;
        std::memcpy(to, bytes.data() + at, size_t(n));
        return 0;
    }
    int32_t GetSize(CSwapFile&) override { return int32_t(bytes.size()); }
};

CSwapFile* SomeSwapFile() {
    // Gives a non-null pointer to pass along; MemoryStore ignores the swap file argument.
    static char storage;
    return reinterpret_cast<CSwapFile*>(&storage);
}

}  // namespace

TEST(DibSerialise, FileRoundTripAtEveryDepth) {
    const QString file = zendrel::test::MakeTempFolder() + "/dibs";
    PathRecord path = Path(file);
    FileHandle out;
    ASSERT_EQ(FileCreateAlways(path, FileAccessReadWrite, &out), 0);
    std::vector<Dib> dibs(4);
    const int depths[] = {1, 4, 8, 24};
    for (size_t i = 0; i < 4; ++i) {
        Fill(dibs[i].h, depths[i]);
        ASSERT_EQ(WriteDibToFile(out, dibs[i].h), 0);
    }
    ASSERT_EQ(WriteDibToFile(out, nullptr), 0);  // an empty picture is size 0
    ASSERT_EQ(FileSeek(out, SeekFromStart, 0), 0);
    for (size_t i = 0; i < 4; ++i) {
        Dib back;
        ASSERT_EQ(ReadDibFromFile(out, back.h), 0) << depths[i];
        EXPECT_TRUE(SameBytes(back.h, dibs[i].h)) << depths[i];
    }
    Dib empty;
    EXPECT_EQ(ReadDibFromFile(out, empty.h), 0);
    EXPECT_TRUE(IsBadDibHandle(empty.h));
    EXPECT_EQ(ReadDibFromFile(out, empty.h), 38);
    FileClose(out);
    // At 4 bits: 40 header bytes, 16 colours of 4 bytes, 3 rows of 2 bytes padded to 4, and the
    // 4-byte size in front.
    EXPECT_EQ(GetDibStreamSize(dibs[1].h), 40 + 64 + 12 + 4);
}

TEST(DibSerialise, StoredSizesPastTheDataAreRefusedWithoutAllocating) {
    const QString folder = zendrel::test::MakeTempFolder();
    const std::string dib = zendrel::test::PackedDib24(zendrel::test::SamplePicture(4, 2));
    // 38 means that the stated size runs past the data or is itself cut short, 13 that the bytes
    // are there but cannot be a DIB. In the huge picture, offset 8 is the width, after the size
    // prefix and the header's own size field; it becomes 65535, whose rows would need 196608 bytes
    // each.
    const struct {
        const char* what;
        std::string bytes;
        int32_t result;
    } cases[] = {
        {"size of two gigabytes", Bytes().u32(0x7FFFFFF0).raw(dib).data, 38},
        {"size one past the file", Bytes().u32(uint32_t(dib.size() + 1)).raw(dib).data, 38},
        {"size cut inside the header", Bytes().u32(2).raw(dib).data, 13},
        {"only part of the size", std::string("\x10\x00", 2), 38},
        {"header claiming a huge picture",
         Bytes().u32(uint32_t(dib.size())).raw(dib).data.replace(8, 4, std::string("\xFF\xFF\x00\x00", 4)),
         13},
        {"negative size reads as empty", Bytes().i32(-5).data, 0},
    };
    for (const auto& c : cases) {
        const QString file = zendrel::test::WriteFile(folder + "/" + c.what, c.bytes);
        FileHandle in;
        ASSERT_EQ(FileOpenExisting(Path(file), FileAccessRead, &in), 0);
        Dib back;
        EXPECT_EQ(ReadDibFromFile(in, back.h), c.result) << c.what;
        EXPECT_TRUE(IsBadDibHandle(back.h)) << c.what;
        FileClose(in);

        Dib buffered;
        const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(GetDibFromBuffer(buffered.h, data, 0, int32_t(c.bytes.size())), c.result) << c.what;
        EXPECT_TRUE(IsBadDibHandle(buffered.h)) << c.what;
    }
}

TEST(DibSerialise, BufferRoundTripAtAnOffset) {
    Dib dib;
    Fill(dib.h, 8);
    // Ten spare bytes in front show that offsets are honoured. The last argument of
    // GetDibFromBuffer is the end of the buffer, not the bytes left after the offset.
    std::vector<uint8_t> buffer(size_t(10 + GetDibStreamSize(dib.h)), 0xEE);
    EXPECT_EQ(PutDibToBuffer(dib.h, buffer.data(), 10), GetDibStreamSize(dib.h));
    EXPECT_EQ(GetLE32(buffer.data() + 10), uint32_t(GetDibRecord(dib.h)->size));
    Dib back;
    ASSERT_EQ(GetDibFromBuffer(back.h, buffer.data(), 10, int32_t(buffer.size())), 0);
    EXPECT_TRUE(SameBytes(back.h, dib.h));
    // The DIB takes 1076 bytes plus 4 for the size, so from offset 10 it ends at 1090; an end of
    // 1089 is one too few. The next call leaves 2 bytes, less than the size field needs.
    EXPECT_EQ(GetDibFromBuffer(back.h, buffer.data(), 10, int32_t(buffer.size()) - 1), 38);
    EXPECT_EQ(GetDibFromBuffer(back.h, buffer.data(), int32_t(buffer.size()) - 2, int32_t(buffer.size())),
              38);
}

TEST(DibSerialise, SwapFileRoundTrip) {
    MemoryStore store;
    Dib dib;
    Fill(dib.h, 4);
    int32_t position = -1, length = 0;
    EXPECT_EQ(WriteDibToStore(SomeSwapFile(), dib.h, &position, &length), 1);  // no swap file reachable yet
    InstallSwapStoreAccess(&store);
    store.bytes.assign(7, 0);
    ASSERT_EQ(WriteDibToStore(SomeSwapFile(), dib.h, &position, &length), 0);
    EXPECT_EQ(position, 7);
    EXPECT_EQ(length, GetDibStreamSize(dib.h));
    Dib back;
    ASSERT_EQ(ReadDibFromStore(SomeSwapFile(), back.h, position), 0);
    EXPECT_TRUE(SameBytes(back.h, dib.h));
    EXPECT_EQ(ReadDibFromStore(SomeSwapFile(), back.h, -1), 1);
    PutLE32(store.bytes.data() + 7, 0x10000000);
    EXPECT_EQ(ReadDibFromStore(SomeSwapFile(), back.h, position), 38);
    store.full = true;
    EXPECT_EQ(WriteDibToStore(SomeSwapFile(), dib.h, &position, &length), 1);
    // The store is a local object, so it is uninstalled before it goes out of scope.
    InstallSwapStoreAccess(nullptr);
}

TEST(DibFromOutside, CopiesAreBoundedByTheSourceAndNormalised) {
    const std::string dib = zendrel::test::PackedDib24(zendrel::test::SamplePicture(4, 2));
    auto global = [](const std::string& bytes) {
        MemHandle h = MemHandleNew(uint32_t(bytes.size()));
        std::memcpy(h->data, bytes.data(), bytes.size());
        return h;
    };
    // A whole DIB comes through unchanged.
    MemHandle whole = global(dib);
    Dib ok;
    ASSERT_EQ(GlobalMemoryToDib(ok.h, whole), 0);
    EXPECT_EQ(GetDibRecord(ok.h)->size, int32_t(dib.size()));
    EXPECT_EQ(GetDibPixelColor(ok.h, 0, 0), MakeColorRef(255, 0, 0));
    EXPECT_EQ(GetDibPixelColor(ok.h, 3, 1), MakeColorRef(0, 0, 255));
    // ok is still read further down, so the DIB must hold its own copy of the block.
    MemHandleFree(&whole);

    // One byte short of its rows: refused, nothing read past the block.
    MemHandle cut = global(dib.substr(0, dib.size() - 1));
    Dib refused;
    EXPECT_EQ(GlobalMemoryToDib(refused.h, cut), 1);
    EXPECT_TRUE(IsBadDibHandle(refused.h));
    EXPECT_EQ(PackedDibToDib(cut, refused.h), 1);
    MemHandleFree(&cut);
    EXPECT_EQ(GlobalMemoryToDib(refused.h, nullptr), 1);

    // An 8-bit DIB of two colours, rows from the top down: the own layout
    // has the full table and rows from the bottom up.
    Bytes small;
    // Width 2, height -2 for top-down rows, 8 bits, 2 colours used. Each row is two index bytes
    // padded to four: red, blue on top and blue, blue below. Were the rows not turned over, pixel
    // (0, 0) would come out blue.
    small.u32(40).i32(2).i32(-2).u16(1).u16(8).u32(0).u32(8).u32(0).u32(0).u32(2).u32(0);
    small.u32(0x00FF0000).u32(0x000000FF);  // red, blue
    small.u8(0).u8(1).u16(0).u8(1).u8(1).u16(0);
    MemHandle shortTable = global(small.data);
    Dib normal;
    ASSERT_EQ(GlobalMemoryToDib(normal.h, shortTable), 0);
    EXPECT_EQ(DibColorsUsed(normal.h), 256u);
    EXPECT_EQ(DibHeight(normal.h), 2);
    EXPECT_EQ(GetDibPixelColor(normal.h, 0, 0), MakeColorRef(255, 0, 0));
    EXPECT_EQ(GetDibPixelColor(normal.h, 1, 0), MakeColorRef(0, 0, 255));
    EXPECT_EQ(GetDibPixelColor(normal.h, 0, 1), MakeColorRef(0, 0, 255));
    MemHandleFree(&shortTable);

    // 32 bits with bit-field masks become 24 bits.
    Bytes fields;
    // Compression 3 puts three masks, red, green and blue, between header and pixels. The pixel
    // 0x00102030 under them gives 0x10, 0x20, 0x30; taking the first mask for the pixel would give
    // pure red.
    fields.u32(40).i32(1).i32(1).u16(1).u16(32).u32(3).u32(4).u32(0).u32(0).u32(0).u32(0);
    fields.u32(0x00FF0000).u32(0x0000FF00).u32(0x000000FF).u32(0x00102030);
    MemHandle masked = global(fields.data);
    Dib converted;
    ASSERT_EQ(GlobalMemoryToDib(converted.h, masked), 0);
    EXPECT_EQ(DibBitsPerPixel(converted.h), 24);
    EXPECT_EQ(GetDibPixelColor(converted.h, 0, 0), MakeColorRef(0x10, 0x20, 0x30));
    MemHandleFree(&masked);

    // Back out to a block and in again.
    MemHandle again = nullptr;
    ASSERT_EQ(DibToGlobalMemory(ok.h, &again), 0);
    EXPECT_EQ(MemHandleSize(again), uint32_t(GetDibRecord(ok.h)->size));
    Dib copy;
    ASSERT_EQ(GlobalMemoryToDib(copy.h, again), 0);
    EXPECT_TRUE(SameBytes(copy.h, ok.h));
    MemHandleFree(&again);
    EXPECT_EQ(DibToGlobalMemory(refused.h, &again), 1);
    EXPECT_EQ(again, nullptr);
}

TEST(DibFromOutside, RandomDamageNeverReadsPastTheBlock) {
    std::string dib = zendrel::test::PackedDib24(zendrel::test::SamplePicture(5, 3));
    uint32_t seed = 3;
    for (int round = 0; round < 2000; ++round) {
        std::string bad = dib;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1103515245 + 12345;
            // Hits the 40 header bytes or the first 4 after them, before the cut below, while the
            // string still has its full length.
            bad[(seed >> 8) % 44] = char(seed >> 4);
        }
        bad.resize((seed >> 3) % (bad.size() + 1));
        // The block is exactly as long as the damaged data, so a read past the data also leaves
        // the block. Results are ignored, since some damaged blocks may still be valid.
        MemHandle h = MemHandleNew(uint32_t(bad.size()));
        if (!bad.empty())
            std::memcpy(h->data, bad.data(), bad.size());
        Dib out;
        GlobalMemoryToDib(out.h, h);
        MemHandleFree(&h);
    }
}
