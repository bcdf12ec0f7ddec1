#include "dbengine/database_paths.h"

#include "platform/strings.h"

#include <cstring>

namespace {

// The copy is written under the target's names with this added.
constexpr const char* kCopySuffix = ".~copy";

}  // namespace

PathRecord WithExtension(const PathRecord& path, const char* extension) {
    PathRecord result = path;
    StrCopyBounded(result.extension, extension, sizeof result.extension);
    return result;
}

PathRecord ReplacementPath(const PathRecord& path) {
    PathRecord copy = path;
    StrAppendBounded(copy.extension, "~", sizeof copy.extension);
    return copy;
}

std::string PathText(const PathRecord& path) {
    char text[kPathTextMax + 1];
    if (PathToString(path, text) != 0)
        return {};
    return text;
}

ReplacingFiles ReplacingDatabaseFiles(const PathRecord& records) {
    return ReplacingFiles({records, WithExtension(records, ".mbl")}, kCopySuffix);
}
