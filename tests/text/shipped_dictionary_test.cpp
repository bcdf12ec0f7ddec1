// The dictionary the program ships, made at build time from a word list,
// and the user's own copy of it that a check uses when no file was chosen.
#include "text/user_dictionary.h"

#include "host/resources.h"
#include "host/ui_sink.h"
#include "support/dictionary_word.h"
#include "support/test_environment.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>

namespace {

using zendrel::test::MakeTempFolder;
using zendrel::test::ReadFile;
using zendrel::test::Word;
using zendrel::test::WriteFile;

std::string Shipped() {
    QFile f(host::ResourcePath(kOwnDictionaryName));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

bool OpenFile(CUserDictionary& d, const QString& path) {
    d.RememberPath(PathOfText(path));
    return d.Open();
}

class ShippedDictionaryTest : public ::testing::Test {
protected:
    zendrel::test::FreshDataFolder data;
    host::RecordingUiSink ui;
};

TEST_F(ShippedDictionaryTest, IsTheBuildsDictionaryOfTheWordList) {
    const std::string shipped = Shipped();
    ASSERT_GT(shipped.size(), size_t(kEmptyDictionarySize));
    EXPECT_TRUE(shipped == ReadFile(QStringLiteral(ZENDREL_SHIPPED_DICTIONARY)));
    CUserDictionary d;
    ASSERT_TRUE(OpenFile(d, WriteFile(MakeTempFolder() + "/shipped.dic", shipped)));

    // Words of every kind the list holds, in its own spelling.
    for (const char* word :
         {"the", "receive", "Boston", "package's", "don't", "I'm", "a", "Z", "ax", "Hallowe'en"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(d.CheckWord(Word(word), kCheckOnly), kWordFound);
    }
    // A sample across the whole list: each word the format can hold is there.
    std::ifstream list(ZENDREL_WORD_LIST);
    ASSERT_TRUE(list);
    int32_t sampled = 0;
    int32_t line = 0;
    for (std::string word; std::getline(list, word); ++line) {
        const bool storable = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'';
        });
        if (line % 97 != 0 || !storable)
            continue;
        ++sampled;
        EXPECT_EQ(d.CheckWord(Word(word), kCheckOnly), kWordFound) << word;
    }
    EXPECT_GT(sampled, 1000);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ShippedDictionaryTest, MisspellingsAreMissingAndGetTheWordsOfTheirBucketSharingTheLongestBeginning) {
    struct Case {
        const char* word;
        std::vector<std::string> first;  // the beginning of the list
        const char* among;               // further on
        size_t count;                    // up to 30, or to the bucket's end
    };
    // The first word sharing the most after the bucket's two letters leads;
    // the apostrophe sorts after the letters.
    const Case cases[] = {
        {"Plese", {"plea", "plead", "pleaded"}, "please", 30},
        {"recieve", {"recidivism", "recidivism's", "recidivist"}, "recipe", 30},
        {"pakage", {"pakistan", "pakistani"}, "pakistan's", 5},
    };
    CUserDictionary d;
    ASSERT_TRUE(OpenFile(d, WriteFile(MakeTempFolder() + "/shipped.dic", Shipped())));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(d.CheckWord(Word(c.word), kCheckSuggest), kWordMissing);
        std::vector<std::string> offered;
        for (int32_t i = 0; i < d.SuggestionCount(); ++i)
            offered.emplace_back(reinterpret_cast<const char*>(d.Suggestion(i) + 1), d.Suggestion(i)[0]);
        ASSERT_EQ(offered.size(), c.count);
        EXPECT_EQ(std::vector<std::string>(offered.begin(), offered.begin() + ptrdiff_t(c.first.size())),
                  c.first);
        EXPECT_NE(std::find(offered.begin(), offered.end(), c.among), offered.end());
    }
}

TEST_F(ShippedDictionaryTest, WithNoFileChosenTheUsersOwnCopyIsMadeOnceAndKeepsTheirWords) {
    const QString own = data.Path() + "/" + kOwnDictionaryName;
    {
        CUserDictionary d;
        ASSERT_TRUE(d.Open());
        EXPECT_TRUE(ui.fileDialogs.empty());
        EXPECT_TRUE(ReadFile(own) == Shipped());
        EXPECT_EQ(TextOfPath(d.Path()), own);
        ASSERT_EQ(d.AddWord(Word("Zendrel")), 0);
        d.Close();
        // Remembered, and the same copy again, not a fresh one.
        ASSERT_TRUE(d.Open());
        EXPECT_EQ(d.CheckWord(Word("zendrel"), kCheckOnly), kWordFound);
    }
    // As after a restart: nothing remembered, the copy found with the word.
    CUserDictionary d;
    ASSERT_TRUE(d.Open());
    EXPECT_EQ(d.CheckWord(Word("Zendrel"), kCheckOnly), kWordFound);
    EXPECT_TRUE(ui.fileDialogs.empty());
    EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
