/*
 * Puts a label type list through editing in memory, lookup, saving, loading, writing the built-in
 * catalogue and importing text. The file tests prepare bytes or a saved list in a folder, run an
 * operation, then compare its return code, the records in the list, the modified flag, the bytes
 * on disk and the message boxes caught by the fixture's sink. A list needs CreateFile or OpenFile
 * before it can load or save, and it holds that file while it lives, so tests end one list's scope
 * before another opens the same path.
 */
#include "editor/label_type_list.h"

#include "host/input.h"
#include "host/resources.h"
#include "host/ui_sink.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <limits>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using zendrel::test::MakeTempFolder;
using zendrel::test::ReadFile;
using zendrel::test::WriteFile;

constexpr size_t kHeaderSize = 12;
// A record is a 32-bit length followed by 313 bytes of payload. After the 12 bytes of header,
// three records therefore end at 12 + 3 * 317 = 963.
constexpr size_t kRecordSize = 317;

// Gives the stored form of a number, low byte first whatever the machine's own order: 10 becomes
// 0A 00 00 00. Going through unsigned lets a negative count be written too, -1 as four FF bytes.
std::string Le32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = char(uint32_t(v) >> (8 * i));
    return s;
}

// Margins, unit and the other fields not set here keep the constructor's defaults. The texts are
// copied unchecked, so item must stay below 16 characters and name below 129.
CLabelType Make(const char* item, const char* name, double width) {
    CLabelType t;
    std::strcpy(t.itemNumber, item);
    std::strcpy(t.category, "Custom");
    std::strcpy(t.name, name);
    std::strcpy(t.type, "Label");
    t.width = width;
    t.height = 1;
    t.across = 1;
    t.down = 1;
    return t;
}

// The size is passed along because the catalogue contains zero bytes, at which a plain C string
// would end.
std::string BuiltIn() {
    QByteArray bytes = host::LoadCustomResource(kBuiltInListType, kBuiltInListId);
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// GoogleTest builds a new fixture for each test, so a test starts with no recorded boxes. Tests
// read ui.boxes both for the text shown and to prove that nothing was shown.
class LabelTypeListTest : public ::testing::Test {
protected:
    void SetUp() override { folder = QFile::encodeName(MakeTempFolder()).toStdString() + "/"; }
    PathRecord Rec(const std::string& name) {
        PathRecord r;
        EXPECT_EQ(PathFromString((folder + name).c_str(), &r), 0);
        return r;
    }
    PathRecord Put(const std::string& name, const std::string& bytes) {
        WriteFile(QFile::decodeName((folder + name).c_str()), bytes);
        return Rec(name);
    }
    std::string Contents(const std::string& name) {
        return ReadFile(QFile::decodeName((folder + name).c_str()));
    }
    bool Exists(const std::string& name) { return QFile::exists(QFile::decodeName((folder + name).c_str())); }
    // A list holding the built-in catalogue, its file open.
    void LoadBuiltIn(CLabelTypeList& list, const std::string& name = "BVLabels.dat") {
        // A failed ASSERT ends this helper but not the calling test. The file stays open in the
        // list afterwards, so callers can save straight away.
        ASSERT_EQ(list.OpenFile(Put(name, BuiltIn())), 0);
        ASSERT_EQ(list.LoadFile(), 0);
        ASSERT_EQ(list.GetCount(), 839);
    }
    static std::vector<std::string> Items(const CLabelTypeList& list) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list.GetCount(); ++i)
            out.emplace_back(list.ItemAt(i)->itemNumber);
        return out;
    }

    std::string folder;
    host::RecordingUiSink ui;
};

TEST_F(LabelTypeListTest, AddReplaceRemoveKeepOrderAndSetModified) {
    CLabelTypeList list;
    EXPECT_FALSE(list.IsModified());
    EXPECT_EQ(list.ItemAt(0), nullptr);
    ASSERT_EQ(list.Add(Make("A1", "One", 1.0)), 0);
    EXPECT_TRUE(list.IsModified());
    list.Add(Make("B2", "Two", 2.0));
    list.Add(Make("A1", "One", 1.0));
    list.Add(Make("C3", "Three", 3.0));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"A1", "B2", "A1", "C3"}));

    // The first equal record goes; a near twin does not count.
    CLabelType one = Make("A1", "One", 1.0);
    EXPECT_EQ(list.Remove(&one), 0);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"B2", "A1", "C3"}));
    // Differs from the stored C3 in width alone, 3.5 against 3.0. Remove compares the whole
    // record, not the item number, so it answers 1 for not found.
    CLabelType other = Make("C3", "Three", 3.5);
    EXPECT_EQ(list.Remove(&other), 1);
    EXPECT_EQ(list.Remove(nullptr), 1);
    EXPECT_EQ(list.GetCount(), 3);

    // With three records the valid positions are 0 to 2; position 3, one past the end, is refused
    // and does not append.
    EXPECT_EQ(list.Replace(2, other), 0);
    EXPECT_EQ(list.ItemAt(2)->width, 3.5);
    EXPECT_EQ(list.Replace(3, other), -1);
    EXPECT_EQ(list.Replace(-1, other), -1);

    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
    list.Add(one);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"A1"}));
}

TEST_F(LabelTypeListTest, FindByItemNumberAndDisplayName) {
    CLabelTypeList list;
    LoadBuiltIn(list);
    const int32_t i5160 = list.FindByItemNumber("5160");
    ASSERT_GE(i5160, 0);
    EXPECT_STREQ(list.ItemAt(i5160)->name, "Address");
    EXPECT_EQ(list.FindByItemNumber("5160 "), -1);
    EXPECT_EQ(list.FindByItemNumber("5160"), i5160);
    EXPECT_EQ(list.FindByItemNumber("j40063"), -1);
    EXPECT_EQ(list.FindByItemNumber("J40063"), 0);
    EXPECT_EQ(list.FindByItemNumber(nullptr), -1);

    EXPECT_EQ(list.FindByDisplayName("5160  Address"), i5160);
    // The record's display name is sought inside the given text, not the other way round, so words
    // around it do no harm. Its two blanks must be there.
    EXPECT_EQ(list.FindByDisplayName("chosen: 5160  Address, 30 a sheet"), i5160);
    EXPECT_EQ(list.FindByDisplayName("5160 Address"), -1);
    // "8160" is listed twice under the same display name: the first wins.
    const int32_t first8160 = list.FindByItemNumber("8160");
    // Looks for a later record with the same number. Unless the catalogue really holds a
    // duplicate, the check that the first one wins would prove nothing.
    int32_t second8160 = -1;
    for (int32_t i = first8160 + 1; i < list.GetCount(); ++i) {
        if (std::strcmp(list.ItemAt(i)->itemNumber, "8160") == 0)
            second8160 = i;
    }
    ASSERT_GT(second8160, first8160);
    EXPECT_EQ(list.FindByDisplayName("8160  Address"), first8160);
    EXPECT_EQ(list.FindByDisplayName(nullptr), -1);
}

TEST_F(LabelTypeListTest, SaveAndLoadRoundTrip) {
    CLabelType odd = Make("X-9", "Odd", 4.25);
    // Lies behind the terminator of "Odd". Equals compares the whole text array, so this byte too
    // must reach the file and come back.
    odd.name[100] = 'z';
    odd.recent = 1;
    odd.unit = UnitCentimeters;
    {
        CLabelTypeList list;
        ASSERT_EQ(list.CreateFile(Rec("BVLabels.dat")), 0);
        for (const CLabelType& t : {Make("A1", "One", 1.0), odd, Make("A1", "One", 1.0)})
            list.Add(t);
        EXPECT_EQ(list.SaveFile(), 0);
        EXPECT_FALSE(list.IsModified());
        const std::string bytes = Contents("BVLabels.dat");
        ASSERT_EQ(bytes.size(), kHeaderSize + 3 * kRecordSize);
        EXPECT_EQ(bytes.substr(0, 12), std::string("tdVB") + Le32(10) + Le32(3));
        // The new contents are first written under the name with .new added, which must be gone
        // after a successful save.
        EXPECT_FALSE(Exists("BVLabels.dat.new"));

        // The saved file stays held by the list.
        CDataFile other(Rec("BVLabels.dat"));
        EXPECT_EQ(other.Open(FileAccessRead), 32);

        // Nothing changed: nothing is written.
        EXPECT_EQ(list.SaveFile(), 0);
    }
    CLabelTypeList back;
    ASSERT_EQ(back.OpenFile(Rec("BVLabels.dat")), 0);
    EXPECT_EQ(back.LoadFile(), 0);
    // A completed load leaves the flag set, whereas a load refused at the header leaves it clear.
    EXPECT_TRUE(back.IsModified());
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_TRUE(back.ItemAt(0)->Equals(Make("A1", "One", 1.0)));
    EXPECT_TRUE(back.ItemAt(1)->Equals(odd));
    EXPECT_TRUE(back.ItemAt(2)->Equals(Make("A1", "One", 1.0)));
    EXPECT_TRUE(ui.boxes.empty());
}

// With one of 839 records removed the file must shrink from 265975 to 265658 bytes; a leftover
// tail of the longer file would show in its size.
TEST_F(LabelTypeListTest, ShrunkListSavesShorterAndLoadsBack) {
    CLabelType last;
    {
        CLabelTypeList list;
        LoadBuiltIn(list);
        last = *list.ItemAt(838);
        CLabelType gone = *list.ItemAt(5);
        ASSERT_EQ(list.Remove(&gone), 0);
        ASSERT_EQ(list.SaveFile(), 0);
        EXPECT_EQ(Contents("BVLabels.dat").size(), kHeaderSize + 838 * kRecordSize);

        // A change after the save goes to the new file.
        list.Replace(0, last);
        // The list must by now hold the file the first save put in place. A write to the replaced
        // one would be missing from the reload below.
        ASSERT_EQ(list.SaveFile(), 0);
    }
    CLabelTypeList back;
    ASSERT_EQ(back.OpenFile(Rec("BVLabels.dat")), 0);
    ASSERT_EQ(back.LoadFile(), 0);
    EXPECT_EQ(back.GetCount(), 838);
    EXPECT_TRUE(back.ItemAt(0)->Equals(last));
    EXPECT_TRUE(back.ItemAt(837)->Equals(last));
}

TEST_F(LabelTypeListTest, SaveThatCannotStartLeavesEverything) {
    CLabelTypeList list;
    LoadBuiltIn(list);
    list.Add(Make("N1", "New", 1.0));
    // The name the new file is written under is taken by a folder.
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName((folder + "BVLabels.dat.new").c_str())));
    // The failure comes before the old file is touched, so the catalogue on disk stays complete
    // and the list still counts as modified.
    EXPECT_EQ(list.SaveFile(), 5);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "Access is denied. [5]");
    EXPECT_TRUE(list.IsModified());
    EXPECT_EQ(Contents("BVLabels.dat"), BuiltIn());
}

TEST_F(LabelTypeListTest, SaveFailingMidwayKeepsTheOldFileAndTheModifiedFlag) {
    CLabelTypeList list;
    ASSERT_EQ(list.CreateFile(Rec("BVLabels.dat")), 0);
    for (int i = 0; i < 3; ++i)
        list.Add(Make("A1", "One", 1.0 + i));
    ASSERT_EQ(list.SaveFile(), 0);
    const std::string saved = Contents("BVLabels.dat");
    for (int i = 0; i < 5; ++i)
        list.Add(Make("B2", "Two", 2.0 + i));

    // Files may not grow past the fifth record: the sixth write fails.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error that SaveFile can report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 12 + 5 * 317 + 100 = 1697 bytes, which leaves the sixth record 100 of its 317 bytes. The
    // hard limit is not lowered, so the soft one can be raised again afterwards.
    small.rlim_cur = kHeaderSize + 5 * kRecordSize + 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Kept in a variable so that limit and handler are restored before the first check; other
    // files this process writes would otherwise be cut off too.
    const int32_t result = list.SaveFile();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, 39);
    EXPECT_TRUE(list.IsModified());
    EXPECT_EQ(Contents("BVLabels.dat"), saved);
    EXPECT_FALSE(Exists("BVLabels.dat.new"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "Disk is full. [39]");

    // Once the disk takes it, the same list saves whole.
    EXPECT_EQ(list.SaveFile(), 0);
    EXPECT_EQ(Contents("BVLabels.dat").size(), kHeaderSize + 8 * kRecordSize);
}

// A header that does not fit is refused without a message box, unlike a damaged record. Where a
// record follows the header it is a sound one, so the header alone decides the result.
TEST_F(LabelTypeListTest, WrongMagicOrVersionIsRefusedWithFive) {
    const std::string record = BuiltIn().substr(kHeaderSize, kRecordSize);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"version 11", "tdVB" + Le32(11) + Le32(1) + record},
        {"version 9", "tdVB" + Le32(9) + Le32(1) + record},
        {"other magic", "BVdt" + Le32(10) + Le32(1) + record},
        {"empty file", ""},
        {"header cut short", "tdVB" + Le32(10).substr(0, 2)},
        {"negative count", "tdVB" + Le32(10) + Le32(-1) + record},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLabelTypeList list;
        ASSERT_EQ(list.OpenFile(Put("bad.dat", c.bytes)), 0);
        EXPECT_EQ(list.LoadFile(), 5);
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_FALSE(list.IsModified());
    }
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(LabelTypeListTest, LoadStopsAtABadRecordKeepingThoseBefore) {
    const std::string builtIn = BuiltIn();
    const std::string two = builtIn.substr(kHeaderSize, 2 * kRecordSize);
    struct Case {
        const char* what;
        std::string bytes;
        int32_t result;
        const char* message;
    };
    // The first case promises three records but ends after two, so reading runs out of data. In
    // the second the 312 announced bytes are all present, and the length itself is refused because
    // it is not 313.
    const Case cases[] = {
        {"count beyond the records", "tdVB" + Le32(10) + Le32(3) + two, 38, "End of file. [38]"},
        {"record of another length", "tdVB" + Le32(10) + Le32(3) + two + Le32(312) + std::string(312, 'x'),
         13, "System I/O error. [13]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.boxes.clear();
        CLabelTypeList list;
        ASSERT_EQ(list.OpenFile(Put("cut.dat", c.bytes)), 0);
        EXPECT_EQ(list.LoadFile(), c.result);
        EXPECT_EQ(Items(list), (std::vector<std::string>{"J40063", "3274.1"}));
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].request.text, c.message);
    }
}

// Measures and counts no sheet can have stop the load as a damaged record
// does: the sheet geometry is computed from them in 16-bit fields.
TEST_F(LabelTypeListTest, LoadRefusesTypesWhoseMeasuresDoNotFit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        // The cases receive NaN and infinity as arguments because a lambda converts to a plain
        // function pointer only if it captures nothing.
        void (*spoil)(CLabelType&, double, double);
    } cases[] = {
        {"negative width", [](CLabelType& t, double, double) { t.width = -6e8; }},
        {"zero width", [](CLabelType& t, double, double) { t.width = 0; }},
        {"huge height", [](CLabelType& t, double, double) { t.height = 62966; }},
        {"NaN width", [](CLabelType& t, double n, double) { t.width = n; }},
        {"infinite margin", [](CLabelType& t, double, double i) { t.leftMargin = -i; }},
        {"NaN gap", [](CLabelType& t, double n, double) { t.horizontalGap = n; }},
        {"infinite corner", [](CLabelType& t, double, double i) { t.cornerRadius = i; }},
        {"huge corner", [](CLabelType& t, double, double) { t.cornerRadius = 1e166; }},
        {"huge across", [](CLabelType& t, double, double) { t.across = 1207959040; }},
        {"zero across", [](CLabelType& t, double, double) { t.across = 0; }},
        {"negative down", [](CLabelType& t, double, double) { t.down = -1; }},
        {"unknown unit", [](CLabelType& t, double, double) { t.unit = 77; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLabelType bad = Make("B2", "Bad", 2.0);
        c.spoil(bad, nan, inf);
        {
            CLabelTypeList list;
            ASSERT_EQ(list.CreateFile(Rec("spoilt.dat")), 0);
            list.Add(Make("A1", "One", 1.0));
            list.Add(bad);
            list.Add(Make("C3", "Three", 3.0));
            // Saving accepts such a record; the check belongs to loading. Since C3 follows the bad
            // record, the reload also shows that nothing after it is read.
            ASSERT_EQ(list.SaveFile(), 0);
        }
        ui.boxes.clear();
        CLabelTypeList back;
        ASSERT_EQ(back.OpenFile(Rec("spoilt.dat")), 0);
        EXPECT_EQ(back.LoadFile(), 13);
        EXPECT_EQ(Items(back), std::vector<std::string>{"A1"});
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].request.text, "System I/O error. [13]");
    }
}

// A list reached through a symbolic link is saved into the file the link
// names; the link stays.
TEST_F(LabelTypeListTest, ASaveThroughALinkUpdatesItsTargetAndKeepsTheLink) {
    const std::string elsewhere = QFile::encodeName(MakeTempFolder()).toStdString() + "/real.dat";
    {
        CLabelTypeList list;
        PathRecord real;
        ASSERT_EQ(PathFromString(elsewhere.c_str(), &real), 0);
        ASSERT_EQ(list.CreateFile(real), 0);
        list.Add(Make("A1", "One", 1.0));
        ASSERT_EQ(list.SaveFile(), 0);
    }
    const QString link = QFile::decodeName((folder + "BVLabels.dat").c_str());
    ASSERT_TRUE(QFile::link(QFile::decodeName(elsewhere.c_str()), link));
    {
        CLabelTypeList list;
        ASSERT_EQ(list.OpenFile(Rec("BVLabels.dat")), 0);
        ASSERT_EQ(list.LoadFile(), 0);
        list.Add(Make("B2", "Two", 2.0));
        ASSERT_EQ(list.SaveFile(), 0);
    }
    // Renaming the new file onto the link's own path would leave a plain file there, and the real
    // file would lack B2.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(Exists("BVLabels.dat.new"));
    CLabelTypeList back;
    PathRecord real;
    ASSERT_EQ(PathFromString(elsewhere.c_str(), &real), 0);
    ASSERT_EQ(back.OpenFile(real), 0);
    ASSERT_EQ(back.LoadFile(), 0);
    EXPECT_EQ(Items(back), (std::vector<std::string>{"A1", "B2"}));
}

// 1 stands for a list without a file. A failed OpenFile leaves the list in that state, so LoadFile
// answers 1 again.
TEST_F(LabelTypeListTest, FileOperationsNeedAnOpenFile) {
    CLabelTypeList list;
    EXPECT_EQ(list.LoadFile(), 1);
    EXPECT_EQ(list.SaveFile(), 1);
    EXPECT_EQ(list.WriteBuiltInList(), 1);
    EXPECT_EQ(list.OpenFile(Rec("missing.dat")), 2);
    EXPECT_EQ(list.LoadFile(), 1);
}

// Works in the data folder named by the environment, not in the fixture's folder, so the test
// removes the file itself at the end.
TEST_F(LabelTypeListTest, WriteBuiltInListWritesTheCatalogueOrWithShiftAnEmptyList) {
    const QString dataFolder = QFile::decodeName(qgetenv("ZENDREL_DATA_DIR"));
    const std::string listPath = QFile::encodeName(dataFolder).toStdString() + "/" + kLabelTypeFileName;
    PathRecord path;
    ASSERT_EQ(PathFromString(listPath.c_str(), &path), 0);
    host::ScriptedInput input;
    {
        CLabelTypeList list;
        ASSERT_EQ(list.CreateFile(path), 0);
        EXPECT_EQ(list.WriteBuiltInList(), 0);
    }
    EXPECT_EQ(ReadFile(QFile::decodeName(listPath.c_str())), BuiltIn());
    {
        CLabelTypeList list;
        ASSERT_EQ(list.OpenFile(path), 0);
        // With the key down the catalogue written before is replaced by a bare 12-byte header with
        // a count of 0, which loads as an empty list, not as an error.
        input.setKey(host::vk::Shift, true);
        EXPECT_EQ(list.WriteBuiltInList(), 0);
        EXPECT_EQ(list.LoadFile(), 0);
        EXPECT_EQ(list.GetCount(), 0);
    }
    EXPECT_EQ(ReadFile(QFile::decodeName(listPath.c_str())), "tdVB" + Le32(10) + Le32(0));
    QFile::remove(QFile::decodeName(listPath.c_str()));
}

// The columns after the four texts are height, width, corner radius, across, down, top margin,
// left margin, horizontal pitch and vertical pitch. Height stands before width, and gaps are not
// in the text.
TEST_F(LabelTypeListTest, ImportTextComputesGapsFromPitches) {
    const std::string text =
        "5160\tAddress Labels\tAddress\tLabel\t1.0\t2.625\t0.0\t3\t10\t0.5\t0.188\t2.75\t1.0\n"
        "\n"
        "T-1\tTabs\t\"Quoted, Name\"\tIndex\t2.5\t1.5\t0.125\t1\t4\t0.25\t0.5\t1.5\t3.0\r\n"
        "L" +
        std::string(20, '9') + "\t" + std::string(80, 'c') + "\t" + std::string(150, 'n') +
        "\tTransparency plus\t1\t1\t0\t1\t1\t0\t0\t1\t1\n"
        // A name of one quote mark is an empty name.
        "Q\tC\t\"\tLabel\t1\t1\t0\t1\t1\t0\t0\t1\t1";
    CLabelTypeList list;
    list.Add(Make("A1", "One", 1.0));
    ASSERT_EQ(list.ImportText(Put("types.txt", text)), 0);
    ASSERT_EQ(list.GetCount(), 5);
    EXPECT_STREQ(list.ItemAt(4)->name, "");

    const CLabelType& a = *list.ItemAt(1);
    EXPECT_STREQ(a.itemNumber, "5160");
    EXPECT_STREQ(a.category, "Address Labels");
    EXPECT_STREQ(a.name, "Address");
    EXPECT_STREQ(a.type, "Label");
    EXPECT_EQ(a.height, 1.0);
    EXPECT_EQ(a.width, 2.625);
    EXPECT_EQ(a.cornerRadius, 0.0);
    EXPECT_EQ(a.across, 3);
    EXPECT_EQ(a.down, 10);
    EXPECT_EQ(a.topMargin, 0.5);
    EXPECT_EQ(a.leftMargin, 0.188);
    EXPECT_EQ(a.horizontalPitch, 2.75);
    EXPECT_EQ(a.verticalPitch, 1.0);
    // A gap is pitch less size: 2.75 - 2.625 = 0.125 across and 1.0 - 1.0 = 0 down.
    EXPECT_EQ(a.horizontalGap, 0.125);
    EXPECT_EQ(a.verticalGap, 0.0);
    EXPECT_EQ(a.unit, UnitInches);
    EXPECT_EQ(a.recent, 0);

    const CLabelType& b = *list.ItemAt(2);
    EXPECT_STREQ(b.name, "Quoted, Name");
    EXPECT_EQ(b.cornerRadius, 0.125);
    EXPECT_EQ(b.horizontalGap, 0.0);
    EXPECT_EQ(b.verticalGap, 0.5);

    const CLabelType& c = *list.ItemAt(3);
    // Long texts are cut to the field size less the terminator, not refused: 21 characters become
    // 15, 80 become 63, 150 become 128 and 17 become 15.
    EXPECT_EQ(std::string(c.itemNumber), "L" + std::string(14, '9'));
    EXPECT_EQ(std::string(c.category), std::string(63, 'c'));
    EXPECT_EQ(std::string(c.name), std::string(128, 'n'));
    EXPECT_EQ(std::string(c.type), "Transparency pl");
    EXPECT_TRUE(list.IsModified());
}

TEST_F(LabelTypeListTest, ImportRefusesAFileWithAnUnusableLine) {
    const std::string good =
        "5160\tAddress Labels\tAddress\tLabel\t1.0\t2.625\t0.0\t3\t10\t0.5\t0.188\t2.75\t1.0\n";
    // At 72 points to the inch, 456 inches are 32832 points, above the 16-bit limit of 32767, and
    // 0.01 inch is 0.72 point. The first line repeats 456 as its pitch, which keeps its gap at 0
    // and leaves the width as the one fault.
    const char* bad[] = {
        "W\tC\tN\tLabel\t1.0\t456\t0\t1\t1\t0\t0\t456\t1.0",  // wider than the point fields hold
        "H\tC\tN\tLabel\t0.01\t2\t0\t1\t1\t0\t0\t2\t1.0",     // rounds to no point
        "M\tC\tN\tLabel\t1.0\t2\t0\t1\t1\t500\t0\t2\t1.0",    // top margin out of range
        "G\tC\tN\tLabel\t1.0\t2\t0\t1\t2\t0\t0\t2\t500",      // vertical gap out of range
        "A\tC\tN\tLabel\t1.0\t2\t0\t0\t1\t0\t0\t2\t1.0",      // no columns
        "X\tC\tN\tLabel\t1.0\tabc\t0\t1\t1\t0\t0\t2\t1.0",    // not a number
        "E\tC\tN\tLabel\t1.0\t\t0\t1\t1\t0\t0\t2\t1.0",       // empty number
        "F\tC\tN\tLabel\t1.0\t2\t0\t1.5\t1\t0\t0\t2\t1.0",    // fractional count
        "S\tC\tN\tLabel\t1.0\t2\t0\t1\t1\t0\t0\t2",           // twelve columns
        "I\tC\tN\tLabel\t1.0\tinf\t0\t1\t1\t0\t0\t2\t1.0",    // infinite
        "R\tC\tN\tLabel\t1.0\t2\t1e166\t1\t1\t0\t0\t2\t1.0",  // corner radius beyond any point field
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        CLabelTypeList list;
        // The bad line stands between two good ones. An import takes the whole file or nothing, so
        // the good line before it must not reach the list either.
        EXPECT_EQ(list.ImportText(Put("bad.txt", good + line + "\n" + good)), 13);
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_FALSE(list.IsModified());
    }
    CLabelTypeList list;
    EXPECT_EQ(list.ImportText(Rec("none.txt")), 2);
    // Blanks around numbers and a plus sign are read as numbers.
    EXPECT_EQ(list.ImportText(Put("blanks.txt", "B\tC\tN\tLabel\t 1.0\t+2 \t0\t 3\t1\t0\t0\t2\t1.0")), 0);
    ASSERT_EQ(list.GetCount(), 1);
    // Tabs separate the columns, so blanks stay with their number: "+2 " is read as 2 and " 3" as
    // 3.
    EXPECT_EQ(list.ItemAt(0)->width, 2.0);
    EXPECT_EQ(list.ItemAt(0)->across, 3);
}

}  // namespace
