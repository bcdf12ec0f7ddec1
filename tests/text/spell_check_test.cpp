/*
 * Drives the spell checker through its dialog without a user. Know fills an empty dictionary, Show
 * puts the texts into a frame with the caret at the start, and Script installs a callback that
 * performs the given clicks and records what the dialog displayed. The script has to be in place
 * before CheckSpelling runs. Afterwards the tests compare that record, the boxes and beeps caught
 * by the UI sink, and the text of the story. Script and dictionary outlive a single test, so
 * TearDown resets both.
 */
#include "support/text_editing_fake.h"
#include "support/text_test_support.h"

#include "dialogs/spell_dlg.h"
#include "host/ui_sink.h"
#include "support/dictionary_word.h"
#include "support/test_environment.h"
#include "text/spell_check.h"
#include "text/user_dictionary.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zendrel::test::AddTextFrame;
using zendrel::test::FakeTextTool;
using zendrel::test::TextEngineTest;
using zendrel::test::Word;
using Texts = std::vector<std::string>;
using Action = std::function<void(CSpellDlg&)>;

Action Skip() {
    return [](CSpellDlg& d) { d.SkipButton()->click(); };
}

// The edit box starts out holding the suspect word, and selecting all of it makes the typed keys
// overwrite it. Only the pointer is captured, so the text must outlive the script, as a string
// literal does.
Action ReplaceWith(const char* text) {
    return [text](CSpellDlg& d) {
        d.ReplaceWithEdit()->selectAll();
        QTest::keyClicks(d.ReplaceWithEdit(), QString::fromLatin1(text));
        d.ReplaceButton()->click();
    };
}

Action Add() {
    return [](CSpellDlg& d) { d.AddButton()->click(); };
}

Action Close() {
    return [](CSpellDlg& d) { d.CloseButton()->click(); };
}

class SpellCheckTest : public TextEngineTest {
protected:
    void SetUp() override {
        TextEngineTest::SetUp();
        UseFixedWidth();
        // A file of this many zero bytes opens as a dictionary without words. With its path
        // remembered, a check does not ask for a file.
        dictionaryPath = zendrel::test::WriteFile(zendrel::test::MakeTempFolder() + "/words.dic",
                                                  std::string(size_t(kEmptyDictionarySize), '\0'));
        PathRecord path;
        ASSERT_EQ(PathFromString(dictionaryPath.toUtf8().constData(), &path), 0);
        UserDictionary().RememberPath(path);
    }

    void TearDown() override {
        // The script may hold a pointer to this fixture, which is gone after the test. Left
        // installed, it would be called by the next dialog of another test.
        CSpellDlg::SetScript(nullptr);
        CloseUserDictionary();
        UserDictionary().ForgetPath();
    }

    void Know(std::initializer_list<const char*> words) {
        ASSERT_TRUE(OpenUserDictionary());
        for (const char* w : words)
            ASSERT_EQ(AddUserWord(Word(w)), 0);
        // Closed again so that the check under test opens the file itself and finds the words
        // stored there.
        CloseUserDictionary();
    }

    void Show(const Texts& texts) {
        SetStory(texts);
        frame = AddTextFrame(*doc, Rect{300, 120, 500, 220}, story);
        ASSERT_NE(frame, nullptr);
        doc->FrameTable()->ReflowFrame(frame->ident.frameId);
        tool = FakeTextTool::Install(*doc, frame);
        ASSERT_EQ(doc->StoryTable()->LoadEntry(story, kEntryHeld), 0);
        ASSERT_FALSE(engine->LoadParagraph(0));
        engine->SetCaretOffset(0);
    }

    // Each dialog shown runs the actions in turn while it stays open; the
    // suspect word is recorded before each action.
    void Script(std::vector<Action> actions) {
        // One dialog can stay open over several suspect words, so the loop goes from word to word
        // within a single call. It ends once an action has closed the dialog, which is why a test
        // may list more actions than get used. The lists receive one entry for each action run,
        // not for each word.
        CSpellDlg::SetScript([this, actions](CSpellDlg& d) {
            ++dialogs;
            for (const Action& act : actions) {
                if (!d.isVisible())
                    return;
                shown.push_back(d.SuspectWordLabel()->text().toStdString());
                std::vector<std::string> offered;
                for (int i = 0; i < d.SuggestionList()->count(); ++i)
                    offered.push_back(d.SuggestionList()->item(i)->text().toStdString());
                suggestions.push_back(offered);
                highlighted.push_back(doc->FrameTable()->IsHighlightShown(frame));
                act(d);
            }
        });
    }

    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& box : ui.boxes)
            out.push_back(box.request.text);
        return out;
    }

    host::RecordingUiSink ui;
    QString dictionaryPath;
    zendrel::test::CTestTextFrame* frame = nullptr;
    FakeTextTool* tool = nullptr;
    int dialogs = 0;
    std::vector<std::string> shown;
    std::vector<std::vector<std::string>> suggestions;
    std::vector<bool> highlighted;
};

TEST_F(SpellCheckTest, WordsAreFoundFromTheCaretWithTheirApostrophesHyphensAndPeriods) {
    struct Case {
        const char* name;
        std::string text;
        uint16_t caret;
        std::string word;
        uint16_t start;
    };
    // Letters, apostrophes and hyphens make up a word and a period right behind it is included,
    // while digits split it. From inside a word or from punctuation after it the search goes back:
    // caret 8 in "hello world" gives start 6. From a space it goes forward. The 254 letters are
    // passed over, and the next word starts at 254 + 1 = 255. The literal with the typographic
    // apostrophe is split because the c of clock would otherwise be read as part of the hex
    // escape.
    const Case cases[] = {
        {"first word", "hello world", 0, "hello", 0},
        {"inside a word: back to its start", "hello world", 8, "world", 6},
        {"on a space: the next word", "hello world", 5, "world", 6},
        {"on punctuation after a word: that word", "end . next", 4, "end", 0},
        {"with its period", "end. next", 0, "end.", 0},
        {"with its apostrophe and s", "it's", 0, "it's", 0},
        {"typographic apostrophe",
         "o\x92"
         "clock",
         0,
         "o\x92"
         "clock",
         0},
        {"hyphens", "x rock-n-roll", 1, "rock-n-roll", 2},
        {"digits are no part of words", "abc123def", 3, "def", 6},
        {"a word too long is passed over", std::string(254, 'a') + " next", 0, "next", 255},
        {"none left", "words, ", 6, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetStory({c.text});
        ASSERT_FALSE(engine->LoadParagraph(0));
        engine->SetCaretOffset(c.caret);
        uint16_t start = 0;
        uint16_t end = 0;
        PString word{};
        EXPECT_EQ(engine->NextWord(&start, &end, word), !c.word.empty());
        // Byte 0 of a PString is its length, so when no word is found that byte must be zero for
        // the empty string to match.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(word + 1), word[0]), c.word);
        if (!c.word.empty()) {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(end, c.start + c.word.size());
        }
    }
}

TEST_F(SpellCheckTest, AnEmptyStoryIsCompleteAtOnce) {
    Show({""});
    Script({Close()});
    engine->CheckSpelling(kSpellStory);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(Boxes(), (Texts{"Spell Check complete."}));
    // Hiding and showing the caret must frame the whole check, even one that finds nothing to look
    // at.
    EXPECT_EQ(tool->calls.front(), "hide caret");
    EXPECT_EQ(tool->calls.back(), "show caret");
    EXPECT_FALSE(UserDictionary().IsLoaded());
}

TEST_F(SpellCheckTest, WithoutADictionaryNothingIsChecked) {
    // The chosen file is gone and no other is chosen.
    UserDictionary().RememberPath(PathOfText(zendrel::test::MakeTempFolder() + "/gone.dic"));
    Show({"anything"});
    Script({Close()});
    engine->CheckSpelling(kSpellStory);
    EXPECT_EQ(dialogs, 0);
    // The missing file leads to one file dialog. With no file chosen there, the check ends with a
    // beep and does not claim to be complete.
    EXPECT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.beeps, (std::vector<int>{kBeepNoDictionary}));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SpellCheckTest, AStoryCheckStopsAtEachUnknownWordInTurn) {
    Know({"the", "it's"});
    Show({"It's the cat's.", "'Tis the dgo."});
    Script({Skip(), Skip(), Skip()});
    engine->CheckSpelling(kSpellStory);
    EXPECT_EQ(dialogs, 1);
    // The period is no part of the word looked up; a word that cannot be
    // looked up ('Tis) is passed over and its paragraph goes on.
    EXPECT_EQ(shown, (Texts{"cat's", "dgo"}));
    EXPECT_EQ(highlighted, (std::vector<bool>{true, true}));
    // The two suspects stand in different paragraphs but share one dialog, which closes after the
    // second Skip and leaves the third unused. No completion box follows it.
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(doc->FrameTable()->IsHighlightShown(frame));
    EXPECT_EQ(Paragraphs(), (Texts{"It's the cat's.", "'Tis the dgo."}));
}

TEST_F(SpellCheckTest, AReplacementKeepsTheLookAndTheCheckGoesOnAfterIt) {
    // Only "ok" is known. The replacements "the" and "The" are unknown too, so they would turn up
    // in shown if the check looked at them again.
    Know({"ok"});
    Show({"teh. Teh ok"});
    const uint16_t bold = 1;
    ASSERT_TRUE(engine->SetRunAttributes(0, 3, RunStyle, &bold, true));
    Script({ReplaceWith("the"), ReplaceWith("The"), Skip(), Skip()});
    engine->CheckSpelling(kSpellParagraph);
    // The new word is not looked at again, though a period follows it.
    EXPECT_EQ(shown, (Texts{"teh", "Teh"}));
    EXPECT_EQ(Paragraph(0), "the. The ok");
    EXPECT_EQ(engine->Spell().replacements, 2);
    ASSERT_FALSE(engine->LoadParagraph(0));
    const std::vector<TextRun> runs = engine->Runs();
    ASSERT_EQ(runs.size(), 1u);
    // The bold run was set on "teh", and "the" has the same length, so the run must still cover 0
    // to 3.
    EXPECT_EQ(runs[0].start, 0);
    EXPECT_EQ(runs[0].end, 3);
}

TEST_F(SpellCheckTest, SuggestionsComeFromTheDictionaryAndFillTheEditBox) {
    Know({"balloon", "ballot", "bandit"});
    Show({"baloon"});
    CSpellDlg::SetScript([this](CSpellDlg& d) {
        ++dialogs;
        EXPECT_EQ(d.SuspectWordLabel()->text().toStdString(), "baloon");
        EXPECT_EQ(d.ReplaceWithEdit()->text().toStdString(), "baloon");
        // While the edit box holds the suspect word itself, Replace is disabled and Skip is the
        // default. Choosing a suggestion changes the text, and Replace becomes both enabled and
        // the default.
        EXPECT_FALSE(d.ReplaceButton()->isEnabled());
        EXPECT_TRUE(d.SkipButton()->isDefault());
        // "balloon" and "ballot" share "bal" with the suspect word. "bandit" shares only "ba" and
        // is not offered.
        ASSERT_EQ(d.SuggestionList()->count(), 2);
        EXPECT_EQ(d.SuggestionList()->item(0)->text().toStdString(), "balloon");
        d.SuggestionList()->setCurrentRow(0);
        EXPECT_EQ(d.ReplaceWithEdit()->text().toStdString(), "balloon");
        EXPECT_TRUE(d.ReplaceButton()->isEnabled());
        EXPECT_TRUE(d.ReplaceButton()->isDefault());
        d.ReplaceButton()->click();
    });
    engine->CheckSpelling(kSpellStory);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(Paragraph(0), "balloon");
}

TEST_F(SpellCheckTest, AnAddedWordIsKnownToTheNextCheck) {
    Know({"rocks"});
    Show({"Zendrel rocks"});
    Script({Add(), Skip()});
    engine->CheckSpelling(kSpellStory);
    // Add leaves the word on display, now with itself as its suggestion, and Skip then moves on.
    // That makes two entries for one word.
    EXPECT_EQ(shown, (Texts{"Zendrel", "Zendrel"}));
    EXPECT_EQ(suggestions[0], Texts{});
    EXPECT_EQ(suggestions[1], Texts{"Zendrel"});

    shown.clear();
    engine->SetCaretOffset(0);
    engine->CheckSpelling(kSpellStory);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Boxes(), (Texts{"Spell Check complete."}));
}

TEST_F(SpellCheckTest, RefusedAdditionsAndRemovalsBeep) {
    Know({"known"});
    Show({"unknown"});
    CSpellDlg::SetScript([](CSpellDlg& d) {
        d.ReplaceWithEdit()->setText(QStringLiteral("1abc"));
        d.AddButton()->click();
        d.ReplaceWithEdit()->setText(QStringLiteral("never"));
        d.RemoveButton()->click();
        d.ReplaceWithEdit()->setText(QStringLiteral("known"));
        d.RemoveButton()->click();
        d.CloseButton()->click();
    });
    engine->CheckSpelling(kSpellStory);
    // Three attempts give two beeps: 1 for adding "1abc" and 15 for removing "never", which is not
    // in the dictionary. Removing "known" is silent, and the lookup below confirms that it is
    // gone.
    EXPECT_EQ(ui.beeps, (std::vector<int>{1, 15}));
    ASSERT_TRUE(OpenUserDictionary());
    EXPECT_EQ(CheckUserWord(Word("known"), kCheckOnly), kWordMissing);
}

TEST_F(SpellCheckTest, AWordCheckShowsTheWordAtTheCaretEvenWhenKnown) {
    Know({"hello", "world"});
    Show({"hello world"});
    engine->SetCaretOffset(8);
    Script({Skip(), Skip()});
    engine->CheckSpelling(kSpellWord);
    // A word check ends after its one word, so the second Skip is not used. The caret at 8 lies
    // inside "world", which is shown although it is known and has itself as its suggestion.
    EXPECT_EQ(shown, (Texts{"world"}));
    EXPECT_EQ(suggestions[0], (Texts{"world"}));
    EXPECT_TRUE(ui.boxes.empty());

    shown.clear();
    engine->SetCaretOffset(2);
    Script({ReplaceWith("help"), Skip()});
    engine->CheckSpelling(kSpellWord);
    EXPECT_EQ(shown, (Texts{"hello"}));
    EXPECT_EQ(Paragraph(0), "help world");
}

TEST_F(SpellCheckTest, AParagraphCheckStaysInTheCaretsParagraph) {
    // No words were added, so all of these are unknown, and "aaa" or "bbb" would be shown if the
    // check left the second paragraph.
    Show({"aaa bbb", "ccc"});
    ASSERT_FALSE(engine->LoadParagraph(1));
    Script({Skip(), Skip()});
    engine->CheckSpelling(kSpellParagraph);
    EXPECT_EQ(shown, (Texts{"ccc"}));
}

}  // namespace
