/*
 * Checks the byte layout of the preference records and the handling of the two files that hold
 * them. The label preference file has a fixed size of 244 bytes: a version word, a 148-byte record
 * and 23 flag words; another size or version gets it replaced by defaults. The document preference
 * file is a run of equal records, found by path and updated in place. Encoders are tested on plain
 * buffers, while the file tests start without either file and inspect the bytes written.
 */
#include "editor/doc_prefs.h"
#include "editor/label_prefs.h"

#include "host/data_folder.h"
#include "host/ui_sink.h"
#include "platform/little_endian.h"
#include "support/file_faults.h"
#include "support/test_environment.h"

#include <QFile>
#include <QFileInfo>
#include <bit>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zendrel::test::FileSizeLimit;
using zendrel::test::ReadFile;
using zendrel::test::WriteFile;

// Reads four bytes, lowest first, as a signed number. The caller has to make sure they exist,
// which is why tests assert the file size first.
int32_t WordAt(const std::string& bytes, size_t offset) {
    return int32_t(GetLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + offset));
}

int32_t WordAt(const uint8_t* bytes, size_t offset) { return int32_t(GetLE32(bytes + offset)); }

// Removes both files before and after a test, so that the first access meets a missing file and no
// settings pass from one test to the next.
class PreferenceFiles : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(labelPrefsPath);
        QFile::remove(docPrefsPath);
    }
    void TearDown() override { SetUp(); }

    const QString labelPrefsPath = host::DataFolder() + "/BVLLBPref";
    const QString docPrefsPath = host::DataFolder() + "/BVLDocPref";
};

// ---- the label preference record ----

TEST(LabelPrefsRecord, DefaultsLieAtTheirOffsets) {
    uint8_t bytes[kLabelPrefsSize];
    // The fill exposes bytes the encoder leaves alone. The table covers 27 words, bytes 0 to 107,
    // and the rest up to 147 must be 0.
    std::memset(bytes, 0xAA, sizeof bytes);
    EncodeLabelPrefs(LabelPrefs{}, bytes);
    const struct {
        size_t offset;
        int32_t value;
    } cases[] = {
        {0, 12}, {4, 32},        {8, 0},         {12, 0},  {16, 85}, {20, 70}, {24, 70}, {28, 2},  {32, 2},
        {36, 0}, {40, 0x00FF00}, {44, 0xFFFF21}, {48, 1},  {52, 1},  {56, 0},  {60, 1},  {64, 1},  {68, 0},
        {72, 1}, {76, 100},      {80, 100},      {84, 20}, {88, 0},  {92, 0},  {96, 1},  {100, 0}, {104, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordAt(bytes, c.offset), c.value) << "offset " << c.offset;
    for (size_t i = 108; i < kLabelPrefsSize; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
}

TEST(LabelPrefsRecord, EveryFieldHasItsOwnPlace) {
    const struct {
        int32_t LabelPrefs::*field;
        size_t offset;
    } cases[] = {
        {&LabelPrefs::version, 0},
        {&LabelPrefs::scrollSpeed, 4},
        {&LabelPrefs::autosaveMinutes, 8},
        {&LabelPrefs::autosaveOn, 12},
        {&LabelPrefs::smallCapsPercent, 16},
        {&LabelPrefs::superscriptPercent, 20},
        {&LabelPrefs::subscriptPercent, 24},
        {&LabelPrefs::horizontalUnit, 28},
        {&LabelPrefs::verticalUnit, 32},
        {&LabelPrefs::reserved36, 36},
        {&LabelPrefs::justifyMode, 48},
        {&LabelPrefs::textWrap, 52},
        {&LabelPrefs::lineEndMode, 56},
        {&LabelPrefs::pictureIntoDocument, 60},
        {&LabelPrefs::quoteStyle, 64},
        {&LabelPrefs::smartQuotes, 68},
        {&LabelPrefs::guidesInBack, 72},
        {&LabelPrefs::pasteboardWidthPercent, 76},
        {&LabelPrefs::pasteboardHeightPercent, 80},
        {&LabelPrefs::tabWidth, 84},
        {&LabelPrefs::savePageScale, 88},
        {&LabelPrefs::reserved92, 92},
        {&LabelPrefs::reserved96, 96},
        {&LabelPrefs::savePreview, 100},
        {&LabelPrefs::reserved104, 104},
    };
    // One field at a time differs from the defaults, so swapped fields show up at the wrong
    // offset. The round trip alone would miss a swap made alike in encoder and decoder, hence the
    // check of the bytes.
    for (const auto& c : cases) {
        LabelPrefs prefs;
        prefs.*c.field = 0x12345678;
        uint8_t bytes[kLabelPrefsSize];
        EncodeLabelPrefs(prefs, bytes);
        EXPECT_EQ(WordAt(bytes, c.offset), 0x12345678) << "offset " << c.offset;
        EXPECT_EQ(DecodeLabelPrefs(bytes), prefs) << "offset " << c.offset;
    }
    // The colours and the byte array are not in the table above. Index 39 is the record's last
    // byte, 108 + 39 = 147.
    LabelPrefs colours;
    colours.reservedColor = 0x0A0B0C;
    colours.guideColor = 0x010203;
    colours.reserved108[39] = 7;
    uint8_t bytes[kLabelPrefsSize];
    EncodeLabelPrefs(colours, bytes);
    EXPECT_EQ(WordAt(bytes, 40), 0x0A0B0C);
    EXPECT_EQ(WordAt(bytes, 44), 0x010203);
    EXPECT_EQ(bytes[147], 7);
    EXPECT_EQ(DecodeLabelPrefs(bytes), colours);
}

TEST(LabelPrefsRecord, QuickAddressDefaults) {
    uint8_t bytes[kLabelPrefFlagsSize];
    EncodeLabelPrefFlags(LabelPrefFlags{}, bytes);
    // Word n lies at byte 4n, so word 22, changed further down, takes bytes 88 to 91, the last of
    // the block.
    for (int32_t word = 0; word < kLabelPrefFlagsWords; ++word) {
        const bool off = word == 13 || word == 14 || word == 20 || word == 21;
        EXPECT_EQ(WordAt(bytes, size_t(4 * word)), off ? 0 : 1) << "word " << word;
    }
    LabelPrefFlags changed;
    changed.words[22] = 5;
    EncodeLabelPrefFlags(changed, bytes);
    EXPECT_EQ(DecodeLabelPrefFlags(bytes), changed);
}

// ---- "BVLLBPref" ----

TEST_F(PreferenceFiles, AMissingOrMisshapenFileIsReplacedByTheDefaults) {
    // The right size and version with zeros elsewhere. The rows below are four bytes off or of
    // version 11, and the zeros would stand out from defaults such as the scroll speed of 32.
    std::string valid(kLabelPrefsFileSize, '\0');
    PutLE32(reinterpret_cast<uint8_t*>(valid.data()), 12);
    std::string version11 = valid;
    PutLE32(reinterpret_cast<uint8_t*>(version11.data()), 11);
    const struct {
        const char* what;
        std::string contents;
        bool present;
    } cases[] = {
        {"missing", {}, false},
        {"240 bytes", valid.substr(0, 240), true},
        {"248 bytes", valid + "1234", true},
        {"version 11", version11, true},
        {"empty", {}, true},
    };
    for (const auto& c : cases) {
        QFile::remove(labelPrefsPath);
        if (c.present)
            WriteFile(labelPrefsPath, c.contents);
        EXPECT_EQ(EnsureLabelPrefsFile(), 0) << c.what;
        const std::string file = ReadFile(labelPrefsPath);
        ASSERT_EQ(file.size(), size_t(kLabelPrefsFileSize)) << c.what;
        // The file's version word is followed by the record, which starts with its own, so 0 and 4
        // both hold 12. Scroll speed, at 4 in the record, lies at 8. The flags begin at 4 + 148 =
        // 152, and their word 13 defaults to 0.
        EXPECT_EQ(WordAt(file, 0), 12) << c.what;
        EXPECT_EQ(WordAt(file, 4), 12) << c.what;
        EXPECT_EQ(WordAt(file, 8), 32) << c.what;
        EXPECT_EQ(WordAt(file, 152), 1) << c.what;
        EXPECT_EQ(WordAt(file, 152 + 4 * 13), 0) << c.what;
    }
}

TEST_F(PreferenceFiles, AValidFileIsKeptAndWrittenInPlace) {
    LabelPrefs prefs;
    prefs.autosaveOn = 1;
    prefs.autosaveMinutes = 5;
    prefs.tabWidth = 36;
    // No file exists yet, so this write has to create all 244 bytes. Writing the flags afterwards
    // must leave the record as it is.
    ASSERT_EQ(WriteLabelPrefs(prefs), 0);
    LabelPrefFlags flags;
    flags.words[0] = 0;
    flags.words[22] = 9;
    ASSERT_EQ(WriteLabelPrefFlags(flags), 0);

    const std::string file = ReadFile(labelPrefsPath);
    ASSERT_EQ(file.size(), size_t(kLabelPrefsFileSize));
    EXPECT_EQ(WordAt(file, 4 + 8), 5);
    EXPECT_EQ(WordAt(file, 4 + 84), 36);
    EXPECT_EQ(WordAt(file, 152), 0);
    EXPECT_EQ(WordAt(file, 240), 9);

    EXPECT_EQ(EnsureLabelPrefsFile(), 0);
    LabelPrefs read;
    EXPECT_EQ(ReadLabelPrefs(&read), 0);
    EXPECT_EQ(read, prefs);
    LabelPrefFlags readFlags;
    EXPECT_EQ(ReadLabelPrefFlags(&readFlags), 0);
    EXPECT_EQ(readFlags, flags);
}

TEST_F(PreferenceFiles, AWriteCutShortKeepsTheWholeOldRecord) {
    LabelPrefs old;
    old.tabWidth = 36;
    ASSERT_EQ(WriteLabelPrefs(old), 0);
    const std::string before = ReadFile(labelPrefsPath);
    // Both changed fields lie before the cut at byte 122, at 12 and 88 of the file. Writing
    // straight over the old record would have replaced them before failing, and the comparison of
    // the bytes would show it.
    LabelPrefs changed = old;
    changed.tabWidth = 72;
    changed.autosaveMinutes = 9;
    {
        // Room for 118 of the record's 148 new bytes.
        FileSizeLimit limit(4 + 118);
        EXPECT_NE(WriteLabelPrefs(changed), 0);
    }
    EXPECT_EQ(ReadFile(labelPrefsPath), before);
    EXPECT_FALSE(QFile::exists(labelPrefsPath + ".new"));
    LabelPrefs read;
    ASSERT_EQ(ReadLabelPrefs(&read), 0);
    EXPECT_EQ(read, old);
}

// ---- the per-document record ----

TEST(DocPrefRecordLayout, FieldsLieAtTheirOffsets) {
    DocPrefRecord r;
    r.noStoredSettings = 0;
    std::strcpy(r.path, "/home/u/labels/a.lbl");
    r.frameRect = Rect{-10, 20, 300, 400};
    r.page = 3;
    r.zoomNumerator = 3;
    r.zoomDenominator = 2;
    r.viewSizeCode = 6;
    r.horizontalScroll = 120;
    r.verticalScroll = 75;
    r.filled = 1;
    r.horizontalRuler = RulerSettingsRecord{12.5, 1, 150};
    r.verticalRuler = RulerSettingsRecord{-3.25, 2, 50};
    uint8_t bytes[kDocPrefRecordSize];
    std::memset(bytes, 0xAA, sizeof bytes);
    EncodeDocPrefRecord(r, bytes);

    EXPECT_EQ(WordAt(bytes, 0), 12);
    EXPECT_EQ(bytes[4], 0);
    // The path lies between the flag at 4 and the rectangle at 264, which leaves it at most 259
    // bytes with its closing zero.
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 5), "/home/u/labels/a.lbl");
    const struct {
        size_t offset;
        int32_t value;
        bool word;  // else a 16-bit field
    } cases[] = {
        {264, -10, true}, {268, 20, true}, {272, 300, true},  {276, 400, true}, {280, 3, false},
        {282, 3, false},  {284, 2, false}, {286, 6, false},   {288, 120, true}, {292, 75, true},
        {296, 1, false},  {308, 1, false}, {310, 150, false}, {320, 2, false},  {322, 50, false},
    };
    for (const auto& c : cases) {
        const int32_t got = c.word ? WordAt(bytes, c.offset) : int16_t(GetLE16(bytes + c.offset));
        EXPECT_EQ(got, c.value) << "offset " << c.offset;
    }
    // The double is stored lowest byte first and put together from two words; for 12.5 the low one
    // is 0 and the high one 0x40290000. A ruler takes 8 + 2 + 2 = 12 bytes, so the second starts
    // at 312.
    EXPECT_EQ(std::bit_cast<double>(uint64_t(GetLE32(bytes + 300)) | uint64_t(GetLE32(bytes + 304)) << 32),
              12.5);
    EXPECT_EQ(std::bit_cast<double>(uint64_t(GetLE32(bytes + 312)) | uint64_t(GetLE32(bytes + 316)) << 32),
              -3.25);
    for (size_t i = 324; i < kDocPrefRecordSize; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(DecodeDocPrefRecord(bytes), r);
}

class DocPrefFile : public PreferenceFiles {
protected:
    // Makes a record that counts as holding settings, with defaults in the fields not set here.
    // The path and its closing zero must fit the path field, as strcpy does not check.
    static DocPrefRecord Record(const char* path, int16_t page) {
        DocPrefRecord r;
        r.noStoredSettings = 0;
        std::strcpy(r.path, path);
        r.page = page;
        r.filled = 1;
        return r;
    }
    // The paths of the whole records of the file, in order.
    std::vector<std::string> Paths() const {
        const std::string file = ReadFile(docPrefsPath);
        std::vector<std::string> paths;
        for (size_t at = 0; at + kDocPrefRecordSize <= file.size(); at += kDocPrefRecordSize)
            paths.emplace_back(file.c_str() + at + 5);
        return paths;
    }
};

TEST_F(DocPrefFile, RecordsAreFoundByTheirExactPathAndUpdatedInPlace) {
    DocPrefRecord found;
    EXPECT_FALSE(FindDocPrefRecord("/a/One.lbl", &found));
    EXPECT_EQ(found.noStoredSettings, 1);

    ASSERT_EQ(StoreDocPrefRecord(Record("/a/One.lbl", 1)), 0);
    // This path differs just in case and gets a record of its own. The third store matches the
    // first record and overwrites it, so two records remain in their first order.
    ASSERT_EQ(StoreDocPrefRecord(Record("/a/one.lbl", 2)), 0);
    ASSERT_EQ(StoreDocPrefRecord(Record("/a/One.lbl", 5)), 0);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/a/One.lbl", "/a/one.lbl"}));
    EXPECT_EQ(QFileInfo(docPrefsPath).size(), 2 * kDocPrefRecordSize);

    ASSERT_TRUE(FindDocPrefRecord("/a/One.lbl", &found));
    EXPECT_EQ(found.noStoredSettings, 0);
    EXPECT_EQ(found.page, 5);
    ASSERT_TRUE(FindDocPrefRecord("/a/one.lbl", &found));
    EXPECT_EQ(found.page, 2);
    // Another path leaves what the record holds and only marks it.
    EXPECT_FALSE(FindDocPrefRecord("/a/ONE.lbl", &found));
    EXPECT_EQ(found.noStoredSettings, 1);
    EXPECT_EQ(found.page, 2);
}

TEST_F(DocPrefFile, ATailShorterThanARecordIsWrittenOver) {
    uint8_t first[kDocPrefRecordSize];
    EncodeDocPrefRecord(Record("/a/first.lbl", 1), first);
    WriteFile(docPrefsPath,
              std::string(reinterpret_cast<char*>(first), kDocPrefRecordSize) + std::string(100, 'x'));
    DocPrefRecord found;
    EXPECT_TRUE(FindDocPrefRecord("/a/first.lbl", &found));
    // The new record has to start where the last whole one ends, over the 100 stray bytes. Put
    // behind them, it would be out of step with the record size and could not be found.
    ASSERT_EQ(StoreDocPrefRecord(Record("/a/second.lbl", 2)), 0);
    EXPECT_EQ(QFileInfo(docPrefsPath).size(), 2 * kDocPrefRecordSize);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/a/first.lbl", "/a/second.lbl"}));
}

TEST_F(DocPrefFile, ARecordOfAnotherVersionDropsTheWholeFile) {
    host::RecordingUiSink ui;
    DocPrefRecord old = Record("/a/old.lbl", 1);
    old.version = 11;
    uint8_t bytes[2 * kDocPrefRecordSize];
    EncodeDocPrefRecord(Record("/a/new.lbl", 1), bytes);
    // The record asked for comes first and is current, yet the old one behind it is enough to fail
    // the search and delete the file, with a single beep of value 4.
    EncodeDocPrefRecord(old, bytes + kDocPrefRecordSize);
    WriteFile(docPrefsPath, std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
    DocPrefRecord found;
    EXPECT_FALSE(FindDocPrefRecord("/a/new.lbl", &found));
    EXPECT_EQ(found.noStoredSettings, 1);
    EXPECT_FALSE(QFileInfo::exists(docPrefsPath));
    EXPECT_EQ(ui.beeps, (std::vector<int>{4}));
}

TEST(DocPrefWindow, StoredRectanglesAreBroughtIntoTheClientArea) {
    const Rect client{0, 0, 800, 600};
    // A window below its least size grows to it, and stays inside.
    const Size least{120, 110};
    // The results are those of settling the size first, raised to least and cut to the area, and
    // then shifting the position. {700, 500, 900, 700} keeps its 200 by 200 and moves to (600,
    // 400). {725, 300, 800, 400} grows from 75 by 100 to 120 by 110, so its left edge goes to 800
    // - 120 = 680 while the top stays at 300. An empty least asks for no growth.
    const struct {
        const char* what;
        Rect stored;
        Size least;
        Rect expected;
    } cases[] = {
        {"inside", {10, 20, 310, 220}, {}, {10, 20, 310, 220}},
        {"larger than the area", {-50, -40, 1000, 900}, {}, {0, 0, 800, 600}},
        {"past the right and bottom", {700, 500, 900, 700}, {}, {600, 400, 800, 600}},
        {"above and left", {-100, -30, 100, 170}, {}, {0, 0, 200, 200}},
        {"wider only", {100, 100, 1100, 200}, {}, {0, 100, 800, 200}},
        {"big enough", {10, 20, 310, 220}, least, {10, 20, 310, 220}},
        {"tiny at the right edge", {725, 300, 800, 400}, least, {680, 300, 800, 410}},
        {"tiny in a corner", {790, 590, 795, 595}, least, {680, 490, 800, 600}},
        {"empty", {0, 0, 0, 0}, least, {0, 0, 120, 110}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClampIntoClientArea(c.stored, client, c.least), c.expected) << c.what;
}

}  // namespace
