#include "editor/command_ids.h"
#include "host/resources.h"

#include <QFile>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

QByteArray EmbeddedTable() {
    QFile f(host::ResourcePath("strings.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Parsing replaces the process-wide table; put the program's own back.
class StringTableTest : public ::testing::Test {
protected:
    void TearDown() override { ASSERT_TRUE(host::ParseStringTable(EmbeddedTable())); }
};

std::string Text(int id) {
    const std::string* s = host::FindResString(id);
    return s ? *s : std::string("<missing>");
}

TEST_F(StringTableTest, WellKnownEntries) {
    struct Case {
        int id;
        const char* text;
    } cases[] = {
        {57344, "Zendrel"},
        {128, "Zendrel"},
        {200, "Folvane Messages"},
        {204, "Invalid Date."},
        {205, "Zip-code must be 5, 9 or 11 digits."},
        {226, "Database is damaged. Recover Database ?"},
        {234, "Invalid picture file path "},
        {365, "IO FILE ERORR"},
        {377, "File Extentions"},
        {379, "_rost_rep"},
        {435, "PICT MNG  ERROR"},
        {457, "Can't create temporary file.\nClose application and restart system."},
        {484, "Document is damaged.\nLoading faled.  "},
        {505, "Can't paste text because paragraph is too large."},
        {521, "Can't Undo"},
        {275, "Deleting..."},
        {33500, "Current Record"},
        {cmd::NextRecord, "Next Record\nNext Record"},
        {61699, "Save changes to %1?"},
        {130,
         "Brevant Labels Database\nDatabase\nDatabase\nDatabase (*.dbl)\n.dbl\n"
         "BrevantLabels.Database\nBrevant Labels Database"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.id), c.text) << c.id;
    EXPECT_EQ(host::FindResString(201), nullptr);
    EXPECT_EQ(host::FindResString(0), nullptr);
}

TEST_F(StringTableTest, EveryGroupHasItsTitle) {
    for (int base : {200, 254, 356, 365, 377, 423, 435, 450, 470, 480, 490, 500, 520})
        EXPECT_NE(host::FindResString(base), nullptr) << base;
}

TEST_F(StringTableTest, FileIsWellFormedWithUniqueNumbers) {
    const QByteArray raw = EmbeddedTable();
    EXPECT_FALSE(raw.contains('\r'));
    std::set<int> seen;
    std::set<int> written;
    for (const QByteArray& line : raw.split('\n')) {
        if (line.startsWith("# written for the program:")) {
            for (const QByteArray& n : line.mid(26).simplified().split(' '))
                written.insert(n.toInt());
            continue;
        }
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype tab = line.indexOf('\t');
        ASSERT_GT(tab, 0) << line.constData();
        bool ok = false;
        const int id = line.left(tab).toInt(&ok);
        ASSERT_TRUE(ok) << line.constData();
        EXPECT_TRUE(seen.insert(id).second) << "duplicate " << id;
        EXPECT_FALSE(line.mid(tab + 1).isEmpty()) << id;
    }
    EXPECT_GT(seen.size(), 100u);
    EXPECT_FALSE(written.empty());
    for (int id : written)
        EXPECT_TRUE(seen.count(id)) << "listed as written but absent: " << id;

    std::string error;
    EXPECT_TRUE(host::ParseStringTable(raw, &error)) << error;
}

TEST_F(StringTableTest, LoaderHandlesEscapesAndEncoding) {
    std::string error;
    ASSERT_TRUE(
        host::ParseStringTable("# comment\n"
                               "1\ta\\nb\n"
                               "\n"
                               "2\tc\\td\n"
                               "3\te\\\\nf\n"
                               "4\tcaf\xc3\xa9 \xe2\x82\xac\n"
                               "5\tx\\qy\n"
                               "6\ttrailing  \n",
                               &error))
        << error;
    EXPECT_EQ(Text(1), "a\nb");
    EXPECT_EQ(Text(2), "c\td");
    EXPECT_EQ(Text(3), "e\\nf");
    EXPECT_EQ(Text(4), "caf\xe9 \x80");  // Windows-1252
    EXPECT_EQ(Text(5), "x\\qy");
    EXPECT_EQ(Text(6), "trailing  ");
    EXPECT_EQ(host::FindResString(57344), nullptr);
}

TEST_F(StringTableTest, LoaderRefusesDuplicatesAndBadLines) {
    std::string error;
    EXPECT_FALSE(host::ParseStringTable("7\tone\n7\ttwo\n", &error));
    EXPECT_NE(error.find("duplicate"), std::string::npos);
    EXPECT_FALSE(host::ParseStringTable("seven\tone\n", &error));
    EXPECT_FALSE(host::ParseStringTable("8 no tab\n", &error));
}

}  // namespace
