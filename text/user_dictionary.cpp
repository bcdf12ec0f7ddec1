/*
 * Keeps a word list in memory as buckets of words packed at five bits a character, and looks up,
 * adds and removes words there. Open settles on a path, opens the file and has Load read the
 * buckets; CheckWord, AddWord and RemoveWord then get a bucket index and codes from Locate and
 * walk that bucket's block. Edits change memory only and set modified_, and Close writes the whole
 * dictionary through a temporary file. CheckWord also fills the suggestion list, which
 * AddSuggestion and RemoveSuggestion edit. The free functions at the end all work on one shared
 * instance.
 */
#include "text/user_dictionary.h"

#include "host/cp1252.h"
#include "host/data_folder.h"
#include "host/error_codes.h"
#include "host/resources.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "platform/little_endian.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Letters take codes 0 to 25 and these follow them. ByteOf lists its characters in the same order,
// so the two must change together.
constexpr int32_t kCodePeriod = 26;
constexpr int32_t kCodeHyphen = 27;
constexpr int32_t kCodeApostrophe = 28;
constexpr int32_t kCodeSpace = 29;
// Codes a bucket's second character may have.
constexpr int32_t kBucketCodes = 30;
constexpr int32_t kLetterCount = 26;
// A block begins with a little-endian 16-bit count of its words.
constexpr int32_t kCountSize = 2;
// Words shorter than this are stored whole in kShortWordBucket; longer ones are filed by their
// first two characters.
constexpr int32_t kShortWordLength = 3;
constexpr int32_t kSuggestionPrefixLength = 5;

constexpr const char* kDictionaryFilter = "Dict Files (*.dic)|*.dic|All Files (*.*)|*.*||";
constexpr const char* kOpenFailed = "Erorr open dictionary. ";

using Codes = std::array<uint8_t, 256>;

// Rounds the bits up to whole bytes: three codes are 15 bits and take (15 + 7) / 8 = 2 bytes.
int32_t CodedBytes(int32_t n) { return (5 * n + 7) / 8; }

// The 5-bit code of a byte of a word, -1 when it cannot be stored. Other
// bytes below 123 fold onto the letters, as the file format always did.
int32_t CodeOf(uint8_t byte) {
    // Lowering the case first gives 'A' and 'a' the same code, so the dictionary does not tell
    // them apart.
    byte = host::ToLower1252(byte);
    // This test must come before the cutoff at 123, which would refuse 0xB4 and 0x92.
    if (IsApostropheByte(byte))
        return kCodeApostrophe;
    if (byte >= 'a' && byte <= 'z')
        return byte - 'a';
    if (byte == '.')
        return kCodePeriod;
    if (byte == '-')
        return kCodeHyphen;
    if (byte == ' ')
        return kCodeSpace;
    if (byte >= 123)
        return -1;
    // For example '0' is byte 48 and gives 47 & 31 = 15, the code of 'p'. Such a byte does not
    // come back from ByteOf as it went in.
    return (byte - 1) & 31;
}

// Covers the codes 0 to 31, all that five bits can hold. Every kind of apostrophe comes back as
// the plain one.
uint8_t ByteOf(uint8_t code) {
    static constexpr char kOthers[] = ".-' ?@";
    return code < kLetterCount ? uint8_t('a' + code) : uint8_t(kOthers[code - kLetterCount]);
}

// Code k starts at bit 5 * k, lowest bit first, and may run over into the next byte: code 1 takes
// the top three bits of byte 0 and the low two of byte 1. The output is cleared first because the
// loop only sets bits.
void PackCodes(const uint8_t* codes, int32_t n, uint8_t* out) {
    std::memset(out, 0, size_t(CodedBytes(n)));
    for (int32_t k = 0; k < n; ++k)
        for (int32_t j = 0; j < 5; ++j)
            if (codes[k] & (1 << j)) {
                const int32_t bit = 5 * k + j;
                out[bit / 8] = uint8_t(out[bit / 8] | (1 << (bit % 8)));
            }
}

void UnpackCodes(const uint8_t* in, int32_t n, uint8_t* codes) {
    for (int32_t k = 0; k < n; ++k) {
        uint8_t code = 0;
        for (int32_t j = 0; j < 5; ++j) {
            const int32_t bit = 5 * k + j;
            if (in[bit / 8] & (1 << (bit % 8)))
                code = uint8_t(code | (1 << j));
        }
        codes[k] = code;
    }
}

// One word of a bucket block, decoded.
struct StoredWord {
    // Counted in codes. It is read from a single byte, so it is at most 255 and fits the array
    // below.
    int32_t length = 0;
    int32_t size = 0;  // its bytes in the block
    Codes codes{};
};

// The word at the offset; false when it does not lie within the block.
bool ReadStoredWord(const uint8_t* block, int32_t blockSize, int32_t at, StoredWord* out) {
    if (at >= blockSize)
        return false;
    out->length = block[at];
    out->size = 1 + CodedBytes(out->length);
    // Checked before unpacking, so that a wrong length byte cannot make UnpackCodes read beyond
    // the block.
    if (out->size > blockSize - at)
        return false;
    // Only the first length codes are written. A StoredWord used again in a loop keeps older codes
    // after them, so comparisons must go by length.
    UnpackCodes(block + at + 1, out->length, out->codes.data());
    return true;
}

// Whether a block's count and words fill it exactly.
bool IsSoundBlock(const uint8_t* block, int32_t size) {
    if (size < kCountSize)
        return false;
    int32_t at = kCountSize;
    StoredWord word;
    for (int32_t i = GetLE16(block); i > 0; --i) {
        if (!ReadStoredWord(block, size, at, &word))
            return false;
        at += word.size;
    }
    // Bytes left over are refused just like a word cut short. A block with one word of three codes
    // must be 2 + 1 + 2 = 5 bytes long.
    return at == size;
}

int32_t CommonLength(const uint8_t* a, int32_t na, const uint8_t* b, int32_t nb) {
    int32_t n = 0;
    while (n < na && n < nb && a[n] == b[n])
        ++n;
    return n;
}

// Code order, a word before the longer words it begins.
bool SortsBefore(const uint8_t* a, int32_t na, const uint8_t* b, int32_t nb) {
    return std::lexicographical_compare(a, a + na, b, b + nb);
}

uint8_t* BlockBytes(MemHandle block) { return static_cast<uint8_t*>(block->data); }
int32_t BlockSize(MemHandle block) { return int32_t(MemHandleSize(block)); }

bool IsLetter(uint8_t byte) {
    byte = host::ToLower1252(byte);
    return byte >= 'a' && byte <= 'z';
}

// A word to add or remove begins with a letter, and its second character is
// a letter, '.', '-', an apostrophe or a space.
bool IsAcceptableWord(const unsigned char* word) {
    if (word[0] == 0 || !IsLetter(word[1]))
        return false;
    if (word[0] == 1)
        return true;
    // The code alone would let a digit pass, since CodeOf folds it onto a letter, so the byte
    // itself is tested too.
    const int32_t second = CodeOf(word[2]);
    const uint8_t lower = host::ToLower1252(word[2]);
    return second >= 0 && second < kBucketCodes &&
           (IsLetter(lower) || lower == '.' || lower == '-' || lower == ' ' || IsApostropheByte(lower));
}

// The user's own dictionary in the program's data folder, made from the
// one the program ships when it is missing: 0, or the error that left none.
int32_t MakeOwnDictionary(PathRecord* path) {
    int32_t code = 0;
    *path = PathOfText(host::DataFolder() + "/" + kOwnDictionaryName, &code);
    // A file that is already there is kept, with the words the user added to it.
    if (code != 0 || FileExists(*path, 0))
        return code;
    QFile shipped(host::ResourcePath(kOwnDictionaryName));
    if (!shipped.open(QIODevice::ReadOnly))
        return host::err::FileNotFound;
    const QByteArray bytes = shipped.readAll();
    ReplacingFile copy(*path, ".new");
    if (code = copy.Create(); code != 0)
        return code;
    if (code = FileWrite(copy.Handle(), bytes.constData(), int32_t(bytes.size())); code != 0)
        return code;
    return copy.Commit();
}

}  // namespace

// In Windows-1252 0xB4 is the acute accent and 0x92 the right single quotation mark. Taking all
// three as one lets a word match however its apostrophe was typed.
bool IsApostropheByte(uint8_t byte) { return byte == '\'' || byte == 0xB4 || byte == 0x92; }

CUserDictionary::CUserDictionary() = default;

CUserDictionary::~CUserDictionary() { Close(); }

void CUserDictionary::RememberPath(const PathRecord& path) {
    path_ = path;
    hasPath_ = true;
}

void CUserDictionary::ForgetPath() {
    path_ = PathRecord{};
    hasPath_ = false;
}

// Absent is the state that lookups and edits test for before they touch a block, and that IsWhole
// refuses.
void CUserDictionary::FreeBuckets() {
    for (Bucket& bucket : buckets_) {
        MemHandleFree(&bucket.block);
        bucket.state = Absent;
    }
}

// Write uses each block without a test of its own, so Close asks here first. One missing bucket is
// enough to keep the file on disk from being replaced.
bool CUserDictionary::IsWhole() const {
    return std::all_of(buckets_.begin(), buckets_.end(),
                       [](const Bucket& b) { return b.state != Absent && b.block; });
}

// On a loaded dictionary this drops the buckets but leaves loaded_ and the file handle for Close.
// Edits not yet written go with the buckets, as IsWhole then fails.
void CUserDictionary::Clear() {
    suggestionCount_ = 0;
    if (loaded_) {
        FreeBuckets();
        return;
    }
    if (file_ != kInvalidFileHandle) {
        FileClose(file_);
        file_ = kInvalidFileHandle;
    }
}

bool CUserDictionary::Open() {
    // Close writes pending edits, which Clear alone would drop.
    if (loaded_)
        Close();
    Clear();
    if (!hasPath_) {
        PathRecord own;
        if (MakeOwnDictionary(&own) == 0)
            RememberPath(own);
    }
    // Reached without a path, or when the remembered file is gone. Cancelling the dialog forgets
    // the path, so the next Open begins with the user's own dictionary again.
    if (!hasPath_ || !FileExists(path_, 0)) {
        host::FileDialogRequest request;
        request.title = QStringLiteral("Select Dictionary file");
        request.filter = FileFilterForDialog(kDictionaryFilter);
        const QString chosen = host::Ui().chooseFile(request);
        int32_t code = 0;
        const PathRecord path = PathOfText(chosen, &code);
        if (chosen.isEmpty() || code != 0) {
            ForgetPath();
            return false;
        }
        RememberPath(path);
    }
    const int32_t opened = FileOpenExisting(path_, FileAccessReadWrite, &file_);
    // The path is kept here, unlike after a failed load, so the next Open tries the same file if
    // it still exists.
    if (opened != 0) {
        file_ = kInvalidFileHandle;
        ShowErrorAlert(kOpenFailed, opened);
        return false;
    }
    lastLoadResult_ = Load();
    if (lastLoadResult_ != 0) {
        // A file that does not read whole is left as it is and named, so
        // that the user knows which file to mend or choose instead; the
        // next check starts afresh.
        FreeBuckets();
        FileClose(file_);
        file_ = kInvalidFileHandle;
        ShowErrorAlert((std::string(kOpenFailed) + host::ToCp1252(TextOfPath(path_))).c_str(),
                       lastLoadResult_);
        ForgetPath();
        return false;
    }
    loaded_ = true;
    modified_ = false;
    return true;
}

// The file holds the buckets in index order, each a 32-bit size followed by its block. remaining
// counts down the unread bytes, so ReadBucket can check a size against them; bytes after the last
// bucket are no error.
int32_t CUserDictionary::Load() {
    int32_t remaining = 0;
    if (int32_t code = FileGetLength(file_, &remaining); code != 0)
        return code;
    for (int32_t i = 0; i < kDictionaryBuckets; ++i)
        if (int32_t code = ReadBucket(i, &remaining); code != 0)
            return code;
    return 0;
}

int32_t CUserDictionary::ReadBucket(int32_t index, int32_t* remaining) {
    uint8_t head[4];
    if (*remaining < int32_t(sizeof head))
        return host::err::HandleEof;
    if (int32_t code = FileRead(file_, head, sizeof head); code != 0)
        return code;
    *remaining -= int32_t(sizeof head);
    const uint32_t count = GetLE32(head);
    Bucket& bucket = buckets_[size_t(index)];
    // An empty bucket is stored as a size of zero with no block. In memory it gets a cleared
    // count, so AddWord can insert into it like into any other.
    if (count == 0) {
        bucket.block = MemHandleNewClear(kCountSize);
        if (!bucket.block)
            return kDictionaryNoMemory;
        bucket.state = Loaded;
        return 0;
    }
    // Compared before allocating, so a damaged size cannot ask for more memory than the file has
    // bytes left. It also keeps the later casts to int32_t in range.
    if (count > uint32_t(*remaining))
        return host::err::HandleEof;
    if (count < uint32_t(kCountSize))
        return host::err::InvalidData;
    bucket.block = MemHandleNew(count);
    if (!bucket.block)
        return kDictionaryNoMemory;
    if (int32_t code = FileRead(file_, BlockBytes(bucket.block), int32_t(count)); code != 0)
        return code;
    *remaining -= int32_t(count);
    if (!IsSoundBlock(BlockBytes(bucket.block), int32_t(count)))
        return host::err::InvalidData;
    // Set only once the block has passed the check. After an earlier return, Open frees whatever
    // was allocated.
    bucket.state = Loaded;
    return 0;
}

void CUserDictionary::Close() {
    // Writing must come before FreeBuckets, because Write copies from the blocks.
    if (loaded_ && modified_ && IsWhole()) {
        if (int32_t code = Write(); code != 0)
            ShowFileErrorAlert(code);
    }
    FreeBuckets();
    if (file_ != kInvalidFileHandle) {
        FileClose(file_);
        file_ = kInvalidFileHandle;
    }
    loaded_ = false;
    modified_ = false;
}

int32_t CUserDictionary::Write() {
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(kEmptyDictionarySize));
    for (const Bucket& bucket : buckets_) {
        const int32_t size = BlockSize(bucket.block);
        // A bucket whose last word was removed still has its count bytes; it goes out as size
        // zero, the form ReadBucket expects for an empty one.
        const bool empty = size <= kCountSize || GetLE16(BlockBytes(bucket.block)) == 0;
        uint8_t head[4];
        PutLE32(head, empty ? 0 : uint32_t(size));
        bytes.insert(bytes.end(), head, head + 4);
        if (!empty)
            bytes.insert(bytes.end(), BlockBytes(bucket.block), BlockBytes(bucket.block) + size);
    }
    // The new dictionary goes into a file of its own and replaces the old
    // one only when it was written whole.
    char target[kPathTextMax + 1];
    // Renaming onto a symbolic link would replace the link itself, so the path it leads to is
    // used. The temporary file lies beside that target, which keeps the rename within one folder.
    if (int32_t code = PathToString(LinkTargetPath(path_), target); code != 0)
        return code;
    const std::string temporary = std::string(target) + ".new";
    PathRecord temporaryPath;
    if (int32_t code = PathFromString(temporary.c_str(), &temporaryPath); code != 0)
        return code;
    FileHandle out = kInvalidFileHandle;
    if (int32_t code = FileCreateAlways(temporaryPath, FileAccessWrite, &out); code != 0)
        return code;
    int32_t code = FileWrite(out, bytes.data(), int32_t(bytes.size()));
    // A write error may show up only on closing, so that result counts too, but it does not hide
    // an earlier error.
    if (int32_t closed = FileClose(out); code == 0)
        code = closed;
    if (code == 0 && std::rename(temporary.c_str(), target) != 0)
        code = host::ErrorFromErrno(errno);
    if (code != 0)
        FileDelete(temporaryPath);
    return code;
}

// Returns 0 with the bucket and codes set, 1 when a character has no code, or -1 when the first
// two characters name no bucket. For example cat has the codes 2, 0 and 19: it goes to bucket 2 *
// 30 + 0 = 60 and only the 19 is stored.
int32_t CUserDictionary::Locate(const unsigned char* word, int32_t* bucket, Codes* codes,
                                int32_t* count) const {
    const int32_t length = word[0];
    Codes all{};
    for (int32_t i = 0; i < length; ++i) {
        const int32_t code = CodeOf(word[1 + i]);
        if (code < 0)
            return 1;
        all[size_t(i)] = uint8_t(code);
    }
    if (length < kShortWordLength) {
        *bucket = kShortWordBucket;
        *codes = all;
        *count = length;
        return 0;
    }
    if (all[0] >= kLetterCount || all[1] >= kBucketCodes)
        return -1;
    *bucket = all[0] * kBucketCodes + all[1];
    // The bucket index already tells the first two characters, so they are left out; CheckWord
    // puts them back for suggestions.
    std::copy(all.begin() + 2, all.end(), codes->begin());
    *count = length - 2;
    return 0;
}

int32_t CUserDictionary::CheckWord(const unsigned char* word, int32_t mode) {
    const bool suggest = mode == kCheckSuggest || mode == kCheckShowAlways;
    if (suggest)
        suggestionCount_ = 0;
    if (word[0] == 0 || !IsLetter(word[1]))
        return kWordNotLookedUp;
    int32_t index = 0;
    int32_t length = 0;
    Codes codes{};
    const int32_t located = Locate(word, &index, &codes, &length);
    if (located < 0)
        return kWordNotLookedUp;
    // A word that cannot be coded cannot be in the dictionary either, so it is missing rather than
    // not looked up.
    if (located > 0)
        return kWordMissing;
    const Bucket& bucket = buckets_[size_t(index)];
    if (bucket.state == Absent || !bucket.block)
        return kWordNotLookedUp;
    const uint8_t* block = BlockBytes(bucket.block);
    const int32_t size = BlockSize(bucket.block);
    const int32_t words = size >= kCountSize ? GetLE16(block) : 0;

    int32_t at = kCountSize;
    int32_t found = -1;
    int32_t longest = 0;
    int32_t longestAt = -1;
    StoredWord stored;
    // One pass looks for the exact word and also remembers the word with the longest common
    // beginning, in case there is no match.
    for (int32_t i = 0; i < words && ReadStoredWord(block, size, at, &stored); ++i, at += stored.size) {
        if (stored.length == length &&
            CommonLength(stored.codes.data(), stored.length, codes.data(), length) == length) {
            found = at;
            break;
        }
        const int32_t common = CommonLength(stored.codes.data(), stored.length, codes.data(), length);
        // The strict comparison keeps the first of several equally long matches, so the
        // suggestions start at the earliest one.
        if (common > longest) {
            longest = common;
            longestAt = at;
        }
    }
    int32_t from = -1;
    int32_t needed = 0;
    // Suggestions start at the found word or at the closest one, and must share needed codes with
    // the word. Looking up cattel compares t, t, e, l with the t, t, l, e of cattle: two codes
    // agree, so needed is 2.
    if (found >= 0 && mode == kCheckShowAlways) {
        from = found;
        needed = std::min(length, kSuggestionPrefixLength);
    } else if (found < 0 && suggest && longestAt >= 0) {
        from = longestAt;
        needed = std::min(longest, kSuggestionPrefixLength);
    }
    if (from >= 0) {
        const bool shortWord = index == kShortWordBucket;
        for (at = from; suggestionCount_ < kMaxSuggestions && ReadStoredWord(block, size, at, &stored);
             at += stored.size) {
            // A word that shares too little is skipped without ending the walk, which goes on to
            // the end of the block or until the list is full.
            if (CommonLength(stored.codes.data(), stored.length, codes.data(), length) < needed)
                continue;
            PString text{};
            int32_t n = 0;
            if (!shortWord) {
                // Undoes the sum made in Locate: bucket 60 gives 60 / 30 = 2 for c and 60 % 30 = 0
                // for a.
                text[++n] = ByteOf(uint8_t(index / kBucketCodes));
                text[++n] = ByteOf(uint8_t(index % kBucketCodes));
            }
            // The two characters put back in front can make a long word exceed a Pascal string, so
            // its end is cut.
            for (int32_t k = 0; k < stored.length && n < kPStrMaxLength; ++k)
                text[++n] = ByteOf(stored.codes[size_t(k)]);
            text[0] = uint8_t(n);
            PStrCopy(suggestions_[size_t(suggestionCount_++)], text);
        }
    }
    // kCheckShowAlways reports even a found word as missing; that word is then the first
    // suggestion.
    if (found >= 0)
        return mode == kCheckShowAlways ? kWordMissing : kWordFound;
    return kWordMissing;
}

// Clear drops all buckets of a loaded dictionary, so lookups give kWordNotLookedUp until the next
// Open and Close does not write the file.
void CUserDictionary::Fail() {
    ShowInfoAlert(" Error < 0 ", 0);
    Clear();
}

// Returns 0 when added, 1 when the word is already there or cannot be coded, and -1 when it is
// refused or fails.
int32_t CUserDictionary::AddWord(const unsigned char* word) {
    if (!IsAcceptableWord(word))
        return -1;
    int32_t index = 0;
    int32_t length = 0;
    Codes codes{};
    const int32_t located = Locate(word, &index, &codes, &length);
    if (located != 0)
        return located;
    Bucket& bucket = buckets_[size_t(index)];
    if (bucket.state == Absent || !bucket.block)
        return -1;
    int32_t size = BlockSize(bucket.block);
    const uint8_t* block = BlockBytes(bucket.block);
    const int32_t words = GetLE16(block);
    // One more word would wrap the 16-bit count to zero.
    if (words == 0xFFFF)
        return -1;
    int32_t at = kCountSize;
    StoredWord stored;
    for (int32_t i = 0; i < words; ++i, at += stored.size) {
        if (!ReadStoredWord(block, size, at, &stored)) {
            Fail();
            return -1;
        }
        if (stored.length == length &&
            CommonLength(stored.codes.data(), stored.length, codes.data(), length) == length)
            return 1;
        // The words are kept in code order, so the new one goes before the first that sorts after
        // it. Without such a word the loop ends with at behind the last one, and the new word is
        // appended.
        if (SortsBefore(codes.data(), length, stored.codes.data(), stored.length))
            break;
    }
    const int32_t added = 1 + CodedBytes(length);
    // The block grows before anything in it changes, so a failure leaves it as it was. The pointer
    // is fetched again afterwards because resizing may move the bytes.
    if (MemHandleResize(bucket.block, int64_t(size) + added) != 0)
        return -1;
    uint8_t* bytes = BlockBytes(bucket.block);
    // MemMove takes the source first, unlike memmove. This opens a gap of added bytes at the
    // insertion point.
    MemMove(bytes + at, bytes + at + added, size - at);
    bytes[at] = uint8_t(length);
    PackCodes(codes.data(), length, bytes + at + 1);
    PutLE16(bytes, uint16_t(words + 1));
    bucket.state = Modified;
    modified_ = true;
    return 0;
}

int32_t CUserDictionary::RemoveWord(const unsigned char* word) {
    if (!IsAcceptableWord(word))
        return -1;
    if (loaded_)
        modified_ = true;
    int32_t index = 0;
    int32_t length = 0;
    Codes codes{};
    const int32_t located = Locate(word, &index, &codes, &length);
    if (located != 0)
        return located;
    Bucket& bucket = buckets_[size_t(index)];
    if (bucket.state == Absent || !bucket.block)
        return -1;
    const int32_t size = BlockSize(bucket.block);
    uint8_t* bytes = BlockBytes(bucket.block);
    const int32_t words = GetLE16(bytes);
    int32_t at = kCountSize;
    StoredWord stored;
    for (int32_t i = 0; i < words && ReadStoredWord(bytes, size, at, &stored); ++i, at += stored.size) {
        if (stored.length != length ||
            CommonLength(stored.codes.data(), stored.length, codes.data(), length) != length)
            continue;
        // Closing the gap overwrites the word, so its bytes are kept until the block has been
        // resized.
        std::vector<uint8_t> removed(bytes + at, bytes + at + stored.size);
        MemMove(bytes + at + stored.size, bytes + at, size - at - stored.size);
        if (MemHandleResize(bucket.block, int64_t(size) - stored.size) != 0) {
            // The tail has to go back first, as it now lies where the word belongs. The count was
            // not yet lowered, so the block is again as before.
            MemMove(bytes + at, bytes + at + stored.size, size - at - stored.size);
            MemMove(removed.data(), bytes + at, stored.size);
            return -1;
        }
        PutLE16(BlockBytes(bucket.block), uint16_t(words - 1));
        bucket.state = Modified;
        return 0;
    }
    // The word is not in its bucket.
    return 1;
}

void CUserDictionary::AddSuggestion(const unsigned char* word) {
    // When the list is full, the new word replaces the last suggestion.
    const int32_t slot = suggestionCount_ < kMaxSuggestions ? suggestionCount_++ : kMaxSuggestions - 1;
    PStrCopy(suggestions_[size_t(slot)], word);
}

void CUserDictionary::RemoveSuggestion(const unsigned char* word) {
    for (int32_t i = 0; i < suggestionCount_; ++i) {
        if (!PStrEqual(suggestions_[size_t(i)], word))
            continue;
        // Later entries move up one slot, so the order stays and the list has no gap. Only the
        // first equal entry is removed.
        for (int32_t j = i + 1; j < suggestionCount_; ++j)
            PStrCopy(suggestions_[size_t(j - 1)], suggestions_[size_t(j)]);
        --suggestionCount_;
        return;
    }
}

CUserDictionary& UserDictionary() {
    // Created on first use and destroyed at program exit, where the destructor's Close writes
    // edits that are still pending.
    static CUserDictionary dictionary;
    return dictionary;
}

bool OpenUserDictionary() { return UserDictionary().Open(); }
void CloseUserDictionary() { UserDictionary().Close(); }
void ClearUserDictionary() { UserDictionary().Clear(); }
int32_t CheckUserWord(const unsigned char* word, int32_t mode) {
    return UserDictionary().CheckWord(word, mode);
}
int32_t AddUserWord(const unsigned char* word) { return UserDictionary().AddWord(word); }
int32_t RemoveUserWord(const unsigned char* word) { return UserDictionary().RemoveWord(word); }
// Words added here last until the next suggesting CheckUserWord, Open or Clear, each of which sets
// the count back to zero.
void AddSuggestion(const unsigned char* word) { UserDictionary().AddSuggestion(word); }
void RemoveSuggestion(const unsigned char* word) { UserDictionary().RemoveSuggestion(word); }
