#pragma once
// The whole application with a database window, and databases made of
// generated records.
#include "dbengine/db_header.h"
#include "dbengine/db_record.h"
#include "support/app_fixture.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CBrsListBox;
class CChFrameDB;
class CDBDocument;
class CMainFrame;
class CViewBrowser;
class CViewDataEntry;
class QAction;
class QPlainTextEdit;

namespace dbformstest {

using RecordFiller = std::function<void(int32_t index, CDBRecord& record)>;
// Record i gets LastName "Name%05d" and FirstName "First%d" unless a
// filler says otherwise.
void MakeDatabase(const QString& file, int32_t count, const RecordFiller& fill = {});

struct StoredRecord {
    std::vector<std::string> fields;  // by id - 1; Notes and Image as their bytes
    int32_t pictureTag = 0;
    int32_t position = 0;
    CategoryMask categories = 0;
};

struct StoredFile {
    int32_t headerLive = 0;
    int32_t viewCount = 0;
    DBHeader header;
    std::vector<StoredRecord> records;  // in view order
};

void WriteAll(const QString& file, const std::string& bytes);
// A closed database as a fresh engine reads it.
StoredFile ReadBack(const QString& file);
// The records of a closed database by their last names.
std::map<std::string, StoredRecord> ByLastName(const QString& file);

// The notes of every live record of a closed database (or of a copy of an
// open one's files), by last name.
std::multimap<std::string, std::string> NotesByName(const QString& file);

// Letters without a blank or a line break, as a key or base64 text is.
std::string OneWord(size_t letters);
// The letters a text edit has laid out: a block counts whole once any line
// of it is.
int64_t LaidOutLetters(const QPlainTextEdit* edit);

// The item of a command in a menu bar's popups, submenus included.
QAction* MenuItem(CMainFrame* main, int resource, int id);
// The menu holding the item opens, which refreshes its items.
void OpenMenuOf(QAction* item);

// A small file system of its own (256 KB) on a folder, while it lives;
// none where this process may not mount one.
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    QByteArray folder_;
    bool mounted_ = false;
};

class DBWindowTest : public AppFixture {
protected:
    void SetUp() override;
    // Through File > New > Database or File > Open > Database; the frame
    // of the window that opened (null when none did).
    CChFrameDB* NewDatabase(const QString& file);
    CChFrameDB* OpenDatabase(const QString& file);
    CChFrameDB* ActiveFrame() const;
    static CDBDocument* Document(CChFrameDB* frame);
    static CBrsListBox* List(CChFrameDB* frame);
    // A command that asks for one file, answered with it.
    void Run(int command, const QString& answer);
    // Typed into a field as the user types.
    static void Type(CChFrameDB* frame, int32_t field, const QString& text);
};

}  // namespace dbformstest
