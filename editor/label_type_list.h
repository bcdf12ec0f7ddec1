#pragma once
// The label types the chooser offers, held while it is open, with the list
// file "BVLabels.dat" that it keeps open exclusively meanwhile.
#include "editor/label_type.h"
#include "platform/data_file.h"
#include "platform/handle_array.h"
#include "platform/path_record.h"

#include <cstdint>
#include <functional>
#include <memory>

// The four characters BVdt, stored as the bytes "tdVB".
constexpr int32_t LabelTypeFileMagic = 0x42566474;
constexpr int32_t kLabelTypeFileVersion = 10;
// The custom resource that holds the built-in list in the list file's format.
constexpr const char* kBuiltInListType = "DATA";
constexpr int kBuiltInListId = 564;
constexpr const char* kLabelTypeFileName = "BVLabels.dat";
// LoadFile's answer for a foreign or newer file.
constexpr int32_t kBadListFile = 5;

// Elements are pointers to heap label types that the list owns.
class CLabelTypeList : public CHandleArray {
public:
    CLabelTypeList();
    ~CLabelTypeList() override;

    void DeleteAll();
    // The record at an index, null outside the list.
    CLabelType* ItemAt(int32_t index) const;

    // Appends a copy; the append result.
    int32_t Add(const CLabelType& labelType);
    // Deletes the first record that Equals it; 1 when there is none.
    int32_t Remove(const CLabelType* labelType);
    // Deletes the record at an index; 1 outside the list.
    int32_t RemoveRecord(int32_t index);
    // 0, or -1 for an index outside the list.
    int32_t Replace(int32_t index, const CLabelType& labelType);
    // The first record whose display name occurs within text; -1 for none.
    int32_t FindByDisplayName(const char* text) const;
    // The first record whose item number equals text exactly; -1 for none.
    int32_t FindByItemNumber(const char* text) const;

    // Both open the list file for reading and writing, exclusively, and
    // answer the system error code. A new file that a write of the list
    // left beside it goes then.
    int32_t CreateFile(const PathRecord& path);
    int32_t OpenFile(const PathRecord& path);
    // 5 for a foreign or newer file; else the first record error, the
    // records before it staying in the list.
    int32_t LoadFile();
    // Both write the list whole or not at all: a new file beside the list
    // file takes its place only once all of it is written. On failure the
    // old file stays as it was (one CreateFile made, that never held a
    // list, is removed and the list's file closed), and so does the
    // modified flag.
    int32_t SaveFile();
    // The built-in list, or an empty one while Shift is held.
    int32_t WriteBuiltInList();
    // Appends the label types of a tab-separated text file, all or none: a
    // line that is not a usable label type refuses the file with the
    // invalid-data code.
    int32_t ImportText(const PathRecord& path);

    bool IsModified() const { return modified_ != 0; }

private:
    void RemoveLeftOver() const;
    // write fills the new file, telling its own errors.
    int32_t WriteWhole(const std::function<int32_t(CDataFile&)>& write);

    int32_t modified_ = 0;
    // The file was made by CreateFile and holds no list yet.
    bool made_ = false;
    std::unique_ptr<CDataFile> file_;
};
