#pragma once
// The user dictionary of the spell check: one ".dic" file of the user's own
// words, loaded whole into 781 buckets while a check runs and written back
// when it closes after a change. Words are kept lower-cased, 5 bits a
// character: 0-25 the letters, 26 '.', 27 '-', 28 the apostrophe, 29 the
// space. A word of three or more characters lives in the bucket of its
// first two characters and is stored without them; shorter words share the
// last bucket and are stored whole.
//
// Bucket block: u16 word count, then each word as a length byte and its
// packed codes, in ascending code order (a word before the words it
// begins). The file holds the 781 blocks in order, each after its u32
// little-endian byte count (0 for an empty bucket), and nothing more.
#include "platform/file_functions.h"
#include "platform/mem_handle.h"
#include "platform/path_record.h"
#include "platform/strings.h"

#include <array>
#include <cstdint>

constexpr int32_t kDictionaryBuckets = 26 * 30 + 1;
constexpr int32_t kShortWordBucket = kDictionaryBuckets - 1;
constexpr int32_t kMaxSuggestions = 30;
// The bytes of one empty dictionary file.
constexpr int32_t kEmptyDictionarySize = kDictionaryBuckets * 4;
// The dictionary the program ships, and the user's own copy of it in the
// program's data folder, which a check uses when no other file was chosen.
constexpr const char* kOwnDictionaryName = "English.dic";
// A block that cannot be allocated while reading.
constexpr int32_t kDictionaryNoMemory = -108;

// Answers of CheckUserWord.
constexpr int32_t kWordFound = 0;
constexpr int32_t kWordMissing = 1;
constexpr int32_t kWordNotLookedUp = -1;

// Modes of CheckUserWord: 1 and 2 collect suggestions; 2 also for a word
// that is present, and then answers kWordMissing all the same.
constexpr int32_t kCheckOnly = 0;
constexpr int32_t kCheckSuggest = 1;
constexpr int32_t kCheckShowAlways = 2;

class CUserDictionary {
public:
    CUserDictionary();
    // Closes a loaded dictionary, writing its changes.
    ~CUserDictionary();
    CUserDictionary(const CUserDictionary&) = delete;
    CUserDictionary& operator=(const CUserDictionary&) = delete;

    // Loads the remembered file; with none remembered, the user's own
    // dictionary (made on first use). Asks for a file when that cannot be
    // had or the remembered file is gone. A file that is not a dictionary
    // is named in a message. False when nothing is loaded.
    bool Open();
    // Writes a whole, changed dictionary into a new file that then replaces
    // the old one; closes the file and frees the buckets.
    void Close();
    // Empties the suggestions and frees every bucket; with nothing loaded
    // the file is forgotten.
    void Clear();

    int32_t CheckWord(const unsigned char* word, int32_t mode);
    // 0 added; 1 present already or holds a byte that cannot be stored; -1
    // refused (see IsAcceptableWord) or memory failed.
    int32_t AddWord(const unsigned char* word);
    // 0 removed; 1 not present; -1 refused, bucket absent or memory failed.
    int32_t RemoveWord(const unsigned char* word);

    // When the list is full the last entry gives way.
    void AddSuggestion(const unsigned char* word);
    void RemoveSuggestion(const unsigned char* word);
    int32_t SuggestionCount() const { return suggestionCount_; }
    const unsigned char* Suggestion(int32_t index) const { return suggestions_[size_t(index)]; }

    bool IsLoaded() const { return loaded_; }
    bool IsModified() const { return modified_; }
    bool HasPath() const { return hasPath_; }
    const PathRecord& Path() const { return path_; }
    // The file the next Open loads without asking.
    void RememberPath(const PathRecord& path);
    void ForgetPath();
    // The load's result: 0, a file error, kDictionaryNoMemory, or 13 for a
    // file whose counts or words do not hold together.
    int32_t LastLoadResult() const { return lastLoadResult_; }

private:
    enum BucketState : uint8_t { Absent = 0, Loaded = 1, Modified = 2 };
    struct Bucket {
        BucketState state = Absent;
        MemHandle block = nullptr;
    };

    int32_t Load();
    int32_t ReadBucket(int32_t index, int32_t* remaining);
    int32_t Write();
    void FreeBuckets();
    bool IsWhole() const;
    // The bucket and codes of a word, its first two characters dropped
    // unless it is short: 0, 1 when a byte cannot be stored, -1 when the
    // word has no bucket.
    int32_t Locate(const unsigned char* word, int32_t* bucket, std::array<uint8_t, 256>* codes,
                   int32_t* count) const;
    void Fail();

    std::array<Bucket, kDictionaryBuckets> buckets_{};
    FileHandle file_ = kInvalidFileHandle;
    bool loaded_ = false;
    bool modified_ = false;
    bool hasPath_ = false;
    PathRecord path_;
    int32_t lastLoadResult_ = 0;
    std::array<PString, kMaxSuggestions> suggestions_{};
    int32_t suggestionCount_ = 0;
};

// The process-wide dictionary and its operations.
CUserDictionary& UserDictionary();
bool OpenUserDictionary();
void CloseUserDictionary();
void ClearUserDictionary();
int32_t CheckUserWord(const unsigned char* word, int32_t mode);
int32_t AddUserWord(const unsigned char* word);
int32_t RemoveUserWord(const unsigned char* word);
void AddSuggestion(const unsigned char* word);
void RemoveSuggestion(const unsigned char* word);

// Whether a byte counts as an apostrophe in a word: the plain one, the
// closing single quote the editor types, and the typographic one.
bool IsApostropheByte(uint8_t byte);
