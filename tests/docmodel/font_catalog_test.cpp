/*
 * Checks how the catalog collects the faces a font source reports and answers queries by index,
 * name and type. The fixture installs a small fake source, so order, sizes and character sets are
 * known exactly, while the FontCatalogSystem tests run against the machine's own fonts and need
 * the Liberation faces installed. Rebuild fills and sorts the entries, and the indices used
 * afterwards hold only until the next sort, swap or rebuild.
 */
#include "docmodel/font_catalog.h"
#include "host/font_family_name.h"

#include <QString>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

host::FontCharset Western() { return {0, "Western"}; }
host::FontCharset Central() { return {238, "Central European"}; }

// A printer font named like a TrueType face, a face that differs only in
// case, and a face that comes in sizes.
class FakeFonts : public host::FontSource {
public:
    // The order is chosen to test sorting: the lower-case name comes first although it must end up
    // last, and the device Arial precedes the TrueType one. The sizes are out of order or repeated
    // on purpose.
    std::vector<host::InstalledFace> faces() const override {
        return {
            {"arial", host::kFontTypeTrueType, 0x22, 2048, {Western()}, {}},
            {"Arial", host::kFontTypeDevice, 0x22, 0, {Western()}, {12, 10}},
            {"Arial", host::kFontTypeTrueType, 0x22, 2048, {Western(), Central()}, {}},
            {"Fixedsys", host::kFontTypeRaster, 0x31, 0, {Western()}, {8, 10, 8}},
        };
    }
};

class FontCatalogTest : public ::testing::Test {
protected:
    void SetUp() override { host::SetFontSource(&fonts_); }
    // The source is global, so it is reset before fonts_ is destroyed.
    void TearDown() override { host::SetFontSource(nullptr); }
    FakeFonts fonts_;
};

host::FontSpec EveryFont() {
    host::FontSpec request;
    request.charset = host::charset::Default;
    return request;
}

}  // namespace

TEST_F(FontCatalogTest, OneEntryPerFaceAndKindSortedByFaceBytes) {
    CFontCatalog catalog;
    ASSERT_TRUE(catalog.Rebuild(EveryFont()));
    EXPECT_TRUE(catalog.MeasuredOnPrinter());
    // Comparison is by byte value, so capitals come before small letters: Arial, Arial, Fixedsys,
    // arial. Names that differ only in case stay separate entries.
    ASSERT_EQ(catalog.GetCount(), 4);
    std::string face;
    catalog.GetFaceName(0, face);
    EXPECT_EQ(face, "Arial");
    catalog.GetFaceName(3, face);
    EXPECT_EQ(face, "arial");
    // The two "Arial" entries keep the order in which they were reported.
    EXPECT_EQ(catalog.GetAt(0).typeFlags, host::kFontTypeDevice);
    EXPECT_EQ(catalog.GetAt(1).typeFlags, host::kFontTypeTrueType);
    // The type is part of the match: "Arial" is entry 1 as type 4 and entry 0 as type 2.
    EXPECT_EQ(catalog.FindFont("Arial", 4), 1);
    EXPECT_EQ(catalog.FindFont("Arial", 2), 0);
    EXPECT_EQ(catalog.FindFont("", 1), 2);
    EXPECT_EQ(catalog.FindFont("Helvetica", 4), -1);
    EXPECT_EQ(catalog.GetAt(1).emSize, 2048);
    EXPECT_EQ(catalog.GetAt(0).emSize, 0);
    ASSERT_TRUE(catalog.GetAt(1).charsets);
    EXPECT_EQ(catalog.GetAt(1).charsets->size(), 2u);
    EXPECT_EQ(catalog.GetAt(1).charsets->at(1).script, "Central European");

    std::vector<int32_t> sizes;
    EXPECT_TRUE(catalog.GetSizes(1, sizes));
    // A TrueType face scales freely and reported no sizes of its own, so it gets this fixed list.
    EXPECT_EQ(sizes, (std::vector<int32_t>{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}));
    // The leftover 99 must disappear, since GetSizes replaces the vector's contents. The reported
    // 8, 10, 8 comes back sorted and without the repeat.
    sizes = {99};
    catalog.GetSizes(2, sizes);
    EXPECT_EQ(sizes, (std::vector<int32_t>{8, 10}));
    catalog.GetSizes(0, sizes);
    EXPECT_EQ(sizes, (std::vector<int32_t>{10, 12}));

    // False reverses the order, so the lower-case name that was last is now first.
    catalog.Sort(false);
    catalog.GetFaceName(0, face);
    EXPECT_EQ(face, "arial");
}

TEST_F(FontCatalogTest, LogFontsAndDescriptorsTakeTheWantedCharsetWhenOffered) {
    CFontCatalog catalog;
    catalog.Rebuild(EveryFont());
    host::FontSpec font;
    // FillLogFont does not write the face, so a caller must copy the name itself. The marker text
    // shows this.
    std::strcpy(font.face, "Untouched");
    // Entry 1 offers both 0 and 238, so the wanted 238 is taken.
    ASSERT_TRUE(catalog.FillLogFont(1, 238, font));
    EXPECT_EQ(font.charset, 238);
    EXPECT_EQ(font.outPrecision, 7);
    EXPECT_EQ(font.pitchAndFamily, 0x22);
    EXPECT_STREQ(font.face, "Untouched");
    catalog.FillLogFont(1, 204, font);  // a charset the face lacks: its first
    EXPECT_EQ(font.charset, 0);
    // The output precision follows the kind of font: 7 for TrueType, 5 for a device font and 0 for
    // a raster font.
    catalog.FillLogFont(0, 0, font);
    EXPECT_EQ(font.outPrecision, 5);
    catalog.FillLogFont(2, 0, font);
    EXPECT_EQ(font.outPrecision, 0);
    catalog.FillLogFont(77, 0, font);  // past the end: entry 0
    EXPECT_EQ(font.outPrecision, 5);

    FontDescriptor d;
    // Character set 1 is not in the face's list, so the descriptor gets the first one listed, 0.
    ASSERT_TRUE(catalog.GetDescriptor(1, 1, d));
    EXPECT_EQ(d.typeFlags, 4);
    EXPECT_EQ(d.charset, 0);
    EXPECT_EQ(d.pitchAndFamily, 0x22);
    EXPECT_STREQ(d.face, "Arial");
    EXPECT_EQ(d.emSize, 2048);

    // The fallback to entry 0 has nothing to fall back on here, so both calls return false.
    // GetFaceName clears the string instead of leaving the old text.
    CFontCatalog empty;
    EXPECT_FALSE(empty.GetDescriptor(0, 0, d));
    EXPECT_FALSE(empty.FillLogFont(0, 0, font));
    std::string face = "x";
    empty.GetFaceName(3, face);
    EXPECT_EQ(face, "");
}

TEST_F(FontCatalogTest, EntriesWithoutListsAnswerOnlyNameQueries) {
    CFontCatalog catalog;
    // AddFont returns the index of the new entry, which is appended without sorting.
    EXPECT_EQ(catalog.AddFont("Serifa", 0x12, 1000, 6, false), 0);
    EXPECT_EQ(catalog.GetAt(0).typeFlags, 4);
    EXPECT_EQ(catalog.AddFont("Board", 0x32, 0, 3, true), 1);
    EXPECT_EQ(catalog.GetAt(1).typeFlags, 2);
    EXPECT_FALSE(catalog.GetAt(0).charsets);
    host::EnumeratedFont reported;
    reported.font.charset = 0;
    reported.metrics.height = 10;
    // Entry 0 has no character set list, so there is nothing to add to. Entry 1 accepts a report
    // but refuses a null one.
    EXPECT_FALSE(catalog.AddCharsetAndSize(0, &reported, 72));
    EXPECT_FALSE(catalog.AddCharsetAndSize(1, nullptr, 72));
    EXPECT_TRUE(catalog.AddCharsetAndSize(1, &reported, 144));
    std::vector<int32_t> sizes;
    catalog.GetSizes(1, sizes);
    // The height is turned into points with the given resolution: 10 pixels at 144 per inch are 10
    // * 72 / 144 = 5.
    EXPECT_EQ(sizes, (std::vector<int32_t>{5}));
    catalog.SwapEntries(0, 1);
    EXPECT_STREQ(catalog.GetAt(0).face, "Board");
    // An index past the end leaves the order as it was.
    catalog.SwapEntries(0, 5);
    EXPECT_STREQ(catalog.GetAt(0).face, "Board");
    catalog.Clear();
    EXPECT_EQ(catalog.GetCount(), 0);
}

TEST(FontCatalogSystem, ListsTheInstalledFacesWithTheirAttributes) {
    CFontCatalog catalog;
    ASSERT_TRUE(catalog.Rebuild(EveryFont()));
    const int32_t index = catalog.FindFont("Liberation Sans", host::kFontTypeTrueType);
    ASSERT_GE(index, 0);
    const FontCatalogEntry& entry = catalog.GetAt(index);
    EXPECT_EQ(entry.pitchAndFamily, host::kVariablePitch | host::kFamilySwiss);
    EXPECT_EQ(entry.emSize, 2048);
    ASSERT_TRUE(entry.charsets);
    EXPECT_EQ(entry.charsets->front().charset, 0);
    EXPECT_EQ(entry.charsets->front().script, "Western");
    const int32_t mono = catalog.FindFont("Liberation Mono", host::kFontTypeTrueType);
    ASSERT_GE(mono, 0);
    EXPECT_EQ(catalog.GetAt(mono).pitchAndFamily, host::kFixedPitch | host::kFamilyModern);
    const int32_t serif = catalog.FindFont("Liberation Serif", host::kFontTypeTrueType);
    ASSERT_GE(serif, 0);
    EXPECT_EQ(catalog.GetAt(serif).pitchAndFamily, host::kVariablePitch | host::kFamilyRoman);
    // Equal neighbours are allowed, because one face can be listed once for each type.
    for (int32_t i = 1; i < catalog.GetCount(); ++i)
        EXPECT_LE(std::strcmp(catalog.GetAt(i - 1).face, catalog.GetAt(i).face), 0);
}

// A family several foundries supply (as the URW faces often are) is one
// entry under its family name.
TEST(FontCatalogSystem, NamesEachFamilyOnceWithoutItsFoundry) {
    CFontCatalog catalog;
    ASSERT_TRUE(catalog.Rebuild(EveryFont()));
    std::set<std::string> seen;
    for (int32_t i = 0; i < catalog.GetCount(); ++i) {
        const FontCatalogEntry& entry = catalog.GetAt(i);
        const std::string face(entry.face);
        EXPECT_EQ(face.find(" ["), std::string::npos) << face;
        // The type belongs to the key, so a face may recur under another type but not under the
        // same one.
        EXPECT_TRUE(seen.insert(face + " " + std::to_string(entry.typeFlags)).second) << face;
    }
    // The suffix is dropped only when it follows a name and a space and is closed by a bracket.
    // "[odd]" has no name before it and "Odd [" is never closed, so both stay whole.
    const struct {
        const char* listed;
        const char* family;
    } cases[] = {
        {"C059 [UKWN]", "C059"},
        {"Nimbus Sans [URW ]", "Nimbus Sans"},
        {"Liberation Sans", "Liberation Sans"},
        {"[odd]", "[odd]"},
        {"Odd [", "Odd ["},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::FamilyName(QString::fromLatin1(c.listed)).toStdString(), c.family) << c.listed;
}
