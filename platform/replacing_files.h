#pragma once
// Files that take the places of older ones together: after a crash at any
// point, Settle leaves either all the old files or all the new ones.
#include "platform/file_functions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Each new file is written beside its target, as a ReplacingFile's is.
// Commit makes them all durable, then records the switch in a marker
// beside the first target, renames each new file over its target and
// removes the marker. Should a rename fail, the old files come back from
// the second names kept for them. The first target is held from Create to
// the end of Commit, so no one settles a switch while it runs.
class ReplacingFiles {
public:
    ReplacingFiles(const std::vector<PathRecord>& targets, const char* sideSuffix);
    ReplacingFiles(const ReplacingFiles&) = delete;
    ReplacingFiles& operator=(const ReplacingFiles&) = delete;
    // Settles what an earlier switch left, then opens every new file for
    // reading and writing; 0 or the error.
    int32_t Create();
    FileHandle Handle(size_t index) const { return files_[index]->Handle(); }
    // 0 once every new file is in its target's place. Else the error: the
    // old files stay, or, when they cannot be had back, the switch is left
    // for Settle to finish.
    int32_t Commit();
    // Run before the targets are opened: a switch whose marker is found is
    // finished, and the files of one that never got that far are removed.
    // Nothing is touched while another holds the first target. 0, or the
    // error that kept a switch from being settled (a crash or error at any
    // step of it leaves what the next Settle finishes the same way).
    int32_t Settle();
    // The marker of a switch beside the first target, and whether it is all
    // that keeps one open: no new file waits beside its target, so removing
    // the marker by hand settles it.
    const std::string& MarkerText() const { return marker_; }
    bool OnlyMarkerLeft() const;
    // Whether the last Settle stopped at a marker it could not read, and
    // whether every new file still waits beside its target then: without
    // the marker the old files stay.
    bool MarkerUnread() const { return markerUnread_; }
    bool NoneSwitched() const;

    // Seam for tests: called as each step begins, counted from 1 in each
    // stage (Create, Commit and the undoing of a failed Commit count on);
    // a non-zero result fails the step unrun.
    enum class Stage { Switch, Settle };
    static void SetStepSeamForTesting(std::function<int32_t(Stage stage, int32_t step)> seam);

    // One step: 0 or its error.
    using Work = std::function<int32_t()>;

private:
    int32_t Step(const Work& work);
    // The steps in turn until one fails; 0 or its error.
    int32_t RunSteps(const std::vector<Work>& steps);
    void KeepOldFiles();
    int32_t WriteMarker() const;
    bool LeftOver() const;
    // 0 with found set when the marker says to switch; the error when a
    // marker is there that cannot be read.
    int32_t ReadMarker(bool* found) const;
    int32_t SwitchFile(size_t index);
    int32_t PutBack(int32_t code);
    int32_t PutBackFile(size_t index);
    int32_t RemoveMarker() const;
    void SyncFolders() const;
    void RemoveKept() const;

    std::vector<std::unique_ptr<ReplacingFile>> files_;
    // The old target's second name while the switch runs, and whether the
    // old file is there.
    std::vector<std::string> kept_;
    std::vector<bool> keptMade_;
    std::string marker_;
    bool markerUnread_ = false;
    Stage stage_ = Stage::Switch;
    int32_t step_ = 0;
};
