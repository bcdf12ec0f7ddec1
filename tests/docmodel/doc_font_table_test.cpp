/*
 * Exercises the table that maps numeric ids to a document's font descriptors: handing out ids,
 * storing the section, finding substitutes for missing faces and choosing a new document's first
 * font. The helpers assemble section bytes by hand, a count followed by records, so Read gets
 * known input and Write is compared byte for byte. The tests on substitutes and defaults also
 * depend on the global font catalog, which outlives a single test, so each of them rebuilds or
 * clears it before asking the table anything.
 */
#include "docmodel/doc_font_table.h"
#include "docmodel/font_catalog.h"

#include "host/font_list.h"
#include "platform/little_endian.h"
#include "platform/strings.h"
#include "support/test_environment.h"

#include <QFile>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The defaults describe a variable-pitch TrueType face, so a test spells out only what matters to
// it. An em size of 0 stands for one that was not given.
FontDescriptor Font(const char* face, int32_t type = 4, uint8_t charset = 0, uint8_t pitch = 0x22,
                    int32_t em = 0) {
    FontDescriptor d;
    d.typeFlags = type;
    d.charset = charset;
    d.pitchAndFamily = pitch;
    CopyToField(d.face, face);
    d.emSize = em;
    return d;
}

// A section file holding the given bytes, open for reading and writing.
class SectionFile {
public:
    // The file has to be written before it is opened, because FileOpenExisting expects it to be
    // there. With no bytes given this leaves an empty file, ready for a Write.
    explicit SectionFile(const std::string& bytes = {}) {
        path_ = QFile::encodeName(zendrel::test::MakeTempFolder()).toStdString() + "/fonts.lbl";
        zendrel::test::WriteFile(QFile::decodeName(path_.c_str()), bytes);
        PathRecord record;
        PathFromString(path_.c_str(), &record);
        FileOpenExisting(record, FileAccessReadWrite, &handle_);
    }
    ~SectionFile() { FileClose(handle_); }
    FileHandle handle() const { return handle_; }
    // Reads by path while the handle is still open, so a Write must have reached the file by the
    // time it returns.
    std::string bytes() const { return zendrel::test::ReadFile(QFile::decodeName(path_.c_str())); }

private:
    std::string path_;
    FileHandle handle_ = kInvalidFileHandle;
};

// A record is the id in four little-endian bytes and then the descriptor, which has the remaining
// 44 of the 48.
std::string Record(int32_t id, const FontDescriptor& d) {
    uint8_t bytes[48];
    PutLE32(bytes, uint32_t(id));
    WriteFontDescriptor(d, bytes + 4);
    return std::string(reinterpret_cast<char*>(bytes), 48);
}

// The length is passed explicitly because the bytes contain zeros: Count(3) is 03 00 00 00, and a
// plain C string would end after the first byte.
std::string Count(int32_t n) {
    uint8_t bytes[4];
    PutLE32(bytes, uint32_t(n));
    return std::string(reinterpret_cast<char*>(bytes), 4);
}

host::FontSpec EveryFont() {
    host::FontSpec request;
    request.charset = host::charset::Default;
    return request;
}

}  // namespace

// A null descriptor uses up no id, so the first real font still gets 0.
TEST(DocFontTable, IdsAreHandedOutInOrderAndFoundBySameFont) {
    CDocFontTable table;
    EXPECT_EQ(table.Add(nullptr), -1);
    const FontDescriptor sans = Font("Liberation Sans", 4, 0, 0x22, 2048);
    EXPECT_EQ(table.Add(&sans), 0);
    const FontDescriptor serif = Font("Liberation Serif", 4, 0, 0x12);
    EXPECT_EQ(table.Add(&serif), 1);
    // The em size is not part of what makes two fonts the same: 1000 against 2048 still finds id
    // 0. The character set is, so 238 below becomes a new font with id 2.
    const FontDescriptor otherEm = Font("Liberation Sans", 4, 0, 0x22, 1000);
    EXPECT_EQ(table.FindOrAdd(&otherEm), 0);
    const FontDescriptor otherCharset = Font("Liberation Sans", 4, 238, 0x22);
    EXPECT_EQ(table.FindOrAdd(&otherCharset), 2);
    EXPECT_EQ(table.FindOrAdd(nullptr), -1);
    // With false the table's own fonts are not what is searched: sans holds id 0, yet the answer
    // is -1.
    EXPECT_EQ(table.FindId(&sans, false), -1);
    FontDescriptor out;
    EXPECT_FALSE(table.DocFontDescriptor(9, &out));
    host::FontSpec font;
    // Set beforehand to show that FillLogFont fills in face, pitch and precision but leaves the
    // caller's height alone.
    font.height = -20;
    ASSERT_TRUE(table.FillLogFont(1, &font));
    EXPECT_STREQ(font.face, "Liberation Serif");
    EXPECT_EQ(font.outPrecision, 7);
    EXPECT_EQ(font.pitchAndFamily, 0x12);
    EXPECT_EQ(font.height, -20);
    EXPECT_FALSE(table.FillLogFont(9, &font));
}

TEST(DocFontTable, SectionRoundTripsAndNextIdFollowsTheHighest) {
    const FontDescriptor a = Font("Liberation Sans");
    const FontDescriptor b = Font("Liberation Mono", 4, 0, 0x31);
    const FontDescriptor c = Font("Fixedsys", 1, 255, 0x31);
    // Stored ids may have gaps. The next id comes from the highest one, 7 + 1 = 8, and not from
    // the count of 3.
    SectionFile section(Count(3) + Record(0, a) + Record(3, b) + Record(7, c));
    CDocFontTable table;
    ASSERT_EQ(table.Read(section.handle(), 0), 0);
    EXPECT_EQ(table.UsedFonts().size(), 3u);
    EXPECT_EQ(table.NextId(), 8);
    EXPECT_FALSE(table.MeasuredOnPrinter());
    FontDescriptor out;
    ASSERT_TRUE(table.GetEntry(7, &out, true));
    EXPECT_TRUE(SameFont(out, c));
    // Add does not look for an equal font: a is already there as id 0 and still gets a second
    // entry. FindOrAdd is the call that reuses ids.
    EXPECT_EQ(table.Add(&a), 8);

    SectionFile written;
    ASSERT_EQ(table.Write(written.handle(), -1), 0);
    // Records are written in ascending id order with their ids unchanged, so references from the
    // document stay valid.
    EXPECT_EQ(written.bytes(), Count(4) + Record(0, a) + Record(3, b) + Record(7, c) + Record(8, a));
    CDocFontTable back;
    ASSERT_EQ(back.Read(written.handle(), 0), 0);
    EXPECT_EQ(back.UsedFonts().size(), 4u);
    for (const auto& [id, entry] : back.UsedFonts())
        EXPECT_EQ(entry.substituted, 0) << id;

    // Read replaces what the table held, so the four fonts are gone. An empty section leaves the
    // next id at 1, while a table that was never read starts at 0.
    SectionFile empty(Count(0));
    ASSERT_EQ(back.Read(empty.handle(), 0), 0);
    EXPECT_EQ(back.NextId(), 1);
    EXPECT_TRUE(back.UsedFonts().empty());
}

TEST(DocFontTable, ARepeatedIdKeepsItsLastRecordAndAShortSectionFails) {
    const FontDescriptor a = Font("Liberation Sans");
    const FontDescriptor b = Font("Liberation Serif");
    SectionFile repeated(Count(2) + Record(4, a) + Record(4, b));
    CDocFontTable table;
    ASSERT_EQ(table.Read(repeated.handle(), 0), 0);
    FontDescriptor out;
    table.GetEntry(4, &out, true);
    EXPECT_STREQ(out.face, "Liberation Serif");

    // The count promises three records, but the second ends after 20 of its 48 bytes. Fonts from
    // the earlier read are dropped first, which is why id 4 is not counted beside id 5.
    SectionFile shortSection(Count(3) + Record(5, a) + Record(6, b).substr(0, 20));
    EXPECT_EQ(table.Read(shortSection.handle(), 0), 1);
    EXPECT_EQ(table.UsedFonts().size(), 1u);  // what was read stays
    EXPECT_EQ(table.NextId(), 0);             // but the next id does not move
    // Two bytes cannot hold the four-byte count. The explicit length keeps the zero byte in the
    // string.
    SectionFile noCount(std::string("\x01\x00", 2));
    EXPECT_EQ(table.Read(noCount.handle(), 0), 1);
}

// A font whose face is missing gets the face the system realises; one
// that is installed gets none, even in another character set.
TEST(DocFontTable, MissingFacesGetTheirSubstitute) {
    // CheckFonts judges fonts by this catalog, so it must list the installed faces first.
    ASSERT_TRUE(GlobalFontCatalog().Rebuild(EveryFont()));
    CDocFontTable table;
    const FontDescriptor missing = Font("Zendrel Missing Face", 4, 0, 0x22);
    const FontDescriptor installed = Font("Liberation Sans", 4, 238, 0x22);
    const int32_t gone = table.Add(&missing);
    const int32_t there = table.Add(&installed);
    ASSERT_TRUE(table.CheckFonts());
    EXPECT_TRUE(table.MeasuredOnPrinter());
    EXPECT_EQ(table.UsedFonts().at(there).substituted, 0);
    ASSERT_EQ(table.UsedFonts().at(gone).substituted, 1);
    FontDescriptor substitute;
    // The last argument selects the entry: false gives the substitute, true the font the document
    // asked for.
    ASSERT_TRUE(table.GetEntry(gone, &substitute, false));
    // Which face the system picks depends on the machine, so the test only requires a different,
    // non-empty name.
    EXPECT_STRNE(substitute.face, "Zendrel Missing Face");
    EXPECT_NE(substitute.face[0], '\0');
    EXPECT_EQ(substitute.typeFlags, 4);
    EXPECT_EQ(substitute.emSize, 0);
    host::FontSpec font;
    // While a substitute exists it is the one used for the log font, but the document's own face
    // name is kept beside it.
    ASSERT_TRUE(table.FillLogFont(gone, &font));
    EXPECT_STREQ(font.face, substitute.face);
    FontDescriptor own;
    ASSERT_TRUE(table.GetEntry(gone, &own, true));
    EXPECT_STREQ(own.face, "Zendrel Missing Face");
    int32_t index = -1;
    EXPECT_TRUE(table.FindInCatalog(there, &index));
    EXPECT_STREQ(GlobalFontCatalog().GetAt(index).face, "Liberation Sans");

    // Substitutes can be replaced and adopted; fonts without one cannot.
    EXPECT_FALSE(table.MakePermanent(there));
    EXPECT_FALSE(table.SetSubstitute(there, &missing));
    const FontDescriptor mono = Font("Liberation Mono", 4, 0, 0x31);
    EXPECT_TRUE(table.SetSubstitute(gone, &mono));
    // Adopting moves the substitute into the font's own entry under the same id, removes it from
    // the substitutes and clears the mark.
    ASSERT_TRUE(table.MakePermanent(gone));
    EXPECT_TRUE(table.Substitutes().empty());
    table.GetEntry(gone, &own, true);
    EXPECT_STREQ(own.face, "Liberation Mono");
    EXPECT_EQ(table.UsedFonts().at(gone).substituted, 0);

    CDocFontTable copy;
    EXPECT_EQ(copy.CopyFrom(table), 0);
    // The copy takes over the next id along with the fonts, so later additions cannot collide with
    // ids 0 and 1.
    EXPECT_EQ(copy.NextId(), 2);
    EXPECT_EQ(copy.UsedFonts().size(), 2u);
}

TEST(DocFontTable, NewDocumentsStartWithArialOrTheFirstTrueTypeFace) {
    // With an empty catalog there is nothing to choose from, and Arial is entered anyway.
    GlobalFontCatalog().Clear();
    CDocFontTable bare;
    EXPECT_EQ(bare.InitDefault(), 1);
    FontDescriptor d;
    ASSERT_TRUE(bare.GetEntry(0, &d, true));
    EXPECT_TRUE(SameFont(d, Font("Arial", 4, 1, 34)));
    EXPECT_EQ(bare.UsedFonts().at(0).substituted, 1);  // whatever the system realises

    ASSERT_TRUE(GlobalFontCatalog().Rebuild(EveryFont()));
    CDocFontTable table;
    table.InitDefault();
    ASSERT_TRUE(table.GetEntry(0, &d, true));
    // Accepts either outcome, because not every machine has Arial installed.
    EXPECT_STREQ(d.face, GlobalFontCatalog().FindFont("Arial", 4) >= 0 ? "Arial" : "Liberation Sans");
    EXPECT_EQ(table.UsedFonts().at(0).substituted, 0);
}

// Without Arial its metric twin is the default, not whichever face sorts first.
TEST(DocFontTable, NewDocumentsTakeArialsTwinBeforeTheFirstFace) {
    class Installed : public host::FontSource {
    public:
        std::vector<std::string> names;
        std::vector<host::InstalledFace> faces() const override {
            std::vector<host::InstalledFace> out;
            for (const std::string& n : names)
                out.push_back({n, host::kFontTypeTrueType, 0x22, 2048, {{0, "Western"}}, {}});
            return out;
        }
    } installed;
    // C059 sorts first in each list, so it may win only in the third, where neither Arial nor
    // Liberation Sans is present.
    const struct {
        std::vector<std::string> names;
        const char* face;
    } cases[] = {
        {{"C059", "Arial", "Liberation Sans"}, "Arial"},
        {{"C059", "Liberation Sans"}, "Liberation Sans"},
        {{"C059", "Liberation Serif"}, "C059"},
    };
    host::SetFontSource(&installed);
    for (const auto& c : cases) {
        installed.names = c.names;
        // The catalog keeps what it last enumerated, so a changed name list takes effect only
        // after a rebuild.
        ASSERT_TRUE(GlobalFontCatalog().Rebuild(EveryFont()));
        CDocFontTable table;
        table.InitDefault();
        FontDescriptor d;
        ASSERT_TRUE(table.GetEntry(0, &d, true));
        EXPECT_STREQ(d.face, c.face) << c.names.size();
    }
    // The source is a local object and must be unhooked before it goes out of scope. The rebuild
    // then removes its faces from the global catalog for later tests.
    host::SetFontSource(nullptr);
    GlobalFontCatalog().Rebuild(EveryFont());
}
