// The record's notes and picture through the real record form: what the
// windows show, what typing, keys, drops, the clipboard and the Notes
// dialog change, and what a commit stores in the memo file.
#include "db_window_fixture.h"

#include "dbengine/db_engine.h"
#include "dbforms/brs_list_box.h"
#include "dbforms/db_document.h"
#include "dbforms/image_select.h"
#include "dbforms/memo_picture.h"
#include "dbforms/memo_text.h"
#include "dbforms/view_data_entry.h"
#include "dialogs/image_browser.h"
#include "dialogs/modal_dialog.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "host/command_target.h"
#include "host/metafile_records.h"
#include "host/ui_sink.h"
#include "platform/imaging_bitmaps.h"
#include "platform/picture_kind.h"
#include "support/file_faults.h"
#include "support/picture_fixtures.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QUrl>
#include <QTextDocument>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using dbformstest::DBWindowTest;
using dbformstest::LaidOutLetters;
using dbformstest::MakeDatabase;
using dbformstest::NotesByName;
using dbformstest::OneWord;
using zendrel::test::EmfWriter;
using zendrel::test::EncodeWithQt;
using zendrel::test::WriteFile;

// Copies the bytes into a new block that the caller has to free with MemHandleFree. An empty
// string skips the copy and gives a block of size zero, not null.
MemHandle HandleOf(const std::string& bytes) {
    MemHandle h = MemHandleNew(uint32_t(bytes.size()));
    if (!bytes.empty())
        std::memcpy(h->data, bytes.data(), bytes.size());
    return h;
}

// Takes the length from the block's size and not from a terminator, so zero bytes inside a picture
// survive. Null gives "". The handle is only read, which lets tests pass in blocks that a window
// still owns.
std::string BytesOf(MemHandle h) {
    return h ? std::string(static_cast<const char*>(h->data), MemHandleSize(h)) : std::string();
}

// The block the current record refers to, or "" when none.
std::string StoredMemo(CDBDocument* doc, int32_t field, int32_t* tag = nullptr) {
    int32_t kind = 0;
    int32_t t = 0;
    // Read through the engine's record and not from the window, so an edit that is not yet
    // committed does not show up here.
    MemHandle h = doc->Engine()->CurrentRecord().ReadMemo(field, &kind, &t);
    // The copy has to be made before the handle is freed on the next line.
    const std::string bytes = BytesOf(h);
    MemHandleFree(&h);
    if (tag)
        *tag = t;
    return bytes;
}

// A single flat colour lets a test judge the picture by one pixel. JPEG loses some precision, so
// such pixels are compared with Near and not for equality.
std::string Jpeg(int w, int h, QColor color = QColor(0, 160, 0)) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return EncodeWithQt(image, "JPEG");
}

// A metafile of a filled rectangle; the frame in hundredths of a millimetre.
std::string Metafile(int32_t frameRight, int32_t frameBottom) {
    // The rectangle stays the same whatever the frame, so callers vary only the frame: 2540 by
    // 1270 is 25.4 by 12.7 mm, while zero or negative values give an empty or an inverted one.
    EmfWriter e;
    e.record(host::emr::Rectangle, {0, 0, 100, 100});
    return e.bytes(frameRight, frameBottom);
}

// Delivers the press and the release at once and straight to w, so what they change can be checked
// on the next line. A key that w ignores goes on to its parents, as Qt does for real keys.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = {}, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// Sends one press for each character, with an unknown key code, so the widget has only the text to
// go by. A length limit can therefore take effect between two letters of the same string.
void TypeText(QWidget* w, const QString& text) {
    for (QChar c : text)
        Key(w, Qt::Key_unknown, {}, QString(c));
}

// Plays the drop of one local file. Qt settles which widget is the drop's target on the enter
// event, so that event has to come first. Both events only point at the mime data, which lives
// until the function returns.
void DropFile(QWidget* w, const QString& file) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
}

// Compares channel by channel and ignores alpha. With the default tolerance, a green of 160
// accepts 120 to 200, and a red or blue of 0 accepts up to 40.
bool Near(QRgb a, QColor b, int tolerance = 40) {
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Fixture for tests on one small database whose row 1 carries the memo blocks. A test opens it
// with OpenWithMemos, acts on the form's windows or sends commands, then compares the window, the
// modified flags and the stored block. Dialogs are modal, so their script has to be set before the
// click or command that opens them.
class MemoFieldsTest : public DBWindowTest {
protected:
    void TearDown() override {
        // Scripts capture the test's locals by reference, and those are gone by now, so the script
        // is dropped before the base class tears down the windows.
        SetModalScript(nullptr);
        DBWindowTest::TearDown();
    }

    // Three records; the second holds notes and a picture.
    CDBDocument* OpenWithMemos(const std::string& notes, const std::string& picture, PictureKind kind) {
        // The path is the same on each call, so a test that opens several databases in a loop
        // closes the current one first with FileClose and Flush.
        file = data + "/memos.dbl";
        MakeDatabase(file, 3, [&](int32_t i, CDBRecord& r) {
            char name[16];
            // The last name is the key by which NotesByName finds a record's notes again: i = 1
            // gives "Name1".
            std::snprintf(name, sizeof name, "Name%d", int(i));
            r.SetFieldText(FieldLastName, name);
            if (i == 1) {
                MemHandle n = HandleOf(notes);
                MemHandle p = HandleOf(picture);
                // Empty input writes no block at all, so the record refers to none, which differs
                // from referring to a block of length zero.
                if (!notes.empty())
                    r.WriteMemo(FieldNotes, n, kMemoNotes, 0);
                if (!picture.empty())
                    r.WriteMemo(FieldImage, p, kMemoPicture, kind);
                // The handles stay this function's own after WriteMemo and are freed whether or
                // not they were written.
                MemHandleFree(&n);
                MemHandleFree(&p);
            }
        });
        // A database that does not open gives null, which callers check with ASSERT_NE before they
        // touch the document.
        frame = OpenDatabase(file);
        if (!frame)
            return nullptr;
        CDBDocument* doc = Document(frame);
        // Rows count from 0, so row 1 is the second record, the one with the memo blocks. Tests
        // rely on it being current when they start.
        doc->GoToRow(1, CommitEdits::kYes, FocusEmptyRecord::kYes);
        return doc;
    }

    // Kept beyond the opening call so that a test can close the database and open or read the same
    // file again.
    QString file;
    // The form that is open now. After FileClose it has to be set again from OpenDatabase before
    // further use.
    CChFrameDB* frame = nullptr;
};

// Showing notes may change the line ends held by the window, but that counts as no edit. Lone CRs
// become CR LF when the text has no CR LF yet; a text that already has one is held as it is, its
// lone CR included.
TEST_F(MemoFieldsTest, StoredNotesShowAsLinesAndStayByteForByte) {
    const struct {
        std::string stored;
        // A lower bound for the text blocks. "one\r\ntwo\rthree" holds a single CR LF, so two
        // lines are enough for it.
        int lines;
        std::string kept;  // the held bytes after showing
    } cases[] = {
        {"one\rtwo\rthree", 3, "one\r\ntwo\r\nthree"},
        {"one\r\ntwo\rthree", 2, "one\r\ntwo\rthree"},
        {"plain", 1, "plain"},
    };
    for (const auto& c : cases) {
        CDBDocument* doc = OpenWithMemos(c.stored, {}, 0);
        ASSERT_NE(doc, nullptr);
        CMemoText* notes = doc->NotesWindow();
        ASSERT_NE(notes, nullptr);
        // At least, not exactly, because the edit may show one line as several blocks.
        EXPECT_GE(notes->document()->blockCount(), c.lines) << c.stored;
        // Compares what stands before the first CR. "plain" has none, so find gives npos and
        // substr returns the whole text.
        EXPECT_EQ(notes->document()->firstBlock().text().toStdString(),
                  c.stored.substr(0, c.stored.find('\r')));
        EXPECT_FALSE(doc->IsNotesModified());
        EXPECT_EQ(BytesOf(notes->GetNotes(nullptr)), c.kept);
        // Another field's edit is committed; the notes block stays as it was.
        Type(frame, FieldCity, "Elsewhere");
        EXPECT_TRUE(host::SendCommand(cmd::UpdateRecord));
        // The window now holds 15 bytes for "one\rtwo\rthree" and the file still 13. A commit that
        // wrote the notes back without an edit would fail here.
        EXPECT_EQ(StoredMemo(doc, FieldNotes), c.stored);
        host::SendCommand(cmd::FileClose);
        Flush();
    }
}

TEST_F(MemoFieldsTest, TypingStopsAt255ButTheDialogTakes32000) {
    // 254 letters leave room for exactly one more below the limit of 255, so "a" goes in and "b"
    // is refused.
    CDBDocument* doc = OpenWithMemos(std::string(254, 'n'), {}, 0);
    ASSERT_NE(doc, nullptr);
    CMemoText* notes = doc->NotesWindow();
    notes->setFocus();
    notes->moveCursor(QTextCursor::End);
    TypeText(notes, "ab");
    EXPECT_EQ(notes->Text1252(), std::string(254, 'n') + "a");
    EXPECT_TRUE(doc->IsNotesModified());
    EXPECT_TRUE(doc->IsFormDirty());
    // A paste takes what fits.
    notes->moveCursor(QTextCursor::Start);
    // Two letters go, which leaves 253: 252 times "n" and the "a". The paste of "xyz" then has
    // room for two, so "xy" goes in and the text is back at 255.
    Key(notes, Qt::Key_Delete);
    Key(notes, Qt::Key_Delete);
    QApplication::clipboard()->setText("xyz");
    notes->paste();
    EXPECT_TRUE(notes->Text1252() == "xy" + std::string(252, 'n') + "a");

    // A longer text set from the record is shown whole; typing adds nothing.
    const std::string longest(32000, 'q');
    // The typing limit does not apply to text set by the program. At 32000 letters the window is
    // already past 255, so the "z" typed next is refused and nothing is cut.
    doc->SetNotesValue(HandleOf(longest), 0, false);
    TypeText(notes, "z");
    EXPECT_TRUE(notes->Text1252() == longest);

    SetModalScript([&](QDialog& shown) {
        auto* dialog = dynamic_cast<CDlgMemo*>(&shown);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->Edit()->Text1252() == longest);
        dialog->Edit()->moveCursor(QTextCursor::End);
        TypeText(dialog->Edit(), "z");
        // The dialog has a limit of its own, 32000. The text is already that long, so the "z"
        // typed at its end leaves the length unchanged.
        EXPECT_EQ(dialog->Edit()->StoredLength(), 32000);
        Key(dialog->Edit(), Qt::Key_Backspace);
        Key(dialog->Edit(), Qt::Key_Backspace);
        // Two Backspaces made room for two letters, 31998 + 2 = 32000. The accented letter counts
        // as one because it is a single byte, 0xE9, in code page 1252.
        TypeText(dialog->Edit(), QString(QChar(0xE9)) + "!");
        dialog->OkButton()->click();
    });
    // "1314" is the object name of the form's button that opens the Notes dialog. The click
    // returns once the script has closed the dialog, so the result can be checked right after it.
    frame->Form()->findChild<QPushButton*>("1314")->click();
    const std::string edited = std::string(31998, 'q') + "\xE9!";
    // The notes window takes the dialog's whole text, although it is far beyond what could be
    // typed into the window itself.
    EXPECT_TRUE(notes->Text1252() == edited);
    EXPECT_TRUE(doc->IsFormDirty());
    EXPECT_TRUE(host::SendCommand(cmd::UpdateRecord));
    EXPECT_TRUE(StoredMemo(doc, FieldNotes) == edited);
}

// A note of one word of 300,000 letters (a key, base64 text) froze the
// window each time its record was shown: the edit laid out the whole word,
// at a cost that grows with its square. Only what is shown is laid out,
// and the note stays as it is stored.
TEST_F(MemoFieldsTest, ANoteOfOneLongWordIsLaidOutOnlyAsFarAsItIsShown) {
    const std::string word = OneWord(300000);
    // What the box shows, give or take a few thousand letters.
    constexpr int64_t kShown = 16384;
    ASSERT_NE(OpenWithMemos(word, {}, 0), nullptr);
    // Closed on the record, the database opens on it again.
    host::SendCommand(cmd::FileClose);
    Flush();
    frame = OpenDatabase(file);
    ASSERT_NE(frame, nullptr);
    CDBDocument* doc = Document(frame);
    CMemoText* notes = doc->NotesWindow();
    ASSERT_NE(notes, nullptr);
    // Run after each way of coming to the record: the text is complete, the laid-out part stays
    // small and nothing counts as edited.
    const auto expectShown = [&](const char* when) {
        // Painting is what asks for layout, so it is forced here before the letters are counted.
        // Without it the count could be low simply because nothing had been drawn yet.
        frame->repaint();
        EXPECT_TRUE(notes->Text1252() == word) << when;
        // 16384 of 300000 letters is about one in eighteen, so laying out the whole word, or even
        // a tenth of it, fails.
        EXPECT_LE(LaidOutLetters(notes), kShown) << when;
        EXPECT_FALSE(doc->IsNotesModified()) << when;
    };
    expectShown("opened on it");
    host::SendCommand(cmd::NextRecord);
    // The next record has no notes. Seeing the window empty proves that moving back fills it anew
    // and does not merely leave the old text standing.
    EXPECT_TRUE(notes->Text1252().empty());
    host::SendCommand(cmd::PreviousRecord);
    expectShown("moved back to it");
    SetModalScript([&](QDialog& shown) {
        auto* dialog = dynamic_cast<CDlgMemo*>(&shown);
        ASSERT_NE(dialog, nullptr);
        dialog->Edit()->repaint();
        EXPECT_TRUE(dialog->Edit()->Text1252() == word);
        EXPECT_LE(LaidOutLetters(dialog->Edit()), kShown);
        dialog->OkButton()->click();
    });
    frame->Form()->findChild<QPushButton*>("1314")->click();
    expectShown("after the Notes dialog");
    // Going to its top lays out the top, not what lies between.
    notes->moveCursor(QTextCursor::Start);
    notes->viewport()->repaint();
    // Twice the bound, since the part shown before may still be laid out along with the top: at
    // most 32768 letters, still far from 300000.
    EXPECT_LE(LaidOutLetters(notes), 2 * kShown);
    Type(frame, FieldCity, "Elsewhere");
    EXPECT_TRUE(host::SendCommand(cmd::UpdateRecord));
    // Only City was edited, so the word must still be in the file exactly as it was first written.
    EXPECT_TRUE(StoredMemo(doc, FieldNotes) == word);
}

// A long line is shown in pieces; each key still acts on one letter
// wherever the caret stands, and the pieces' ends are no letters of the
// note: not stored, not copied, not a place the caret stops twice.
TEST_F(MemoFieldsTest, ALongLineShownInPiecesKeepsItsLettersUnderEveryKey) {
    const std::string word = OneWord(10000);
    std::string words;
    for (int i = 0; i < 2000; ++i)
        words += "note ";
    // Three lines of different make: a short one, one word without a break, and 2000 times "note
    // ", which offers a space to cut at after each fifth letter.
    CDBDocument* doc = OpenWithMemos("short\r\n" + word + "\r\n" + words, {}, 0);
    ASSERT_NE(doc, nullptr);
    // Where a piece ends, one place in the note has two caret positions, the end of one block and
    // the start of the next. Both have the same p letters before them, and the keys have to act
    // alike from either.
    enum Start { kEndOfAPiece, kStartOfTheNext };
    struct Case {
        const char* name;
        Start start;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
        // The word after the keys, p letters of it standing before the caret.
        std::function<std::string(size_t p)> expected;
        // Left empty for cases that copy nothing; the clipboard is then not checked.
        std::function<std::string(size_t p)> copied;
    };
    const Qt::KeyboardModifiers none;
    // Set inside the dialog's script and read after the dialog has closed, to work out what the
    // commit should have stored.
    size_t deletedAt = 0;
    // Works on a copy, so word itself stays whole for the cases that follow. The same goes for the
    // insertion below.
    const auto erased = [&](size_t at) { return std::string(word).erase(at, 1); };
    const auto inserted = [&](size_t at, const char* text) { return std::string(word).insert(at, text); };
    // If the first piece held 4000 letters, p would be 4000: Delete at its end removes word[4000],
    // the first letter of the next piece, and Backspace at the start of the next removes
    // word[3999]. The pairs with Right and Left check that an arrow crosses one letter and does
    // not use up its step on the piece's end.
    const Case cases[] = {
        {"Delete", kEndOfAPiece, {{Qt::Key_Delete, none}}, [&](size_t p) { return erased(p); }, {}},
        {"Backspace",
         kStartOfTheNext,
         {{Qt::Key_Backspace, none}},
         [&](size_t p) { return erased(p - 1); },
         {}},
        {"Right, Backspace",
         kEndOfAPiece,
         {{Qt::Key_Right, none}, {Qt::Key_Backspace, none}},
         [&](size_t p) { return erased(p); },
         {}},
        {"Left, Delete",
         kStartOfTheNext,
         {{Qt::Key_Left, none}, {Qt::Key_Delete, none}},
         [&](size_t p) { return erased(p - 1); },
         {}},
        {"x", kEndOfAPiece, {{Qt::Key_X, none}}, [&](size_t p) { return inserted(p, "x"); }, {}},
        {"Return",
         kStartOfTheNext,
         {{Qt::Key_Return, none}},
         [&](size_t p) { return inserted(p, "\r\n"); },
         {}},
        {"Return, undo",
         kStartOfTheNext,
         {{Qt::Key_Return, none}, {Qt::Key_Z, Qt::ControlModifier}},
         [&](size_t) { return word; },
         {}},
        {"Shift+Left twice, copy",
         kStartOfTheNext,
         {{Qt::Key_Left, Qt::ShiftModifier},
          {Qt::Key_Left, Qt::ShiftModifier},
          {Qt::Key_C, Qt::ControlModifier}},
         [&](size_t) { return word; },
         [&](size_t p) { return word.substr(p - 2, 2); }},
    };
    SetModalScript([&](QDialog& shown) {
        auto* dialog = dynamic_cast<CDlgMemo*>(&shown);
        ASSERT_NE(dialog, nullptr);
        CMemoEdit* edit = dialog->Edit();
        QTextDocument* text = edit->document();
        // Block 0 is "short", so the long word begins at block 1.
        const QTextBlock wordStart = text->findBlockByNumber(1);
        // A block's length counts its separator too, so the number of letters is one less.
        ASSERT_GT(wordStart.length() - 1, 0);
        ASSERT_LT(size_t(wordStart.length() - 1), word.size()) << "the word is shown in pieces";
        EXPECT_TRUE(edit->Text1252() == "short\r\n" + word + "\r\n" + words);
        // A line of words is cut between words.
        QTextBlock b = text->lastBlock();
        ASSERT_TRUE(b.text().startsWith("note"));
        // Walks back from the last block over the pieces of the words line. A cut inside a word
        // would leave a piece that does not end in a space. The loop ends at the last piece of the
        // long word, which lies before them.
        for (b = b.previous(); b.text().startsWith("note"); b = b.previous())
            EXPECT_TRUE(b.text().endsWith(' ')) << b.blockNumber();
        // b is now the block just before the words. Were they one block, b would be directly
        // before the last one, so the strict comparison asks for at least two pieces.
        EXPECT_LT(b.blockNumber(), text->lastBlock().blockNumber() - 1) << "the words are shown in pieces";
        for (const Case& c : cases) {
            // Each case starts from the whole word again, so what one case erased or inserted does
            // not shift the letters of the next.
            edit->SetText1252(word);
            const QTextBlock first = text->firstBlock();
            // The letters of the first piece, and so the offset in the word of either caret
            // position. It is measured and not assumed, so the test holds for other piece sizes.
            const size_t p = size_t(first.length() - 1);
            // A cursor made from a block stands at that block's start, which is already right for
            // kStartOfTheNext; the other case moves on to the end.
            QTextCursor caret(c.start == kEndOfAPiece ? first : first.next());
            if (c.start == kEndOfAPiece)
                caret.movePosition(QTextCursor::EndOfBlock);
            edit->setTextCursor(caret);
            // Cleared so that text found afterwards can only come from this case's own copy.
            QApplication::clipboard()->clear();
            for (const auto& [key, mods] : c.keys)
                QTest::keyClick(edit, Qt::Key(key), mods);
            EXPECT_TRUE(edit->Text1252() == c.expected(p)) << c.name;
            if (c.copied) {
                // The selection starts after the piece's end and covers the two letters before it.
                // A separator that slipped into the copy would make the text differ here.
                EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.copied(p)) << c.name;
            }
        }
        // What the dialog hands back is stored so.
        edit->SetText1252(word);
        QTextCursor caret(text->firstBlock());
        caret.movePosition(QTextCursor::EndOfBlock);
        edit->setTextCursor(caret);
        // The first block starts at position 0, so the caret's position is also the offset of the
        // letter that Delete removes next.
        deletedAt = size_t(caret.position());
        QTest::keyClick(edit, Qt::Key_Delete);
        dialog->OkButton()->click();
    });
    frame->Form()->findChild<QPushButton*>("1314")->click();
    EXPECT_TRUE(host::SendCommand(cmd::UpdateRecord));
    // Compared with the word less one letter: the dialog's text replaced all three lines of the
    // old notes, and no piece end got into the file.
    EXPECT_TRUE(StoredMemo(doc, FieldNotes) == erased(deletedAt));
}

// Typing and pasting treat letters outside the notes' character set differently: a typed one is
// refused with a beep, a pasted one is replaced by its plain form where there is one.
TEST_F(MemoFieldsTest, ForeignLettersInTheNotesAreRefusedTypedAndTakeTheirClosestFormPasted) {
    CDBDocument* doc = OpenWithMemos("", {}, 0);
    ASSERT_NE(doc, nullptr);
    CMemoText* notes = doc->NotesWindow();
    notes->setFocus();
    ui->beeps.clear();
    // The literal is split because a hex escape takes in all hex digits that follow: "\xb3d" would
    // be read as one escape and lose the letter d. The expected texts are split for the same
    // reason.
    TypeText(notes, QString::fromUtf8("\xc5\x81\xc3\xb3"
                                      "d\xc5\xba"));
    EXPECT_EQ(notes->Text1252(),
              "\xf3"
              "d");
    // Two of the four typed letters were refused, the first and the last, with one beep for each.
    EXPECT_EQ(ui->beeps, (std::vector<int>{1, 1}));
    ui->beeps.clear();
    QApplication::clipboard()->setText(
        QString::fromUtf8(" \xc5\x81\xc3\xb3"
                          "d\xc5\xba"));
    notes->paste();
    EXPECT_EQ(notes->Text1252(),
              "\xf3"
              "d L\xf3"
              "dz");
    // Every pasted letter found a form that fits, so the paste goes through silently.
    EXPECT_TRUE(ui->beeps.empty());
    QApplication::clipboard()->setText(QString::fromUtf8("\xce\xa9"));
    notes->paste();
    EXPECT_EQ(notes->Text1252(),
              "\xf3"
              "d L\xf3"
              "dz");
    // The pasted letter has no plain form either. Nothing is left to insert, so the text stays as
    // it was and one beep tells the user.
    EXPECT_EQ(ui->beeps, (std::vector<int>{1}));
}

// Plain arrows belong to the text, arrows with Ctrl to the record. The engine's row tells the two
// apart: it stays at 1 while the caret moves, then goes to 2 and back to 1.
TEST_F(MemoFieldsTest, UpAndDownMoveInTheNotesCtrlWithThemChangesRecord) {
    CDBDocument* doc = OpenWithMemos("first\r\nsecond\r\nthird", {}, 0);
    ASSERT_NE(doc, nullptr);
    CMemoText* notes = doc->NotesWindow();
    notes->setFocus();
    notes->moveCursor(QTextCursor::Start);
    Key(notes, Qt::Key_Down);
    EXPECT_EQ(notes->textCursor().blockNumber(), 1);
    Key(notes, Qt::Key_Up);
    EXPECT_EQ(notes->textCursor().blockNumber(), 0);
    EXPECT_EQ(doc->Engine()->CommittedRow(), 1);
    Key(notes, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(doc->Engine()->CommittedRow(), 2);
    Key(notes, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(doc->Engine()->CommittedRow(), 1);
    // The record was left and shown again in between, so this also checks that the trip changed
    // nothing in its notes.
    EXPECT_EQ(notes->Text1252(), "first\r\nsecond\r\nthird");
}

TEST_F(MemoFieldsTest, TheNotesDialogKeepsItsPlaceAndOkWithoutChangeChangesNothing) {
    CDBDocument* doc = OpenWithMemos("kept\r\nas is", {}, 0);
    ASSERT_NE(doc, nullptr);
    QPushButton* button = frame->Form()->findChild<QPushButton*>("1314");
    ASSERT_NE(button, nullptr);
    QRect placed;
    SetModalScript([&](QDialog& shown) {
        auto* dialog = dynamic_cast<CDlgMemo*>(&shown);
        ASSERT_NE(dialog, nullptr);
        // Asks for less than the dialog's smallest size, so both sides have to come out at 180 or
        // more.
        dialog->resize(100, 90);
        EXPECT_GE(dialog->width(), 180);
        EXPECT_GE(dialog->height(), 180);
        dialog->setGeometry(40, 50, 420, 300);
        // Read back from the dialog and not copied from the numbers above, so it is the place the
        // dialog really took.
        placed = dialog->geometry();
        dialog->OkButton()->click();
    });
    button->click();
    EXPECT_FALSE(doc->IsFormDirty());
    EXPECT_FALSE(doc->IsNotesModified());
    // The place is kept by the class and not by one dialog, which is how the next dialog, a new
    // object, can open there.
    EXPECT_EQ(CDlgMemo::LastRect(), placed);

    SetModalScript([&](QDialog& shown) {
        EXPECT_EQ(shown.geometry(), placed);
        // The text opens unselected, caret at the start.
        auto* dialog = static_cast<CDlgMemo*>(&shown);
        EXPECT_FALSE(dialog->Edit()->textCursor().hasSelection());
        EXPECT_EQ(dialog->Edit()->textCursor().position(), 0);
        shown.reject();
    });
    button->click();
    EXPECT_FALSE(doc->IsFormDirty());
    // The command is sent in any case, and the flag is read only if it succeeded. The check passes
    // when there was nothing to commit or when the notes are still unmodified afterwards.
    EXPECT_FALSE(host::SendCommand(cmd::UpdateRecord) && doc->IsNotesModified());
    EXPECT_EQ(StoredMemo(doc, FieldNotes), "kept\r\nas is");
}

// A dropped file is taken only if its name ends in ".txt" in lower case. Its text is cut to 32000
// bytes and some bytes become spaces; a refused file leaves the notes and the record as they were.
TEST_F(MemoFieldsTest, DroppedTextFilesOnTheNotes) {
    std::string big(40000, 'a');
    big[0] = '\xE9';
    big[1] = '\x01';
    big[2] = '\t';
    big[3] = '\x7F';
    // Marks the last place that is kept. Index 31999 is byte number 32000, so a cut that came one
    // byte too early would lose the Z.
    big[31999] = 'Z';
    std::string expected = big.substr(0, 32000);
    // The bytes 0xE9 and 0x01 turn into spaces. The tab and 0x7F after them are expected
    // unchanged.
    expected[0] = ' ';
    expected[1] = ' ';
    const struct {
        const char* name;
        bool taken;
    } cases[] = {{"upper.TXT", false}, {"mixed.Txt", false}, {"notes.text", false}, {"taken.txt", true}};
    for (const auto& c : cases) {
        CDBDocument* doc = OpenWithMemos("before", {}, 0);
        ASSERT_NE(doc, nullptr);
        // Sent to the viewport, the child widget that receives the drops in a scrolling text edit.
        DropFile(doc->NotesWindow()->viewport(), WriteFile(data + "/" + c.name, big));
        EXPECT_EQ(doc->IsNotesModified(), c.taken) << c.name;
        EXPECT_TRUE(doc->NotesWindow()->Text1252() == (c.taken ? expected : "before")) << c.name;
        host::SendCommand(cmd::UpdateRecord);
        EXPECT_TRUE(StoredMemo(doc, FieldNotes) == (c.taken ? expected : "before")) << c.name;
        host::SendCommand(cmd::FileClose);
        Flush();
    }
    // Stored, closed and read back after reopening.
    frame = OpenDatabase(file);
    ASSERT_NE(frame, nullptr);
    Document(frame)->GoToRow(1, CommitEdits::kYes, FocusEmptyRecord::kYes);
    // The file is the one from the last case, and that was the one taken, so this case has to stay
    // at the end of the table.
    EXPECT_TRUE(BytesOf(Document(frame)->NotesWindow()->GetNotes(nullptr)) == expected);
}

TEST_F(MemoFieldsTest, AShownRecordKeepsItsNotesAndPictureWhenAnotherRecordWasShownBefore) {
    const std::string picture = Jpeg(30, 20);
    CDBDocument* doc = OpenWithMemos("found notes", picture, kPictureJpeg);
    ASSERT_NE(doc, nullptr);
    // Fast fill starts on an empty record; it lands on the record that holds
    // notes and a picture, and the typed text is stored into that record.
    doc->MutableHeader().alwaysFastFill = 1;
    host::SendCommand(cmd::NewRecord);
    // A start row other than -1 means that a fast fill is under way.
    ASSERT_NE(doc->FastFillStartRow(), -1);
    // The new record empties both memo windows, but that must not count as an edit. Otherwise the
    // commit below would store the emptiness over the notes and picture of the record that is
    // found.
    EXPECT_FALSE(doc->IsNotesModified());
    EXPECT_FALSE(doc->IsPictureModified());
    Type(frame, FieldLastName, "Name1");
    FieldEdit* last = doc->FieldEditOf(FieldLastName);
    // Leaving the last name with Tab is what makes the fill look for a record of that name. Name1
    // exists, so the form moves on to it.
    QTest::keyClick(last, Qt::Key_Tab);
    EXPECT_EQ(last->text(), "Name1");
    Type(frame, FieldCity, "Paris");
    QTest::keyClick(doc->FieldEditOf(FieldCity), Qt::Key_Return);
    // Back at -1, the fill is over; the blocks read below are those of the record it ended on.
    EXPECT_EQ(doc->FastFillStartRow(), -1);
    int32_t tag = 0;
    EXPECT_EQ(StoredMemo(doc, FieldNotes), "found notes");
    EXPECT_EQ(StoredMemo(doc, FieldImage, &tag), picture);
    EXPECT_EQ(tag, kPictureJpeg);
    char city[kFieldTextBufferSize] = {};
    doc->Engine()->CurrentRecord().GetFieldText(FieldCity, city);
    EXPECT_STREQ(city, "Paris");
}

// A long note pasted in the Notes dialog and committed by going to the
// next record while the disk is full, at each write of the memo file or of
// the record file: one box, the record stays with the note in its window,
// the files hold the old note; with room again the next move stores it.
TEST_F(MemoFieldsTest, ALongNoteThatCannotBeStoredStaysInTheWindowUntilItIs) {
    const std::string typed(4000, 'L');
    const std::multimap<std::string, std::string> before = {
        {"Name0", ""}, {"Name1", "the old notes"}, {"Name2", ""}};
    const std::multimap<std::string, std::string> after = {{"Name0", ""}, {"Name1", typed}, {"Name2", ""}};
    for (const char* suffix : {"/memos.mbl", "/memos.dbl"}) {
        // Fails the first write to the file, then the second and so on, with a fresh database each
        // time. The loop has no upper bound: it ends with the first n beyond the last write, when
        // nothing fails.
        for (int32_t n = 1;; ++n) {
            SCOPED_TRACE(std::string(suffix) + ", write " + std::to_string(n));
            CDBDocument* doc = OpenWithMemos("the old notes", {}, 0);
            ASSERT_NE(doc, nullptr);
            SetModalScript([&](QDialog& shown) {
                auto* dialog = dynamic_cast<CDlgMemo*>(&shown);
                ASSERT_NE(dialog, nullptr);
                dialog->Edit()->selectAll();
                QApplication::clipboard()->setText(QString::fromStdString(typed));
                dialog->Edit()->paste();
                dialog->OkButton()->click();
            });
            frame->Form()->findChild<QPushButton*>("1314")->click();
            CMemoText* notes = doc->NotesWindow();
            ASSERT_TRUE(notes->Text1252() == typed);
            ui->boxes.clear();
            bool failed = false;
            {
                // Lives only for the move inside these braces. Afterwards writes succeed again,
                // which the second attempt depends on.
                zendrel::test::FailingWrite full(n, {suffix});
                Key(notes, Qt::Key_Down, Qt::ControlModifier);
                failed = full.Failed();
            }
            // An old block that could not be marked free only stays unused.
            if (doc->Engine()->CommittedRow() == 1) {
                // The row did not change, so the commit was refused. That is right only if a write
                // did fail.
                EXPECT_TRUE(failed);
                ASSERT_EQ(ui->boxes.size(), 1u);
                EXPECT_EQ(ui->boxes[0].request.text, "I/O File error. [112]");
                EXPECT_TRUE(notes->Text1252() == typed);
                EXPECT_TRUE(doc->IsFormDirty());
                // What the files hold now: the record with its old note.
                for (const char* ext : {".dbl", ".mbl"}) {
                    // QFile::copy does not overwrite, so the copies from an earlier round have to
                    // go first.
                    QFile::remove(data + "/held" + ext);
                    ASSERT_TRUE(QFile::copy(data + "/memos" + ext, data + "/held" + ext));
                }
                // Read from the copies because the database itself is still open with the
                // uncommitted note.
                EXPECT_EQ(NotesByName(data + "/held.dbl"), before);
                // With room again the same move stores it.
                ui->boxes.clear();
                Key(notes, Qt::Key_Down, Qt::ControlModifier);
            }
            EXPECT_TRUE(ui->boxes.empty()) << ui->boxes.front().request.text;
            // Both ways end here: the first move got through, or the second did once there was
            // room.
            EXPECT_EQ(doc->Engine()->CommittedRow(), 2);
            host::SendCommand(cmd::FileClose);
            Flush();
            EXPECT_TRUE(NotesByName(file) == after);
            if (!failed)
                break;
        }
    }
}

// Duplicate Record on a full disk, at each write of the copy's notes and
// picture or of its record: one box, no copy, the original keeps both.
TEST_F(MemoFieldsTest, ADuplicateThatCannotBeWrittenWholeIsNotAdded) {
    const std::string picture = Jpeg(10, 10);
    // Steps through the writes as the test before does: n grows until a run passes in which no
    // write fails, and that last run also checks the successful copy.
    for (const char* suffix : {"/memos.mbl", "/memos.dbl"}) {
        for (int32_t n = 1;; ++n) {
            SCOPED_TRACE(std::string(suffix) + ", write " + std::to_string(n));
            CDBDocument* doc = OpenWithMemos("the notes", picture, kPictureJpeg);
            ASSERT_NE(doc, nullptr);
            ui->boxes.clear();
            bool failed = false;
            {
                zendrel::test::FailingWrite full(n, {suffix});
                host::SendCommand(cmd::DuplicateRecord);
                failed = full.Failed();
            }
            // The database starts with three records, so a fourth is the copy.
            const bool added = doc->Engine()->LiveRecordCount() == 4;
            EXPECT_EQ(added, !failed);
            if (failed) {
                EXPECT_EQ(ui->boxes.size(), 1u);
                EXPECT_EQ(ui->boxes.front().request.text, "I/O File error. [112]");
            } else {
                EXPECT_TRUE(ui->boxes.empty()) << ui->boxes.front().request.text;
            }
            // Holds whichever record is current now: the original must still have its blocks, and
            // a copy that was added must have the same.
            EXPECT_EQ(StoredMemo(doc, FieldNotes), "the notes");
            EXPECT_EQ(StoredMemo(doc, FieldImage), picture);
            host::SendCommand(cmd::FileClose);
            Flush();
            // A multimap, because the copy has the same last name and puts a second "Name1" beside
            // the first.
            std::multimap<std::string, std::string> expected = {
                {"Name0", ""}, {"Name1", "the notes"}, {"Name2", ""}};
            if (added)
                expected.emplace("Name1", "the notes");
            EXPECT_TRUE(NotesByName(file) == expected);
            if (!failed)
                break;
        }
    }
}

// A New Record the full disk refuses: the shown record comes back whole,
// and the next move stores nothing that was emptied for the new one.
TEST_F(MemoFieldsTest, ANewRecordThatCannotBeAddedLeavesTheShownNotesAlone) {
    const std::string picture = Jpeg(10, 10);
    CDBDocument* doc = OpenWithMemos("the notes", picture, kPictureJpeg);
    ASSERT_NE(doc, nullptr);
    ui->boxes.clear();
    {
        // The first write to the record file fails, so the new record is refused at the outset.
        zendrel::test::FailingWrite full(1, {"/memos.dbl"});
        host::SendCommand(cmd::NewRecord);
    }
    EXPECT_EQ(doc->Engine()->LiveRecordCount(), 3);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].request.text, "I/O File error. [112]");
    CMemoText* notes = doc->NotesWindow();
    EXPECT_EQ(notes->Text1252(), "the notes");
    // The windows were refilled from the record, which is no edit. A flag left set here would make
    // the move below write to a record the user did not change.
    EXPECT_FALSE(doc->IsNotesModified());
    EXPECT_FALSE(doc->IsPictureModified());
    // Read and not taken for granted, since the check below is only that the move goes one row on.
    const int32_t row = doc->Engine()->CommittedRow();
    Key(notes, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(doc->Engine()->CommittedRow(), row + 1);
    host::SendCommand(cmd::FileClose);
    Flush();
    EXPECT_TRUE(NotesByName(file) == (std::multimap<std::string, std::string>{
                                         {"Name0", ""}, {"Name1", "the notes"}, {"Name2", ""}}));
}

// Notes changed to a text of the same length, then Add As New Record: the
// copy holds the new notes, the record it was made from keeps its own.
TEST_F(MemoFieldsTest, AddAsNewLeavesTheNotesOfTheRecordItCopies) {
    CDBDocument* doc = OpenWithMemos("old notes", {}, 0);
    ASSERT_NE(doc, nullptr);
    CMemoText* notes = doc->NotesWindow();
    notes->setFocus();
    notes->selectAll();
    // Typed over the selection, and like "old notes" nine letters long. The new text would fit
    // into the old block, which would give the original the new notes as well.
    TypeText(notes, "new notes");
    ASSERT_TRUE(doc->IsNotesModified());
    host::SendCommand(cmd::AddAsNewRecord);
    host::SendCommand(cmd::FileClose);
    Flush();
    const auto stored = NotesByName(file);
    EXPECT_EQ(stored.count("Name1"), 2u);
    // The order of two records with the same name does not matter here, so their notes are
    // compared as a set that keeps duplicates.
    std::multiset<std::string> name1;
    for (auto [it, end] = stored.equal_range("Name1"); it != end; ++it)
        name1.insert(it->second);
    EXPECT_EQ(name1, (std::multiset<std::string>{"new notes", "old notes"}));
}

TEST_F(MemoFieldsTest, ABlockOfTheWrongKindIsDroppedAtTheNextCommit) {
    CDBDocument* doc = OpenWithMemos("notes", {}, 0);
    ASSERT_NE(doc, nullptr);
    // The picture field is pointed at the notes block.
    CDBRecord& record = doc->Engine()->CurrentRecord();
    // Both memo fields now refer to the same block, which was written as notes and so is no
    // picture.
    record.SetMemoRef(FieldImage, record.MemoBlockOffset(FieldNotes));
    doc->Engine()->UpdateRecord(ComputeRow::kYes, KeepCurrent::kYes);
    // Leaves the record and comes back, so that the form reads the changed reference when it shows
    // the record.
    doc->GoToRow(0, CommitEdits::kYes, FocusEmptyRecord::kYes);
    doc->GoToRow(1, CommitEdits::kYes, FocusEmptyRecord::kYes);
    // Nothing was typed. Showing the record marks the picture as changed, so that the next commit
    // removes the bad reference.
    EXPECT_TRUE(doc->IsFormDirty());
    EXPECT_TRUE(doc->IsPictureModified());
    EXPECT_FALSE(doc->IsNotesModified());
    EXPECT_TRUE(host::SendCommand(cmd::UpdateRecord));
    // Offset 0 means that the field refers to no block.
    EXPECT_EQ(doc->Engine()->CurrentRecord().MemoBlockOffset(FieldImage), 0);
    // Only the reference goes. Had the commit freed the block behind it, the notes that share it
    // would be lost.
    EXPECT_EQ(StoredMemo(doc, FieldNotes), "notes");
}

// An empty picture field is found by its sunken border, not only by
// right-clicking around the form.
TEST_F(MemoFieldsTest, AnEmptyPictureFieldShowsItsBorder) {
    CDBDocument* doc = OpenWithMemos({}, {}, 0);
    ASSERT_NE(doc, nullptr);
    CMemoPict* picture = doc->PictureWindow();
    ASSERT_NE(picture, nullptr);
    // The border is read from painted pixels, so the window has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picture->window()));
    ASSERT_FALSE(picture->HasPicture());
    const QImage& shown = picture->surface();
    const int right = picture->width() - 1;
    const int bottom = picture->height() - 1;
    // The mask drops the alpha byte, leaving colours that can be compared as plain RGB.
    const QRgb back = picture->parentWidget()->palette().color(QPalette::Window).rgb() & 0xFFFFFF;
    EXPECT_EQ(shown.pixel(right / 2, bottom / 2) & 0xFFFFFF, back);
    const QPalette& colors = picture->parentWidget()->palette();
    // Two nested rings of one pixel each: outside dark at the top and left and light at the bottom
    // and right, inside shadow and midlight. The points lie in the middle of each side, away from
    // the corners where two colours meet.
    const struct {
        QPoint at;
        QPalette::ColorRole role;
    } edges[] = {
        {{right / 2, 0}, QPalette::Dark},
        {{0, bottom / 2}, QPalette::Dark},
        {{right / 2, bottom}, QPalette::Light},
        {{right, bottom / 2}, QPalette::Light},
        {{right / 2, 1}, QPalette::Shadow},
        {{1, bottom / 2}, QPalette::Shadow},
        {{right / 2, bottom - 1}, QPalette::Midlight},
        {{right - 1, bottom / 2}, QPalette::Midlight},
    };
    for (const auto& e : edges)
        EXPECT_EQ(shown.pixel(e.at) & 0xFFFFFF, colors.color(e.role).rgb() & 0xFFFFFF)
            << e.at.x() << "," << e.at.y();
    // Guards the checks above: with a palette whose dark colour equals the background, they would
    // pass on a border nobody can see.
    EXPECT_NE(colors.color(QPalette::Dark).rgb() & 0xFFFFFF, back);
}

TEST_F(MemoFieldsTest, ThePictureWindowDrawsFittedFramesItsFocusAndTakesDrops) {
    CDBDocument* doc = OpenWithMemos({}, {}, 0);
    ASSERT_NE(doc, nullptr);
    CMemoPict* picture = doc->PictureWindow();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picture->window()));
    const QString jpegFile = WriteFile(data + "/green.jpg", Jpeg(40, 20));
    DropFile(picture, jpegFile);
    EXPECT_TRUE(doc->IsPictureModified());
    EXPECT_TRUE(doc->IsFormDirty());
    picture->setFocus();
    // Lets the focus change and the repaint it causes happen before pixels are read.
    QApplication::processEvents();
    ASSERT_TRUE(picture->hasFocus());
    const QImage& shown = picture->surface();
    const QPoint centre(picture->width() / 2, picture->height() / 2);
    // The picture is 40 pixels wide, so from the centre it reaches 20 to either side. The next
    // check looks 24 to the right, 4 beyond its edge.
    EXPECT_TRUE(Near(shown.pixel(centre), QColor(0, 160, 0))) << std::hex << shown.pixel(centre);
    // Natural size, centred: nothing drawn beyond its half width.
    EXPECT_FALSE(Near(shown.pixel(centre.x() + 24, centre.y()), QColor(0, 160, 0)));
    // While the window has the focus its outermost pixels are pure blue, checked at a corner and
    // in the middle of the right side.
    EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(shown.pixel(picture->width() - 1, picture->height() / 2) & 0xFFFFFF, 0x0000FFu);
    doc->NotesWindow()->setFocus();
    QApplication::processEvents();
    EXPECT_NE(picture->surface().pixel(0, 0) & 0xFFFFFF, 0x0000FFu);

    EXPECT_TRUE(host::SendCommand(cmd::UpdateRecord));
    int32_t tag = 0;
    const std::string stored = StoredMemo(doc, FieldImage, &tag);
    EXPECT_EQ(tag, kPictureJpeg);
    // FF D8 are the two bytes every JPEG starts with.
    EXPECT_EQ(stored.substr(0, 2), "\xFF\xD8");

    // The Clear item of its menu empties it.
    QMenu* menu = picture->ContextMenu();
    QAction* clear = nullptr;
    for (QAction* a : menu->actions())
        if (host::CommandId(a) == CMemoPict::kClear)
            clear = a;
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isEnabled());
    clear->trigger();
    EXPECT_FALSE(picture->HasPicture());
    EXPECT_FALSE(picture->ContextMenu()->actions().at(2)->isEnabled());  // Copy
    EXPECT_TRUE(host::SendCommand(cmd::UpdateRecord));
    // Clearing the window alone does not touch the file; it is the commit before this line that
    // removes the block.
    EXPECT_EQ(StoredMemo(doc, FieldImage), "");

    // Stored, closed, reopened and read back byte for byte.
    DropFile(picture, jpegFile);
    PictureKind kind = 0;
    // Taken from the window before the commit, as the measure for what comes back from the file
    // after reopening.
    const std::string dropped = BytesOf(picture->GetPicture(&kind));
    doc->NotesWindow()->setFocus();
    // Gives the same commit both a picture and notes to store, so neither block may overwrite the
    // other.
    TypeText(doc->NotesWindow(), "with notes");
    host::SendCommand(cmd::UpdateRecord);
    host::SendCommand(cmd::FileClose);
    Flush();
    frame = OpenDatabase(file);
    ASSERT_NE(frame, nullptr);
    doc = Document(frame);
    doc->GoToRow(1, CommitEdits::kYes, FocusEmptyRecord::kYes);
    EXPECT_TRUE(BytesOf(doc->GetPictureValue(&kind)) == dropped);
    EXPECT_EQ(kind, kPictureJpeg);
    EXPECT_EQ(BytesOf(doc->GetNotesValue(nullptr)), "with notes");
}

// Copy puts a JPEG on the clipboard as an image but leaves the clipboard empty for a metafile. Cut
// therefore keeps the metafile, which would otherwise be lost.
TEST_F(MemoFieldsTest, ClipboardCommandsOfThePictureWindow) {
    const struct {
        const char* name;
        std::string bytes;
        PictureKind kind;
        bool reachesClipboard;
    } cases[] = {
        {"jpeg", Jpeg(16, 8), kPictureJpeg, true},
        {"metafile", Metafile(2540, 1270), kPictureWmf, false},
    };
    for (const auto& c : cases) {
        CDBDocument* doc = OpenWithMemos({}, c.bytes, c.kind);
        ASSERT_NE(doc, nullptr);
        CMemoPict* picture = doc->PictureWindow();
        ASSERT_TRUE(picture->HasPicture()) << c.name;
        picture->setFocus();
        QApplication::clipboard()->clear();
        EXPECT_TRUE(host::QueryCommand(CMemoPict::kCopy).enabled) << c.name;
        EXPECT_TRUE(host::QueryCommand(CMemoPict::kCut).enabled) << c.name;
        EXPECT_TRUE(host::QueryCommand(CMemoPict::kClear).enabled) << c.name;
        // Paste depends on the clipboard, which was just cleared, while the three commands above
        // depend on the window having a picture.
        EXPECT_FALSE(host::QueryCommand(CMemoPict::kPaste).enabled) << c.name;
        Key(picture, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(!QApplication::clipboard()->image().isNull(), c.reachesClipboard) << c.name;
        // Cut clears only a picture that reached the clipboard.
        QApplication::clipboard()->clear();
        EXPECT_TRUE(host::SendCommand(CMemoPict::kCut));
        EXPECT_EQ(picture->HasPicture(), !c.reachesClipboard) << c.name;
        EXPECT_EQ(doc->IsPictureModified(), c.reachesClipboard) << c.name;

        QImage pasted(12, 6, QImage::Format_RGB32);
        pasted.fill(Qt::blue);
        QApplication::clipboard()->setImage(pasted);
        EXPECT_TRUE(host::QueryCommand(CMemoPict::kPaste).enabled) << c.name;
        Key(picture, Qt::Key_V, Qt::ControlModifier);
        PictureKind kind = 0;
        // The picture came in as a plain image and is held as a JPEG, whether the window was empty
        // after the cut or still had its metafile. The handle remains the window's and is not
        // freed here.
        MemHandle held = picture->GetPicture(&kind);
        EXPECT_EQ(kind, kPictureJpeg) << c.name;
        EXPECT_EQ(BytesOf(held).substr(0, 2), "\xFF\xD8") << c.name;
        EXPECT_TRUE(doc->IsFormDirty()) << c.name;
        EXPECT_TRUE(host::SendCommand(CMemoPict::kClear));
        EXPECT_FALSE(picture->HasPicture()) << c.name;
        EXPECT_FALSE(host::QueryCommand(CMemoPict::kCopy).enabled) << c.name;
        host::SendCommand(cmd::FileClose);
        Flush();
    }
}

TEST_F(MemoFieldsTest, ImportGraphicsOpensTheEditorOnlyFromThePictureWindow) {
    CDBDocument* doc = OpenWithMemos({}, Jpeg(600, 100), kPictureJpeg);
    ASSERT_NE(doc, nullptr);
    // The command belongs to the picture window, so with the focus in a text field it is disabled
    // although the record has a picture.
    doc->FieldEditOf(FieldCity)->setFocus();
    EXPECT_FALSE(host::QueryCommand(CMemoPict::kImportGraphics).enabled);
    doc->PictureWindow()->setFocus();
    EXPECT_TRUE(host::QueryCommand(CMemoPict::kImportGraphics).enabled);
    const std::string before = BytesOf(doc->PictureWindow()->GetPicture(nullptr));
    // Counts the dialogs, because the checks inside the script would be skipped unnoticed if none
    // opened.
    int opened = 0;
    SetModalScript([&](QDialog& shown) {
        auto* editor = dynamic_cast<CImageSelect*>(&shown);
        ASSERT_NE(editor, nullptr);
        ++opened;
        EXPECT_EQ(editor->State().kind, kPictureJpeg);
        // Zoomed in and cropped to the frame.
        editor->SetZoom(editor->SliderPosition() * 2);
        editor->Button(CImageSelect::kCropId)->click();
        editor->Button(1)->click();
    });
    EXPECT_TRUE(host::SendCommand(CMemoPict::kImportGraphics));
    EXPECT_EQ(opened, 1);
    PictureKind kind = 0;
    const std::string after = BytesOf(doc->PictureWindow()->GetPicture(&kind));
    EXPECT_EQ(kind, kPictureJpeg);
    EXPECT_NE(after, before);
    EXPECT_TRUE(doc->IsPictureModified());

    // Cancel keeps what the window had.
    SetModalScript([&](QDialog& shown) {
        // Empties the editor's picture before cancelling, so a result that leaked through would
        // show up as a changed window.
        static_cast<CImageSelect&>(shown).ClearButton();
        shown.reject();
    });
    host::SendCommand(CMemoPict::kImportGraphics);
    EXPECT_TRUE(BytesOf(doc->PictureWindow()->GetPicture(nullptr)) == after);

    // "Choose..." takes a picture file from the image browser.
    const QString folder = zendrel::test::MakeTempFolder();
    QImage red(30, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    WriteFile(folder + "/red.bmp", EncodeWithQt(red, "BMP"));
    // The browser opens from within the editor and has a script of its own, so both scripts are in
    // place before the command that starts the chain.
    CImageBrowserDlg::SetScript([&](CImageBrowserDlg& d) {
        ASSERT_TRUE(d.Tree()->SelectPath(folder));
        ASSERT_EQ(d.Pane()->PictureCount(), 1);
        // The picture is picked as a user would, by a click in the middle of its cell; 0 is the
        // first cell of the pane.
        const Rect cell = CThumbnailPane::CellRect(0, d.Pane()->Columns());
        QTest::mouseClick(d.Pane(), Qt::LeftButton, {},
                          QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        d.OkButton()->click();
    });
    SetModalScript([&](QDialog& shown) {
        auto& editor = static_cast<CImageSelect&>(shown);
        editor.Button(CImageSelect::kChooseId)->click();
        // Checked before the dialog closes: the editor has loaded the 30 by 30 file and gives up
        // the picture it opened with.
        EXPECT_EQ(editor.PictureRect(), (Rect{0, 0, 30, 30}));
        editor.Button(1)->click();
    });
    host::SendCommand(CMemoPict::kImportGraphics);
    // The script refers to this test's folder, and TearDown clears only the modal script, so this
    // one is dropped here.
    CImageBrowserDlg::SetScript(nullptr);
    MemHandle chosen = doc->PictureWindow()->GetPicture(&kind);
    EXPECT_EQ(kind, kPictureJpeg);
    host::ImageBitmap bitmap;
    // Zero means that the bytes were decoded. The BMP file became a JPEG on the way, but its width
    // of 30 pixels has to survive.
    ASSERT_EQ(LoadLeadBitmapFromBits(chosen, &bitmap), 0);
    EXPECT_EQ(bitmap.width(), 30);
}

TEST_F(MemoFieldsTest, DamagedPictureBlocksShowNothingAndChangeNothing) {
    std::string dib = zendrel::test::PackedDib24(QImage(8, 8, QImage::Format_RGB32));
    dib[4] = '\x7F';  // width far beyond the bytes
    // Bytes 4 to 7 of the header are the width, lowest byte first. The two changes turn 8 into
    // 0x7F00007F, over two billion pixels.
    dib[7] = '\x7F';
    const std::string jpeg = Jpeg(64, 64);
    const struct {
        const char* name;
        std::string bytes;
        PictureKind kind;
    } cases[] = {
        {"truncated jpeg", jpeg.substr(0, jpeg.size() / 3), kPictureJpeg},
        {"jpeg of garbage", std::string(100, 'x'), kPictureJpeg},
        {"dib with bad sizes", dib, kPictureDib},
        {"metafile with empty frame", Metafile(0, 0), kPictureWmf},
        {"metafile with inverted frame", Metafile(-2540, -1270), kPictureWmf},
    };
    for (const auto& c : cases) {
        CDBDocument* doc = OpenWithMemos({}, c.bytes, c.kind);
        ASSERT_NE(doc, nullptr);
        CMemoPict* picture = doc->PictureWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(picture->window()));
        // Forces a fresh paint of the damaged block, so that the pixels below show what drawing it
        // really does.
        picture->update();
        QApplication::processEvents();
        const QImage& shown = picture->surface();
        // A point inside the border serves as the background. The row through the middle, where a
        // centred picture would lie, is then sampled at every seventh pixel against it.
        const QRgb background = shown.pixel(3, 3);
        for (int x = 3; x < picture->width() - 3; x += 7)
            EXPECT_EQ(shown.pixel(x, picture->height() / 2), background) << c.name;
        // Unlike a block of the wrong kind, a damaged picture is left alone: the record stays
        // unmodified, so no commit replaces bytes that merely could not be shown.
        EXPECT_FALSE(doc->IsPictureModified()) << c.name;
        EXPECT_FALSE(doc->IsFormDirty()) << c.name;
        // The editor opens on it without a picture to show.
        CImageSelect editor;
        editor.SetCropRect(Rect{0, 0, 120, 80});
        editor.SetPicture(picture->GetPicture(nullptr), c.kind);
        editor.Initialise();
        EXPECT_TRUE(editor.CropWindow()->ShownPictureRect().isEmpty()) << c.name;
        // With no picture to show there is nothing to crop, so the editor has to hand back the
        // same bytes it was given.
        editor.Crop();
        PictureKind kind = 0;
        MemHandle back = editor.GetPicture(&kind);
        EXPECT_TRUE(BytesOf(back) == c.bytes) << c.name;
        // The editor's GetPicture gives the caller a handle to free, unlike that of the picture
        // window.
        MemHandleFree(&back);
        host::SendCommand(cmd::FileClose);
        Flush();
    }
}

// The fit is the smaller of the two ratios of frame to picture. For 400 by 100 they are 200/400 =
// 0.5 and 100/100 = 1, so the scale is 0.5 and the slider stands at 50. In these cases the minimum
// is the lower of the fit and 100, so a small picture fitted at 200 can still go back to its
// natural size.
TEST(ImageEditorFit, SliderAndScaleOpenFittedToTheFrame) {
    const Rect frame{0, 0, 200, 100};
    const struct {
        int32_t w, h;
        int32_t minimum, maximum, position;
        float scale;
    } cases[] = {
        {400, 100, 50, 400, 50, 0.5f},    // twice the frame's width
        {100, 50, 100, 600, 200, 2.0f},   // half of it
        {200, 100, 100, 300, 100, 1.0f},  // exactly the frame
        {100, 200, 50, 400, 50, 0.5f},    // the height decides
        {0, 0, 100, 300, 100, 1.0f},      // nothing to fit
    };
    for (const auto& c : cases) {
        const ZoomFit fit = FitZoom(c.w, c.h, frame);
        EXPECT_EQ(fit.minimum, c.minimum) << c.w << "x" << c.h;
        EXPECT_EQ(fit.maximum, c.maximum) << c.w << "x" << c.h;
        EXPECT_EQ(fit.position, c.position) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(fit.scale, c.scale) << c.w << "x" << c.h;
    }
    // The factor is 1 over the scale but at least a quarter: 4 gives 0.25, and so does 6, where
    // 1/6 would be less. A scale of zero gives 1 and no division.
    const struct {
        float scale, factor;
    } pans[] = {{1.0f, 1.0f}, {0.5f, 2.0f}, {2.0f, 0.5f}, {4.0f, 0.25f}, {6.0f, 0.25f}, {0.0f, 1.0f}};
    for (const auto& p : pans)
        EXPECT_FLOAT_EQ(PanFactor(p.scale), p.factor) << p.scale;
}

TEST(ImageEditor, OpensCropsAndConvertsPictures) {
    host::RecordingUiSink ui;
    const struct {
        const char* name;
        std::string bytes;
        PictureKind kind;
        Rect pictureRect;
        // The frame is 120 by 60. The wide JPEG fits at 120/240 = 50 %, the small one at 120/60 =
        // 200 % and the metafile at 120/250 = 48 %; in each case the width decides.
        int32_t position;
    } cases[] = {
        {"wide jpeg", Jpeg(240, 30), kPictureJpeg, {0, 0, 240, 30}, 50},
        {"small jpeg", Jpeg(60, 15), kPictureJpeg, {0, 0, 60, 15}, 200},
        // 25,000 x 4,000 tenths of a point.
        {"large metafile", Metafile(88195, 14112), kPictureWmf, {0, 0, 250, 40}, 48},
    };
    for (const auto& c : cases) {
        CImageSelect editor;
        // The corners are given in reverse order, and the slider positions expected above still
        // follow from a frame of 120 by 60.
        editor.SetCropRect(Rect{120, 60, 0, 0});
        MemHandle h = HandleOf(c.bytes);
        editor.SetPicture(h, c.kind);
        // Freed before the editor is shown, so the editor has to work from a copy of its own.
        MemHandleFree(&h);
        editor.show();
        // Comes after the frame and the picture are set, because the opening zoom is worked out
        // from both.
        editor.Initialise();
        EXPECT_EQ(editor.PictureRect(), c.pictureRect) << c.name;
        EXPECT_EQ(editor.SliderPosition(), c.position) << c.name;
        EXPECT_EQ(editor.Slider()->value(), c.position) << c.name;
        EXPECT_TRUE(editor.Button(CImageSelect::kCropId)->isEnabled()) << c.name;
        // A drag pans by the mouse's travel over the scale (at least a quarter).
        QWidget* crop = editor.CropWindow();
        const auto mouse = [crop](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, crop->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(crop, &e);
        };
        mouse(QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton);
        mouse(QEvent::MouseMove, {60, 54}, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, {60, 54}, Qt::NoButton);
        const float k = PanFactor(editor.State().scale);
        // The drag went 10 to the right and 4 down. At 50 % the factor is 2 and the pan (20, 8),
        // at 200 % it is 0.5 and gives (5, 2). At 48 % the products 20.8 and 8.3 are cut to (20,
        // 8).
        EXPECT_EQ(editor.State().pan, (Point{int32_t(k * 10), int32_t(k * 4)})) << c.name;
        // Takes back the drag, since Crop leaves the picture untouched only when it is neither
        // zoomed nor panned.
        editor.SetPan(Point{});
        // At 100 % and unpanned, Crop changes nothing.
        editor.SetZoom(100);
        editor.Crop();
        PictureKind kind = 0;
        MemHandle same = editor.GetPicture(&kind);
        EXPECT_TRUE(BytesOf(same) == c.bytes) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        MemHandleFree(&same);
        // Panned, it crops to the frame: a JPEG, metafiles included.
        editor.SetPan(Point{10, 5});
        editor.Crop();
        MemHandle cropped = editor.GetPicture(&kind);
        EXPECT_EQ(kind, kPictureJpeg) << c.name;
        EXPECT_EQ(BytesOf(cropped).substr(0, 2), "\xFF\xD8") << c.name;
        // The frame is 120 by 60; one pixel more is allowed in each direction.
        EXPECT_LE(editor.PictureRect().width(), 121) << c.name;
        EXPECT_LE(editor.PictureRect().height(), 61) << c.name;
        MemHandleFree(&cropped);
        // Clear empties it and its buttons.
        editor.ClearButton();
        // A cleared editor gives null, not an empty block, so there is nothing to free here.
        EXPECT_EQ(editor.GetPicture(nullptr), nullptr);
        EXPECT_FALSE(editor.Button(CImageSelect::kClearId)->isEnabled()) << c.name;
        EXPECT_FALSE(editor.ContextMenu()->actions().at(1)->isEnabled()) << c.name;  // Crop Image
    }
}

}  // namespace
