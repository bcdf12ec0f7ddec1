// The user dictionary file: loaded, looked up, added to and written back.
#include "fuzz/fuzz_support.h"
#include "text/user_dictionary.h"

#include <array>
#include <cstring>

namespace {

using Word255 = std::array<unsigned char, 256>;

// Builds a length-prefixed word: "ab" becomes 2, 'a', 'b' and zeros to the end. The text may have
// at most 255 characters, as the length is kept in one byte.
Word255 Word(const char* text) {
    Word255 word{};
    word[0] = uint8_t(std::strlen(text));
    std::memcpy(word.data() + 1, text, word[0]);
    return word;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zendrel::fuzz::Start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // No byte is taken as a selector here, so the whole input is the dictionary file and an empty
    // input is a case too.
    const PathRecord path = zendrel::fuzz::PathOf(zendrel::fuzz::WriteInput("user.dic", data, size));
    {
        // The inner block destroys the dictionary before Forget is called.
        CUserDictionary dictionary;
        dictionary.RememberPath(path);
        if (dictionary.Open()) {
            for (const char* text : {"zendrel", "label", "ab", "Address"}) {
                const Word255 word = Word(text);
                dictionary.CheckWord(word.data(), kCheckSuggest);
                for (int32_t i = 0; i < dictionary.SuggestionCount(); ++i)
                    dictionary.Suggestion(i);
            }
            const Word255 added = Word("sheetfed");
            dictionary.AddWord(added.data());
            dictionary.Close();
        }
    }
    zendrel::fuzz::Forget();
    return 0;
}
