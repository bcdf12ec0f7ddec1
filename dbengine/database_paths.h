#pragma once
// The files beside a database's record file, and the temporary copies that
// replace a file only once they are complete.
#include "platform/path_record.h"
#include "platform/replacing_files.h"

#include <string>

// The same folder and name with another extension (".mbl", ".ibl").
PathRecord WithExtension(const PathRecord& path, const char* extension);
// The name of the copy that is written before it replaces the file: the
// extension followed by '~'.
PathRecord ReplacementPath(const PathRecord& path);
// The joined path text; empty when it does not fit.
std::string PathText(const PathRecord& path);
// The record and memo file of a database as a copy replaces them together
// (Save As); settled before the database is opened.
ReplacingFiles ReplacingDatabaseFiles(const PathRecord& records);
