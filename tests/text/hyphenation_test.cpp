/*
 * Checks where words may be hyphenated, from single patterns up to the choice of the hyphen that
 * ends a line. A break value belongs to the letter after it, and an odd value allows a break
 * there. Patterned shows what the patterns alone give, while Hyphenated goes through the text
 * manager and so includes the limits on short fragments.
 */
#include "text/hyphenation.h"

#include "text/hyphen_patterns.h"
#include "text/text_manager.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// The word with '-' at every odd break value.
std::string WithBreaks(const std::string& word, const uint8_t* values) {
    std::string out;
    for (size_t p = 0; p < word.size(); ++p) {
        // A value at index 0 would put a hyphen in front of the word, so it is passed over. For
        // "labels", odd values at 2 and 5 give "la-bel-s".
        if (p > 0 && values[p] % 2 == 1)
            out += '-';
        out += word[p];
    }
    return out;
}

std::string Patterned(const std::string& word) {
    uint8_t values[kHyphenValueCount];
    PatternBreaks(word.c_str(), values);
    return WithBreaks(word, values);
}

std::string Hyphenated(const std::string& word) {
    PString p;
    PStrFromCStr(p, word.c_str());
    char out[kHyphenValueCount + 2];
    CTextManager::HyphenatedForm(p, out);
    return out;
}

struct WordCase {
    const char* word;
    const char* patterns;  // what the patterns alone allow
    const char* kept;      // with two letters before and three after a break
};

TEST(Hyphenation, WordsBreakWherePatternsAndMinimumFragmentsAllow) {
    // The two results differ where fewer than three letters would follow a break: "com-put-er"
    // loses the one before "er", while "print-ing" keeps its own.
    const WordCase cases[] = {
        {"hyphenation", "hy-phen-ation", "hy-phen-ation"},
        {"computer", "com-put-er", "com-puter"},
        {"project", "pro-jec-t", "pro-ject"},
        {"labels", "la-bel-s", "la-bels"},
        {"printing", "print-ing", "print-ing"},
        {"possibilities", "pos-si-bil-i-ties", "pos-si-bil-i-ties"},
        {"communication", "com-mu-ni-ca-tion", "com-mu-ni-ca-tion"},
        {"associate", "as-so-ci-ate", "as-so-ci-ate"},
        {"table", "table", "table"},
    };
    for (const WordCase& c : cases) {
        EXPECT_EQ(Patterned(c.word), c.patterns) << c.word;
        EXPECT_EQ(Hyphenated(c.word), c.kept) << c.word;
    }
}

TEST(Hyphenation, UpperCaseLettersBreakLikeLowerCaseOnes) {
    EXPECT_EQ(Hyphenated("Hyphenation"), "Hy-phen-ation");
    EXPECT_EQ(Hyphenated("HYPHENATION"), "HY-PHEN-ATION");
}

TEST(Hyphenation, ShortAndOverlongWordsGetNoBreaks) {
    uint8_t values[kHyphenValueCount];
    for (const std::string& word : {std::string("ab"), std::string(253, 'a') + "tion"}) {
        // Filling with an odd number makes a stale entry look like a break, so the loop shows that
        // the whole array is cleared even for refused words, here of 2 and 257 letters.
        std::memset(values, 7, sizeof values);
        HyphenateWord(word.c_str(), values);
        for (uint8_t v : values)
            ASSERT_EQ(v, 0) << word.size();
    }
}

TEST(Hyphenation, AntiBreaksAfterItsFourLettersInLongWords) {
    EXPECT_EQ(Hyphenated("antibody"), "anti-body");
    const std::string hyphenated = Hyphenated("antidisestablishmentarianism");
    EXPECT_EQ(hyphenated.substr(0, 5), "anti-");
    // Seven letters are too few for the rule.
    uint8_t values[kHyphenValueCount];
    PatternBreaks("antique", values);
    EXPECT_EQ(values[4] % 2, 0);
}

TEST(Hyphenation, NoBreakBeforeARepeatedLastLetter) {
    uint8_t values[kHyphenValueCount];
    PatternBreaks("sniff", values);
    EXPECT_EQ(values[4], 0);
    PatternBreaks("fuzz", values);
    EXPECT_EQ(values[3], 0);
}

TEST(Hyphenation, PatternLettersCompareIgnoringDigits) {
    EXPECT_EQ(ComparePatternLetters(".ac", 3, ".ach4"), -1);
    // The result is the difference at the first unlike letter, or -1 or 1 when one side runs out
    // first.
    EXPECT_EQ(ComparePatternLetters("ach", 3, ".ach4"), 'a' - '.');
    EXPECT_EQ(ComparePatternLetters(".ach", 4, ".ach4"), 0);
    EXPECT_EQ(ComparePatternLetters(".achx", 5, ".ach4"), 1);
    EXPECT_LT(ComparePatternLetters(".aa", 3, ".ab1"), 0);
    EXPECT_GT(ComparePatternLetters(".ac", 3, ".ab1"), 0);
}

TEST(Hyphenation, EveryPatternIsFoundThroughTheIndex) {
    int found = 0;
    for (const char* pattern : kHyphenPatterns) {
        char letters[16] = {};
        int n = 0;
        for (const char* p = pattern; *p; ++p)
            if (*p < '0' || *p > '9')
                letters[n++] = *p;
        // The pointers are compared, so two entries with the same letters would leave one of them
        // uncounted.
        if (FindHyphenPattern(letters, n) == pattern)
            ++found;
    }
    EXPECT_EQ(found, kHyphenPatternCount);
    EXPECT_EQ(FindHyphenPattern("zz", 1), nullptr);
    EXPECT_EQ(FindHyphenPattern("q\xe9", 2), nullptr);
}

TEST(Hyphenation, PatternValuesSitBeforeTheirLetters) {
    // The dot counts as a letter, so the 4 after ".ach" lands at index 4.
    const std::array<uint8_t, 16> v = PatternValues(".ach", 4);  // ".ach4"
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[4], 4);
    EXPECT_EQ(PatternValues("qqqq", 4), (std::array<uint8_t, 16>{}));
}

TEST(Hyphenation, TheLastHyphenWhoseNextLetterFitsEndsTheLine) {
    // "hy-phen-ation" at offset 10: letters to offset 16 fit.
    EXPECT_EQ(CTextManager::LastFittingHyphen("hy-phen-ation", 10, 17), 5);
    // The result is the index of the last letter kept. At 16 the "a" at offset 16 no longer fits,
    // so the first hyphen wins with index 1; at 12 the "p" at offset 12 fails too, and 0 means no
    // break.
    EXPECT_EQ(CTextManager::LastFittingHyphen("hy-phen-ation", 10, 16), 1);
    EXPECT_EQ(CTextManager::LastFittingHyphen("hy-phen-ation", 10, 12), 0);
    // A hyphen after the first letter gives no break.
    EXPECT_EQ(CTextManager::LastFittingHyphen("a-bcd", 0, 5), 0);
}

}  // namespace
