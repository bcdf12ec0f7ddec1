// Turns the hyphenation pattern list (one pattern a line, '#' lines are
// comments) into the C++ source of the program's constant pattern table
// and its index. Fails when the list does not make the table the text
// engine expects.
#include "text/hyphen_patterns.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Pattern {
    std::string text;     // as published
    std::string letters;  // without the digits
};

int Code(char c) { return c == '.' ? 0 : c - 'a' + 1; }

bool IsPatternText(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return c == '.' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_hyphen_table patterns.txt out.cpp\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<Pattern> patterns;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (!IsPatternText(line)) {
            std::cerr << "not a pattern: " << line << "\n";
            return 1;
        }
        Pattern p{line, {}};
        for (char c : line)
            if (c < '0' || c > '9')
                p.letters += c;
        if (p.letters.size() < 2 || p.letters.size() > 8) {
            std::cerr << "pattern of " << p.letters.size() << " letters: " << line << "\n";
            return 1;
        }
        patterns.push_back(p);
    }
    if (int32_t(patterns.size()) != kHyphenPatternCount) {
        std::cerr << patterns.size() << " patterns, expected " << kHyphenPatternCount << "\n";
        return 1;
    }
    std::sort(patterns.begin(), patterns.end(), [](const Pattern& a, const Pattern& b) {
        if (a.letters.size() != b.letters.size())
            return a.letters.size() < b.letters.size();
        return a.letters < b.letters;
    });

    std::vector<HyphenIndexEntry> index(size_t(kHyphenIndexSize), HyphenIndexEntry{0, 0, 0});
    for (size_t i = 0; i < patterns.size(); ++i) {
        const std::string& l = patterns[i].letters;
        const int32_t key = ((int32_t(l.size()) - 2) * 27 + Code(l[0])) * 27 + Code(l[1]);
        if (key >= kHyphenIndexSize) {
            std::cerr << "pattern outside the index: " << patterns[i].text << "\n";
            return 1;
        }
        HyphenIndexEntry& e = index[size_t(key)];
        if (e.count == 0)
            e.first = int16_t(i);
        if (e.count == 127) {
            std::cerr << "group too large at " << patterns[i].text << "\n";
            return 1;
        }
        ++e.count;
    }

    std::ofstream out(argv[2]);
    out << "// Made by make_hyphen_table from the pattern list; do not edit.\n"
        << "#include \"text/hyphen_patterns.h\"\n\n"
        << "const char* const kHyphenPatterns[kHyphenPatternCount] = {\n";
    for (const Pattern& p : patterns)
        out << "    \"" << p.text << "\",\n";
    out << "};\n\nconst HyphenIndexEntry kHyphenIndex[kHyphenIndexSize] = {\n";
    for (const HyphenIndexEntry& e : index)
        out << "    {" << e.first << ", " << int(e.count) << ", 0},\n";
    out << "};\n";
    return out ? 0 : 1;
}
