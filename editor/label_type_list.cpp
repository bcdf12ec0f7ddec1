#include "editor/label_type_list.h"

#include "host/error_codes.h"
#include "host/input.h"
#include "platform/alerts.h"
#include "platform/input_state.h"
#include "platform/mem_handle.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kImportLineMax = 1023;
constexpr int kImportColumns = 13;

// The list's own writes are told as its records' are.
int32_t WriteHeader(CDataFile& file, int32_t count) {
    for (int32_t value : {LabelTypeFileMagic, kLabelTypeFileVersion, count}) {
        file.WriteInt32(value);
        if (file.LastError() != 0)
            return ShowLabelTypeFileError(file.LastError());
    }
    return 0;
}

// Making and replacing the file are told as every saver's are.
int32_t ToldFileError(int32_t code) {
    ShowFileErrorAlert(code);
    return code;
}

struct MemHandleRelease {
    void operator()(MemHandleHeader* handle) const { MemHandleFree(&handle); }
};
using OwnedMemHandle = std::unique_ptr<MemHandleHeader, MemHandleRelease>;

// The list file's sibling that a save writes first.
int32_t SiblingForSave(const PathRecord& path, PathRecord* sibling) {
    *sibling = path;
    const char suffix[] = ".new";
    size_t used = strnlen(sibling->extension, sizeof sibling->extension);
    if (used + sizeof suffix > sizeof sibling->extension)
        return host::err::FilenameExcedRange;
    std::memcpy(sibling->extension + used, suffix, sizeof suffix);
    return 0;
}

// Flushes the new file to the disk and moves it over the old one, so a
// crash leaves either list whole.
int32_t PutInPlace(CDataFile& written, const PathRecord& target) {
    if (::fsync(written.Handle()) != 0)
        return host::LastSystemError();
    char from[kPathTextMax + 1];
    char to[kPathTextMax + 1];
    if (int32_t code = PathToString(written.Path(), from); code != 0)
        return code;
    if (int32_t code = PathToString(target, to); code != 0)
        return code;
    if (std::rename(from, to) != 0)
        return host::ErrorForPath(errno, to);
    return 0;
}

std::string_view NumberText(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    return text;
}

// Numbers are read the same way whatever the user's locale.
template <typename T>
bool ParseNumber(std::string_view field, T* value) {
    field = NumberText(field);
    const char* end = field.data() + field.size();
    auto [stop, error] = std::from_chars(field.data(), end, *value);
    return !field.empty() && error == std::errc() && stop == end;
}

void CopyText(std::string_view field, char* destination, size_t size) {
    // An empty view may have no data at all.
    const size_t length = std::min(field.size(), size - 1);
    if (length)
        std::memcpy(destination, field.data(), length);
    destination[length] = '\0';
}

// One line of item number, category, name, type, height, width, corner
// radius, across, down, top margin, left margin, horizontal pitch and
// vertical pitch, in inches, separated by single tabs.
bool ParseImportLine(std::string_view line, CLabelType* out) {
    std::string_view fields[kImportColumns];
    for (int i = 0; i < kImportColumns; ++i) {
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos && i < kImportColumns - 1)
            return false;
        fields[i] = line.substr(0, tab);
        line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
    }
    out->Clear();
    CopyText(fields[0], out->itemNumber, sizeof out->itemNumber);
    CopyText(fields[1], out->category, sizeof out->category);
    std::string_view name = fields[2];
    if (!name.empty() && name.front() == '"')
        name = name.size() >= 2 ? name.substr(1, name.size() - 2) : std::string_view();
    CopyText(name, out->name, sizeof out->name);
    CopyText(fields[3], out->type, sizeof out->type);
    const bool numbers = ParseNumber(fields[4], &out->height) && ParseNumber(fields[5], &out->width) &&
                         ParseNumber(fields[6], &out->cornerRadius) && ParseNumber(fields[7], &out->across) &&
                         ParseNumber(fields[8], &out->down) && ParseNumber(fields[9], &out->topMargin) &&
                         ParseNumber(fields[10], &out->leftMargin) &&
                         ParseNumber(fields[11], &out->horizontalPitch) &&
                         ParseNumber(fields[12], &out->verticalPitch);
    out->unit = UnitInches;
    out->horizontalGap = out->horizontalPitch - out->width;
    out->verticalGap = out->verticalPitch - out->height;
    out->recent = 0;
    return numbers && out->MeasuresFit();
}

}  // namespace

CLabelTypeList::CLabelTypeList()
    : CHandleArray(int32_t(sizeof(CLabelType*)), 1), file_(std::make_unique<CDataFile>()) {}

CLabelTypeList::~CLabelTypeList() { DeleteAll(); }

void CLabelTypeList::DeleteAll() {
    for (int32_t i = 0; i < GetCount(); ++i)
        delete ItemAt(i);
    RemoveAll();
}

CLabelType* CLabelTypeList::ItemAt(int32_t index) const {
    if (index < base_ || index >= base_ + count_)
        return nullptr;
    CLabelType* item = nullptr;
    std::memcpy(&item, static_cast<const char*>(handle_->data) + size_t(index - base_) * sizeof item,
                sizeof item);
    return item;
}

int32_t CLabelTypeList::Add(const CLabelType& labelType) {
    auto copy = std::make_unique<CLabelType>(labelType);
    CLabelType* item = copy.get();
    const int32_t result = Append(&item, 1);
    if (result == 0)
        copy.release();
    modified_ = 1;
    return result;
}

int32_t CLabelTypeList::Remove(const CLabelType* labelType) {
    if (!labelType)
        return 1;
    for (int32_t i = 0; i < GetCount(); ++i) {
        CLabelType* item = ItemAt(i);
        if (!item->Equals(*labelType))
            continue;
        const int32_t result = RemoveAt(i, 1);
        if (result == 0)
            delete item;
        modified_ = 1;
        return result;
    }
    return 1;
}

int32_t CLabelTypeList::RemoveRecord(int32_t index) {
    CLabelType* item = ItemAt(index);
    if (!item)
        return 1;
    const int32_t result = RemoveAt(index, 1);
    if (result == 0)
        delete item;
    modified_ = 1;
    return result;
}

int32_t CLabelTypeList::Replace(int32_t index, const CLabelType& labelType) {
    modified_ = 1;
    CLabelType* item = ItemAt(index);
    if (!item)
        return -1;
    item->CopyFrom(labelType);
    return 0;
}

int32_t CLabelTypeList::FindByDisplayName(const char* text) const {
    if (!text)
        return -1;
    char displayName[256];
    for (int32_t i = 0; i < GetCount(); ++i) {
        FormatLabelTypeName(*ItemAt(i), displayName, sizeof displayName);
        if (std::strstr(text, displayName))
            return i;
    }
    return -1;
}

int32_t CLabelTypeList::FindByItemNumber(const char* text) const {
    if (!text)
        return -1;
    for (int32_t i = 0; i < GetCount(); ++i) {
        if (std::strcmp(ItemAt(i)->itemNumber, text) == 0)
            return i;
    }
    return -1;
}

int32_t CLabelTypeList::CreateFile(const PathRecord& path) {
    file_->SetPath(&path);
    const int32_t code = file_->Create(FileAccessReadWrite);
    made_ = code == 0;
    if (code == 0)
        RemoveLeftOver();
    return code;
}

int32_t CLabelTypeList::OpenFile(const PathRecord& path) {
    file_->SetPath(&path);
    made_ = false;
    const int32_t code = file_->Open(FileAccessReadWrite);
    if (code == 0)
        RemoveLeftOver();
    return code;
}

void CLabelTypeList::RemoveLeftOver() const {
    // The list file is held while a new one is written beside it, so one
    // found there once it is held was left by a write that never ended (a
    // program ended at its error box).
    PathRecord sibling;
    if (SiblingForSave(LinkTargetPath(file_->Path()), &sibling) == 0)
        FileDelete(sibling);
}

int32_t CLabelTypeList::LoadFile() {
    if (!file_->IsOpen())
        return 1;
    file_->Seek(0, SeekFromStart);
    // A file too short for its header is as foreign as a wrong magic.
    int32_t magic = 0;
    int32_t version = 0;
    file_->ReadInt32(&magic).ReadInt32(&version);
    if (magic != LabelTypeFileMagic || version != kLabelTypeFileVersion)
        return kBadListFile;
    int32_t count = 0;
    file_->ReadInt32(&count);
    if (file_->LastError() != 0)
        return file_->LastError();
    if (count < 0)
        return kBadListFile;
    CLabelType scratch;
    for (int32_t i = 0; i < count; ++i) {
        scratch.Clear();
        if (int32_t result = scratch.Load(*file_); result != 0)
            return result;
        if (int32_t result = Add(scratch); result != 0)
            return result;
    }
    return 0;
}

int32_t CLabelTypeList::SaveFile() {
    if (!file_->IsOpen())
        return 1;
    if (!modified_)
        return 0;
    const int32_t code = WriteWhole([this](CDataFile& written) {
        int32_t result = WriteHeader(written, GetCount());
        for (int32_t i = 0; result == 0 && i < GetCount(); ++i)
            result = ItemAt(i)->Save(written);
        return result;
    });
    if (code == 0)
        modified_ = 0;
    return code;
}

int32_t CLabelTypeList::WriteBuiltInList() {
    if (!file_->IsOpen())
        return 1;
    OwnedMemHandle builtIn(LoadDataResource(kBuiltInListType, kBuiltInListId));
    if (IsKeyDown(host::vk::Shift))
        builtIn.reset();
    return WriteWhole([&builtIn](CDataFile& written) {
        if (!builtIn)
            return WriteHeader(written, 0);
        written.Write(builtIn->data, int32_t(MemHandleSize(builtIn.get())));
        return written.LastError() != 0 ? ShowLabelTypeFileError(written.LastError()) : 0;
    });
}

int32_t CLabelTypeList::WriteWhole(const std::function<int32_t(CDataFile&)>& write) {
    const PathRecord target = file_->Path();
    // A linked list stays a link: the file it names is the one replaced.
    const PathRecord replaced = LinkTargetPath(target);
    PathRecord sibling;
    // What write meets it tells itself; the rest is told once no new file
    // is left.
    int32_t told = 0;
    int32_t untold = SiblingForSave(replaced, &sibling);
    auto written = std::make_unique<CDataFile>(sibling);
    if (untold == 0)
        untold = written->Create(FileAccessReadWrite);
    if (untold == 0)
        told = write(*written);
    if (untold == 0 && told == 0)
        untold = PutInPlace(*written, replaced);
    if (untold == 0 && told == 0) {
        // The new file's handle keeps the list file locked from here on.
        written->SetPath(&target);
        file_ = std::move(written);
        made_ = false;
        return 0;
    }
    if (written->IsOpen()) {
        written.reset();
        FileDelete(sibling);
    }
    // A list file made here that never held a list goes too, so that the
    // next start offers to make it again.
    if (made_) {
        file_->Close();
        FileDelete(replaced);
        made_ = false;
    }
    return untold != 0 ? ToldFileError(untold) : told;
}

int32_t CLabelTypeList::ImportText(const PathRecord& path) {
    CDataFile text(path);
    if (int32_t code = text.Open(FileAccessRead); code != 0)
        return code;
    std::vector<CLabelType> read;
    char line[kImportLineMax + 1];
    for (;;) {
        const int32_t code = text.ReadLine(line, kImportLineMax);
        if (code == host::err::HandleEof)
            break;
        if (code != 0)
            return code;
        if (line[0] == '\0')
            continue;
        CLabelType labelType;
        if (!ParseImportLine(line, &labelType))
            return host::err::InvalidData;
        read.push_back(labelType);
    }
    for (const CLabelType& labelType : read) {
        if (Add(labelType) != 0)
            break;
    }
    return 0;
}
