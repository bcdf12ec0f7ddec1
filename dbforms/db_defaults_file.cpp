#include "dbforms/db_defaults_file.h"

#include "dbengine/db_header_area.h"
#include "editor/label_prefs.h"
#include "host/error_codes.h"
#include "platform/file_error_once.h"
#include "platform/file_functions.h"
#include "platform/strings.h"

#include <cstring>

namespace {

constexpr const char* kFileName = "BVLDBPref";
// The new file is written beside the old one and renamed over it.
constexpr const char* kSideSuffix = ".new";

DBHeader gDefaults;
bool gLoaded = false;

template <typename T>
void CopyMember(DBHeader* to, T DBHeader::*member) {
    std::memcpy(&(to->*member), &(gDefaults.*member), sizeof(T));
}

}  // namespace

DBHeader& DefaultDBHeader() { return gDefaults; }
bool IsDefaultDBHeaderLoaded() { return gLoaded; }
void ForgetDefaultDBHeader() { gLoaded = false; }

int32_t LoadDefaultDBHeader() {
    if (gLoaded)
        return 0;
    PathRecord path;
    FileBesideProgram(kFileName, &path);
    FileHandle file = kInvalidFileHandle;
    int32_t result = FileOpenExisting(path, FileAccessRead, &file);
    if (result == 0) {
        // Read-only: a short file is not extended here but replaced below.
        DBHeader read;
        int32_t length = 0;
        FileGetLength(file, &length);
        if (length < DBHeaderAreaSize(true) ||
            ReadDBHeaderArea(file, &read, CreateWhenShort::kNo, ReportDamaged::kNo) < 0)
            result = 1;
        else
            result = CheckDBHeader(read, false);
        FileClose(file);
        if (result == 0) {
            gDefaults = read;
            gLoaded = true;
            return 0;
        }
    }
    gDefaults = DBHeader{};
    SetDBHeaderDefaults(&gDefaults, true);
    // Every new database window tries again: a folder that takes no file
    // is told once.
    static FileErrorAlertOnce notMade;
    notMade.Report(SaveDefaultDBHeader());
    return result;
}

int32_t SaveDefaultDBHeader() {
    PathRecord path;
    FileBesideProgram(kFileName, &path);
    ReplacingFile file(path, kSideSuffix);
    if (const int32_t error = file.Create(); error != 0)
        return error;
    // The header writer keeps no code of its own: its writes fail short.
    if (WriteDBHeaderArea(file.Handle(), gDefaults, false) != DBHeaderAreaSize(true))
        return host::err::HandleDiskFull;
    return file.Commit();
}

void ApplyDefaultDBHeader(DBHeader* header) {
    if (!gLoaded)
        return;
    CopyMember(header, &DBHeader::browseField);
    CopyMember(header, &DBHeader::reserved64);
    CopyMember(header, &DBHeader::defaultData);
    CopyMember(header, &DBHeader::exportOrder);
    CopyMember(header, &DBHeader::formOrder);
    CopyMember(header, &DBHeader::alwaysFastFill);
    CopyMember(header, &DBHeader::exportSeparator);
    CopyMember(header, &DBHeader::sortFields);
    CopyMember(header, &DBHeader::bulkMailLevel);
    // A level the new database's records cannot fill would hide them all.
    if (header->totalRecords - header->deletedRecords < BulkMailLeastRecords(header->bulkMailLevel))
        header->bulkMailLevel = 0;
    CopyMember(header, &DBHeader::descending);
    CopyMember(header, &DBHeader::dateFormat);
    CopyMember(header, &DBHeader::browseFieldIndex);
}
