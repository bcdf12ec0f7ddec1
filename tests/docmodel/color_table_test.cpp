#include "docmodel/color_table.h"

#include "host/error_codes.h"
#include "platform/alerts.h"
#include "platform/hls_colors.h"
#include "platform/strings.h"
#include "support/test_environment.h"

#include <QFile>
#include <QImage>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// A file in a fresh folder, open for reading and writing.
class SectionFile {
public:
    SectionFile() {
        path_ = QFile::encodeName(zendrel::test::MakeTempFolder()).toStdString() + "/section.lbl";
        PathRecord record;
        PathFromString(path_.c_str(), &record);
        FileCreateAlways(record, FileAccessReadWrite, &handle_);
    }
    ~SectionFile() { FileClose(handle_); }
    FileHandle handle() const { return handle_; }
    std::string bytes() const { return zendrel::test::ReadFile(QFile::decodeName(path_.c_str())); }

private:
    std::string path_;
    FileHandle handle_ = kInvalidFileHandle;
};

struct Default {
    const char* name;
    ColorRef rgb;
};
const Default kDefaults[16] = {
    {"White", 0xFFFFFF},      {"Yellow", 0x00FFFF},     {"Orange", 0x4080FF},    {"Red", 0x0000FF},
    {"Magenta", 0x8000FF},    {"Dark Blue", 0xA00000},  {"Blue", 0xFF0000},      {"Cyan", 0xFFB402},
    {"Green", 0x00FF00},      {"Dark Green", 0x00A000}, {"Brown", 0x004080},     {"Light Brown", 0x0040B4},
    {"Light Gray", 0xC0C0C0}, {"Gray", 0x808080},       {"Dark Gray", 0x505050}, {"Black", 0x000000},
};

ColorEntry Named(ColorRef rgb, const char* name) {
    ColorEntry e;
    e.rgb = rgb;
    CopyToField(e.name, name);
    return e;
}

}  // namespace

TEST(ColorTable, StartsWithTheDefaultsAndResetsOneEntry) {
    CColorTable table(GroupCurrentPage);
    EXPECT_EQ(table.MessageGroup(), 470);
    EXPECT_EQ(table.SeparationIndex(), -1);
    for (int i = 0; i < 16; ++i) {
        EXPECT_STREQ(table.Entry(i).name, kDefaults[i].name);
        EXPECT_EQ(table.Entry(i).rgb, kDefaults[i].rgb);
    }
    table.SetEntry(3, Named(0x123456, "Brick"));
    table.SetEntry(4, Named(0x654321, "Plum"));
    table.SetEntry(40, Named(0x010101, "Soot"));  // taken as 15
    EXPECT_STREQ(table.Entry(15).name, "Soot");
    table.ResetColors(3);
    EXPECT_STREQ(table.Entry(3).name, "Red");
    EXPECT_EQ(table.Entry(3).rgb, 0x0000FFu);
    EXPECT_STREQ(table.Entry(4).name, "Plum");
    table.ResetColors(99);
    EXPECT_STREQ(table.Entry(15).name, "Black");

    CColorTable copy(1);
    copy.CopyFrom(table);
    EXPECT_EQ(copy.MessageGroup(), 470);
    EXPECT_STREQ(copy.Entry(4).name, "Plum");
}

TEST(ColorTable, ColoursOutsideTheTableAreWhite) {
    CColorTable table(GroupCurrentPage);
    for (int32_t index : {16, -1, 255}) {
        ColorRef c = 0;
        table.GetColor(index, &c);
        EXPECT_EQ(c, 0xFFFFFFu) << index;
    }
}

TEST(ColorTable, ShadesLightenTowardWhiteAndWhiteDarkensIntoGrey) {
    CColorTable table(GroupCurrentPage);
    for (int32_t i = 0; i < 16; ++i) {
        ColorRef plain = 0;
        ColorRef full = 0;
        table.GetColor(i, &plain);
        table.GetTintedColor(&full, i, 100);
        EXPECT_EQ(full, plain) << i;  // unchanged, not through HLS
        if (plain != 0xFFFFFF) {
            ColorRef none = 0;
            table.GetTintedColor(&none, i, 0);
            EXPECT_EQ(none, 0xFFFFFFu) << i;
        }
    }
    ColorRef grey = 0;
    table.GetTintedColor(&grey, 0, 50);
    uint16_t h = 0, l = 0, s = 0;
    ColorToHls(grey, &h, &l, &s);
    EXPECT_EQ(l, 108);
    EXPECT_EQ(grey, MakeColorRef(127, 127, 127));
    ColorRef black = 0;
    table.GetTintedColor(&black, 0, 0);
    EXPECT_EQ(black, 0u);
    ColorRef pink = 0;
    table.GetTintedColor(&pink, 3, 50);
    EXPECT_EQ(ColorRed(pink), 255);
    EXPECT_GT(ColorGreen(pink), 120);

    // The near-white the text frames draw with lightens like any colour.
    table.SetWhiteColor(0xFEFFFF);
    EXPECT_STREQ(table.Entry(0).name, "White");
    ColorRef light = 0;
    table.GetTintedColor(&light, 0, 50);
    EXPECT_GT(ColorRed(light), 200);

    QImage image(4, 4, QImage::Format_RGB32);
    host::DrawContext dc(image);
    table.SelectTintedBrush(dc, 6, 100);
    EXPECT_EQ(dc.brush(), host::Brush::solid(0xFF0000));
    table.SetTintedTextColor(dc, 3, 100);
    EXPECT_EQ(dc.textColor(), 0x0000FFu);
}

TEST(ColorTable, SectionIsWrittenAndReadByteForByte) {
    CColorTable table(GroupCurrentPage);
    table.SetEntry(5, Named(0x00ABCDEF, "Midnight Sky"));
    SectionFile file;
    ASSERT_EQ(FileWrite(file.handle(), "HEAD", 4), 0);
    ASSERT_EQ(table.Write(file.handle(), 10), 0);
    std::string bytes = file.bytes();
    ASSERT_EQ(bytes.size(), 10u + 576u);
    const std::string section = bytes.substr(10);
    EXPECT_EQ(section.substr(0, 10), std::string("\xFF\xFF\xFF\x00White\0\0", 11).substr(0, 10));
    EXPECT_EQ(section.substr(36 * 5, 4), std::string("\xEF\xCD\xAB\x00", 4));
    EXPECT_EQ(section.substr(36 * 5 + 4, 13), std::string("Midnight Sky\0", 13));
    EXPECT_EQ(section.substr(36 * 15, 9), std::string("\0\0\0\0Black", 9));

    CColorTable back(GroupCurrentPage);
    ASSERT_EQ(back.Read(file.handle(), 10), 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(back.Entry(i).rgb, table.Entry(i).rgb) << i;
        EXPECT_EQ(std::memcmp(back.Entry(i).name, table.Entry(i).name, 32), 0) << i;
    }
    SectionFile again;
    ASSERT_EQ(back.Write(again.handle(), -1), 0);
    EXPECT_EQ(again.bytes(), section);

    // A short section reports the end of the file and changes nothing.
    CColorTable untouched(GroupCurrentPage);
    EXPECT_EQ(untouched.Read(file.handle(), 300), host::err::HandleEof);
    EXPECT_STREQ(untouched.Entry(5).name, "Dark Blue");
}
