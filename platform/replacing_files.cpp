#include "platform/replacing_files.h"

#include "host/error_codes.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the marker holds; anything else (a marker cut short) was written
// before any file switched.
constexpr char kSwitchMark[] = "switch to the new files\n";
constexpr const char* kMarkerSuffix = ".switch";
// The old file's second name: the new file's with this added.
constexpr const char* kKeptSuffix = "~";

std::function<int32_t(ReplacingFiles::Stage, int32_t)>& StepSeam() {
    static std::function<int32_t(ReplacingFiles::Stage, int32_t)> seam;
    return seam;
}

bool NameExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

int32_t RenameFile(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : host::LastSystemError();
}

// Holds a file for as long as it lives; holds nothing when the file
// cannot be had.
class HeldFile {
public:
    explicit HeldFile(const std::string& text) {
        PathRecord path;
        held_ =
            PathFromString(text.c_str(), &path) == 0 && FileOpenExisting(path, FileAccessRead, &handle_) == 0;
    }
    ~HeldFile() { FileClose(handle_); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool Held() const { return held_; }

private:
    FileHandle handle_ = kInvalidFileHandle;
    bool held_ = false;
};

// Holds the first target, or its new file while there is no target, so
// that no one starts a switch while one is settled; false when another
// holds it, as a switch under way does.
bool HoldFirst(const ReplacingFile& first, std::optional<HeldFile>* held) {
    // A name that moved on while it was looked at is looked at again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string* holder = &first.TargetText();
        if (!NameExists(*holder))
            holder = &first.SideText();
        if (!NameExists(*holder))
            return true;
        held->emplace(*holder);
        if ((*held)->Held())
            return true;
        if (NameExists(*holder))
            return false;
    }
    return false;
}

// A step that cannot fail.
ReplacingFiles::Work Always(std::function<void()> work) {
    return [work = std::move(work)] {
        work();
        return 0;
    };
}

}  // namespace

void ReplacingFiles::SetStepSeamForTesting(std::function<int32_t(Stage, int32_t)> seam) {
    StepSeam() = std::move(seam);
}

ReplacingFiles::ReplacingFiles(const std::vector<PathRecord>& targets, const char* sideSuffix) {
    for (const PathRecord& target : targets) {
        files_.push_back(std::make_unique<ReplacingFile>(target, sideSuffix));
        kept_.push_back(files_.back()->SideText() + kKeptSuffix);
    }
    keptMade_.assign(files_.size(), false);
    marker_ = files_.front()->SideText() + kMarkerSuffix;
}

int32_t ReplacingFiles::Step(const Work& work) {
    ++step_;
    if (StepSeam()) {
        if (const int32_t refused = StepSeam()(stage_, step_); refused != 0)
            return refused;
    }
    return work();
}

int32_t ReplacingFiles::RunSteps(const std::vector<Work>& steps) {
    for (const Work& work : steps) {
        if (const int32_t code = Step(work); code != 0)
            return code;
    }
    return 0;
}

int32_t ReplacingFiles::Create() {
    if (const int32_t code = Settle(); code != 0)
        return code;
    stage_ = Stage::Switch;
    step_ = 0;
    for (auto& file : files_) {
        if (const int32_t code = Step([&] { return file->Create(); }); code != 0) {
            for (auto& made : files_)
                made->Discard();
            return code;
        }
    }
    return 0;
}

int32_t ReplacingFiles::Commit() {
    std::vector<Work> steps;
    for (auto& file : files_)
        steps.push_back([&file] { return file->Sync(); });
    steps.push_back(Always([this] { KeepOldFiles(); }));
    steps.push_back(Always([this] { SyncFolders(); }));
    // With every new file whole on disk the marker says to switch: from
    // here a crash leaves the switch for the next Settle to finish.
    steps.push_back([this] { return WriteMarker(); });
    steps.push_back(Always([this] { SyncFolderOf(marker_); }));
    for (size_t i = 0; i < files_.size(); ++i)
        steps.push_back([this, i] { return SwitchFile(i); });
    steps.push_back(Always([this] { SyncFolders(); }));
    if (const int32_t code = RunSteps(steps); code != 0)
        return PutBack(code);
    // What is left over now, Settle removes.
    RunSteps({Always([this] { ::unlink(marker_.c_str()); }), Always([this] { RemoveKept(); })});
    for (auto& file : files_)
        file->Close();
    return 0;
}

int32_t ReplacingFiles::Settle() {
    markerUnread_ = false;
    if (!LeftOver())
        return 0;
    std::optional<HeldFile> held;
    if (!HoldFirst(*files_.front(), &held))
        return 0;
    stage_ = Stage::Settle;
    step_ = 0;
    // A marker that cannot be read may still say to switch: nothing is
    // undone on a guess.
    bool finish = false;
    if (const int32_t code = ReadMarker(&finish); code != 0) {
        markerUnread_ = true;
        return code;
    }
    // Each step leaves what this settles the same way again: the marker
    // goes last, once the new files' names are on disk.
    std::vector<Work> steps;
    for (const auto& file : files_) {
        steps.push_back([&file, finish] {
            return finish && NameExists(file->SideText()) ? RenameFile(file->SideText(), file->TargetText())
                                                          : 0;
        });
    }
    steps.push_back(Always([this] { SyncFolders(); }));
    steps.push_back(Always([this] {
        for (const auto& file : files_)
            ::unlink(file->SideText().c_str());
        RemoveKept();
    }));
    steps.push_back([this] { return RemoveMarker(); });
    return RunSteps(steps);
}

bool ReplacingFiles::LeftOver() const {
    // A path too long to name has no files beside it.
    for (const auto& file : files_) {
        if (file->TargetText().empty())
            return false;
    }
    for (size_t i = 0; i < files_.size(); ++i) {
        if (NameExists(files_[i]->SideText()) || NameExists(kept_[i]))
            return true;
    }
    return NameExists(marker_);
}

void ReplacingFiles::KeepOldFiles() {
    for (size_t i = 0; i < files_.size(); ++i) {
        ::unlink(kept_[i].c_str());
        keptMade_[i] = ::link(files_[i]->TargetText().c_str(), kept_[i].c_str()) == 0;
    }
}

int32_t ReplacingFiles::WriteMarker() const {
    PathRecord path;
    if (const int32_t code = PathFromString(marker_.c_str(), &path); code != 0)
        return code;
    FileHandle file = kInvalidFileHandle;
    int32_t code = FileCreateAlways(path, FileAccessReadWrite, &file);
    if (code == 0)
        code = FileWrite(file, kSwitchMark, int32_t(std::strlen(kSwitchMark)));
    if (code == 0 && ::fsync(file) != 0)
        code = host::LastSystemError();
    const int32_t closed = FileClose(file);
    return code != 0 ? code : closed;
}

int32_t ReplacingFiles::ReadMarker(bool* found) const {
    *found = false;
    if (!NameExists(marker_))
        return 0;
    PathRecord path;
    if (const int32_t code = PathFromString(marker_.c_str(), &path); code != 0)
        return code;
    FileHandle file = kInvalidFileHandle;
    if (const int32_t code = FileOpenExisting(path, FileAccessRead, &file); code != 0)
        return code == host::err::FileNotFound ? 0 : code;
    char text[sizeof kSwitchMark] = {};
    int32_t count = int32_t(sizeof text);
    const int32_t code = FileReadSome(file, &count, text);
    FileClose(file);
    *found = code == 0 && size_t(count) == std::strlen(kSwitchMark) &&
             std::memcmp(text, kSwitchMark, size_t(count)) == 0;
    return code;
}

bool ReplacingFiles::OnlyMarkerLeft() const {
    // Old files kept under second names are never taken back once a
    // switch is settled.
    if (!NameExists(marker_))
        return false;
    for (const auto& file : files_) {
        if (NameExists(file->SideText()))
            return false;
    }
    return true;
}

bool ReplacingFiles::NoneSwitched() const {
    for (const auto& file : files_) {
        if (!NameExists(file->SideText()))
            return false;
    }
    return true;
}

int32_t ReplacingFiles::SwitchFile(size_t index) {
    ReplacingFile& file = *files_[index];
    // Where no second link could be made, the old file steps aside.
    if (!keptMade_[index] && NameExists(file.TargetText())) {
        if (const int32_t code = RenameFile(file.TargetText(), kept_[index]); code != 0)
            return code;
        keptMade_[index] = true;
    }
    return file.Rename();
}

int32_t ReplacingFiles::PutBack(int32_t code) {
    // While the marker is there, every state on the way back still settles
    // to the new files; it goes only once the old ones are back.
    std::vector<Work> steps;
    for (size_t i = files_.size(); i-- > 0;)
        steps.push_back([this, i] { return PutBackFile(i); });
    steps.push_back(Always([this] { SyncFolders(); }));
    steps.push_back([this] { return RemoveMarker(); });
    if (RunSteps(steps) != 0) {
        for (auto& left : files_)
            left->Close();
        return code;
    }
    RemoveKept();
    for (auto& file : files_)
        file->Discard();
    return code;
}

int32_t ReplacingFiles::PutBackFile(size_t index) {
    ReplacingFile& file = *files_[index];
    if (file.Renamed()) {
        if (const int32_t code = file.RenameBack(); code != 0)
            return code;
    }
    if (keptMade_[index] && !NameExists(file.TargetText()))
        return RenameFile(kept_[index], file.TargetText());
    return 0;
}

int32_t ReplacingFiles::RemoveMarker() const {
    // A marker that stays would later switch to new files not yet whole.
    if (::unlink(marker_.c_str()) != 0 && errno != ENOENT)
        return host::LastSystemError();
    SyncFolderOf(marker_);
    return 0;
}

void ReplacingFiles::SyncFolders() const {
    for (const auto& file : files_)
        SyncFolderOf(file->TargetText());
}

void ReplacingFiles::RemoveKept() const {
    for (const std::string& kept : kept_)
        ::unlink(kept.c_str());
}
