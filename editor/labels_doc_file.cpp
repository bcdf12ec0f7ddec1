// Opening and saving a label document: its ".lbl" file and the header that
// locates every section.
#include "editor/labels_doc.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame_table.h"
#include "docmodel/page_table.h"
#include "docmodel/story_table.h"
#include "docmodel/swap_file.h"
#include "editor/labels_view.h"
#include "editor/print_manager.h"
#include "editor/sheet_geometry.h"
#include "editor/zoom.h"
#include "host/error_codes.h"
#include "host/read_only_file.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "platform/data_file.h"
#include "platform/dib_storage.h"
#include "platform/offscreen_dib.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Numbers count within an alert group, so 4 is the write error in GroupFileManager and the damage
// warning in GroupDocument. Each must be shown with its own group.
constexpr int32_t kMessageReadError = 3;       // "Error read document."
constexpr int32_t kMessageWriteError = 4;      // "Error write document."
constexpr int32_t kMessageDiskFullOnOpen = 5;  // "The disk is full. Cannot open document."
constexpr int32_t kMessageOldVersion = 1;      // "Previous version document.\nCan't read this file."
constexpr int32_t kMessageNotOurs = 2;  // "File is not the application data file.\nCan't read this file."
constexpr int32_t kMessageDamaged = 4;  // "Document is damaged.\nLoading faled.  "
constexpr int32_t kFreeSpaceMargin = 10000;

int32_t Tell(FileHandle file) {
    int32_t position = 0;
    FileTell(file, &position);
    return position;
}

// Opening has many early returns; the destructor restores the cursor on each of them. Copying is
// barred because a copy would restore it too early.
class WaitCursorScope {
public:
    WaitCursorScope() { host::Ui().setWaitCursor(true); }
    ~WaitCursorScope() { host::Ui().setWaitCursor(false); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};

// Owns the handle and closes it on every way out of the scope. An invalid handle is accepted and
// left alone, so the caller need not test whether a file was opened.
class FileCloser {
public:
    explicit FileCloser(FileHandle file) : file_(file) {}
    ~FileCloser() {
        if (file_ != kInvalidFileHandle)
            FileClose(file_);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    FileHandle file_;
};

// Gives one path in two forms: the record for the file layer and the absolute, encoded text for
// the system calls. The text is filled in even when the record cannot be made.
int32_t SplitPath(const QString& text, PathRecord* path, std::string* joined) {
    *joined = QFile::encodeName(QFileInfo(text).absoluteFilePath()).toStdString();
    return PathFromString(joined->c_str(), path);
}

// A free name beside the target for the file being written. Side files
// already there were left by saves of this file that did not finish (the
// file is held while it is saved), so they are removed first.
std::string SidePath(const std::string& target) {
    std::string chosen;
    // The search ends at the first number not in use and returns the lowest name it freed, or else
    // that unused one. With 0 and 1 left over, both are removed and 0 is returned; if 0 is a
    // folder and 1 is unused, the answer is 1.
    for (int n = 0;; ++n) {
        std::string candidate = target + ".~save" + std::to_string(n);
        struct stat info;
        // lstat looks at a link itself, so a link whose target is gone still counts as a name in
        // use.
        if (::lstat(candidate.c_str(), &info) != 0)
            return chosen.empty() ? candidate : chosen;
        const bool removed = !S_ISDIR(info.st_mode) && ::unlink(candidate.c_str()) == 0;
        if (removed && chosen.empty())
            chosen = candidate;
    }
}

// The system error is read right after the failed call, before another call can overwrite it.
int32_t ResultOf(int systemResult) { return systemResult == 0 ? 0 : host::LastSystemError(); }

}  // namespace

// ---- writing ----

double CLabelsDoc::DiskFreeBytes(const char* path) const { return GetDiskFreeBytes(path); }

// A result other than 0 refuses the step and becomes its error; here every step is let through.
int32_t CLabelsDoc::BeginSaveStep(int32_t) { return 0; }

// Steps are counted from 1 within one save, as WriteLabelDocument resets the counter. A refused
// step never runs its work.
int32_t CLabelsDoc::SaveStep(const std::function<int32_t()>& work) {
    if (int32_t refused = BeginSaveStep(++saveStep_); refused != 0)
        return refused;
    return work();
}

// The header goes out twice: first to take up its place, then again once the position of every
// section is known. An error does not stop the writing; results are added up, and a sum other than
// 0 means the save failed.
int32_t CLabelsDoc::WriteLabelDocument(FileHandle file, int32_t creator) {
    saveStep_ = 0;
    int32_t sum = 0;
    LblHeader h;
    h[kLblMagicWord1] = int32_t(kLblMagic1);
    h[kLblMagicWord2] = int32_t(kLblMagic2);
    h[kLblCreator] = creator;
    h[kLblVersionWord] = kLblVersion;
    // The header is captured by reference, so the second call writes the values filled in since
    // the first. It seeks to 0 itself and leaves the file position just after the header.
    auto writeHeader = [&] {
        uint8_t bytes[kLblHeaderSize];
        EncodeLblHeader(h, bytes);
        const int32_t seek = FileSeek(file, SeekFromStart, 0);
        return seek != 0 ? seek : FileWrite(file, bytes, kLblHeaderSize);
    };
    sum += SaveStep(writeHeader);
    sum += SaveStep([&] {
        uint8_t bytes[kLabelPrefsSize];
        EncodeLabelPrefs(labelPrefs_, bytes);
        return FileWrite(file, bytes, kLabelPrefsSize);
    });
    sum += SaveStep([&] {
        uint8_t bytes[kViewBlockSize];
        WriteViewBlock(viewBlock, bytes);
        return FileWrite(file, bytes, kViewBlockSize);
    });
    sum += SaveStep([&] {
        CDataFile out;
        out.AttachHandle(file);
        return labelType_.Save(out);
    });
    // The sections start at a fixed offset, whatever length the label type took. If it ends 40
    // bytes short, 40 zeros fill the gap.
    if (const int32_t at = Tell(file); at > kLblSectionsOffset) {
        ShowErrorAlertText("kBeginDataFilePos is small");
    } else if (at < kLblSectionsOffset) {
        sum += SaveStep([&] {
            const std::vector<uint8_t> zeros(size_t(kLblSectionsOffset - at), 0);
            return FileWrite(file, zeros.data(), int32_t(zeros.size()));
        });
    }
    h[kLblPrintSettings] = Tell(file);
    sum += SaveStep([&] { return printManager_->WriteSettings(file, -1); });
    h[kLblColorTable] = Tell(file);
    sum += SaveStep([&] { return colorTable_->Write(file, -1); });
    h[kLblFontTable] = Tell(file);
    // A length is the distance between two neighbouring starts: colours at 1000 and fonts at 1600
    // give 600. Each position must therefore be taken before the next section is written.
    h[kLblColorTableLength] = h[kLblFontTable] - h[kLblColorTable];
    sum += SaveStep([&] { return fontTable_->Write(file, -1); });
    h[kLblPageTableAgain] = h[kLblPageTable] = Tell(file);
    h[kLblZero12] = h[kLblPageTable] - h[kLblPageTableAgain];
    h[kLblFontTableLength] = h[kLblPageTableAgain] - h[kLblFontTable];
    sum += SaveStep([&] { return pageTable_->Write(file, -1); });
    h[kLblPageTableEnd] = Tell(file);
    h[kLblPageTableLength] = h[kLblPageTableEnd] - h[kLblPageTable];
    h[kLblFrames] = Tell(file);
    // Nothing is written between the two positions, so this difference is 0.
    h[kLblZero16] = h[kLblFrames] - h[kLblPageTableEnd];
    sum += SaveStep([&] { return frameTable_->SaveFrames(file, -1); });
    // The start noted above is replaced by the place of the frame table itself, which SaveFrames
    // settles. The length below then runs from the table to the stories, and ReadTableBlock is
    // given exactly that stretch.
    h[kLblFrames] = frameTable_->TableEntry().position;
    h[kLblStories] = Tell(file);
    h[kLblFramesLength] = h[kLblStories] - h[kLblFrames];
    sum += SaveStep([&] { return storyTable_->WriteStories(file, -1); });
    // As with the frames, the table's own position replaces the one noted before writing, and must
    // do so before the length is taken.
    h[kLblStories] = storyTable_->TableEntry().position;
    h[kLblStoriesEnd] = Tell(file);
    h[kLblStoriesLength] = h[kLblStoriesEnd] - h[kLblStories];
    h[kLblPageCount] = pageTable_->Count();
    h[kLblFrameCount] = frameTable_->Count();
    h[kLblStoryCount] = storyTable_->Count();
    h[kLblZero29] = 0;
    h[kLblPreview] = Tell(file);
    h[kLblPreviewTagWord] = int32_t(kLblPreviewTag);
    sum += SaveStep([&] { return WritePreview(file); });
    h[kLblFileLength] = Tell(file);
    h[kLblPreviewLength] = h[kLblFileLength] - h[kLblPreview];
    sum += SaveStep([&] { return FileSetLength(file, h[kLblFileLength]); });
    // The mark has to be set before the header is written again. On opening, it brings up a
    // warning but does not stop the reading.
    if (sum != 0)
        h[kLblDamaged] = 1;
    return sum + SaveStep(writeHeader);
}

// A preview is optional: when it is switched off, or there is no view or no page slot, nothing is
// written and the result is 0, so the save goes on.
int32_t CLabelsDoc::WritePreview(FileHandle file) {
    if (!labelPrefs_.savePreview || !view_)
        return 0;
    CommitToolEdits();
    // This moves the document to another page; OnSaveDocument remembers the user's page and goes
    // back to it.
    SetCurrentPage(viewBlock.firstPageNumber, true);
    const int16_t slot = GetSpreadSlot(1);
    if (slot < 0)
        return 0;
    Rect page;
    GetBoundPG(&page, slot);
    // A page too large for the picture's bitmap at full size is drawn smaller.
    const ZoomRatio zoom = WholeBitmapZoom(page.left, page.top, page.right, page.bottom);
    // The zoom must be in force before the page is turned into screen units below, and RestoreZoom
    // has to follow on every path.
    currPage_->SaveZoom(true, zoom.numerator, zoom.denominator);
    currPage_->SetRedrawState(kRedrawNeeded);
    DocToScreenRect(&page);
    DibHandle dib = NewDibHandle();
    {
        COffscreenDib bitmap(view_->DrawingContext());
        Rect covered;
        // The conditions run in order, so a bitmap may have begun when the draw target is refused.
        // The busy branch then ends it without a picture.
        if (dib &&
            bitmap.Begin(page.left, page.top, page.right - 1, page.bottom - 1, 0xFFFFFF, &covered, true) ==
                0 &&
            view_->PushDrawTarget(*bitmap.dc())) {
            // The stack starts a target at the origin; the picture starts at the page.
            bitmap.dc()->setViewportOrigin(Point{-page.left, -page.top});
            bitmap.dc()->setTextAlign(host::kTextAlignBaseline | host::kTextAlignUpdateCp);
            // Guides belong to the screen and not to the picture, so they are off while the frames
            // are drawn and then get their old value back.
            const uint8_t guides = showGuides;
            showGuides = 0;
            currPage_->DrawFrames(*bitmap.dc(), false);
            showGuides = guides;
            // The target draws on the bitmap's context, so it comes off the stack before the
            // bitmap ends.
            view_->PopDrawTarget();
            bitmap.End(dib);
        } else if (bitmap.busy()) {
            bitmap.End(nullptr);
        }
    }
    currPage_->RestoreZoom(true);
    CommitToolEdits();
    const DibRecord* made = dib ? GetDibRecord(dib) : nullptr;
    const int32_t result = made && made->info ? WriteDibToFile(file, dib) : 0;
    FreeDibHandle(&dib);
    return result;
}

// The old file stays whole until the rename, because everything is first written to a side file.
// On success the caller owns the handle in written, still open on the new file; on failure it is
// invalid and the side file is deleted.
int32_t CLabelsDoc::WriteAndReplace(const std::string& targetText, FileHandle* written) {
    *written = kInvalidFileHandle;
    const std::string sideText = SidePath(targetText);
    PathRecord side;
    if (int32_t error = PathFromString(sideText.c_str(), &side); error != 0)
        return error;
    FileHandle file = kInvalidFileHandle;
    if (int32_t error = FileCreateAlways(side, FileAccessReadWrite, &file); error != 0)
        return error;
    int32_t result = WriteLabelDocument(file, int32_t(kLblMagic1));
    // The contents must reach the disk before the rename, or a crash could leave the document's
    // name on an incomplete file.
    if (result == 0)
        result = SaveStep([&] { return ResultOf(::fsync(file)); });
    if (result == 0)
        result = SaveStep([&] {
            // The new file keeps the permissions the old one had.
            struct stat info;
            // Saving under a new name finds no old file, so there are no permissions to keep and
            // that is no error.
            if (::stat(targetText.c_str(), &info) != 0)
                return 0;
            // The mask drops the file type and keeps the mode bits: octal 100644 becomes 644.
            return ResultOf(::fchmod(file, info.st_mode & 07777));
        });
    // The side file lies in the target's folder, so the rename stays within one folder and swaps
    // the file in a single step.
    if (result == 0)
        result = SaveStep([&] { return ResultOf(::rename(sideText.c_str(), targetText.c_str())); });
    if (result != 0) {
        FileClose(file);
        FileDelete(side);
        return result;
    }
    // The new name lasts a crash only once its folder is on disk.
    const std::string folderText = targetText.substr(0, targetText.find_last_of('/') + 1);
    // A failure here is not reported, since the new file is already in place. The folder text
    // keeps its last slash, so "/b.lbl" gives "/" and not an empty name.
    if (int dir = ::open(folderText.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    *written = file;
    return 0;
}

bool CLabelsDoc::OnSaveDocument(const QString& pathText) {
    PathRecord path;
    std::string joined;
    if (int32_t error = SplitPath(pathText, &path, &joined); error != 0) {
        ShowFileErrorAlert(error);
        return false;
    }
    if (CheckFolderWritable(path, 1) != 0)
        return false;
    // A file in the way is held, as the open file is, until it is replaced:
    // one another program holds, or one that may not be written, is refused.
    FileHandle existing = kInvalidFileHandle;
    int32_t currentLength = 0;
    // The document's own file is already held by openFile_, so it is not opened again; only its
    // length is needed.
    if (openFile_ != kInvalidFileHandle && PathEqual(path, documentPath_)) {
        if (openedReadOnly_) {
            ShowFileErrorAlert(host::err::AccessDenied);
            return false;
        }
        FileGetLength(openFile_, &currentLength);
    } else if (FileExists(path, 0)) {
        // Its mode bits decide, for the superuser too.
        if (host::IsReadOnlyFile(LinkTargetText(joined).c_str())) {
            ShowFileErrorAlert(host::err::AccessDenied);
            return false;
        }
        if (int32_t error = FileOpenExisting(path, FileAccessReadWrite, &existing); error != 0) {
            ShowFileErrorAlert(error);
            return false;
        }
        FileGetLength(existing, &currentLength);
    }
    FileCloser closeExisting(existing);

    // With a swap file of 500000 bytes and an old file of 300000, 210000 bytes must be free. The
    // sum is done in double, so large sizes do not overflow.
    const double needed = double(swapFile_->GetSize()) - currentLength + kFreeSpaceMargin;
    if (DiskFreeBytes(joined.c_str()) < needed) {
        ShowErrorAlertText("Disk is full");
        return false;
    }
    // Writing the preview may change the page, so the current one is kept and set again whether or
    // not the save succeeds.
    const int16_t page = GetCurrentPage();
    CommitToolEdits();
    FileHandle written = kInvalidFileHandle;
    // The link's target is passed on, since renaming over the link itself would replace it with a
    // plain file.
    const int32_t result = WriteAndReplace(LinkTargetText(joined), &written);
    SetCurrentPage(page, true);
    if (result != 0) {
        ShowErrorAlertById(GroupFileManager, kMessageWriteError, 0);
        return false;
    }
    // The earlier handle is given up only after success; a failed save leaves the document on the
    // file it had.
    if (openFile_ != kInvalidFileHandle)
        FileClose(openFile_);
    openFile_ = written;
    openedReadOnly_ = false;
    documentPath_ = path;
    RefreshLabelView();
    currPage_->SetRedrawState(kRedrawNeeded);
    SetModifiedFlag(false);
    return true;
}

// ---- reading ----

int32_t CLabelsDoc::ReadLabelDocument(FileHandle file) {
    // Results are 0 for success, 1 when the caller has to show the read error, and 2 when it shows
    // nothing more.
    uint8_t bytes[kLblHeaderSize];
    int32_t error = FileSeek(file, SeekFromStart, 0);
    if (error == 0)
        error = FileRead(file, bytes, kLblHeaderSize);
    if (error != 0) {
        ShowFileErrorAlert(error);
        return 2;
    }
    const LblHeader h = DecodeLblHeader(bytes);
    if (!HasLblMagics(h)) {
        ShowErrorAlertById(GroupDocument, kMessageNotOurs, 0);
        return 2;
    }
    version = h[kLblVersionWord];
    if (!IsReadableLblVersion(version)) {
        ShowErrorAlertById(GroupDocument, kMessageOldVersion, 0);
        return 2;
    }
    if (h[kLblDamaged] != 0)
        ShowErrorAlertById(GroupDocument, kMessageDamaged, 0);
    int32_t fileLength = 0;
    // The sections are checked against the real file length before their offsets are used to seek
    // or copy.
    if ((error = FileGetLength(file, &fileLength)) == 0 && !LblSectionsFit(h, fileLength))
        error = host::err::InvalidData;
    if (error != 0) {
        ShowFileErrorAlert(error);
        return 2;
    }
    if (!swapFile_->HasDiskSpace(h[kLblFileLength])) {
        ShowErrorAlertById(GroupFileManager, kMessageDiskFullOnOpen, 0);
        return 2;
    }

    // Preferences and view block lie next to each other, so one read takes both. The label type
    // follows at once, in the order WriteLabelDocument uses.
    uint8_t fixed[kLabelPrefsSize + kViewBlockSize];
    if ((error = FileRead(file, fixed, sizeof fixed)) != 0) {
        ShowFileErrorAlert(error);
        return 2;
    }
    CDataFile in;
    in.AttachHandle(file);
    // Type, preferences and view block are read into locals and reach the document only after the
    // geometry check, so a refused sheet does not replace them.
    CLabelType type;
    if (type.Load(in) != 0)
        return 2;
    const LabelPrefs prefs = DecodeLabelPrefs(fixed);
    const ViewBlock block = ReadViewBlock(fixed + kLabelPrefsSize);
    // The sheet must fit the 16-bit geometry it is drawn and printed with.
    if (!SpreadGeometryFits(block, prefs.pasteboardWidthPercent, prefs.pasteboardHeightPercent)) {
        ShowFileErrorAlert(host::err::InvalidData);
        return 2;
    }
    SetLabelPrefs(prefs);
    viewBlock = block;
    labelType_.CopyFrom(type);

    if (FileSeek(file, SeekFromStart, 0) != 0 ||
        FileCopyData(file, h[kLblFileLength], swapFile_->File(), 50) != 0)
        return 1;

    // Each reader stays within its section, or the document is damaged.
    auto within = [&](int32_t result, int32_t offset, int32_t length) {
        // The file position after reading shows how far the reader went: for offset 1000 and
        // length 200, 1200 passes and 1201 is damage.
        if (result == 0 && Tell(file) > offset + length)
            result = host::err::InvalidData;
        return result;
    };
    error = printManager_->ReadSettings(file, h[kLblPrintSettings]);
    if (error == 0)
        error =
            within(colorTable_->Read(file, h[kLblColorTable]), h[kLblColorTable], h[kLblColorTableLength]);
    // The font table's own error codes are not passed on; any failure counts as invalid data.
    if (error == 0)
        error = within(fontTable_->Read(file, h[kLblFontTable]) == 0 ? 0 : host::err::InvalidData,
                       h[kLblFontTable], h[kLblFontTableLength]);
    if (error == 0)
        error = within(pageTable_->Read(file, h[kLblPageTable]), h[kLblPageTable], h[kLblPageTableLength]);
    if (error == 0)
        error = frameTable_->ReadTableBlock(file, h[kLblFrames], h[kLblFramesLength]);
    if (error == 0)
        error = storyTable_->ReadTableBlock(file, h[kLblStories], h[kLblStoriesLength]);
    if (error != 0) {
        ShowFileErrorAlert(error);
        return 2;
    }
    // This waits until every table has been read without an error.
    frameTable_->RegisterPasteboardFrames();
    return 0;
}

bool CLabelsDoc::OnOpenDocument(const QString& pathText) {
    PathRecord path;
    std::string joined;
    if (int32_t error = SplitPath(pathText, &path, &joined); error != 0) {
        ShowFileErrorAlert(error);
        return false;
    }
    WaitCursorScope wait;
    // Saving puts a side file in the same folder, so a document in a folder that cannot be written
    // is opened for reading only.
    uint8_t access = FileAccessReadWrite;
    if (CheckFolderWritable(path, 1) != 0)
        access = FileAccessRead;
    PathRecord folder = path;
    // With name and extension emptied the record names just the folder, which is where the swap
    // file is made.
    folder.name[0] = folder.extension[0] = '\0';
    if (CreateSwapFile(folder) != 0)
        return false;
    FileHandle file = kInvalidFileHandle;
    int32_t error = FileOpenExisting(path, access, &file);
    // A file that may not be written is still read; saving goes elsewhere.
    if (error == host::err::AccessDenied && access == FileAccessReadWrite) {
        access = FileAccessRead;
        error = FileOpenExisting(path, access, &file);
    }
    if (error != 0) {
        ShowFileErrorAlert(error);
        return false;
    }
    const int32_t result = ReadLabelDocument(file);
    // The new file is closed here and openFile_ has not been touched yet, so it still holds what
    // it held before.
    if (result != 0) {
        FileClose(file);
        if (result == 1)
            ShowErrorAlertById(GroupFileManager, kMessageReadError, 0);
        return false;
    }
    if (openFile_ != kInvalidFileHandle)
        FileClose(openFile_);
    openFile_ = file;
    // OnSaveDocument reads this flag to refuse saving over the document's own file.
    openedReadOnly_ = access == FileAccessRead;
    documentPath_ = path;
    FindDocPrefs(path);
    LayoutSpread(false);
    UpdateNonPrintingMargins();
    GoToPage(viewBlock.firstPageNumber);
    lifecycleState = 2;
    SetModifiedFlag(false);
    return true;
}

bool CLabelsDoc::DoSave(const QString& path, bool replace) {
    // OnSaveDocument would refuse this path with access denied, so the base class gets an empty
    // path in its place. Both sides are compared as path records, and a path that cannot be split
    // is passed on unchanged.
    if (openedReadOnly_ && !path.isEmpty()) {
        PathRecord split;
        std::string joined;
        if (SplitPath(path, &split, &joined) == 0 && PathEqual(split, documentPath_))
            return host::Document::DoSave(QString(), replace);
    }
    return host::Document::DoSave(path, replace);
}

void CLabelsDoc::SetPathName(const QString& path, bool addToRecentFiles) {
    // The base class goes first because the path is read back from it below. documentPath_ has to
    // follow, since saving compares against it to recognise the open file.
    host::Document::SetPathName(path, addToRecentFiles);
    std::string joined;
    PathRecord split;
    if (SplitPath(GetPathName(), &split, &joined) == 0)
        documentPath_ = split;
}
