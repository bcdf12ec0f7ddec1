#pragma once
// The whole application with a database window, and databases made of
// generated records.
#include "dbengine/db_record.h"
#include "support/app_fixture.h"

#include <QByteArray>
#include <QString>
#include <functional>

class CBrsListBox;
class CChFrameDB;
class CDBDocument;
class CMainFrame;
class CViewBrowser;
class CViewDataEntry;
class QAction;

namespace dbformstest {

using RecordFiller = std::function<void(int32_t index, CDBRecord& record)>;
// Record i gets LastName "Name%05d" and FirstName "First%d" unless a
// filler says otherwise.
void MakeDatabase(const QString& file, int32_t count, const RecordFiller& fill = {});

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
    // Typed into a field as the user types.
    static void Type(CChFrameDB* frame, int32_t field, const QString& text);
};

}  // namespace dbformstest
