/*
 * Checks the user dictionary from its packed file format up to its dialogs: adding, finding and
 * removing words, suggestions, damaged files and saving. A path is remembered, Open reads the file
 * into memory, words change there, and Close writes changes back and unloads. The tests therefore
 * look at the file only after Close, often byte by byte against a file built by hand. Files that
 * cannot be read, cleared dictionaries and failed writes must leave the stored bytes as they were.
 */
#include "text/user_dictionary.h"

#include "host/ui_sink.h"
#include "support/dictionary_word.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zendrel::test::MakeTempFolder;
using zendrel::test::ReadFile;
using zendrel::test::Word;
using zendrel::test::WriteFile;

const std::string kEmptyFile(size_t(kEmptyDictionarySize), '\0');

// The words are length-prefixed: the first byte is the number of characters and there is no
// terminating zero to rely on.
std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// An empty dictionary file with one bucket's record put in place.
std::string FileWithBucket(int32_t bucket, const std::string& block) {
    std::string bytes;
    for (int32_t i = 0; i < kDictionaryBuckets; ++i) {
        const uint32_t count = i == bucket ? uint32_t(block.size()) : 0;
        // The count is written low byte first, byte by byte, so the expected file does not depend
        // on the machine's byte order. Other buckets get a count of zero and no block.
        for (int k = 0; k < 4; ++k)
            bytes.push_back(char(count >> (8 * k)));
        if (i == bucket)
            bytes += block;
    }
    return bytes;
}

class UserDictionaryTest : public ::testing::Test {
protected:
    // Each test gets a fresh folder with an empty dictionary, so nothing stored by one test is
    // seen by the next.
    void SetUp() override { path = WriteFile(MakeTempFolder() + "/user.dic", kEmptyFile); }

    bool Open(CUserDictionary& d) {
        PathRecord record;
        EXPECT_EQ(PathFromString(path.toUtf8().constData(), &record), 0);
        d.RememberPath(record);
        return d.Open();
    }

    std::vector<std::string> Suggestions(const CUserDictionary& d) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < d.SuggestionCount(); ++i)
            out.push_back(Text(d.Suggestion(i)));
        return out;
    }

    // Records the message boxes and file dialogs raised during a test. It lives for the whole
    // test, so tests with several cases clear it between them.
    host::RecordingUiSink ui;
    QString path;
};

TEST_F(UserDictionaryTest, WordsAreStoredInTheBucketOfTheirFirstTwoLettersAsPackedCodes) {
    struct Case {
        const char* word;
        int32_t bucket;
        // A word count in two bytes, low byte first, then for the word the number of its codes in
        // one byte and the codes, five bits each from the lowest bit up. The bucket, first code
        // times 30 plus second, stands for the first two letters, so "hello" lies in 7 * 30 + 4 =
        // 214 and stores only "llo". The literals need explicit lengths because they contain zero
        // bytes.
        std::string block;
    };
    const Case cases[] = {
        // l l o = 11 11 14: 11 | 11 << 5 | 14 << 10 = 0x396B.
        {"hello", 7 * 30 + 4, std::string("\x01\x00\x03\x6B\x39", 5)},
        {"Hello", 7 * 30 + 4, std::string("\x01\x00\x03\x6B\x39", 5)},
        // The apostrophe codes 28: 28 | 18 << 5.
        {"it's", 8 * 30 + 19, std::string("\x01\x00\x02\x5C\x02", 5)},
        // '-' codes 27 as a bucket's second character; r a y = 17 0 24.
        {"x-ray", 23 * 30 + 27, std::string("\x01\x00\x03\x11\x60", 5)},
        // Short words stay whole in the last bucket: 0 | 1 << 5.
        {"ab", kShortWordBucket, std::string("\x01\x00\x02\x20\x00", 5)},
        // Nine characters keep seven codes, 35 bits in five bytes.
        {"aaaaaaaaa", 0, std::string("\x01\x00\x07\x00\x00\x00\x00\x00", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        WriteFile(path, kEmptyFile);
        CUserDictionary d;
        ASSERT_TRUE(Open(d));
        EXPECT_EQ(d.AddWord(Word(c.word)), 0);
        // Nothing is compared before this: Close is what writes the added word to the file.
        d.Close();
        EXPECT_EQ(ReadFile(path), FileWithBucket(c.bucket, c.block));
    }
}

TEST_F(UserDictionaryTest, AddLookUpAndRemoveIgnoreCaseAndSurviveClosing) {
    {
        CUserDictionary d;
        ASSERT_TRUE(Open(d));
        EXPECT_EQ(d.CheckWord(Word("Zendrel"), kCheckOnly), kWordMissing);
        EXPECT_EQ(d.AddWord(Word("Zendrel")), 0);
        EXPECT_TRUE(d.IsModified());
        // 1 means the word is already there; the case of its letters makes no difference.
        EXPECT_EQ(d.AddWord(Word("ZENDREL")), 1);
        EXPECT_EQ(d.AddWord(Word("o'clock")), 0);
        EXPECT_EQ(d.AddWord(Word("a")), 0);
        EXPECT_EQ(d.CheckWord(Word("zendrel"), kCheckOnly), kWordFound);
        d.Close();
        EXPECT_FALSE(d.IsLoaded());
    }
    CUserDictionary d;
    ASSERT_TRUE(Open(d));
    // Loading the words from the file does not count as a change.
    EXPECT_FALSE(d.IsModified());
    EXPECT_EQ(d.CheckWord(Word("ZenDrel"), kCheckOnly), kWordFound);
    EXPECT_EQ(d.CheckWord(Word("A"), kCheckOnly), kWordFound);
    // The typed closing quote and the typographic apostrophe read as the plain one.
    EXPECT_EQ(d.CheckWord(Word("o\xB4"
                               "clock"),
                          kCheckOnly),
              kWordFound);
    EXPECT_EQ(d.CheckWord(Word("O\x92"
                               "CLOCK"),
                          kCheckOnly),
              kWordFound);
    EXPECT_EQ(d.RemoveWord(Word("zendrel")), 0);
    // Removing a word that is no longer there gives 1.
    EXPECT_EQ(d.RemoveWord(Word("zendrel")), 1);
    EXPECT_EQ(d.RemoveWord(Word("o'clock")), 0);
    EXPECT_EQ(d.RemoveWord(Word("a")), 0);
    EXPECT_EQ(d.CheckWord(Word("zendrel"), kCheckOnly), kWordMissing);
    d.Close();
    // With every word gone the file is the empty dictionary again.
    EXPECT_EQ(ReadFile(path), kEmptyFile);
    // A save goes through a file of this name, which must not stay behind.
    EXPECT_FALSE(QFile::exists(path + ".new"));
}

TEST_F(UserDictionaryTest, WordsThatCannotBeStoredOrBucketedAreRefused) {
    CUserDictionary d;
    ASSERT_TRUE(Open(d));
    struct Case {
        const char* word;
        int32_t add;
        int32_t check;
    };
    const Case cases[] = {
        {"", -1, kWordNotLookedUp}, {"1st", -1, kWordNotLookedUp}, {"'tis", -1, kWordNotLookedUp},
        {"a!b", -1, kWordMissing},  {"caf\xE9", 1, kWordMissing},  {"z@b", -1, kWordNotLookedUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Adding and looking up are checked apart, as one result does not settle the other: "a!b"
        // and "z@b" are both refused by AddWord, but the first is looked up and missing while the
        // second is not looked up at all.
        EXPECT_EQ(d.AddWord(Word(c.word)), c.add);
        EXPECT_EQ(d.CheckWord(Word(c.word), kCheckOnly), c.check);
    }
    EXPECT_FALSE(d.IsModified());
}

TEST_F(UserDictionaryTest, SuggestionsStartAtTheWordSharingTheLongestBeginning) {
    CUserDictionary d;
    ASSERT_TRUE(Open(d));
    // Added out of order on purpose; the lists below come out sorted, whatever the order of
    // adding.
    for (const char* w : {"interesting", "inter", "interest", "balloon", "ballot", "bandit"})
        ASSERT_EQ(d.AddWord(Word(w)), 0);

    // A missing l: the stored words from the longest shared beginning on.
    EXPECT_EQ(d.CheckWord(Word("baloon"), kCheckSuggest), kWordMissing);
    EXPECT_EQ(Suggestions(d), (std::vector<std::string>{"balloon", "ballot"}));
    // Shorter words first; a known word is offered with its followers in mode 2.
    EXPECT_EQ(d.CheckWord(Word("Inter"), kCheckShowAlways), kWordMissing);
    EXPECT_EQ(Suggestions(d), (std::vector<std::string>{"inter", "interest", "interesting"}));
    // Mode 0 leaves the list alone; mode 1 for a known word empties it.
    EXPECT_EQ(d.CheckWord(Word("inter"), kCheckOnly), kWordFound);
    // These three are still the list of the call before.
    EXPECT_EQ(d.SuggestionCount(), 3);
    EXPECT_EQ(d.CheckWord(Word("inter"), kCheckSuggest), kWordFound);
    EXPECT_EQ(d.SuggestionCount(), 0);
}

TEST_F(UserDictionaryTest, SuggestionListHoldsThirtyAndClosesGaps) {
    CUserDictionary d;
    // One more than the list holds. The last slot is overwritten: "w30" takes the place of "w29",
    // and "w0" stays first. No file has to be open for this.
    for (int i = 0; i < 31; ++i)
        d.AddSuggestion(Word("w" + std::to_string(i)));
    ASSERT_EQ(d.SuggestionCount(), kMaxSuggestions);
    EXPECT_EQ(Text(d.Suggestion(29)), "w30");
    d.RemoveSuggestion(Word("w0"));
    EXPECT_EQ(d.SuggestionCount(), 29);
    EXPECT_EQ(Text(d.Suggestion(0)), "w1");
    d.RemoveSuggestion(Word("none"));
    EXPECT_EQ(d.SuggestionCount(), 29);
}

TEST_F(UserDictionaryTest, DamagedFilesAreRefusedAndLeftAsTheyWere) {
    std::string countTooLarge = FileWithBucket(5, std::string("\x01\x00\x03\x6B\x39", 5));
    // Five empty buckets of four bytes come first, so this is the third byte of bucket 5's count.
    // It raises the count from 5 to 0x400005, far past the end of the file.
    countTooLarge[5 * 4 + 2] = '\x40';
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"one byte short", kEmptyFile.substr(0, kEmptyFile.size() - 1)},
        {"count past the end", countTooLarge},
        {"block of one byte", FileWithBucket(3, std::string("\x00", 1))},
        {"word count larger than the block", FileWithBucket(3, std::string("\x02\x00\x03\x6B\x39", 5))},
        {"word longer than the block", FileWithBucket(3, std::string("\x01\x00\x09\x6B\x39", 5))},
        {"bytes after the last word", FileWithBucket(3, std::string("\x01\x00\x03\x6B\x39\x00", 6))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, c.bytes);
        ui.boxes.clear();
        CUserDictionary d;
        EXPECT_FALSE(Open(d));
        EXPECT_FALSE(d.IsLoaded());
        EXPECT_NE(d.LastLoadResult(), 0);
        // The user is told which file could not be read.
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].request.text, "Erorr open dictionary. " + path.toStdString() + " [" +
                                                std::to_string(d.LastLoadResult()) + "]");
        EXPECT_EQ(ui.boxes[0].request.icon, host::BoxIcon::Error);
        // The next check starts afresh.
        EXPECT_FALSE(d.HasPath());
        // Without a loaded dictionary nothing can be added, so the Close that follows has no words
        // to write over the damaged file.
        EXPECT_EQ(d.AddWord(Word("hello")), -1);
        d.Close();
        EXPECT_EQ(ReadFile(path), c.bytes);
    }
}

TEST_F(UserDictionaryTest, AClearedDictionaryIsNeverWrittenOverTheFile) {
    const std::string stored = FileWithBucket(7 * 30 + 4, std::string("\x01\x00\x03\x6B\x39", 5));
    WriteFile(path, stored);
    CUserDictionary d;
    ASSERT_TRUE(Open(d));
    // Leaves an unsaved change, so that Close would have a reason to write if Clear did not end
    // it.
    ASSERT_EQ(d.AddWord(Word("world")), 0);
    d.Clear();
    EXPECT_EQ(d.CheckWord(Word("hello"), kCheckOnly), kWordNotLookedUp);
    EXPECT_EQ(d.AddWord(Word("hello")), -1);
    d.Close();
    EXPECT_EQ(ReadFile(path), stored);
}

TEST_F(UserDictionaryTest, AWriteThatFailsLeavesTheOldFile) {
    // A folder of this name keeps the save from creating its new file there.
    ASSERT_TRUE(QDir().mkpath(path + ".new"));
    CUserDictionary d;
    ASSERT_TRUE(Open(d));
    ASSERT_EQ(d.AddWord(Word("hello")), 0);
    d.Close();
    EXPECT_EQ(ReadFile(path), kEmptyFile);
    EXPECT_EQ(ui.boxes.size(), 1u);
    // Even when the write fails, Close unloads the dictionary; the added word is gone.
    EXPECT_FALSE(d.IsLoaded());
}

TEST_F(UserDictionaryTest, OpeningAsksForAFileWhenTheRememberedOneIsGone) {
    const QString chosen = path;
    path = MakeTempFolder() + "/gone.dic";
    CUserDictionary d;
    // No answer is queued for the dialog, which acts as a cancel: the path is forgotten and no box
    // appears, as the single box counted at the end of the test shows.
    EXPECT_FALSE(Open(d));
    EXPECT_FALSE(d.HasPath());
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].title.toStdString(), "Select Dictionary file");
    EXPECT_FALSE(ui.fileDialogs[0].save);

    path = chosen;
    d.RememberPath(PathOfText(MakeTempFolder() + "/gone.dic"));
    ui.fileAnswers.push_back(path);
    ASSERT_TRUE(d.Open());
    EXPECT_EQ(ui.fileDialogs.size(), 2u);
    d.Close();
    // Remembered: the same file opens again without asking.
    ASSERT_TRUE(d.Open());
    EXPECT_EQ(ui.fileDialogs.size(), 2u);
    d.Close();

    // Gone: asked again; a name that does not exist cannot be opened.
    QFile::remove(path);
    // The dialog answers with the file just removed, so this time the opening itself fails and
    // raises the box.
    ui.fileAnswers.push_back(path);
    EXPECT_FALSE(d.Open());
    EXPECT_EQ(ui.fileDialogs.size(), 3u);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "Erorr open dictionary.  [2]");
}

}  // namespace

namespace {

// A dictionary reached through a symbolic link is saved into the file the
// link names; the link stays.
TEST_F(UserDictionaryTest, ASaveThroughALinkUpdatesItsTargetAndKeepsTheLink) {
    const QString link = MakeTempFolder() + "/linked.dic";
    ASSERT_TRUE(QFile::link(path, link));
    const QString target = path;
    path = link;
    {
        CUserDictionary d;
        ASSERT_TRUE(Open(d));
        ASSERT_EQ(d.AddWord(Word("Zendrel")), 0);
        d.Close();
    }
    // Putting the new file in place under the link's own name would have turned the link into an
    // ordinary file and left the target without the word.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_NE(ReadFile(target), kEmptyFile);
    EXPECT_FALSE(QFile::exists(link + ".new"));
    EXPECT_FALSE(QFile::exists(target + ".new"));
    // Opened directly this time, to show that the word is in the target itself and not only
    // reachable through the link.
    path = target;
    CUserDictionary d;
    ASSERT_TRUE(Open(d));
    EXPECT_EQ(d.CheckWord(Word("zendrel"), kCheckOnly), kWordFound);
}

}  // namespace
