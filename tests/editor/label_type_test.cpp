/*
 * Pins down a single label type: its defaults, its byte layout, unit conversion, comparison, name
 * handling and the range its measures must keep, and then its record in a file. Most tests start
 * from Sample, change one thing and look at the outcome. The file tests build records by hand from
 * EncodePayload and a length prefix, so Load is checked against known bytes and not just against
 * Save. A refused record must leave the target at its defaults and show one message box.
 */
#include "editor/label_type.h"

#include "host/ui_sink.h"
#include "platform/data_file.h"
#include "support/test_environment.h"

#include <QFile>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using zendrel::test::MakeTempFolder;
using zendrel::test::ReadFile;
using zendrel::test::WriteFile;

std::string Le32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = char(uint32_t(v) >> (8 * i));
    return s;
}

// Takes the bits of the double as an integer and writes them low byte first, so the result does
// not depend on the machine. 1.0 has the bits 3FF0000000000000 and becomes six zero bytes, F0, 3F.
std::string Le64(double d) {
    auto v = std::bit_cast<uint64_t>(d);
    std::string s(8, '\0');
    for (int i = 0; i < 8; ++i)
        s[i] = char(v >> (8 * i));
    return s;
}

// Pads a text with zero bytes to its field size, the form in which a cleared text field is stored.
// A longer text would be cut without a terminator.
std::string Field(const char* text, size_t size) {
    std::string s(text);
    s.resize(size, '\0');
    return s;
}

// Clear comes first so that the bytes behind the terminators are zero. Payload and Equals cover
// whole arrays, and leftovers there would upset the comparisons. Nearly every field gets a value
// other than zero, so a field left out is noticed.
CLabelType Sample() {
    CLabelType t;
    t.Clear();
    std::strcpy(t.itemNumber, "5160");
    t.itemNumber[10] = 'x';  // a byte after the terminator travels too
    std::strcpy(t.category, "Address Labels");
    std::strcpy(t.name, "Address");
    std::strcpy(t.type, "Label");
    t.width = 2.625;
    t.height = 1.0;
    t.topMargin = 0.5;
    t.leftMargin = 0.188;
    t.verticalGap = 0.0;
    t.horizontalGap = 0.125;
    t.verticalPitch = 1.0;
    t.horizontalPitch = 2.75;
    t.cornerRadius = 0.0625;
    t.across = 3;
    t.down = 10;
    t.unit = UnitInches;
    t.recent = 1;
    return t;
}

class LabelTypeFileTest : public ::testing::Test {
protected:
    void SetUp() override { folder = QFile::encodeName(MakeTempFolder()).toStdString() + "/"; }
    PathRecord Rec(const std::string& name) {
        PathRecord r;
        EXPECT_EQ(PathFromString((folder + name).c_str(), &r), 0);
        return r;
    }
    PathRecord Make(const std::string& name, const std::string& bytes) {
        WriteFile(QFile::decodeName((folder + name).c_str()), bytes);
        return Rec(name);
    }
    std::string Contents(const std::string& name) {
        return ReadFile(QFile::decodeName((folder + name).c_str()));
    }
    // Gives an empty text when there is no such box, so a missing message shows as a failed
    // comparison and not as a read past the end.
    std::string BoxText(size_t i) const {
        return i < ui.boxes.size() ? ui.boxes[i].request.text : std::string();
    }

    std::string folder;
    host::RecordingUiSink ui;
};

TEST(LabelTypeTest, DefaultsAndClear) {
    CLabelType t;
    EXPECT_EQ(t.itemNumber[0], '\0');
    EXPECT_EQ(t.width, 2.0);
    EXPECT_EQ(t.height, 3.5);
    EXPECT_EQ(t.topMargin, 0.5);
    EXPECT_EQ(t.leftMargin, 0.75);
    EXPECT_EQ(t.verticalGap, 0.0);
    EXPECT_EQ(t.horizontalGap, 0.0);
    EXPECT_EQ(t.verticalPitch, 3.5);
    EXPECT_EQ(t.horizontalPitch, 2.0);
    EXPECT_EQ(t.cornerRadius, 0.0);
    EXPECT_EQ(t.across, 2);
    EXPECT_EQ(t.down, 5);
    EXPECT_EQ(t.unit, UnitInches);
    EXPECT_EQ(t.recent, 0);

    // Starts from a filled record because a new one would hide fields that Clear misses. Zeroing
    // also changes the unit: 0 is UnitPoints, while a new record is in inches.
    CLabelType s = Sample();
    s.Clear();
    unsigned char payload[kLabelTypePayloadSize];
    s.EncodePayload(payload);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(payload), sizeof payload),
              std::string(kLabelTypePayloadSize, '\0'));
    EXPECT_EQ(s.unit, UnitPoints);
}

TEST(LabelTypeTest, PayloadLayoutFieldByField) {
    unsigned char payload[kLabelTypePayloadSize];
    // Fills the buffer with a value other than zero, so a padding byte that EncodePayload failed
    // to write would not pass for a zero.
    std::memset(payload, 0xEE, sizeof payload);
    Sample().EncodePayload(payload);
    const std::string bytes(reinterpret_cast<const char*>(payload), sizeof payload);

    std::string item = Field("5160", 16);
    item[10] = 'x';
    struct Expected {
        size_t offset;
        std::string bytes;
    };
    const std::vector<Expected> fields = {
        {0, item},
        {16, Field("Address Labels", 64)},
        {80, Field("Address", 129)},
        {209, Field("Label", 16)},
        {225, Le64(2.625)},
        {233, Le64(1.0)},
        {241, Le64(0.5)},
        {249, Le64(0.188)},
        {257, Le64(0.0)},
        {265, Le64(0.125)},
        {273, Le64(1.0)},
        {281, Le64(2.75)},
        {289, Le64(0.0625)},
        {297, Le32(3)},
        {301, Le32(10)},
        {305, Le32(1)},
        {309, Le32(1)},
    };
    // Holds where the next field must begin, which proves that there are no holes: 0 + 16 = 16, 16
    // + 64 = 80, 80 + 129 = 209, and so on to 313. The doubles start at the odd offset 225, so the
    // payload has none of the alignment padding a struct in memory may have.
    size_t next = 0;
    for (const Expected& f : fields) {
        SCOPED_TRACE(f.offset);
        EXPECT_EQ(f.offset, next);
        EXPECT_EQ(bytes.substr(f.offset, f.bytes.size()), f.bytes);
        next = f.offset + f.bytes.size();
    }
    EXPECT_EQ(next, size_t(kLabelTypePayloadSize));

    CLabelType back;
    back.DecodePayload(payload);
    EXPECT_TRUE(back.Equals(Sample()));
}

TEST(LabelTypeTest, UnitTable) {
    const char* names[] = {"Points", "Inches", "Centimeters", "Picas"};
    const char* shortNames[] = {"Point", "Inch", "Cm", "Pica"};
    const float points[] = {1.0f, 72.0f, 72.0f / 2.54f, 12.0f};
    // The unit number is the position in the table, and it is stored in files, so the order of the
    // rows must not change.
    for (int32_t u = 0; u < kUnitCount; ++u) {
        ASSERT_NE(FindUnitInfo(u), nullptr);
        EXPECT_STREQ(FindUnitInfo(u)->name, names[u]);
        EXPECT_STREQ(FindUnitInfo(u)->shortName, shortNames[u]);
        EXPECT_EQ(FindUnitInfo(u)->pointsPerUnit, points[u]);
    }
    EXPECT_EQ(FindUnitInfo(-1), nullptr);
    EXPECT_EQ(FindUnitInfo(4), nullptr);
}

TEST(LabelTypeTest, ConvertMeasureBetweenUnits) {
    const double cm = double(72.0f / 2.54f);
    struct Case {
        int32_t from;
        int32_t to;
        double value;
        double expected;
    };
    // A conversion multiplies by the points of the source unit and divides by those of the target:
    // 1.5 inches are 1.5 * 72 = 108 points, and 108 / 12 = 9 picas.
    const Case cases[] = {
        {UnitInches, UnitPoints, 2.0, 144.0},
        {UnitPoints, UnitInches, 252.0, 3.5},
        {UnitPicas, UnitPoints, 3.0, 36.0},
        {UnitInches, UnitPicas, 1.5, 9.0},
        {UnitPicas, UnitInches, 6.0, 1.0},
        {UnitCentimeters, UnitPoints, 1.0, cm},
        {UnitPoints, UnitCentimeters, cm, 1.0},
        {UnitCentimeters, UnitInches, 2.54, 2.54 * cm / 72.0},
        {UnitInches, UnitCentimeters, 1.0, 72.0 / cm},
        {UnitPicas, UnitPicas, 7.25, 7.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " " << c.value);
        EXPECT_DOUBLE_EQ(ConvertMeasure(c.value, c.from, c.to), c.expected);
    }
    // The centimetre is the table's float, not the exact 72 / 2.54.
    EXPECT_NEAR(ConvertMeasure(2.54, UnitCentimeters, UnitInches), 1.0, 1e-6);
}

TEST(LabelTypeTest, ConvertUnitsConvertsAllNineMeasures) {
    CLabelType t;
    t.ConvertUnits(UnitPoints);
    EXPECT_EQ(t.unit, UnitPoints);
    EXPECT_EQ(t.width, 144.0);
    EXPECT_EQ(t.height, 252.0);
    EXPECT_EQ(t.topMargin, 36.0);
    EXPECT_EQ(t.leftMargin, 54.0);
    EXPECT_EQ(t.verticalPitch, 252.0);
    EXPECT_EQ(t.horizontalPitch, 144.0);
    // Multiplying these defaults by 72 and dividing again is exact in binary, so the way back can
    // be checked with Equals, which allows no rounding.
    t.ConvertUnits(UnitInches);
    EXPECT_TRUE(t.Equals(CLabelType()));

    CLabelType s = Sample();
    s.ConvertUnits(UnitPicas);
    const double measures[] = {s.width,         s.height,          s.topMargin,
                               s.leftMargin,    s.verticalGap,     s.horizontalGap,
                               s.verticalPitch, s.horizontalPitch, s.cornerRadius};
    const double inches[] = {2.625, 1.0, 0.5, 0.188, 0.0, 0.125, 1.0, 2.75, 0.0625};
    // An inch is 72 / 12 = 6 picas. Sample has a corner radius and a horizontal gap, which are
    // zero in the defaults used above.
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(measures[i], inches[i] * 6.0) << i;
    EXPECT_EQ(s.across, 3);

    CLabelType c;
    // Setting the field directly converts nothing; it just declares that the 2.0 below is in
    // centimetres.
    c.unit = UnitCentimeters;
    c.width = 2.0;
    c.ConvertUnits(UnitPoints);
    EXPECT_DOUBLE_EQ(c.width, 2.0 * double(72.0f / 2.54f));

    // An unknown unit number is not a table row to read.
    CLabelType u = Sample();
    u.ConvertUnits(7);
    EXPECT_TRUE(u.Equals(Sample()));
    // Here the source unit is the unknown one. The record must stay untouched, unit included, or
    // inches would end up labelled as points.
    u.unit = -3;
    u.ConvertUnits(UnitPoints);
    EXPECT_EQ(u.unit, -3);
    EXPECT_EQ(u.width, 2.625);
}

TEST(LabelTypeTest, EqualsComparesEveryField) {
    // Several changes hit bytes behind a terminator, such as itemNumber[12] and name[128], and
    // must count as differences. So must 1e-12 added to the width, because measures are compared
    // without tolerance.
    const std::vector<std::function<void(CLabelType&)>> changes = {
        [](CLabelType& t) { t.itemNumber[0] = '6'; }, [](CLabelType& t) { t.itemNumber[12] = 'y'; },
        [](CLabelType& t) { t.category[0] = 'a'; },   [](CLabelType& t) { t.name[128] = 'z'; },
        [](CLabelType& t) { t.type[15] = 'q'; },      [](CLabelType& t) { t.width += 1e-12; },
        [](CLabelType& t) { t.height = 2; },          [](CLabelType& t) { t.topMargin = 1; },
        [](CLabelType& t) { t.leftMargin = 1; },      [](CLabelType& t) { t.verticalGap = 1; },
        [](CLabelType& t) { t.horizontalGap = 1; },   [](CLabelType& t) { t.verticalPitch = 2; },
        [](CLabelType& t) { t.horizontalPitch = 2; }, [](CLabelType& t) { t.cornerRadius = 1; },
        [](CLabelType& t) { t.across = 4; },          [](CLabelType& t) { t.down = 4; },
        [](CLabelType& t) { t.unit = UnitPoints; },   [](CLabelType& t) { t.recent = 0; },
    };
    const CLabelType base = Sample();
    EXPECT_TRUE(base.Equals(Sample()));
    for (size_t i = 0; i < changes.size(); ++i) {
        CLabelType changed = Sample();
        changes[i](changed);
        EXPECT_FALSE(base.Equals(changed)) << i;
        EXPECT_FALSE(changed.Equals(base)) << i;
    }
    // The stored length is no part of the label type.
    CLabelType copy;
    // Set before the copy to a value no valid record has, to show that CopyFrom leaves the
    // target's own storedLength alone.
    copy.storedLength = 99;
    copy.CopyFrom(base);
    EXPECT_TRUE(copy.Equals(base));
    EXPECT_EQ(copy.storedLength, 99);
}

TEST(LabelTypeTest, DisplayNameIsItemTwoSpacesName) {
    CLabelType t = Sample();
    char buffer[256];
    FormatLabelTypeName(t, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "5160  Address");
    char small[8];
    // Eight bytes hold seven characters and the terminator, so the name is cut after its first
    // letter and the buffer is not overrun.
    FormatLabelTypeName(t, small, sizeof small);
    EXPECT_STREQ(small, "5160  A");
    t.itemNumber[0] = '\0';
    FormatLabelTypeName(t, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "  Address");
}

// The first word becomes the item number if a blank follows it and it contains a digit: "L7160-A"
// does, "AB-CD" does not. Otherwise the whole text is the name, which is why "5160" alone gives an
// empty number.
TEST(LabelTypeTest, ParseNumberAndName) {
    const std::string longItem = "1234567890123456789 Name";
    const std::string longName = "12 " + std::string(200, 'n');
    struct Case {
        std::string text;
        const char* item;
        std::string name;
    };
    const Case cases[] = {
        {"My Label", "", "My Label"},
        {"5160 Address", "5160", "Address"},
        {"5160 Return Address", "5160", "Return Address"},
        {"L7160-A Address", "L7160-A", "Address"},
        {"AB-CD Video Spine", "", "AB-CD Video Spine"},
        {"NoSpace42", "", "NoSpace42"},
        {"5160", "", "5160"},
        {"", "", ""},
        {longItem, "123456789012345", "Name"},
        {longName, "12", std::string(128, 'n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Sample has an 'x' at itemNumber[10], behind the terminator. A parse that wrote just the
        // new text and its terminator would leave it there.
        CLabelType t = Sample();
        const char* end = t.ParseNumberAndName(c.text.c_str());
        EXPECT_STREQ(t.itemNumber, c.item);
        EXPECT_EQ(std::string(t.name), c.name);
        // The returned pointer is one past the terminator of the whole input, even when number or
        // name was cut to fit its field.
        EXPECT_EQ(end, c.text.c_str() + c.text.size() + 1);
        // Only the two texts change, with nothing left behind them.
        EXPECT_EQ(std::string(t.itemNumber, sizeof t.itemNumber), Field(c.item, sizeof t.itemNumber));
        EXPECT_STREQ(t.category, "Address Labels");
        EXPECT_EQ(t.width, 2.625);
    }
}

// Measures are judged in points, where the size must reach 1 and stay below 32768. 455.1 inches
// are 32767.2 points and fit, 455.12 are 32768.64 and do not; 0.014 inch is 1.008 points, 0.013 is
// 0.936. Margins may be negative, as -0.5 inch shows, but sizes may not.
TEST(LabelTypeTest, MeasuresFitTheEditorsPointFields) {
    struct Case {
        const char* what;
        std::function<void(CLabelType&)> change;
        bool fits;
    };
    const Case cases[] = {
        {"sample", [](CLabelType&) {}, true},
        {"455 inches wide", [](CLabelType& t) { t.width = 455.0; }, true},
        {"455.1 inches wide", [](CLabelType& t) { t.width = 455.1; }, true},
        {"455.12 inches wide", [](CLabelType& t) { t.width = 455.12; }, false},
        {"500 inches high", [](CLabelType& t) { t.height = 500.0; }, false},
        {"just over a point wide", [](CLabelType& t) { t.width = 0.014; }, true},
        {"under a point wide", [](CLabelType& t) { t.width = 0.01; }, false},
        {"under a point high", [](CLabelType& t) { t.height = 0.013; }, false},
        {"zero wide", [](CLabelType& t) { t.width = 0; }, false},
        {"negative high", [](CLabelType& t) { t.height = -1; }, false},
        {"margin beyond the sheet", [](CLabelType& t) { t.topMargin = 456.0; }, false},
        {"negative margin", [](CLabelType& t) { t.leftMargin = -0.5; }, true},
        {"gap beyond", [](CLabelType& t) { t.horizontalGap = 460.0; }, false},
        {"gap far below", [](CLabelType& t) { t.verticalGap = -456.0; }, false},
        {"not a number", [](CLabelType& t) { t.width = std::nan(""); }, false},
        {"infinite pitch", [](CLabelType& t) { t.verticalPitch = INFINITY; }, false},
        {"455 inch corners", [](CLabelType& t) { t.cornerRadius = 455.0; }, true},
        {"corners beyond the point fields", [](CLabelType& t) { t.cornerRadius = 456.0; }, false},
        {"corners of 1e166", [](CLabelType& t) { t.cornerRadius = 1e166; }, false},
        {"no columns", [](CLabelType& t) { t.across = 0; }, false},
        {"too many rows", [](CLabelType& t) { t.down = 40000; }, false},
        {"unknown unit", [](CLabelType& t) { t.unit = 4; }, false},
        {"points",
         [](CLabelType& t) {
             t.unit = UnitPoints;
             t.width = 32767.9;
         },
         true},
        {"points over",
         [](CLabelType& t) {
             t.unit = UnitPoints;
             t.width = 32768.0;
         },
         false},
        {"centimetres",
         [](CLabelType& t) {
             // At about 28.3465 points to the centimetre, 1155 are some 32740 points and 1156 are
             // about 32768.5, just over the limit.
             t.unit = UnitCentimeters;
             t.width = 1155.0;
         },
         true},
        {"centimetres over",
         [](CLabelType& t) {
             t.unit = UnitCentimeters;
             t.width = 1156.0;
         },
         false},
    };
    for (const Case& c : cases) {
        CLabelType t = Sample();
        c.change(t);
        EXPECT_EQ(t.MeasuresFit(), c.fits) << c.what;
    }
}

TEST_F(LabelTypeFileTest, SaveWritesLengthAndPayloadAndLoadReadsItBack) {
    PathRecord path = Rec("one.rec");
    {
        CDataFile file(path);
        ASSERT_EQ(file.Create(FileAccessReadWrite), 0);
        EXPECT_EQ(Sample().Save(file), 0);
        EXPECT_EQ(file.throwOnError, 0);
    }
    const std::string bytes = Contents("one.rec");
    ASSERT_EQ(bytes.size(), 317u);
    EXPECT_EQ(bytes.substr(0, 4), Le32(313));
    unsigned char payload[kLabelTypePayloadSize];
    Sample().EncodePayload(payload);
    EXPECT_EQ(bytes.substr(4), std::string(reinterpret_cast<char*>(payload), sizeof payload));

    CDataFile file(path);
    ASSERT_EQ(file.Open(FileAccessRead), 0);
    // Set to 1 because the flag starts at 0: a Load that simply cleared it on the way out, instead
    // of leaving it as the caller had it, would be caught.
    file.throwOnError = 1;
    CLabelType back;
    EXPECT_EQ(back.Load(file), 0);
    EXPECT_EQ(file.throwOnError, 1);
    EXPECT_TRUE(back.Equals(Sample()));
    EXPECT_EQ(back.storedLength, 313);
    // Load must stop exactly after 4 + 313 bytes, since in a list the next record begins there.
    EXPECT_EQ(file.Tell(), 317);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(LabelTypeFileTest, OtherStoredLengthsAreRefused) {
    unsigned char payload[kLabelTypePayloadSize];
    Sample().EncodePayload(payload);
    const std::string body(reinterpret_cast<char*>(payload), sizeof payload);
    // The body and 100 more bytes give 413 after the length, enough even for the 400 case. The
    // error is therefore 13 for the length itself, not 38 for running out of data.
    for (int32_t length : {400, 312, 0, -1, 314}) {
        SCOPED_TRACE(length);
        ui.boxes.clear();
        CDataFile file(Make("len.rec", Le32(length) + body + std::string(100, '\x7F')));
        ASSERT_EQ(file.Open(FileAccessRead), 0);
        CLabelType t;
        EXPECT_EQ(t.Load(file), 13);
        EXPECT_TRUE(t.Equals(CLabelType()));
        EXPECT_EQ(file.throwOnError, 0);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(BoxText(0), "System I/O error. [13]");
    }
}

// Fills the text fields to their last byte with no terminator. Load has to put one in the last
// place, so each text comes back one character short of its field: 15, 63, 128 and 15. Without it
// FormatLabelTypeName would read on into the next field.
TEST_F(LabelTypeFileTest, TextFieldsComeBackTerminated) {
    CLabelType full = Sample();
    std::memset(full.itemNumber, 'I', sizeof full.itemNumber);
    std::memset(full.category, 'C', sizeof full.category);
    std::memset(full.name, 'N', sizeof full.name);
    std::memset(full.type, 'T', sizeof full.type);
    unsigned char payload[kLabelTypePayloadSize];
    full.EncodePayload(payload);
    CDataFile file(
        Make("full.rec", Le32(313) + std::string(reinterpret_cast<char*>(payload), sizeof payload)));
    ASSERT_EQ(file.Open(FileAccessRead), 0);
    CLabelType t;
    ASSERT_EQ(t.Load(file), 0);
    EXPECT_EQ(std::string(t.itemNumber), std::string(15, 'I'));
    EXPECT_EQ(std::string(t.category), std::string(63, 'C'));
    EXPECT_EQ(std::string(t.name), std::string(128, 'N'));
    EXPECT_EQ(std::string(t.type), std::string(15, 'T'));
    EXPECT_EQ(t.width, 2.625);
    char display[256];
    FormatLabelTypeName(t, display, sizeof display);
    std::string expected(15, 'I');
    expected.append(2, ' ').append(128, 'N');
    EXPECT_EQ(std::string(display), expected);
}

TEST_F(LabelTypeFileTest, UnknownUnitIsRefused) {
    CLabelType odd = Sample();
    // The stored length is right and the record complete, so the unit alone causes the refusal;
    // the valid numbers are 0 to 3.
    odd.unit = 9;
    unsigned char payload[kLabelTypePayloadSize];
    odd.EncodePayload(payload);
    CDataFile file(
        Make("unit.rec", Le32(313) + std::string(reinterpret_cast<char*>(payload), sizeof payload)));
    ASSERT_EQ(file.Open(FileAccessRead), 0);
    CLabelType t;
    EXPECT_EQ(t.Load(file), 13);
    EXPECT_TRUE(t.Equals(CLabelType()));
}

TEST_F(LabelTypeFileTest, ShortRecordShowsEndOfFile) {
    unsigned char payload[kLabelTypePayloadSize];
    Sample().EncodePayload(payload);
    const std::string whole = Le32(313) + std::string(reinterpret_cast<char*>(payload), sizeof payload);
    // The sizes cut the record before and inside the length, right after it, inside the payload
    // and one byte before its end. Each must give the same error, with nothing of the partial
    // record left in the target.
    for (size_t size : {size_t(0), size_t(2), size_t(4), size_t(200), size_t(316)}) {
        SCOPED_TRACE(size);
        ui.boxes.clear();
        CDataFile file(Make("short.rec", whole.substr(0, size)));
        ASSERT_EQ(file.Open(FileAccessRead), 0);
        CLabelType t;
        EXPECT_EQ(t.Load(file), 38);
        EXPECT_TRUE(t.Equals(CLabelType()));
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(BoxText(0), "End of file. [38]");
        EXPECT_EQ(ui.boxes[0].request.icon, host::BoxIcon::Error);
    }
}

TEST_F(LabelTypeFileTest, FailedSaveIsShownAndReturned) {
    CDataFile file(Make("ro.rec", "old"));
    ASSERT_EQ(file.Open(FileAccessRead), 0);
    // The file is open for reading, so the write fails. Save reports 39 for this as well, whatever
    // the cause, shows it once, and leaves the flag and the old contents as they were.
    EXPECT_EQ(Sample().Save(file), 39);
    EXPECT_EQ(file.throwOnError, 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(BoxText(0), "Disk is full. [39]");
    EXPECT_EQ(Contents("ro.rec"), "old");
}

}  // namespace
