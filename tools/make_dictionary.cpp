// Builds the dictionary the spell check starts from, in the ".dic" format,
// from a word list of one word a line (UTF-8), with the program's own
// dictionary code:
//   make_dictionary <word list> <dictionary file>
//
// What is kept, for what the format and the check can hold:
// - words of ASCII letters and apostrophes only: the format stores no byte
//   above 'z', and the check ends a word at an accented letter anyway;
// - capitalised words, lower-cased: the format keeps no case, and names of
//   people and places are common on labels;
// - possessives ("'s"): the check looks a word up with its "'s";
// - words shorter than the check's limit of 254 characters.
#include "text/user_dictionary.h"
#include "host/console_ui_sink.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kLongestWord = 253;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsKept(const std::string& word) {
    return !word.empty() && word.size() <= kLongestWord && IsAsciiLetter(word[0]) &&
           std::all_of(word.begin(), word.end(), [](char c) { return IsAsciiLetter(c) || c == '\''; });
}

// The dictionary's order: lower case, the apostrophe after the letters.
std::string OrderKey(std::string word) {
    for (char& c : word)
        c = c == '\'' ? char('z' + 1) : char(c | 0x20);
    return word;
}

int32_t Build(const char* listPath, const char* dictionaryPath, const ConsoleUiSink& sink) {
    std::ifstream in(listPath);
    if (!in) {
        std::fprintf(stderr, "make_dictionary: cannot read %s\n", listPath);
        return 1;
    }
    std::vector<std::pair<std::string, std::string>> words;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (IsKept(line))
            words.emplace_back(OrderKey(line), line);
    }
    // Each word is inserted before all the others of its bucket, so the
    // insertions never search: the last in order comes first.
    std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    const std::string building = std::string(dictionaryPath) + ".part";
    {
        std::ofstream empty(building, std::ios::binary | std::ios::trunc);
        empty << std::string(size_t(kEmptyDictionarySize), '\0');
        if (!empty.flush())
            return 1;
    }
    PathRecord path;
    if (int32_t code = PathFromString(building.c_str(), &path); code != 0)
        return code;
    CUserDictionary dictionary;
    dictionary.RememberPath(path);
    if (!dictionary.Open())
        return 1;
    for (const auto& [key, word] : words) {
        PString text{};
        text[0] = uint8_t(word.size());
        std::copy(word.begin(), word.end(), text + 1);
        // 1: the same word in other capitals, added already.
        if (dictionary.AddWord(text) < 0) {
            std::fprintf(stderr, "make_dictionary: cannot add %s\n", word.c_str());
            return 1;
        }
    }
    // A write that fails is told, not returned.
    dictionary.Close();
    if (sink.Shown())
        return 1;
    if (std::rename(building.c_str(), dictionaryPath) != 0) {
        std::perror("make_dictionary");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_dictionary <word list> <dictionary file>\n");
        return 2;
    }
    ConsoleUiSink sink("make_dictionary");
    host::SetUi(&sink);
    const int32_t code = Build(argv[1], argv[2], sink);
    host::SetUi(nullptr);
    if (code != 0) {
        std::fprintf(stderr, "make_dictionary: failed [%d]\n", int(code));
        return 1;
    }
    return 0;
}
