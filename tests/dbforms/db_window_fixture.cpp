/*
 * Builds database files for tests, reads them back from disk and drives the application's database
 * windows. The file helpers work through their own engine instance, so what they return comes from
 * the stored file and not from an open window. The window helpers need the application started by
 * SetUp; they queue a file dialog answer, send a menu command and flush before looking at the
 * result. Further helpers find menu items, measure laid-out text and provide a very small disk.
 */
#include "db_window_fixture.h"

#include "dbengine/db_engine.h"
#include "dbengine/db_header_area.h"
#include "dbforms/brs_list_box.h"
#include "dbforms/db_document.h"
#include "dbforms/view_browser.h"
#include "dbforms/view_data_entry.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "editor/main_frame.h"
#include "host/command_target.h"
#include "host/mdi_frame.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <cstdio>
#include <vector>
#include <sys/mount.h>

namespace dbformstest {

// The header goes out before the records, to fill the area in front of kDefaultDataStart, and
// again after them, once SyncHeaderCounts has run a second time. A failed ASSERT leaves only this
// function, so the calling test carries on unless it checks for fatal failures.
void MakeDatabase(const QString& file, int32_t count, const RecordFiller& fill) {
    PathRecord path = PathOfText(file);
    DBHeader header;
    SetDBHeaderDefaults(&header, true);
    CDBEngine engine;
    ASSERT_EQ(engine.Create(path), 0);
    ASSERT_EQ(WriteDBHeaderArea(engine.RecordFile(), header, false), kDefaultDataStart);
    engine.SetDataStart(kDefaultDataStart);
    engine.SetSortKeys(header.sortFields[0], header.sortFields[1], header.sortFields[2], header.bulkMailLevel,
                       header.descending);
    engine.SyncHeaderCounts(true, &header);
    engine.RebuildView(CategoryWordsOf(header), header);
    for (int32_t i = 0; i < count; ++i) {
        engine.GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
        CDBRecord& r = engine.CurrentRecord();
        if (fill) {
            fill(i, r);
        } else {
            // The zero padding makes text order equal creation order up to 99999: record 7 is
            // Name00007 and sorts before Name00010. First names are not padded.
            char text[32];
            std::snprintf(text, sizeof text, "Name%05d", int(i));
            r.SetFieldText(FieldLastName, text);
            std::snprintf(text, sizeof text, "First%d", int(i));
            r.SetFieldText(FieldFirstName, text);
        }
        // Cleared after the filler has run, so a filler need not do it.
        r.SetFlag(RecordEmpty, false);
        ASSERT_GE(engine.AddRecord(ComputeRow::kNo, KeepCurrent::kNo), 0);
    }
    engine.SyncHeaderCounts(false, &header);
    WriteDBHeaderArea(engine.RecordFile(), header, false);
    engine.Close(header.discardIndex != 0 ? DiscardIndex::kYes : DiscardIndex::kNo, ShowProgress::kNo);
}

void WriteAll(const QString& file, const std::string& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), qint64(bytes.size()));
}

// Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. Records
// are listed in index order.
StoredFile ReadBack(const QString& file) {
    PathRecord path = PathOfText(file);
    CDBEngine engine;
    StoredFile stored;
    EXPECT_EQ(engine.Open(path, 0, 2), 0);
    DBHeader header;
    ReadDBHeaderArea(engine.RecordFile(), &header, CreateWhenShort::kNo, ReportDamaged::kNo);
    // Copied before activeFilters is zeroed, so tests see the value read from the file while the
    // view is rebuilt without it.
    stored.header = header;
    header.activeFilters = 0;
    engine.SetDataStart(kDefaultDataStart);
    engine.SetSortKeys(header.sortFields[0], header.sortFields[1], header.sortFields[2], header.bulkMailLevel,
                       header.descending);
    engine.SyncHeaderCounts(true, &header);
    // Taken before RebuildView, so that this count and viewCount can be compared: a total of 10
    // with 2 deleted gives 8 here.
    stored.headerLive = engine.TotalRecordCount() - engine.DeletedRecordCount();
    engine.RebuildView(CategoryWordsOf(header), header);
    stored.viewCount = engine.LiveRecordCount();
    DBIndexEntry entry;
    CDBRecord record;
    record.SetMemoFile(&engine.MemoFile());
    if (engine.Index().Rewind() == 1) {
        while (engine.Index().Next(&entry) == kIndexFound) {
            engine.ReadRecordImage(entry.record, &record, -1);
            StoredRecord r;
            r.position = entry.record;
            // Every id adds exactly one string, even when a memo is absent, so field id always
            // sits at fields[id - 1]. ByLastName depends on this.
            for (int32_t id = 1; id <= 28; ++id) {
                if (id == FieldNotes || id == FieldImage) {
                    int32_t kind = 0, tag = 0;
                    MemHandle notes = record.ReadMemo(id, &kind, &tag);
                    if (id == FieldImage)
                        r.pictureTag = tag;
                    std::string text;
                    if (notes)
                        text.assign(static_cast<const char*>(notes->data), MemHandleSize(notes));
                    // Trailing NULs are dropped so tests can compare plain text; NULs inside the
                    // text stay.
                    while (!text.empty() && text.back() == '\0')
                        text.pop_back();
                    r.fields.push_back(text);
                    MemHandleFree(&notes);
                } else {
                    char text[kFieldTextBufferSize];
                    record.GetFieldText(id, text);
                    r.fields.push_back(text);
                }
            }
            r.categories = record.GetCategories();
            stored.records.push_back(r);
        }
    }
    engine.Close(DiscardIndex::kYes, ShowProgress::kNo);
    return stored;
}

// When last names repeat, the record latest in index order wins. NotesByName keeps duplicates.
std::map<std::string, StoredRecord> ByLastName(const QString& file) {
    std::map<std::string, StoredRecord> byLast;
    for (const StoredRecord& r : ReadBack(file).records)
        byLast[r.fields[FieldLastName - 1]] = r;
    return byLast;
}

// Steps through the alphabet by 7, giving a, h, o, v, c and so on. As 7 and 26 share no factor,
// all 26 letters appear before the pattern repeats, and there is no space to break a line at.
std::string OneWord(size_t letters) {
    std::string word(letters, 'a');
    for (size_t i = 0; i < letters; ++i)
        word[i] = char('a' + i * 7 % 26);
    return word;
}

int64_t LaidOutLetters(const QPlainTextEdit* edit) {
    int64_t letters = 0;
    for (QTextBlock b = edit->document()->firstBlock(); b.isValid(); b = b.next()) {
        // Blocks without laid-out lines are skipped. A block's length includes its separator, so
        // "abc" has length 4 and counts as 3.
        if (b.layout() && b.layout()->lineCount() > 0)
            letters += b.length() - 1;
    }
    return letters;
}

// Walks the record file itself instead of the index, and leaves out deleted records. A file that
// won't open gives an empty map.
std::multimap<std::string, std::string> NotesByName(const QString& file) {
    std::multimap<std::string, std::string> notes;
    CDBEngine engine;
    PathRecord path = PathOfText(file);
    if (engine.Open(path, 0, 2) != 0)
        return notes;
    CDBRecord record;
    record.SetMemoFile(&engine.MemoFile());
    const int32_t size = engine.RecordFileSize();
    for (int32_t at = kDefaultDataStart; at >= 0 && at < size - 1;) {
        // Deleted records must be read too, because the read supplies the position of the next
        // one.
        const int32_t next = engine.ReadRecordImage(at, &record, -1);
        if (!record.HasFlag(RecordDeleted)) {
            char name[kFieldTextBufferSize] = {};
            record.GetFieldText(FieldLastName, name);
            int32_t kind = 0;
            MemHandle h = record.ReadMemo(FieldNotes, &kind, nullptr);
            notes.emplace(name, h ? std::string(static_cast<const char*>(h->data), MemHandleSize(h)) : "");
            MemHandleFree(&h);
        }
        at = next;
    }
    engine.Close(DiscardIndex::kYes, ShowProgress::kNo);
    return notes;
}

// Searches submenus through a stack of pending menus. An action that opens a submenu is never
// matched itself, and null means the id was not found.
QAction* MenuItem(CMainFrame* main, int resource, int id) {
    std::vector<QMenu*> pending = main->MenuBarPopups(resource);
    while (!pending.empty()) {
        QMenu* menu = pending.back();
        pending.pop_back();
        for (QAction* a : menu->actions()) {
            if (a->menu())
                pending.push_back(a->menu());
            else if (host::CommandId(a) == id)
                return a;
        }
    }
    return nullptr;
}

// Emits the signal without showing the menu, so handlers connected to aboutToShow run as they
// would on a real opening.
void OpenMenuOf(QAction* item) {
    for (QObject* w : item->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(w))
            emit menu->aboutToShow();
}

SmallDisk::SmallDisk(const QString& folder) : folder_(QFile::encodeName(folder)) {
    // Mounting needs privileges; on failure mounted_ stays false and the folder remains an
    // ordinary one. Once mounted, writes beyond 256 KiB run out of space.
    mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, "size=256k") == 0;
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH lets the unmount succeed even while files on the disk are still open.
    if (mounted_)
        ::umount2(folder_.constData(), MNT_DETACH);
}

void DBWindowTest::SetUp() {
    AppFixture::SetUp();
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
}

CChFrameDB* DBWindowTest::ActiveFrame() const {
    QMdiSubWindow* sub = app->MainFrame()->MdiArea()->activeSubWindow();
    return sub ? qobject_cast<CChFrameDB*>(sub->widget()) : nullptr;
}

CChFrameDB* DBWindowTest::NewDatabase(const QString& file) {
    ui->fileAnswers.push_back(file);
    host::SendCommand(cmd::NewDatabase);
    Flush();
    return ActiveFrame();
}

CChFrameDB* DBWindowTest::OpenDatabase(const QString& file) {
    CChFrameDB* before = ActiveFrame();
    ui->fileAnswers.push_back(file);
    host::SendCommand(cmd::OpenDatabase);
    Flush();
    CChFrameDB* now = ActiveFrame();
    // An unchanged active frame yields null, so a test can tell that no other database window came
    // to the front.
    return now != before ? now : nullptr;
}

// Accepts null, so a frame result can be passed straight in; List needs a real frame.
CDBDocument* DBWindowTest::Document(CChFrameDB* frame) {
    return frame ? frame->Form()->GetDocument() : nullptr;
}

CBrsListBox* DBWindowTest::List(CChFrameDB* frame) { return frame->Browser()->List(); }

void DBWindowTest::Run(int command, const QString& answer) {
    ui->fileAnswers.push_back(answer);
    host::SendCommand(command);
    Flush();
}

void DBWindowTest::Type(CChFrameDB* frame, int32_t field, const QString& text) {
    FieldEdit* edit = Document(frame)->FieldEditOf(field);
    edit->setFocus();
    // With everything selected, the first key replaces the old text. An empty text sends no keys
    // and leaves the field as it was.
    edit->selectAll();
    // Key by key as typed, letters beyond ASCII included.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

}  // namespace dbformstest
