// Records in and out of text, vCard, LDIF and database files through the
// database window's File menu: the exported bytes, the import dialog's
// mapping, round trips, imports cut short, files in every encoding (and the
// label window's Import Text with them), merge, split and report files.
#include "db_window_fixture.h"

#include "dbengine/db_engine.h"
#include "dbengine/db_header_area.h"
#include "dbengine/delimited_reader.h"
#include "dbengine/field_table.h"
#include "dbengine/text_decoder.h"
#include "dbengine/memo_file.h"
#include "dbforms/brs_list_box.h"
#include "dbforms/db_document.h"
#include "dbforms/db_exchange_dialogs.h"
#include "dbforms/db_progress_dlg.h"
#include "dbforms/db_sort_dialogs.h"
#include "dbforms/memo_text.h"
#include "dbforms/view_browser.h"
#include "dialogs/modal_dialog.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/menu_resources.h"
#include "host/command_target.h"
#include "host/cp1252.h"
#include "host/input.h"
#include "host/print_device.h"
#include "platform/dates.h"
#include "platform/picture_kind.h"
#include "support/encoded_text.h"
#include "support/file_faults.h"
#include "support/label_doc_fixture.h"
#include "support/test_environment.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using dbformstest::ByLastName;
using dbformstest::DBWindowTest;
using dbformstest::LaidOutLetters;
using dbformstest::MakeDatabase;
using dbformstest::MenuItem;
using dbformstest::OneWord;
using dbformstest::OpenMenuOf;
using dbformstest::ReadBack;
using dbformstest::StoredFile;
using dbformstest::StoredRecord;
using dbformstest::WriteAll;

std::string ReadAll(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}

// Hands the report's steps to a recording the test keeps.
class ForwardingDevice : public host::PrintDevice {
public:
    explicit ForwardingDevice(host::PrintDevice& to) : to_(to) {}
    host::DeviceCaps caps() const override { return to_.caps(); }
    bool startDoc(const QString& name) override { return to_.startDoc(name); }
    host::DrawContext* startPage() override { return to_.startPage(); }
    int32_t endPage() override { return to_.endPage(); }
    int32_t endDoc() override { return to_.endDoc(); }
    void abortDoc() override { to_.abortDoc(); }
    int32_t lastError() const override { return to_.lastError(); }

private:
    host::PrintDevice& to_;
};

// Counts the polls of Esc and holds it down from the n-th on.
class EscAfter : public host::ScriptedInput {
public:
    explicit EscAfter(int n) : n_(n) {}
    bool isKeyDown(int key) const override {
        if (key == host::vk::Escape)
            return ++polls_ >= n_;
        return ScriptedInput::isKeyDown(key);
    }

private:
    int n_;
    mutable int polls_ = 0;
};

struct ImportCommand;

class DBExchangeTest : public DBWindowTest {
protected:
    void TearDown() override {
        if (label)
            label->LabelDocument()->SetModifiedFlag(false);
        SetModalScript({});
        ResetTodayForTesting();
        DBWindowTest::TearDown();
    }
    CDBDocument* Open(const QString& name, int32_t count, const dbformstest::RecordFiller& fill = {}) {
        file = Data(name);
        MakeDatabase(file, count, fill);
        CChFrameDB* frame = OpenDatabase(file);
        EXPECT_NE(frame, nullptr);
        return frame ? Document(frame) : nullptr;
    }
    // The export with the given visible fields (others hidden) and choice.
    std::string Export(CDBDocument* doc, const std::vector<int32_t>& visible, int32_t choice) {
        std::vector<int32_t> order;
        for (int32_t pos = 1; pos <= FieldListCount(FieldListExport); ++pos) {
            const int32_t id = FieldAtListPos(pos, FieldListExport);
            order.push_back(std::find(visible.begin(), visible.end(), id) != visible.end() ? id : -id);
        }
        // The visible ones first, in the order asked for.
        std::stable_partition(order.begin(), order.end(), [](int32_t id) { return id > 0; });
        std::vector<int32_t> shown = visible;
        std::copy(order.begin() + std::ptrdiff_t(visible.size()), order.end(), std::back_inserter(shown));
        ConvertFieldOrder(shown.data(), int32_t(shown.size()), doc->MutableHeader().exportOrder,
                          FieldOrderToArray);
        SetModalScript([choice](QDialog& d) {
            auto& dialog = dynamic_cast<CDlgExportDB&>(d);
            dialog.Delimiter()->setCurrentIndex(choice);
            dialog.accept();
        });
        const QString out = Data("out.txt");
        QFile::remove(out);
        ui->fileAnswers.push_back(out);
        host::SendCommand(cmd::ExportText);
        Flush();
        return ReadAll(out);
    }
    // Imports a file with the dialog's proposal (or a script's changes).
    void Import(const QString& text, const std::function<void(CDlgImportDB&)>& adjust = {}) {
        SetModalScript([adjust](QDialog& d) {
            auto& dialog = dynamic_cast<CDlgImportDB&>(d);
            if (adjust)
                adjust(dialog);
            dialog.accept();
        });
        ui->fileAnswers.push_back(text);
        host::SendCommand(cmd::ImportText);
        Flush();
    }
    void Close() {
        host::SendCommand(cmd::FileClose);
        Flush();
    }
    // What a split left at a path: nothing of it, or a database that opens
    // in a window of its own, untold, listing every record it holds with its
    // own notes and picture. The records it holds, or -1 when there is none.
    int32_t SplitLeftWholeOrNone(const QString& split);
    // The command's menu item, opened, over what it imports into: a new
    // database of the name, or a new text box being edited in the label
    // window, whose story it sets.
    void OpenImportTarget(int menu, int id, const QString& database, uint16_t* story, QAction** item);
    // The values read back are those of the fields given, record by record.
    void RunImport(const ImportCommand& c, const QString& path, std::vector<std::string>* values,
                   std::vector<std::string>* told,
                   const std::vector<int32_t>& fields = {FieldFirstName, FieldLastName, FieldCompany});
    QString file;
    // The label window Import Text runs in, and the databases imported into.
    CChildFrame* label = nullptr;
    int32_t imports = 0;
};

TEST_F(DBExchangeTest, ExportWritesTheSeparatorsQuotesAndValuesExactly) {
    struct Case {
        const char* what;
        std::vector<int32_t> visible;
        int32_t choice;
        int32_t dateFormat;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"quoted comma",
         {FieldLastName, FieldFirstName, FieldPhone1},
         5,
         0,
         "\"O\"\"Neil\",\"Ann\",\"\"\r\n"},
        {"tab", {FieldLastName, FieldFirstName, FieldPhone1}, 2, 0, "O\"Neil\tAnn\t\r\n"},
        {"every field hidden", {}, 1, 0, ""},
        {"notes on one line", {FieldNotes, FieldCity}, 4, 0, "two  lines;Acme, Inc.\r\n"},
        {"month first", {FieldDate}, 0, 0, "03/14/2024\r\n"},
        {"day first", {FieldDate, FieldCategories}, 3, 1, "14/03/2024:10000000000001\r\n"},
    };
    CDBDocument* doc = Open("export.dbl", 1, [](int32_t, CDBRecord& r) {
        r.SetFieldText(FieldLastName, "O\"Neil");
        r.SetFieldText(FieldFirstName, "Ann");
        r.SetFieldText(FieldCity, "Acme, Inc.");
        r.SetFieldText(FieldDate, "20240314");
        r.SetCategories(CategoryMask(1u | 1u << 13));
        r.SetField(FieldNotes, "two\r\nlines", kFieldSourceCString, kMemoNotes, 0);
    });
    ASSERT_NE(doc, nullptr);
    for (const Case& c : cases) {
        doc->SetDateFormat(c.dateFormat);
        EXPECT_EQ(Export(doc, c.visible, c.choice), c.expected) << c.what;
        EXPECT_EQ(doc->Header().exportSeparator, c.choice) << c.what;
    }
    EXPECT_FALSE(QFile::exists(Data("out.txt.part")));
}

TEST_F(DBExchangeTest, ExportOfAnEmptyViewTellsAndAFailedOneKeepsTheOlderFile) {
    CDBDocument* doc = Open("empty.dbl", 0);
    ASSERT_NE(doc, nullptr);
    host::SendCommand(cmd::ExportText);
    Flush();
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].request.text, "No Records in Database for EXPORT.");
    Close();

    doc = Open("one.dbl", 1);
    ASSERT_NE(doc, nullptr);
    // A folder where the new file must go cannot be created: the target
    // stays as it was.
    const QString target = Data("keep.txt");
    WriteAll(target, "older\r\n");
    QFile::remove(target + ".part");
    QDir().mkdir(target + ".part");
    SetModalScript([](QDialog& d) { d.accept(); });
    ui->fileAnswers.push_back(target);
    const size_t before = ui->boxes.size();
    host::SendCommand(cmd::ExportText);
    Flush();
    EXPECT_EQ(ReadAll(target), "older\r\n");
    EXPECT_GT(ui->boxes.size(), before);
}

TEST_F(DBExchangeTest, TheImportDialogGuessesTheSeparatorAndItsRowsNeverShrink) {
    SetTodayForTesting(2026, 12, 17);
    CDBDocument* doc = Open("import.dbl", 0);
    ASSERT_NE(doc, nullptr);
    std::string wide = "3/4/99\tMr\tAnn\tLee";
    for (int i = 0; i < 26; ++i)
        wide += "\tx";
    WriteAll(Data("people.txt"), "3/4/99\tMr\tAnn\tLee\t\t,\r\n" + wide + "\r\n");
    std::vector<std::string> seen;
    Import(Data("people.txt"), [&](CDlgImportDB& d) {
        EXPECT_EQ(d.Delimiter()->currentIndex(), 2);
        EXPECT_EQ(d.RowCount(), 24);
        seen.push_back(d.ColumnRow(2).text);
        d.ShownLine()->setValue(2);
        EXPECT_EQ(d.RowCount(), 30);
        d.ShownLine()->setValue(1);
        EXPECT_EQ(d.RowCount(), 30);
        EXPECT_STREQ(d.ColumnRow(29).text, "");
        // Beyond the last line every column is empty.
        d.ShownLine()->setValue(9);
        EXPECT_STREQ(d.ColumnRow(0).text, "");
        d.ShownLine()->setValue(1);
        // The columns follow a new separator at once.
        d.Delimiter()->setCurrentIndex(1);
        seen.push_back(d.ColumnRow(0).text);
        d.Delimiter()->setCurrentIndex(2);
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "Ann");
    EXPECT_EQ(seen[1], "3/4/99\tMr\tAnn\tLee\t\t");
    EXPECT_EQ(doc->Engine()->LiveRecordCount(), 2);
    Close();
    const StoredFile stored = ReadBack(file);
    ASSERT_EQ(stored.records.size(), 2u);
    for (const StoredRecord& r : stored.records) {
        // The typed year replaces the end of this year's.
        EXPECT_EQ(r.fields[FieldDate - 1], "20990304");
        EXPECT_EQ(r.fields[FieldFirstName - 1], "Ann");
        EXPECT_EQ(r.fields[FieldLastName - 1], "Lee");
    }
}

TEST_F(DBExchangeTest, TextRoundTripsInEitherEncodingAndWithCommasAndQuotes) {
    const auto fill = [](int32_t i, CDBRecord& r) {
        r.SetFieldText(FieldLastName, i == 0 ? "M\xFCller" : "Jos\xE9");
        r.SetFieldText(FieldFirstName, "Say \"hi\"");
        r.SetFieldText(FieldCompany, "Acme, Inc.");
        r.SetFieldText(FieldDate, "20240314");
        r.SetCategories(CategoryMask(0x2005));
        r.SetField(FieldNotes, "a note", kFieldSourceCString, kMemoNotes, 0);
    };
    CDBDocument* doc = Open("source.dbl", 2, fill);
    ASSERT_NE(doc, nullptr);
    std::vector<int32_t> all;
    for (int32_t pos = 1; pos <= FieldListCount(FieldListExport); ++pos)
        all.push_back(FieldAtListPos(pos, FieldListExport));
    const std::string exported = Export(doc, all, 5);
    ASSERT_NE(exported.find("\"Acme, Inc.\""), std::string::npos);
    Close();
    const StoredFile source = ReadBack(file);

    // The same file as Windows-1252, as UTF-8 and as UTF-8 with a mark.
    const std::string utf8 = host::FromCp1252(exported).toUtf8().toStdString();
    const std::vector<std::string> inputs = {exported, utf8, "\xEF\xBB\xBF" + utf8};
    for (size_t n = 0; n < inputs.size(); ++n) {
        const QString name = QStringLiteral("copy%1.dbl").arg(n);
        doc = Open(name, 0);
        ASSERT_NE(doc, nullptr);
        WriteAll(Data("in.txt"), inputs[n]);
        Import(Data("in.txt"), [](CDlgImportDB& d) {
            EXPECT_EQ(d.Delimiter()->currentIndex(), 1);
            d.Delimiter()->setCurrentIndex(5);
        });
        Close();
        const StoredFile copy = ReadBack(Data(name));
        ASSERT_EQ(copy.records.size(), source.records.size()) << n;
        for (size_t i = 0; i < copy.records.size(); ++i) {
            EXPECT_EQ(copy.records[i].fields, source.records[i].fields) << n;
            EXPECT_EQ(copy.records[i].categories, source.records[i].categories) << n;
        }
    }
}

TEST_F(DBExchangeTest, AStoppedOrRefusedImportKeepsWholeRecordsThatAgreeAfterReopening) {
    std::string lines;
    for (int i = 0; i < 32001; ++i)
        lines += "\t\t\tName" + std::to_string(100000 + i) + "\r\n";
    WriteAll(Data("many.txt"), lines);

    // Pumps without the live source's pause, so 74,000 steps stay quick.
    host::ScriptedInput input;
    // Esc at the 10,000th line.
    CDBDocument* doc = Open("stopped.dbl", 0);
    ASSERT_NE(doc, nullptr);
    {
        EscAfter esc(10000);
        Import(Data("many.txt"));
    }
    EXPECT_EQ(doc->Engine()->LiveRecordCount(), 10000);
    ASSERT_FALSE(ui->boxes.empty());
    EXPECT_EQ(ui->boxes.back().request.text, "10000 records were added.");
    Close();
    StoredFile stored = ReadBack(file);
    EXPECT_EQ(stored.headerLive, 10000);
    EXPECT_EQ(stored.viewCount, 10000);
    ASSERT_EQ(stored.records.size(), 10000u);
    EXPECT_EQ(stored.records.back().fields[FieldLastName - 1], "Name109999");

    // The record limit refuses the 32,001st line.
    doc = Open("full.dbl", 0);
    ASSERT_NE(doc, nullptr);
    ui->boxes.clear();
    Import(Data("many.txt"));
    EXPECT_EQ(doc->Engine()->LiveRecordCount(), 32000);
    ASSERT_EQ(ui->boxes.size(), 2u);
    EXPECT_EQ(ui->boxes.back().request.text, "32000 records were added.");
    // All of them export, with the progress window up.
    std::vector<int32_t> last = {FieldLastName};
    EXPECT_EQ(Export(doc, last, 2).size(), size_t(32000 * 12));
    Close();
    stored = ReadBack(file);
    EXPECT_EQ(stored.headerLive, 32000);
    EXPECT_EQ(stored.viewCount, 32000);
}

// UTF-8 lines of 150 bytes whose last names count from 0.
std::string ListLines(int32_t count) {
    std::string lines;
    for (int32_t i = 0; i < count; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, ",,Zo\xC3\xAB,Name%06d,,Acme,", int(i));
        lines += line + std::string(150 - 2 - std::strlen(line), '-') + "\r\n";
    }
    return lines;
}

// UTF-8 lists followed by a line no list has, in Windows-1252, as when a
// file without line breaks was pasted after them: the reading ends at the
// record limit and never comes to that line, so the names are read as the
// UTF-8 they are; or, before the limit, stops at it and tells. Both lists
// run on beyond the part of the file measured before the reading.
TEST_F(DBExchangeTest, ATextImportReadsNoFurtherThanItsRecordsOrALineNoListHas) {
    host::ScriptedInput input;
    struct Case {
        const char* what;
        int32_t lines;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"past the record limit",
         32001,
         {"Database can consist not more then 32000 records.", "32000 records were added."}},
        {"short of the record limit",
         28500,
         {"The import stopped at line 28501, which is longer than 2097152 characters.",
          "28500 records were added."}},
    };
    ASSERT_GT(28500 * 150, 2 * kLongestTextLine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t records = std::min(c.lines, kMaxDatabaseRecords);
        CDBDocument* doc = Open(QStringLiteral("long%1.dbl").arg(c.lines), 0);
        ASSERT_NE(doc, nullptr);
        WriteAll(Data("long.txt"),
                 ListLines(c.lines) + std::string(size_t(kLongestTextLine), '\xE9') + "\r\n" + ListLines(3));
        ui->boxes.clear();
        Import(Data("long.txt"));
        std::vector<std::string> told;
        for (const auto& box : ui->boxes)
            told.push_back(box.request.text);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(doc->Engine()->LiveRecordCount(), records);
        Close();
        const StoredFile stored = ReadBack(file);
        EXPECT_EQ(stored.headerLive, records);
        ASSERT_EQ(stored.records.size(), size_t(records));
        char last[16];
        std::snprintf(last, sizeof last, "Name%06d", int(records - 1));
        EXPECT_EQ(stored.records.back().fields[FieldLastName - 1], last);
        EXPECT_EQ(stored.records.back().fields[FieldFirstName - 1], "Zo\xEB");
    }
}

// The encodings other programs write their files in.
enum class Encoding { Utf8, Utf8Marked, Utf16LEMarked, Utf16BEMarked, Utf16LE, Utf16BE, Windows1252 };

// A text given in UTF-8 as a file in the encoding.
std::string Encoded(const std::string& utf8, Encoding encoding) {
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    switch (encoding) {
    case Encoding::Utf8: return utf8;
    case Encoding::Utf8Marked: return "\xEF\xBB\xBF" + utf8;
    case Encoding::Windows1252: return host::ToCp1252(text);
    default: break;
    }
    return zendrel::test::Utf16Bytes(
        text.toStdU16String(), encoding == Encoding::Utf16LEMarked || encoding == Encoding::Utf16LE,
        encoding == Encoding::Utf16LEMarked || encoding == Encoding::Utf16BEMarked);
}

// An import command, from the database window's menu into a new database or
// from the label window's menu into the text box being edited, and its file
// of people of the given first names (UTF-8), each with an accented last
// name at a company with a dash.
struct ImportCommand {
    const char* what;
    int menu;
    int id;
    std::function<std::string(const std::vector<std::string>& firsts)> file;
    const char* nothingTold;
    const char* replacedTold;
};

std::string Joined(const std::vector<std::string>& firsts,
                   const std::function<std::string(const std::string&)>& one,
                   const std::string& between = {}) {
    std::string out;
    for (const std::string& first : firsts)
        out += (out.empty() ? std::string() : between) + one(first);
    return out;
}

const std::vector<ImportCommand>& ImportCommands() {
    static const std::vector<ImportCommand> commands = {
        {"text import", menus::kDatabaseMenu, cmd::ImportText,
         [](const std::vector<std::string>& firsts) {
             return Joined(firsts, [](const std::string& first) {
                 return ",," + first + ",Bront\xC3\xAB,,Acme \xE2\x80\x93 Ltd\r\n";
             });
         },
         "0 records were added.", "1 record"},
        {"vCard", menus::kDatabaseMenu, cmd::ImportVCard,
         [](const std::vector<std::string>& firsts) {
             return Joined(firsts, [](const std::string& first) {
                 return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Bront\xC3\xAB;" + first +
                        "\r\nORG:Acme \xE2\x80\x93 Ltd\r\nEND:VCARD\r\n";
             });
         },
         "0 records were added.", "1 record"},
        // An empty file holds no LDIF record, and that is what is told of
        // it.
        {"LDIF", menus::kDatabaseMenu, cmd::ImportLdif,
         [](const std::vector<std::string>& firsts) {
             return "version: 1\r\n" + Joined(
                                           firsts,
                                           [](const std::string& first) {
                                               return "dn: cn=" + first + "\r\ncn: " + first +
                                                      " Bront\xC3\xAB\r\nsn: Bront\xC3\xAB\r\no: Acme "
                                                      "\xE2\x80\x93 Ltd\r\n";
                                           },
                                           "\r\n");
         },
         "The file is not LDIF data file", "1 record"},
        {"Import Text", menus::kLabelMenu, cmd::ImportFrameText,
         [](const std::vector<std::string>& firsts) {
             return Joined(
                 firsts,
                 [](const std::string& first) {
                     return first + "\r\nBront\xC3\xAB\r\nAcme \xE2\x80\x93 Ltd";
                 },
                 "\r\n");
         },
         "Error import text", "1 letter"},
    };
    return commands;
}

// A person's first name, last name and company as the database stores them.
std::vector<std::string> Stored(const std::string& first) { return {first, "Bront\xEB", "Acme \x96 Ltd"}; }

// Runs the command on the file from its menu item: the first name, last name
// and company of each record it added, read back once the database is
// closed, or each nonempty paragraph of the edited box; and the boxes shown.
void DBExchangeTest::OpenImportTarget(int menu, int id, const QString& database, uint16_t* story,
                                      QAction** item) {
    *story = 0;
    if (menu == menus::kDatabaseMenu) {
        ASSERT_NE(Open(database, 0), nullptr);
    } else {
        if (!label)
            label = NewLabelWindow();
        ASSERT_NE(label, nullptr);
        *story = zendrel::test::EditNewTextBox(*label->LabelDocument(), Rect{300, 120, 460, 200});
    }
    *item = MenuItem(app->MainFrame(), menu, id);
    ASSERT_NE(*item, nullptr);
    OpenMenuOf(*item);
    ASSERT_TRUE((*item)->isEnabled());
}

void DBExchangeTest::RunImport(const ImportCommand& c, const QString& path, std::vector<std::string>* values,
                               std::vector<std::string>* told, const std::vector<int32_t>& fields) {
    values->clear();
    uint16_t story = 0;
    QAction* item = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        OpenImportTarget(c.menu, c.id, QStringLiteral("imported%1.dbl").arg(++imports), &story, &item));
    ui->boxes.clear();
    ui->fileAnswers.push_back(path);
    item->trigger();
    Flush();
    if (c.menu == menus::kDatabaseMenu) {
        Close();
        for (const StoredRecord& r : ReadBack(file).records) {
            for (int32_t field : fields)
                values->push_back(r.fields[field - 1]);
        }
    } else {
        for (const std::string& paragraph : zendrel::test::StoryParagraphs(*label->LabelDocument(), story)) {
            if (!paragraph.empty())
                values->push_back(paragraph);
        }
    }
    *told = BoxTexts();
}

// A person with an accented name at a company with a dash, in each import
// command's file, in each encoding; a name with a letter the database
// cannot store; an empty file.
TEST_F(DBExchangeTest, EveryImportReadsTheEncodingsOtherProgramsWrite) {
    struct Row {
        const char* what;
        Encoding encoding;
        const char* first;   // UTF-8; none for an empty file
        const char* stored;  // Windows-1252
        bool replaced = false;
    };
    const Row rows[] = {
        {"UTF-8", Encoding::Utf8, "Zo\xC3\xAB", "Zo\xEB"},
        {"UTF-8 with a mark", Encoding::Utf8Marked, "Zo\xC3\xAB", "Zo\xEB"},
        {"UTF-16 little-endian with a mark", Encoding::Utf16LEMarked, "Zo\xC3\xAB", "Zo\xEB"},
        {"UTF-16 big-endian with a mark", Encoding::Utf16BEMarked, "Zo\xC3\xAB", "Zo\xEB"},
        {"UTF-16 little-endian", Encoding::Utf16LE, "Zo\xC3\xAB", "Zo\xEB"},
        {"UTF-16 big-endian", Encoding::Utf16BE, "Zo\xC3\xAB", "Zo\xEB"},
        {"Windows-1252", Encoding::Windows1252, "Zo\xC3\xAB", "Zo\xEB"},
        {"a letter Windows-1252 lacks", Encoding::Utf16LE, "\xC5\x81ukasz", "Lukasz", true},
        {"an empty file", Encoding::Utf8, nullptr, nullptr},
    };
    SetModalScript([](QDialog& d) { d.accept(); });
    int32_t n = 0;
    for (const ImportCommand& c : ImportCommands()) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(c.what) + ", " + row.what);
            const QString path = Data(QStringLiteral("encoded%1").arg(++n));
            WriteAll(path, row.first ? Encoded(c.file({row.first}), row.encoding) : std::string());
            std::vector<std::string> values;
            std::vector<std::string> told;
            RunImport(c, path, &values, &told);
            if (!row.first) {
                EXPECT_TRUE(values.empty());
                EXPECT_EQ(told, std::vector<std::string>{c.nothingTold});
                continue;
            }
            EXPECT_EQ(values, Stored(row.stored));
            if (!row.replaced) {
                EXPECT_TRUE(told.empty());
            } else {
                ASSERT_EQ(told.size(), 1u);
                EXPECT_NE(told[0].find(c.replacedTold), std::string::npos) << told[0];
            }
        }
    }
}

// Files that are damaged, or that only look so: a UTF-8 file with a letter
// cut short 100 lines in, or cut inside its last letter, or a name with a
// broken letter in a short or a long file, reads as UTF-8, the whole file
// judged (the card imports judge a value on its own only in a file that is
// not UTF-8); UTF-16 that lost a byte in its middle stays UTF-16 and adds no
// empty record; Windows-1252 names stay Windows-1252 though one of them is a
// letter pair that is UTF-8. Damage is told as replaced letters, one for
// each broken letter, and nothing else.
TEST_F(DBExchangeTest, DamagedFilesReadAsTheTextTheyMostlyAreAndTellTheDamage) {
    struct Row {
        const char* what;
        bool everyCommand;
        Encoding encoding;
        int32_t people;
        // UTF-8, and as stored.
        std::function<std::string(int32_t i)> first;
        std::function<std::string(int32_t i)> storedFirst;
        // The encoded file's damage.
        std::function<void(std::string& bytes)> damage;
        bool told = true;
        // The last person's company as stored.
        std::string lastCompany = "Acme \x96 Ltd";
    };
    const auto zoe = [](int32_t) { return std::string("Zo\xC3\xAB"); };
    const auto zoeStored = [](int32_t) { return std::string("Zo\xEB"); };
    const auto xavierMidway = [](int32_t i) { return std::string(i == 20 ? "Xavier" : "Zo\xC3\xAB"); };
    const auto xavierLost = [](int32_t i) { return std::string(i == 20 ? "?avier" : "Zo\xEB"); };
    const char* const names1252[] = {"Zo\xC3\xAB", "K\xC3\xB6ln", "caf\xC3\xA9", "Gro\xC3\x9F\xE2\x80\x9C"};
    // The first count of those names, as written and as stored.
    const auto namesOf = [&](int32_t count) {
        return [&, count](int32_t i) { return std::string(names1252[i % count]); };
    };
    const auto storedNamesOf = [&](int32_t count) {
        return [&, count](int32_t i) {
            const std::string name = names1252[i % count];
            return host::ToCp1252(QString::fromUtf8(name.data(), qsizetype(name.size())));
        };
    };
    // Person n's name, everyone else's the other.
    const auto nameAt = [](int32_t n, const char* name, const char* other) {
        return [=](int32_t i) { return std::string(i == n ? name : other); };
    };
    // A four-byte letter cut to its first two bytes, or a lead byte alone.
    const char* const cut = "Ki\xF0\x9Fm";
    const char* const lone = "Jos\xC3 Ann";
    const Row rows[] = {
        {"a letter's lead byte without the rest, 100 lines in", false, Encoding::Utf8, 120,
         [](int32_t i) { return std::string(i == 100 ? "Zo\xC3" : "Zo\xC3\xAB"); },
         [](int32_t i) { return std::string(i == 100 ? "Zo\xC3" : "Zo\xEB"); }, [](std::string&) {}},
        {"cut inside its last letter", true, Encoding::Utf8, 120, zoe, zoeStored,
         [](std::string& bytes) { bytes.resize(bytes.rfind("\xE2\x80") + 2); }, true, "Acme ?"},
        // The low byte of the last X, or the high one before it.
        {"UTF-16 little-endian that lost a byte", true, Encoding::Utf16LE, 40, xavierMidway, xavierLost,
         [](std::string& bytes) { bytes.erase(bytes.rfind(std::string("X\0", 2)), 1); }},
        {"UTF-16 big-endian that lost a byte", true, Encoding::Utf16BE, 40, xavierMidway, xavierLost,
         [](std::string& bytes) { bytes.erase(bytes.rfind(std::string("\0X", 2)), 1); }},
        {"a short file with a letter cut inside a name", true, Encoding::Utf8, 4,
         nameAt(3, cut, "Zo\xC3\xAB"), nameAt(3, "Ki?m", "Zo\xEB"), [](std::string&) {}},
        {"a short file with a lead byte alone inside a name", true, Encoding::Utf8, 4,
         nameAt(2, lone, "Zo\xC3\xAB"), nameAt(2, lone, "Zo\xEB"), [](std::string&) {}},
        {"a long file with a letter cut in its first name", true, Encoding::Utf8, 2500,
         nameAt(1, cut, "Zo\xC3\xAB"), nameAt(1, "Ki?m", "Zo\xEB"), [](std::string&) {}},
        {"a long file with a letter cut in its middle", true, Encoding::Utf8, 2500,
         nameAt(1250, cut, "Zo\xC3\xAB"), nameAt(1250, "Ki?m", "Zo\xEB"), [](std::string&) {}},
        {"a long file with a letter cut in its last name", true, Encoding::Utf8, 2500,
         nameAt(2500, cut, "Zo\xC3\xAB"), nameAt(2500, "Ki?m", "Zo\xEB"), [](std::string&) {}},
        {"Windows-1252 without a letter pair that is UTF-8", true, Encoding::Windows1252, 120, namesOf(3),
         storedNamesOf(3), [](std::string&) {}, false},
        {"Windows-1252", false, Encoding::Windows1252, 120, namesOf(4), storedNamesOf(4), [](std::string&) {},
         false},
    };
    SetModalScript([](QDialog& d) { d.accept(); });
    int32_t n = 0;
    for (const ImportCommand& c : ImportCommands()) {
        for (const Row& row : rows) {
            if (!row.everyCommand && c.id != cmd::ImportText && c.id != cmd::ImportFrameText)
                continue;
            SCOPED_TRACE(std::string(c.what) + ", " + row.what);
            std::vector<std::string> firsts;
            std::vector<std::string> expected;
            for (int32_t i = 1; i <= row.people; ++i) {
                firsts.push_back(row.first(i));
                for (const std::string& value : Stored(row.storedFirst(i)))
                    expected.push_back(value);
            }
            expected.back() = row.lastCompany;
            std::string bytes = Encoded(c.file(firsts), row.encoding);
            row.damage(bytes);
            const QString path = Data(QStringLiteral("damaged%1").arg(++n));
            WriteAll(path, bytes);
            std::vector<std::string> values;
            std::vector<std::string> told;
            RunImport(c, path, &values, &told);
            EXPECT_EQ(values, expected);
            EXPECT_EQ(told.size(), row.told ? 1u : 0u);
            for (const std::string& box : told)
                EXPECT_NE(box.find(c.replacedTold), std::string::npos) << box;
        }
    }
}

// A letter the database cannot store in the name of the second of three
// people: each import tells of the one record (or letter) that held it.
TEST_F(DBExchangeTest, EveryImportTellsOnlyTheRecordThatHeldAReplacedLetter) {
    SetModalScript([](QDialog& d) { d.accept(); });
    int32_t n = 0;
    for (const ImportCommand& c : ImportCommands()) {
        SCOPED_TRACE(c.what);
        const QString path = Data(QStringLiteral("replaced%1").arg(++n));
        WriteAll(path, c.file({"Zo\xC3\xAB", "\xC5\x81ukasz", "Ann"}));
        std::vector<std::string> values;
        std::vector<std::string> told;
        RunImport(c, path, &values, &told);
        std::vector<std::string> expected;
        for (const char* first : {"Zo\xEB", "Lukasz", "Ann"}) {
            for (const std::string& value : Stored(first))
                expected.push_back(value);
        }
        EXPECT_EQ(values, expected);
        EXPECT_EQ(told.size(), 1u);
        for (const std::string& box : told)
            EXPECT_NE(box.find(c.replacedTold), std::string::npos) << box;
    }
}

// A four-line comma list in UTF-8 without a mark, one of its letters cut
// to its first two bytes at a line's end, through Import Database (plain
// text) and Import Text: its letters read as UTF-8, the cut one as "?",
// and the replaced letter told.
TEST_F(DBExchangeTest, AShortUtf8ListWithOneBrokenLetterIsReadAsUtf8AndTheLetterTold) {
    const std::string list =
        "Zo\xC3\xAB,Bront\xC3\xAB,K\xC3\xB6ln,Acme\r\n"
        "J\xC3\xBCrgen,Mu\xC3\xB1oz,S\xC3\xA3o Paulo,\xE2\x82\xAC price\r\n"
        "Ann,Lee,Lund,smile \xF0\x9F\r\n"
        "Bo,Ek,Oslo,Nordic\r\n";
    struct Case {
        const char* command;
        // By the import dialog's proposal the first column is the date,
        // which a name is not; the records as the database lists them, by
        // the last column.
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"text import",
         {"Bront\xEB", "K\xF6ln", "Acme", "Ek", "Oslo", "Nordic", "Lee", "Lund", "smile ?", "Mu\xF1oz",
          "S\xE3o Paulo", "\x80 price"}},
        {"Import Text",
         {"Zo\xEB,Bront\xEB,K\xF6ln,Acme", "J\xFCrgen,Mu\xF1oz,S\xE3o Paulo,\x80 price",
          "Ann,Lee,Lund,smile ?", "Bo,Ek,Oslo,Nordic"}},
    };
    SetModalScript([](QDialog& d) { d.accept(); });
    WriteAll(Data("list.txt"), list);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const auto command =
            std::find_if(ImportCommands().begin(), ImportCommands().end(),
                         [&](const ImportCommand& i) { return std::string(i.what) == c.command; });
        ASSERT_NE(command, ImportCommands().end());
        std::vector<std::string> values;
        std::vector<std::string> told;
        RunImport(*command, Data("list.txt"), &values, &told,
                  {FieldSalutation, FieldFirstName, FieldLastName});
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(told.size(), 1u);
        for (const std::string& box : told)
            EXPECT_NE(box.find(command->replacedTold), std::string::npos) << box;
    }
}

// The line limit counts letters: a line of 1.2 million "é" in UTF-8 (2.4 MB)
// is taken, one of 2,097,153 is not.
TEST_F(DBExchangeTest, TheLongestLineATextImportTakesIsCountedInLetters) {
    struct Case {
        const char* what;
        size_t letters;
        std::vector<std::string> told;
        int32_t records;
    };
    const Case cases[] = {
        {"1.2 million letters", 1200000, {}, 2},
        // With its first letters and line end.
        {"one letter too many",
         size_t(kLongestTextLine) - 6,
         {"The file was not imported: its line 2 is longer than 2097152 characters."},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDBDocument* doc = Open(QStringLiteral("letters%1.dbl").arg(c.letters), 0);
        ASSERT_NE(doc, nullptr);
        const QByteArray letters = QByteArray("\xC3\xA9").repeated(qsizetype(c.letters));
        WriteAll(Data("letters.txt"), ",,Ann,Lee\r\n,,Zo\xC3\xAB," + letters.toStdString() + "\r\n");
        SetModalScript([](QDialog& d) { d.accept(); });
        ui->boxes.clear();
        Import(Data("letters.txt"));
        EXPECT_EQ(BoxTexts(), c.told);
        Close();
        const StoredFile stored = ReadBack(file);
        ASSERT_EQ(stored.records.size(), size_t(c.records));
        if (c.records > 0) {
            const std::string& last = stored.records[1].fields[FieldLastName - 1];
            EXPECT_FALSE(last.empty());
            EXPECT_EQ(last, std::string(last.size(), '\xE9'));
        }
    }
}

// Accented names, a named user field, category names, notes and a picture,
// and a date, in a database that shows dates day first.
void FillCards(int32_t i, CDBRecord& r) {
    r.SetFieldText(FieldLastName, i == 0 ? "M\xFCller" : "Ann");
    r.SetFieldText(FieldFirstName, i == 0 ? "Jos\xE9" : "Joanne Ann");
    r.SetFieldText(FieldCompany, "Acme, Inc.");
    r.SetFieldText(FieldUserField2, "gold");
    r.SetFieldText(FieldDate, "20240314");
    r.SetCategories(CategoryMask(0x2005));
    r.SetField(FieldNotes, "line one\r\nline two", kFieldSourceCString, kMemoNotes, 0);
    if (i == 0)
        r.SetField(FieldImage, "\xFF\xD8\xFF\xE0 not really a picture", 24, kMemoPicture, kPictureJpeg);
}

TEST_F(DBExchangeTest, VCardAndLdifRoundTripsCarryValuesDatesAndNames) {
    struct Case {
        const char* what;
        int exportCommand;
        int importCommand;
        const char* file;
    };
    const Case cases[] = {
        {"vCard", cmd::ExportVCard, cmd::ImportVCard, "out.vcf"},
        {"LDIF", cmd::ExportLdif, cmd::ImportLdif, "out.ldif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDBDocument* doc = Open(QStringLiteral("source-%1.dbl").arg(c.what), 2, FillCards);
        ASSERT_NE(doc, nullptr);
        doc->SetDateFormat(1);
        std::strcpy(doc->MutableHeader().userFieldNames[FieldUserField2 - 1], "Member");
        std::strcpy(doc->MutableHeader().categoryNames[2], "Friends");
        std::strcpy(doc->MutableHeader().categoryNames[13], "Club");
        LoadUserFieldNames(doc->MutableHeader().userFieldNames);
        Run(c.exportCommand, Data(c.file));
        Close();
        const StoredFile source = ReadBack(file);

        doc = Open(QStringLiteral("copy-%1.dbl").arg(c.what), 0);
        ASSERT_NE(doc, nullptr);
        doc->SetDateFormat(0);
        Run(c.importCommand, Data(c.file));
        EXPECT_EQ(doc->Engine()->LiveRecordCount(), 2);
        Close();
        const StoredFile copy = ReadBack(file);
        ASSERT_EQ(copy.records.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(copy.records[i].fields, source.records[i].fields) << i;
            EXPECT_EQ(copy.records[i].categories, CategoryMask(0x2005));
        }
        // The picture keeps its bytes; bytes that are no metafile are a JPEG.
        const auto withPicture = copy.records[0].fields[FieldImage - 1].empty() ? 1 : 0;
        EXPECT_EQ(copy.records[size_t(withPicture)].pictureTag, kPictureJpeg);
        EXPECT_STREQ(copy.header.userFieldNames[FieldUserField2 - 1], "Member");
        EXPECT_STREQ(copy.header.categoryNames[2], "Friends");
        EXPECT_STREQ(copy.header.categoryNames[13], "Club");
        EXPECT_EQ(copy.records[0].fields[FieldDate - 1], "20240314");
    }
}

TEST_F(DBExchangeTest, ImportedCardsAndEntriesKeepWhatTheFileLeavesOut) {
    CDBDocument* doc = Open("cards.dbl", 0);
    ASSERT_NE(doc, nullptr);
    std::strcpy(doc->MutableHeader().categoryNames[1], "Family");
    std::strcpy(doc->MutableHeader().userFieldNames[FieldUserField1 - 1], "Badge");
    // No card at all: nothing changes.
    WriteAll(Data("none.vcf"), "no cards here\r\n");
    Run(cmd::ImportVCard, Data("none.vcf"));
    EXPECT_EQ(doc->Engine()->LiveRecordCount(), 0);
    EXPECT_STREQ(doc->Header().categoryNames[1], "Family");
    // Two cards joined by hand, the first without its END line.
    WriteAll(Data("joined.vcf"),
             "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nBDAY:x\r\n"
             "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Roe;Bo\r\nDATE:2024-03-14\r\nEND:VCARD\r\n");
    Run(cmd::ImportVCard, Data("joined.vcf"));
    EXPECT_EQ(doc->Engine()->LiveRecordCount(), 2);
    // An entry whose user field and categories carry no names, and a full
    // name in cn.
    WriteAll(Data("plain.ldif"),
             "version: 1\r\ndn: cn=Anna Smith\r\ncn: Anna Smith\r\nsn: Smith\r\n"
             "xcategories: 01000000000000\r\nxuserfield1: 7\r\n\r\n"
             "dn: cn=Joanne Ann\r\ncn: Joanne Ann\r\nsn: Ann\r\n\r\n");
    Run(cmd::ImportLdif, Data("plain.ldif"));
    EXPECT_EQ(doc->Engine()->LiveRecordCount(), 4);
    EXPECT_STREQ(doc->Header().categoryNames[1], "Family");
    EXPECT_STREQ(doc->Header().userFieldNames[FieldUserField1 - 1], "Badge");
    Close();
    const StoredFile stored = ReadBack(file);
    std::map<std::string, StoredRecord> byLast;
    for (const StoredRecord& r : stored.records)
        byLast[r.fields[FieldLastName - 1]] = r;
    ASSERT_EQ(byLast.size(), 4u);
    EXPECT_EQ(byLast["Lee"].fields[FieldFirstName - 1], "Ann");
    EXPECT_EQ(byLast["Roe"].fields[FieldDate - 1], "20240314");
    EXPECT_EQ(byLast["Smith"].fields[FieldFirstName - 1], "Anna");
    EXPECT_EQ(byLast["Smith"].fields[FieldUserField1 - 1], "7");
    EXPECT_EQ(byLast["Smith"].categories, CategoryMask(2));
    EXPECT_EQ(byLast["Ann"].fields[FieldFirstName - 1], "Joanne");
}

// Names typed in another program's address book: Polish letters the
// database cannot store, next to a name it can.
TEST_F(DBExchangeTest, ImportedRecordsShowAtOnceWithForeignLettersReplacedAndTold) {
    struct Case {
        const char* what;
        int command;
        const char* file;
        std::string bytes;
    };
    const Case cases[] = {
        {"text", cmd::ImportText, "polish.txt", ",,\xc5\x81ukasz,Wa\xc5\x82\xc4\x99sa\r\n,,Ann,Lee\r\n"},
        {"vCard", cmd::ImportVCard, "polish.vcf",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Wa\xc5\x82\xc4\x99sa;\xc5\x81ukasz\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nEND:VCARD\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDBDocument* doc = Open(QStringLiteral("polish-%1.dbl").arg(c.what), 2);
        ASSERT_NE(doc, nullptr);
        CChFrameDB* frame = ActiveFrame();
        ASSERT_NE(frame, nullptr);
        CBrsListBox* list = List(frame);
        WriteAll(Data(c.file), c.bytes);
        SetModalScript([](QDialog& d) { d.accept(); });
        ui->boxes.clear();
        Run(c.command, Data(c.file));
        // One box tells of the one record whose letters were replaced.
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_NE(ui->boxes[0].request.text.find("1 record"), std::string::npos) << ui->boxes[0].request.text;
        // The list and the counters show the new records without being asked.
        EXPECT_EQ(doc->Engine()->LiveRecordCount(), 4);
        EXPECT_EQ(list->RowCount(), 4);
        EXPECT_EQ(frame->Browser()->Counter(CViewBrowser::kBrowserCounter)->text(), "4");
        EXPECT_EQ(frame->Browser()->Counter(CViewBrowser::kDatabaseCounter)->text(), "4");
        // What the list shows is what a fresh drawing of its rows gives.
        const QImage picture = list->Picture().copy();
        list->RedrawAll();
        EXPECT_TRUE(picture == list->Picture());
        QStringList shown;
        for (int32_t row = 0; row < list->RowCount(); ++row)
            shown << list->RowText(row);
        EXPECT_EQ(shown, QStringList({"Lee", "Name00000", "Name00001", "Walesa"}));
        Close();
        std::map<std::string, StoredRecord> byLast = ByLastName(file);
        ASSERT_EQ(byLast.count("Walesa"), 1u);
        EXPECT_EQ(byLast["Walesa"].fields[FieldFirstName - 1], "Lukasz");
        EXPECT_EQ(byLast["Lee"].fields[FieldFirstName - 1], "Ann");
    }
}

// A note of one word of 300,000 letters (a key, base64 text) in each kind
// of import file is stored whole beside the records around it, and the
// record shown at the end of the import lays out only what it shows.
TEST_F(DBExchangeTest, ANoteOfOneLongWordIsImportedWholeAndShownAtLittleCost) {
    const std::string word = OneWord(300000);
    const struct {
        const char* what;
        int command;
        const char* file;
        std::string bytes;
    } cases[] = {
        {"text", cmd::ImportText, "note.txt", ",,Ann,Lee" + std::string(18, ',') + word + "\r\n,,Bo,Roe\r\n"},
        {"vCard", cmd::ImportVCard, "note.vcf",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nNOTE:" + word +
             "\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nN:Roe;Bo\r\nEND:VCARD\r\n"},
        {"LDIF", cmd::ImportLdif, "note.ldif",
         "version: 1\r\ndn: cn=Ann Lee\r\ncn: Ann\r\nsn: Lee\r\nxtext: " + word +
             "\r\n\r\ndn: cn=Bo Roe\r\ncn: Bo\r\nsn: Roe\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDBDocument* doc = Open(QStringLiteral("note-%1.dbl").arg(c.what), 1);
        ASSERT_NE(doc, nullptr);
        WriteAll(Data(c.file), c.bytes);
        SetModalScript([](QDialog& d) { d.accept(); });
        ui->boxes.clear();
        Run(c.command, Data(c.file));
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_EQ(doc->Engine()->LiveRecordCount(), 3);
        // The import ends on the first record, the one with the note.
        ActiveFrame()->repaint();
        CMemoText* notes = doc->NotesWindow();
        ASSERT_NE(notes, nullptr);
        EXPECT_TRUE(notes->Text1252() == word);
        EXPECT_LE(LaidOutLetters(notes), 16384);
        Close();
        std::map<std::string, StoredRecord> byLast = ByLastName(file);
        EXPECT_TRUE(byLast["Lee"].fields[FieldNotes - 1] == word);
        EXPECT_EQ(byLast["Lee"].fields[FieldFirstName - 1], "Ann");
        EXPECT_EQ(byLast["Roe"].fields[FieldFirstName - 1], "Bo");
        EXPECT_EQ(byLast["Roe"].fields[FieldNotes - 1], "");
        EXPECT_EQ(byLast.count("Name00000"), 1u);
    }
}

// A spreadsheet's cell with a line break, and dates that are no dates.
TEST_F(DBExchangeTest, QuotedLineBreaksStayInTheirFieldAndTextThatIsNoDateStaysOut) {
    CDBDocument* doc = Open("cells.dbl", 0);
    ASSERT_NE(doc, nullptr);
    SetTodayForTesting(2026, 12, 15);
    WriteAll(Data("cells.txt"),
             "\"soon\",\"\",\"Ann\",\"Lee\",\"\",\"\",\"12 Main St\r\nApt 4\",\"Leeds\"\r\n"
             "\"3/4/99\",\"\",\"Bo\",\"Roe\"\r\n"
             "\"13/45/2020\",\"\",\"Cy\",\"Poe\"\r\n");
    Import(Data("cells.txt"), [](CDlgImportDB& d) { d.Delimiter()->setCurrentIndex(5); });
    EXPECT_EQ(doc->Engine()->LiveRecordCount(), 3);
    Close();
    std::map<std::string, StoredRecord> byLast = ByLastName(file);
    ASSERT_EQ(byLast.size(), 3u);
    // Only Notes keeps line breaks.
    EXPECT_EQ(byLast["Lee"].fields[FieldStreet - 1], "12 Main St Apt 4");
    EXPECT_EQ(byLast["Lee"].fields[FieldCity - 1], "Leeds");
    EXPECT_EQ(byLast["Lee"].fields[FieldDate - 1], "");
    EXPECT_EQ(byLast["Roe"].fields[FieldDate - 1], "20990304");
    EXPECT_EQ(byLast["Poe"].fields[FieldDate - 1], "");
}

// A spreadsheet line of the given fields, each in its column of the import
// dialog's first proposal, quoted.
std::string QuotedLine(const std::map<int32_t, std::string>& values) {
    std::string line;
    size_t left = values.size();
    for (int32_t pos = 1; left > 0 && pos <= FieldListCount(FieldListImport); ++pos) {
        const auto value = values.find(FieldAtListPos(pos, FieldListImport));
        line += (pos > 1 ? ",\"" : "\"") + (value == values.end() ? "" : value->second) + "\"";
        left -= value == values.end() ? 0 : 1;
    }
    return line + "\r\n";
}

// A line whose last quote is never closed, between good ones: the lines
// after it were taken into its field without a word.
TEST_F(DBExchangeTest, AQuoteNeverClosedIsToldWithItsLineAndTheLinesAfterItAreImported) {
    CDBDocument* doc = Open("unclosed.dbl", 0);
    ASSERT_NE(doc, nullptr);
    WriteAll(Data("unclosed.txt"),
             QuotedLine({{FieldFirstName, "Zed"}, {FieldLastName, "Young"}, {FieldCity, "Oslo"}}) +
                 "\"\",\"\",\"Ann\",\"Smith\",\"\",\"\",\"\",\"unterminated\r\n"
                 ",,Bob,Lee,,,,Leeds\r\n"
                 ",,Cy,Poe,,,,York\r\n"
                 ",,Di,Roe,,,,Bath\r\n");
    ui->boxes.clear();
    Import(Data("unclosed.txt"),
           [](CDlgImportDB& d) { d.Delimiter()->setCurrentIndex(kQuotedCommaSeparator); });
    std::vector<std::string> told;
    for (const auto& box : ui->boxes)
        told.push_back(box.request.text);
    EXPECT_EQ(told, (std::vector<std::string>{
                        "The quote opened on line 2 is never closed; its field ends with that line.",
                        "5 records were added.",
                    }));
    EXPECT_EQ(doc->Engine()->LiveRecordCount(), 5);
    Close();
    std::map<std::string, std::string> cityOf;
    for (const auto& [last, r] : ByLastName(file))
        cityOf[last] = r.fields[FieldCity - 1];
    EXPECT_EQ(cityOf, (std::map<std::string, std::string>{{"Young", "Oslo"},
                                                          {"Smith", "unterminated"},
                                                          {"Lee", "Leeds"},
                                                          {"Poe", "York"},
                                                          {"Roe", "Bath"}}));
}

// A file that cannot be read from some byte on, as where a disk is damaged
// or a stick was pulled out: from its first byte, inside the third of three
// people among the first bytes read, and inside the third after the first
// person's long note, pieces of the file later. Each import tells the read
// error with its code, keeps the people before it whole, and stores nothing
// of the one it cut; the LDIF import does not call the file no LDIF for it.
TEST_F(DBExchangeTest, AReadErrorPartWayIsToldAndOnlyTheRecordsBeforeItAreKept) {
    using FileOf = std::function<std::string(const std::string& note)>;
    const struct Command {
        const char* what;
        int menu;
        int id;
        // Ann Lee with the note, Bo Roe, Cy Cutter.
        FileOf file;
    } commands[] = {
        {"text import", menus::kDatabaseMenu, cmd::ImportText,
         [](const std::string& note) {
             return QuotedLine({{FieldFirstName, "Ann"}, {FieldLastName, "Lee"}, {FieldNotes, note}}) +
                    QuotedLine({{FieldFirstName, "Bo"}, {FieldLastName, "Roe"}}) +
                    QuotedLine({{FieldFirstName, "Cy"}, {FieldLastName, "Cutter"}});
         }},
        {"vCard", menus::kDatabaseMenu, cmd::ImportVCard,
         [](const std::string& note) {
             return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nNOTE:" + note +
                    "\r\nEND:VCARD\r\n"
                    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Roe;Bo\r\nEND:VCARD\r\n"
                    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cutter;Cy\r\nEND:VCARD\r\n";
         }},
        {"LDIF", menus::kDatabaseMenu, cmd::ImportLdif,
         [](const std::string& note) {
             return "version: 1\r\ndn: cn=Ann\r\ncn: Ann\r\nsn: Lee\r\nxtext: " + note +
                    "\r\n\r\ndn: cn=Bo\r\ncn: Bo\r\nsn: Roe\r\n\r\ndn: cn=Cy\r\ncn: Cy\r\nsn: Cutter\r\n";
         }},
        {"Import Text", menus::kLabelMenu, cmd::ImportFrameText,
         [](const std::string& note) { return "Lee\r\n" + note + "\r\nRoe\r\nCutter\r\n"; }},
    };
    std::string longNote = "note";
    while (longNote.size() < 70000)
        longNote += " note";
    const struct Place {
        const char* what;
        std::string note;
        bool atOnce;
    } places[] = {
        {"from the first byte", {}, true},
        {"among the first bytes read", {}, false},
        {"pieces of the file later", longNote, false},
    };
    SetModalScript([](QDialog& d) {
        if (auto* dialog = dynamic_cast<CDlgImportDB*>(&d))
            dialog->Delimiter()->setCurrentIndex(kQuotedCommaSeparator);
        d.accept();
    });
    int32_t n = 0;
    for (const Command& c : commands) {
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(c.what) + ", " + place.what);
            const std::string bytes = c.file(place.note);
            const QString name = QStringLiteral("damaged%1").arg(++n);
            WriteAll(Data(name), bytes);
            uint16_t story = 0;
            QAction* item = nullptr;
            ASSERT_NO_FATAL_FAILURE(OpenImportTarget(c.menu, c.id, name + ".dbl", &story, &item));
            ui->boxes.clear();
            ui->fileAnswers.push_back(Data(name));
            {
                // Inside "Cutter".
                zendrel::test::FailingRead damaged(place.atOnce ? 0 : int64_t(bytes.find("Cutter") + 3),
                                                   {"/" + name.toStdString()});
                item->trigger();
                Flush();
                EXPECT_TRUE(damaged.Failed());
            }
            std::vector<std::string> names;
            if (c.menu == menus::kDatabaseMenu) {
                Close();
                for (const auto& [last, record] : ByLastName(file)) {
                    const std::string& first = record.fields[FieldFirstName - 1];
                    names.push_back(last + (first.empty() ? "" : " ") + first);
                    if (last == "Lee") {
                        EXPECT_EQ(record.fields[FieldNotes - 1], place.note);
                    }
                }
            } else {
                // The note goes on in paragraphs of its own.
                for (const std::string& paragraph :
                     zendrel::test::StoryParagraphs(*label->LabelDocument(), story)) {
                    if (!paragraph.empty() && longNote.find(paragraph) == std::string::npos)
                        names.push_back(paragraph);
                }
            }
            const std::vector<std::string> told = BoxTexts();
            if (place.atOnce) {
                EXPECT_TRUE(names.empty());
                EXPECT_EQ(told,
                          (std::vector<std::string>{"I/O File error. [31]", c.menu == menus::kDatabaseMenu
                                                                                ? "0 records were added."
                                                                                : "Error import text"}));
            } else if (c.menu == menus::kDatabaseMenu) {
                EXPECT_EQ(names, (std::vector<std::string>{"Lee Ann", "Roe Bo"}));
                EXPECT_EQ(told, (std::vector<std::string>{"I/O File error. [31]", "2 records were added."}));
            } else {
                EXPECT_EQ(names, (std::vector<std::string>{"Lee", "Roe"}));
                EXPECT_EQ(told, std::vector<std::string>{"I/O File error. [31]"});
            }
        }
    }
}

// vCard files past 2 GiB and past 4 GiB, sparse (cards at the start, a hole,
// cards at the end), imported one after the other into a database with room
// for five records: the first five cards of the first file come, the card
// after them and then the first card of the second are refused and told,
// and nothing past the cards the room takes is read (a read there fails).
TEST_F(DBExchangeTest, AVCardFilePastTwoOrFourGigabytesIsReadUpToTheRecordLimit) {
    constexpr int32_t kRoom = 5;
    const auto cardsOf = [](const char* prefix, int32_t count) {
        std::string cards;
        for (int32_t i = 0; i < count; ++i) {
            char card[96];
            std::snprintf(card, sizeof card, "BEGIN:VCARD\r\nVERSION:3.0\r\nN:%s%03d;Ann\r\nEND:VCARD\r\n",
                          prefix, int(i));
            cards += card;
        }
        return cards;
    };
    // More than the first bytes the text's encoding is told from.
    const std::string start = cardsOf("Start", 100);
    const std::string end = cardsOf("End", 3);
    ASSERT_GT(start.size(), kEncodingHead);
    CDBDocument* doc = Open("nearly-full.dbl", kMaxDatabaseRecords - kRoom);
    ASSERT_NE(doc, nullptr);
    const struct {
        const char* what;
        int64_t size;
        int32_t added;
    } cases[] = {
        {"past 2 GiB", (int64_t(1) << 31) + 4096, kRoom},
        {"past 4 GiB", (int64_t(1) << 32) + 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = Data(QStringLiteral("huge%1.vcf").arg(c.size));
        QFile cards(name);
        ASSERT_TRUE(cards.open(QIODevice::WriteOnly));
        ASSERT_EQ(cards.write(start.data(), qint64(start.size())), qint64(start.size()));
        ASSERT_TRUE(cards.seek(c.size - qint64(end.size())));
        ASSERT_EQ(cards.write(end.data(), qint64(end.size())), qint64(end.size()));
        cards.close();
        ui->boxes.clear();
        {
            zendrel::test::FailingRead hole(int64_t(start.size()),
                                            {QFileInfo(name).fileName().toStdString()});
            Run(cmd::ImportVCard, name);
            EXPECT_FALSE(hole.Failed());
        }
        QFile::remove(name);
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Database can consist not more then 32000 records.",
                                                        std::to_string(c.added) + " records were added."}));
        CBrsListBox* list = List(ActiveFrame());
        ASSERT_EQ(list->RowCount(), kMaxDatabaseRecords);
        // Sorted by last name, the cards come after the database's own.
        QStringList last;
        for (int32_t row = kMaxDatabaseRecords - kRoom - 1; row < kMaxDatabaseRecords; ++row)
            last << list->RowText(row);
        EXPECT_EQ(last,
                  QStringList({"Name31994", "Start000", "Start001", "Start002", "Start003", "Start004"}));
    }
}

// Spreadsheet cells far longer than a line of the file, and cells with line
// breaks: each line is one record, and only Notes keeps its line breaks.
TEST_F(DBExchangeTest, LongQuotedCellsAddOneRecordAndOnlyNotesKeepsLineBreaks) {
    CDBDocument* doc = Open("cells.dbl", 0);
    ASSERT_NE(doc, nullptr);
    // 20,000 bytes in lines of 100: no line of the file comes near 10,000.
    std::string lines;
    while (lines.size() < 20000)
        lines += std::string(98, 'n') + "\r\n";
    const std::string twoLines = "Line one\r\nLine two";
    WriteAll(
        Data("cells.txt"),
        QuotedLine({{FieldFirstName, "Ann"},
                    {FieldLastName, "Lee"},
                    {FieldCity, twoLines},
                    {FieldNotes, twoLines}}) +
            QuotedLine({{FieldFirstName, "Bo"}, {FieldLastName, "Roe"}, {FieldNotes, lines}}) +
            QuotedLine({{FieldFirstName, "Cy"}, {FieldLastName, "Poe"}, {FieldCity, lines}}) +
            QuotedLine({{FieldLastName, "Ray"}, {FieldStreet, "a\rb"}, {FieldCity, "Line one\nLine two"}}));
    ui->boxes.clear();
    Import(Data("cells.txt"), [](CDlgImportDB& d) { d.Delimiter()->setCurrentIndex(kQuotedCommaSeparator); });
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_EQ(doc->Engine()->LiveRecordCount(), 4);
    Close();
    std::map<std::string, StoredRecord> byLast = ByLastName(file);
    ASSERT_EQ(byLast.size(), 4u);
    EXPECT_EQ(byLast["Lee"].fields[FieldCity - 1], "Line one Line two");
    EXPECT_EQ(byLast["Lee"].fields[FieldNotes - 1], twoLines);
    EXPECT_EQ(byLast["Roe"].fields[FieldNotes - 1], lines);
    EXPECT_EQ(byLast["Roe"].fields[FieldFirstName - 1], "Bo");
    // Cut as any long value is.
    EXPECT_EQ(byLast["Poe"].fields[FieldCity - 1], std::string(32, 'n'));
    EXPECT_EQ(byLast["Ray"].fields[FieldCity - 1], "Line one Line two");
    EXPECT_EQ(byLast["Ray"].fields[FieldStreet - 1], "a b");
}

TEST_F(DBExchangeTest, EveryExportOfAnEmptyViewTells) {
    ASSERT_NE(Open("none.dbl", 0), nullptr);
    ui->fileDialogs.clear();
    for (int command : {cmd::ExportVCard, cmd::ExportLdif})
        host::SendCommand(command);
    Flush();
    ASSERT_EQ(ui->boxes.size(), 2u);
    for (const auto& box : ui->boxes)
        EXPECT_EQ(box.request.text, "No Records in Database for EXPORT.");
    EXPECT_TRUE(ui->fileDialogs.empty());
}

TEST_F(DBExchangeTest, EveryFileWrittenFromTheDatabaseIsAskedForBesideIt) {
    CDBDocument* doc = Open("beside.dbl", 2);
    ASSERT_NE(doc, nullptr);
    const QString folder = QFileInfo(file).absolutePath();
    // The dialogs before the file prompt are taken as they open; the file
    // prompt is cancelled, so nothing is written.
    SetModalScript([](QDialog& d) { d.accept(); });
    const QStringList files = QDir(folder).entryList(QDir::Files);
    for (int command :
         {cmd::ExportText, cmd::ExportVCard, cmd::ExportLdif, cmd::Split, cmd::ReportFile, cmd::FileSaveAs}) {
        SCOPED_TRACE(command);
        ui->fileDialogs.clear();
        host::SendCommand(command);
        Flush();
        ASSERT_EQ(ui->fileDialogs.size(), 1u);
        EXPECT_TRUE(ui->fileDialogs[0].save);
        EXPECT_EQ(QDir::cleanPath(ui->fileDialogs[0].folder), folder);
        EXPECT_TRUE(ui->boxes.empty());
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), files);
}

TEST_F(DBExchangeTest, MergeAppendsTheLiveRecordsInStoredOrderAndLeavesTheSourceAlone) {
    const QString other = Data("other.dbl");
    MakeDatabase(other, 3, [](int32_t i, CDBRecord& r) {
        const char* names[] = {"Zed", "Yan", "Abe"};
        r.SetFieldText(FieldLastName, names[i]);
        if (i == 0) {
            r.SetField(FieldNotes, "merged note", kFieldSourceCString, kMemoNotes, 0);
            r.SetField(FieldImage, "PICTURE", 7, kMemoPicture, kPictureWmf);
        }
        r.SetFlag(RecordDeleted, i == 1);
    });
    const std::string otherBytes = ReadAll(other);
    const std::string otherMemo = ReadAll(Data("other.mbl"));
    CDBDocument* doc = Open("target.dbl", 2);
    ASSERT_NE(doc, nullptr);
    Run(cmd::Merge, other);
    EXPECT_EQ(doc->Engine()->LiveRecordCount(), 4);
    // Into itself: the open file is held, so the open fails at once.
    const size_t boxes = ui->boxes.size();
    Run(cmd::Merge, file);
    EXPECT_EQ(doc->Engine()->LiveRecordCount(), 4);
    ASSERT_EQ(ui->boxes.size(), boxes + 1);
    EXPECT_EQ(ui->boxes.back().request.text.rfind("I/O File error.", 0), 0u) << ui->boxes.back().request.text;
    Close();
    EXPECT_EQ(ReadAll(other), otherBytes);
    EXPECT_EQ(ReadAll(Data("other.mbl")), otherMemo);

    StoredFile stored = ReadBack(file);
    std::sort(stored.records.begin(), stored.records.end(),
              [](const StoredRecord& a, const StoredRecord& b) { return a.position < b.position; });
    ASSERT_EQ(stored.records.size(), 4u);
    EXPECT_EQ(stored.headerLive, 4);
    EXPECT_EQ(stored.records[2].fields[FieldLastName - 1], "Zed");
    EXPECT_EQ(stored.records[2].fields[FieldNotes - 1], "merged note");
    EXPECT_EQ(stored.records[2].fields[FieldImage - 1], "PICTURE");
    EXPECT_EQ(stored.records[2].pictureTag, kPictureWmf);
    EXPECT_EQ(stored.records[3].fields[FieldLastName - 1], "Abe");
}

// Notes long and short, and pictures on every other record.
std::string CardNotes(int32_t i) {
    return "Notes of Card" + std::to_string(i) + std::string(size_t(40 * i), 'n');
}
std::string CardPicture(int32_t i) {
    return i % 2 == 0 ? "\xFF\xD8\xFF\xE0 picture of Card" + std::to_string(i) : std::string();
}
void FillNotedCards(int32_t i, CDBRecord& r) {
    r.SetFieldText(FieldLastName, ("Card" + std::to_string(i)).c_str());
    r.SetField(FieldNotes, CardNotes(i).c_str(), kFieldSourceCString, kMemoNotes, 0);
    const std::string picture = CardPicture(i);
    if (!picture.empty())
        r.SetField(FieldImage, picture.data(), int32_t(picture.size()), kMemoPicture, kPictureJpeg);
}
// Own records with names that fill their field: 46 of them all but fill
// the root of the view index, so the fourth record added splits it.
constexpr int32_t kOwnRecords = 46;
std::string OwnName(int32_t i) {
    std::string name = "Own" + std::to_string(i);
    name.resize(30, 'o');
    return name;
}
void FillOwnNotes(int32_t i, CDBRecord& r) {
    r.SetFieldText(FieldLastName, OwnName(i).c_str());
    r.SetField(FieldNotes, ("notes of its own " + std::to_string(i)).c_str(), kFieldSourceCString, kMemoNotes,
               0);
}

// An import or merge of four records into a database of its own records,
// its disk full at the first, second, ... write to its memo file or its
// index until one runs whole: the failure is told once, by the same box
// whichever file filled, the count says how many records came, the window
// lists them, and every record, old or added, holds its own notes and
// picture.
TEST_F(DBExchangeTest, ImportsAndTheMergeOnAFullDiskAddOnlyWholeRecords) {
    constexpr int32_t kCards = 4;
    const QString source = Data("cards.dbl");
    MakeDatabase(source, kCards, FillNotedCards);
    std::string lines;
    for (int32_t i = 0; i < kCards; ++i)
        lines +=
            std::string(3, '\t') + "Card" + std::to_string(i) + std::string(18, '\t') + CardNotes(i) + "\r\n";
    WriteAll(Data("cards.txt"), lines);
    ASSERT_NE(OpenDatabase(source), nullptr);
    Run(cmd::ExportVCard, Data("cards.vcf"));
    Run(cmd::ExportLdif, Data("cards.ldif"));
    Close();

    const struct {
        const char* name;
        std::function<void()> run;
        bool pictures;
    } cases[] = {
        {"text", [&] { Import(Data("cards.txt")); }, false},
        {"vCard", [&] { Run(cmd::ImportVCard, Data("cards.vcf")); }, true},
        {"LDIF", [&] { Run(cmd::ImportLdif, Data("cards.ldif")); }, true},
        {"merge", [&] { Run(cmd::Merge, source); }, true},
    };
    for (const char* filling : {".mbl", ".ibl"}) {
        for (const auto& c : cases) {
            for (int32_t n = 1;; ++n) {
                const QString name = QStringLiteral("%1-%2").arg(c.name).arg(n);
                SCOPED_TRACE(name.toStdString() + filling);
                CDBDocument* doc = Open(name + ".dbl", kOwnRecords, FillOwnNotes);
                ASSERT_NE(doc, nullptr);
                ui->boxes.clear();
                bool failed = false;
                {
                    zendrel::test::FailingWrite full(n, {"/" + name.toStdString() + filling});
                    c.run();
                    failed = full.Failed();
                }
                const std::vector<std::string> boxes = BoxTexts();
                const int32_t added = doc->Engine()->LiveRecordCount() - kOwnRecords;
                if (failed) {
                    EXPECT_EQ(boxes,
                              (std::vector<std::string>{"I/O File error. [112]",
                                                        std::to_string(added) + " records were added."}));
                    EXPECT_LT(added, kCards);
                } else {
                    EXPECT_TRUE(boxes.empty()) << boxes.front();
                    EXPECT_EQ(added, kCards);
                }
                EXPECT_EQ(List(ActiveFrame())->RowCount(), kOwnRecords + added);
                Close();
                const auto stored = ByLastName(file);
                EXPECT_EQ(stored.size(), size_t(kOwnRecords + added));
                for (int32_t i = 0; i < kOwnRecords; ++i) {
                    const std::string own = OwnName(i);
                    EXPECT_EQ(stored.count(own) ? stored.at(own).fields[FieldNotes - 1] : "<missing>",
                              "notes of its own " + std::to_string(i));
                }
                // The records come in file order, each whole.
                for (int32_t i = 0; i < kCards; ++i) {
                    const auto card = stored.find("Card" + std::to_string(i));
                    EXPECT_EQ(card != stored.end(), i < added) << i;
                    if (card == stored.end())
                        continue;
                    EXPECT_EQ(card->second.fields[FieldNotes - 1], CardNotes(i)) << i;
                    EXPECT_EQ(card->second.fields[FieldImage - 1], c.pictures ? CardPicture(i) : "") << i;
                }
                if (!failed)
                    break;
            }
        }
    }
}

// Cards with long streets, so that a view sorted on Street splits its
// index nodes after a few records.
void FillAddressedCards(int32_t i, CDBRecord& r) {
    FillNotedCards(i, r);
    r.SetFieldText(FieldStreet, (std::to_string(100 + i) + std::string(95, 's')).c_str());
}

int32_t DBExchangeTest::SplitLeftWholeOrNone(const QString& split) {
    const QFileInfo info(split);
    const QStringList files =
        QDir(info.absolutePath()).entryList({info.completeBaseName() + ".*"}, QDir::Files);
    if (!info.exists()) {
        EXPECT_TRUE(files.isEmpty()) << files.join(' ').toStdString();
        return -1;
    }
    const auto stored = ByLastName(split);
    for (const auto& [name, record] : stored) {
        const int32_t i = std::stoi(name.substr(4));
        EXPECT_EQ(record.fields[FieldNotes - 1], CardNotes(i)) << name;
        EXPECT_EQ(record.fields[FieldImage - 1], CardPicture(i)) << name;
    }
    ui->boxes.clear();
    CChFrameDB* frame = OpenDatabase(split);
    EXPECT_NE(frame, nullptr);
    if (!frame)
        return -1;
    EXPECT_TRUE(ui->boxes.empty()) << ui->boxes.front().request.text;
    EXPECT_EQ(List(frame)->RowCount(), int32_t(stored.size()));
    Close();
    return int32_t(stored.size());
}

// A split whose new files fill up at their first, second, ... write, the
// memo file alone, the index alone, or all of them: one box each time, and
// what is left is nothing or a database that opens whole; the open one is
// not touched.
TEST_F(DBExchangeTest, ASplitOntoAFullDiskTellsOnceAndLeavesAWholeDatabaseOrNone) {
    constexpr int32_t kCards = 20;
    CDBDocument* doc = Open("cards.dbl", kCards, FillAddressedCards);
    ASSERT_NE(doc, nullptr);
    doc->SetSortOrder(1, FieldStreet);
    const std::string records = ReadAll(file);
    const std::string memos = ReadAll(Data("cards.mbl"));
    const struct {
        const char* name;
        std::vector<const char*> filling;
        bool lastHeader;  // whether the header written last can fail
    } cases[] = {
        {"memo", {".mbl"}, false},
        {"index", {".ibl"}, false},
        {"every file", {".dbl", ".mbl", ".ibl"}, true},
    };
    for (const auto& c : cases) {
        std::set<int32_t> counts;
        for (int32_t n = 1;; ++n) {
            const QString name = QStringLiteral("split-%1-%2").arg(c.name).arg(n).replace(' ', '-');
            SCOPED_TRACE(name.toStdString());
            ui->boxes.clear();
            bool failed = false;
            {
                std::vector<std::string> suffixes;
                for (const char* extension : c.filling)
                    suffixes.push_back("/" + name.toStdString() + extension);
                zendrel::test::FailingWrite full(n, suffixes);
                Run(cmd::Split, Data(name + ".dbl"));
                failed = full.Failed();
            }
            EXPECT_EQ(BoxTexts(), failed ? std::vector<std::string>{"I/O File error. [112]"}
                                         : std::vector<std::string>{});
            const int32_t held = SplitLeftWholeOrNone(Data(name + ".dbl"));
            // Only the header written last may fail after every record.
            EXPECT_TRUE(!failed ? held == kCards : c.lastHeader ? held <= kCards : held < kCards) << held;
            counts.insert(held);
            EXPECT_TRUE(ReadAll(file) == records);
            EXPECT_TRUE(ReadAll(Data("cards.mbl")) == memos);
            if (!failed)
                break;
        }
        // Some runs left none, some a part of the records.
        EXPECT_TRUE(counts.count(-1)) << c.name;
        EXPECT_GT(std::count_if(counts.begin(), counts.end(), [](int32_t k) { return k > 0 && k < kCards; }),
                  0)
            << c.name;
    }
}

// The split as a user met it, onto a disk with room for a few pages or
// more: one box or none, and the new database opens whole or is not there.
TEST_F(DBExchangeTest, ASplitOntoAFillingDiskLeavesAWholeDatabaseOrNone) {
    const QString disk = zendrel::test::MakeTempFolder();
    dbformstest::SmallDisk small(disk);
    if (!small.mounted())
        GTEST_SKIP() << "no file system of its own can be mounted here";
    constexpr int32_t kCards = 20;
    CDBDocument* doc = Open("cards.dbl", kCards, FillAddressedCards);
    ASSERT_NE(doc, nullptr);
    doc->SetSortOrder(1, FieldStreet);
    const std::string records = ReadAll(file);
    const std::string memos = ReadAll(Data("cards.mbl"));
    std::set<int32_t> counts;
    for (size_t room = 0;; room += 4096) {
        SCOPED_TRACE(room);
        struct statvfs free {};
        ASSERT_EQ(::statvfs(QFile::encodeName(disk).constData(), &free), 0);
        const auto freeBytes = size_t(free.f_bavail) * size_t(free.f_frsize);
        ASSERT_GT(freeBytes, room);
        WriteAll(disk + "/filler", std::string(freeBytes - room, 'f'));
        ui->boxes.clear();
        Run(cmd::Split, disk + "/split.dbl");
        const std::vector<std::string> boxes = BoxTexts();
        // Opened once there is room again.
        QFile::remove(disk + "/filler");
        const int32_t held = SplitLeftWholeOrNone(disk + "/split.dbl");
        counts.insert(held);
        EXPECT_TRUE(ReadAll(file) == records);
        EXPECT_TRUE(ReadAll(Data("cards.mbl")) == memos);
        for (const char* extension : {".dbl", ".mbl", ".ibl"})
            QFile::remove(disk + "/split" + extension);
        if (boxes.empty()) {
            EXPECT_EQ(held, kCards);
            break;
        }
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind("I/O File error. [", 0), 0u) << boxes[0];
    }
    EXPECT_TRUE(counts.count(-1));
}

// The import as a user met it: 775 lines with notes into a database on a
// disk with room for a part of them. The import stops at the first notes
// not written, tells it and the count, and every record it added, read back
// once there is room, holds its own notes.
TEST_F(DBExchangeTest, ATextImportOntoAFillingDiskKeepsEveryRecordWithItsNotes) {
    const QString disk = zendrel::test::MakeTempFolder();
    dbformstest::SmallDisk small(disk);
    if (!small.mounted())
        GTEST_SKIP() << "no file system of its own can be mounted here";
    auto notesOf = [](int32_t i) {
        return "Notes of Line" + std::to_string(i) + std::string(size_t(100 + i % 97), '.');
    };
    std::string lines;
    for (int32_t i = 0; i < 775; ++i)
        lines +=
            std::string(3, '\t') + "Line" + std::to_string(i) + std::string(18, '\t') + notesOf(i) + "\r\n";
    WriteAll(Data("lines.txt"), lines);
    file = disk + "/people.dbl";
    MakeDatabase(file, 0);
    struct statvfs room {};
    ASSERT_EQ(::statvfs(QFile::encodeName(disk).constData(), &room), 0);
    const auto freeBytes = size_t(room.f_bavail) * size_t(room.f_frsize);
    ASSERT_GT(freeBytes, size_t(100 * 1024));
    WriteAll(disk + "/filler", std::string(freeBytes - 60 * 1024, 'f'));
    CChFrameDB* frame = OpenDatabase(file);
    ASSERT_NE(frame, nullptr);
    CDBDocument* doc = Document(frame);
    ui->boxes.clear();
    Import(Data("lines.txt"));
    const int32_t added = doc->Engine()->LiveRecordCount();
    EXPECT_GT(added, 0);
    EXPECT_LT(added, 775);
    ASSERT_EQ(ui->boxes.size(), 2u);
    EXPECT_EQ(ui->boxes[0].request.text.rfind("I/O File error. [", 0), 0u) << ui->boxes[0].request.text;
    EXPECT_EQ(ui->boxes[1].request.text, std::to_string(added) + " records were added.");
    QFile::remove(disk + "/filler");
    Close();
    const auto stored = ByLastName(file);
    EXPECT_EQ(stored.size(), size_t(added));
    for (int32_t i = 0; i < added; ++i) {
        const auto line = stored.find("Line" + std::to_string(i));
        ASSERT_NE(line, stored.end()) << i;
        EXPECT_EQ(line->second.fields[FieldNotes - 1], notesOf(i)) << i;
    }
}

TEST_F(DBExchangeTest, ASplitOfAFilteredSortedViewReopensWithItsOrderAndNames) {
    CDBDocument* doc = Open("whole.dbl", 5, [](int32_t i, CDBRecord& r) {
        const char* cities[] = {"Oslo", "Bern", "Rome", "Agra", "Kiev"};
        r.SetFieldText(FieldLastName, ("Name" + std::to_string(i)).c_str());
        r.SetFieldText(FieldCity, cities[i]);
        r.SetCategories(CategoryMask(i % 2 == 0 ? 1u << 2 : 1u << 3));
        if (i == 2)
            r.SetField(FieldNotes, "split note", kFieldSourceCString, kMemoNotes, 0);
    });
    ASSERT_NE(doc, nullptr);
    std::strcpy(doc->MutableHeader().categoryNames[2], "Friends");
    std::strcpy(doc->MutableHeader().userFieldNames[FieldUserField3 - 1], "Badge");
    doc->MutableHeader().showAll = 0;
    doc->MutableHeader().categoryChoice[2] = 1;
    doc->SetSortOrder(1, FieldCity);
    ASSERT_EQ(doc->Engine()->LiveRecordCount(), 3);
    const QString split = Data("whole_spl.dbl");
    Run(cmd::Split, split);
    ASSERT_FALSE(ui->fileDialogs.empty());
    EXPECT_EQ(ui->fileDialogs.back().fileName, QStringLiteral("whole_spl"));
    EXPECT_EQ(doc->Engine()->LiveRecordCount(), 3);
    Close();

    const StoredFile stored = ReadBack(split);
    EXPECT_EQ(stored.headerLive, 3);
    ASSERT_EQ(stored.records.size(), 3u);
    std::vector<std::string> cities;
    for (const StoredRecord& r : stored.records) {
        cities.push_back(r.fields[FieldCity - 1]);
        EXPECT_EQ(r.categories, CategoryMask(1u << 2));
    }
    EXPECT_EQ(cities, (std::vector<std::string>{"Kiev", "Oslo", "Rome"}));
    EXPECT_EQ(stored.records[2].fields[FieldNotes - 1], "split note");
    EXPECT_STREQ(stored.header.categoryNames[2], "Friends");
    EXPECT_STREQ(stored.header.userFieldNames[FieldUserField3 - 1], "Badge");
    EXPECT_EQ(stored.header.sortFields[0], FieldCity);

    // It opens as a database of its own.
    CChFrameDB* frame = OpenDatabase(split);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Document(frame)->Engine()->LiveRecordCount(), 3);
}

TEST_F(DBExchangeTest, ReportFilesPadTabularColumnsAndWrapRosterLines) {
    CDBDocument* doc = Open("report.dbl", 2, [](int32_t i, CDBRecord& r) {
        r.SetFieldText(FieldLastName, i == 0 ? "Lee" : "Smithson");
        r.SetFieldText(FieldDate, "20240314");
        r.SetFieldText(FieldStreet, i == 0 ? "1234567890abcdefghijKLMNO" : "Elm");
        r.SetFieldText(FieldCity, "Rome");
    });
    ASSERT_NE(doc, nullptr);
    struct Case {
        const char* what;
        std::vector<int32_t> visible;
        int kind;
        int maxLength;
        const char* suffix;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // The date is longer than its stored form: no fill at all.
        {"tabular",
         {FieldLastName, FieldDate},
         0,
         100,
         "_tab_rep",
         "Lee       \t03/14/2024\t\r\nSmithson  \t03/14/2024\t\r\n"},
        {"roster",
         {FieldStreet, FieldCity},
         1,
         10,
         "_rost_rep",
         "1234567890\r\nabcdefghij\r\nKLMNO  \r\nRome  \r\n\r\nElm  \r\nRome  \r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> order;
        for (int32_t pos = 1; pos <= FieldListCount(FieldListExport); ++pos) {
            const int32_t id = FieldAtListPos(pos, FieldListExport);
            if (std::find(c.visible.begin(), c.visible.end(), id) == c.visible.end())
                order.push_back(-id);
        }
        order.insert(order.begin(), c.visible.begin(), c.visible.end());
        ConvertFieldOrder(order.data(), int32_t(order.size()), doc->MutableHeader().reportOrder,
                          FieldOrderToArray);
        bool enabledBefore = true;
        SetModalScript([&](QDialog& d) {
            auto& dialog = dynamic_cast<CDlgReportDB&>(d);
            enabledBefore = dialog.MaxLength()->isEnabled();
            dialog.Kind()->setCurrentIndex(c.kind);
            EXPECT_EQ(dialog.MaxLength()->isEnabled(), c.kind == 1);
            dialog.MaxLength()->setValue(c.maxLength);
            dialog.accept();
        });
        const QString out = Data(QStringLiteral("%1.txt").arg(c.what));
        Run(cmd::ReportFile, out);
        EXPECT_FALSE(enabledBefore);
        ASSERT_FALSE(ui->fileDialogs.empty());
        EXPECT_EQ(ui->fileDialogs.back().fileName, QStringLiteral("report") + c.suffix);
        EXPECT_EQ(ReadAll(out), c.expected);
    }
}

TEST_F(DBExchangeTest, BulkMailRecordsNeedEnoughRecordsForTheirLevel) {
    CDBDocument* doc = Open("bulk.dbl", 499);
    ASSERT_NE(doc, nullptr);
    int reportDialogs = 0;
    SetModalScript([&](QDialog& d) {
        if (auto* sort = dynamic_cast<CDlgBulkMailSort*>(&d)) {
            sort->FirstClass()->setChecked(true);
            sort->accept();
            return;
        }
        ++reportDialogs;
        d.accept();
    });
    ui->boxes.clear();
    Run(cmd::BulkMailFile, Data("bulk.txt"));
    EXPECT_EQ(reportDialogs, 0);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].request.text, "The number of records is less then 500.");
    EXPECT_FALSE(QFile::exists(Data("bulk.txt")));
    EXPECT_FALSE(doc->IsBulkMail());
}

TEST_F(DBExchangeTest, ThePrintedReportSlicesWidePagesAndLabelsThem) {
    CDBDocument* doc = Open("printed.dbl", 3, [](int32_t i, CDBRecord& r) {
        r.SetFieldText(FieldLastName, ("Name" + std::to_string(i)).c_str());
        r.SetFieldText(FieldStreet, "A street name long enough to need room");
        r.SetFieldText(FieldCity, "Somewhere far away");
    });
    ASSERT_NE(doc, nullptr);
    SetModalScript([](QDialog& d) { d.accept(); });
    struct Case {
        const char* what;
        int32_t width;
        int answer;
        std::vector<std::string> labels;  // by page; empty: nothing printed
        bool aborted;
    };
    const std::vector<Case> cases = {
        {"wide enough", 4000, 0, {"Page 1  "}, false},
        {"split", 300, host::BoxYes, {}, false},
        {"cut at the edge", 300, host::BoxNo, {"Page 1  "}, false},
        {"cancelled", 300, host::BoxCancel, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::RecordingPrintDevice recording(host::PrinterCaps(72, c.width + 40, 800, 20, 20, c.width, 760));
        host::SetPrintDeviceFactory([&](QPrinter&) { return std::make_unique<ForwardingDevice>(recording); });
        ui->boxes.clear();
        if (c.answer != 0)
            ui->queueAnswer(c.answer);
        host::SendCommand(cmd::QuickReport);
        Flush();
        host::SetPrintDeviceFactory({});
        EXPECT_EQ(ui->boxes.size(), c.answer != 0 ? 1u : 0u);
        if (c.answer != 0) {
            EXPECT_EQ(ui->boxes[0].request.text.rfind("Resulting string lengths exseed", 0), 0u);
        }
        ASSERT_FALSE(recording.steps.empty());
        EXPECT_EQ(recording.steps.front(), "StartDoc printed.dbl");
        EXPECT_EQ(recording.steps.back() == "AbortDoc", c.aborted);
        std::vector<std::string> labels;
        bool printedRecords = false;
        for (const host::DrawRecording& page : recording.pages) {
            for (const host::DrawCall* call : page.named("TextOut")) {
                if (call->text.rfind("Page ", 0) == 0)
                    labels.push_back(call->text);
                printedRecords = printedRecords || call->text == "Name2";
            }
        }
        if (c.aborted) {
            EXPECT_FALSE(printedRecords);
            continue;
        }
        EXPECT_TRUE(printedRecords);
        if (c.answer == host::BoxYes) {
            ASSERT_GE(labels.size(), 2u);
            EXPECT_EQ(labels[0], "Page 1  ");
            for (size_t k = 1; k < labels.size(); ++k)
                EXPECT_EQ(labels[k], "Page 1-" + std::to_string(k) + "  ");
            ASSERT_EQ(recording.pageOrigins.size(), labels.size());
            EXPECT_EQ(recording.pageOrigins[0].x, 0);
            EXPECT_GT(recording.pageOrigins[1].x, 0);
            EXPECT_LT(recording.pageOrigins[1].x, c.width);
        } else {
            EXPECT_EQ(labels, c.labels);
        }
    }
}

TEST_F(DBExchangeTest, ThePrintedReportRunsOnToMorePagesAndSaysWhyItFails) {
    CDBDocument* doc = Open("pages.dbl", 120);
    ASSERT_NE(doc, nullptr);
    SetModalScript([](QDialog& d) { d.accept(); });
    host::RecordingPrintDevice recording(host::PrinterCaps(72, 2000, 840, 20, 20, 1960, 800));
    host::SetPrintDeviceFactory([&](QPrinter&) { return std::make_unique<ForwardingDevice>(recording); });
    host::SendCommand(cmd::QuickReport);
    Flush();
    ASSERT_GE(recording.pages.size(), 2u);
    std::vector<std::string> labels;
    for (const host::DrawRecording& page : recording.pages) {
        for (const host::DrawCall* call : page.named("TextOut")) {
            if (call->text.rfind("Page ", 0) == 0)
                labels.push_back(call->text);
        }
    }
    EXPECT_EQ(labels[1], "Page 2  ");
    EXPECT_EQ(recording.steps.back(), "EndDoc");

    // To a PDF file.
    const QString pdf = Data("report.pdf");
    host::PdfPrintDevice file(
        pdf, QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()), 72);
    host::SetPrintDeviceFactory([&](QPrinter&) { return std::make_unique<ForwardingDevice>(file); });
    host::SendCommand(cmd::QuickReport);
    Flush();
    host::SetPrintDeviceFactory({});
    EXPECT_EQ(file.lastError(), 0);
    EXPECT_EQ(ReadAll(pdf).substr(0, 4), "%PDF");

    // No page to divide: the error, and nothing printed.
    host::RecordingPrintDevice pageless(host::PrinterCaps(72, 0, 0, 0, 0, 0, 0));
    host::SetPrintDeviceFactory([&](QPrinter&) { return std::make_unique<ForwardingDevice>(pageless); });
    ui->boxes.clear();
    host::SendCommand(cmd::QuickReport);
    Flush();
    host::SetPrintDeviceFactory({});
    EXPECT_TRUE(pageless.steps.empty());
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].request.text.rfind("Printing error", 0), 0u);

    // A page that fails to end: the error names its code.
    host::RecordingPrintDevice failing(host::PrinterCaps(72, 2000, 840, 20, 20, 1960, 800));
    failing.failEndPage = 1;
    failing.failError = 112;
    host::SetPrintDeviceFactory([&](QPrinter&) { return std::make_unique<ForwardingDevice>(failing); });
    ui->boxes.clear();
    host::SendCommand(cmd::QuickReport);
    Flush();
    host::SetPrintDeviceFactory({});
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].request.text, "Printing error  [112]");
}

TEST_F(DBExchangeTest, AReportAfterAnEditThatCannotBeStoredPrintsNothing) {
    file = Data("limited.dbl");
    MakeDatabase(file, 40);
    CChFrameDB* frame = OpenDatabase(file);
    ASSERT_NE(frame, nullptr);
    Document(frame)->GoToRow(3, CommitEdits::kYes, FocusEmptyRecord::kYes);
    Type(frame, FieldStreet, "A street name long enough to move the record to the end of its file");
    SetModalScript([](QDialog& d) { d.accept(); });
    host::RecordingPrintDevice recording(host::PrinterCaps(72, 2000, 840, 20, 20, 1960, 800));
    host::SetPrintDeviceFactory([&](QPrinter&) { return std::make_unique<ForwardingDevice>(recording); });
    ui->boxes.clear();
    {
        zendrel::test::FileSizeLimit limit(long(QFileInfo(file).size()));
        host::SendCommand(cmd::QuickReport);
        Flush();
    }
    host::SetPrintDeviceFactory({});
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].request.text, "I/O File error. [39]");
    EXPECT_TRUE(recording.steps.empty());
}

TEST_F(DBExchangeTest, APrintToAFileWithoutThePrintDialogAsksForTheFileAndBeforeReplacingOne) {
    // Enough records for the bulk-mail order of level 2.
    ASSERT_NE(Open("addresses.dbl", 200), nullptr);
    // A sheet printed to a file before: the printer writes that file.
    const QString counter = Data("counter.pdf");
    const QString fresh = Data("addresses.pdf");
    const std::string old = "%PDF-1.4 the counter sheet\n";
    QPrinter& printer = app->Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    SetModalScript([](QDialog& d) {
        if (auto* sort = dynamic_cast<CDlgBulkMailSort*>(&d))
            sort->Standard()->setChecked(true);
        d.accept();
    });
    struct Case {
        const char* what;
        int command;
        QStringList files;  // the file dialogs' answers
        std::vector<int> answers;
        size_t fileDialogs;
        QString written;  // empty: nothing
    };
    const std::vector<Case> cases = {
        {"cancelled", cmd::QuickReport, {}, {}, 1, {}},
        {"not replaced", cmd::QuickReport, {counter}, {host::BoxNo}, 2, {}},
        {"replaced", cmd::QuickReport, {counter}, {host::BoxYes, host::BoxNo}, 1, counter},
        {"a new file", cmd::QuickReport, {fresh}, {host::BoxNo}, 1, fresh},
        {"bulk-mail records, cancelled", cmd::PrintBulkMail, {}, {}, 1, {}},
        {"bulk-mail records, not replaced", cmd::PrintBulkMail, {counter}, {host::BoxNo}, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(counter, old);
        QFile::remove(fresh);
        printer.setOutputFileName(counter);
        ui->fileDialogs.clear();
        ui->boxes.clear();
        ui->fileAnswers.assign(c.files.begin(), c.files.end());
        ui->answers.assign(c.answers.begin(), c.answers.end());
        host::SendCommand(c.command);
        Flush();
        ASSERT_EQ(ui->fileDialogs.size(), c.fileDialogs);
        // Named after the database, in the folder of the last file; after
        // No the refused name is offered again.
        EXPECT_EQ(ui->fileDialogs.front().fileName, QStringLiteral("addresses.pdf"));
        for (const host::FileDialogRequest& asked : ui->fileDialogs) {
            EXPECT_TRUE(asked.save);
            EXPECT_EQ(asked.folder, QFileInfo(counter).absolutePath());
        }
        if (!c.files.isEmpty() && c.files.front() == counter) {
            ASSERT_FALSE(ui->boxes.empty());
            EXPECT_EQ(ui->boxes[0].request.text, "counter.pdf already exists.\nDo you want to replace it?");
        }
        EXPECT_EQ(ReadAll(counter) == old, c.written != counter);
        EXPECT_EQ(QFile::exists(fresh), c.written == fresh);
        if (!c.written.isEmpty()) {
            EXPECT_EQ(ReadAll(c.written).substr(0, 4), "%PDF");
            EXPECT_EQ(printer.outputFileName(), c.written);
        }
    }
}

}  // namespace
