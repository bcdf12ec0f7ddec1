#pragma once
// The settings every new database starts with: one process-wide header,
// kept in "BVLDBPref" beside the program as the header area of a database
// without records. Loaded at the first database document of the run, made
// from the built-in defaults whenever the file is missing or unusable.
#include "dbengine/db_header.h"

#include <cstdint>

// 0 once the default header is loaded; else the failure (the file has then
// been written anew from the built-in defaults and loads next time).
int32_t LoadDefaultDBHeader();
// 0 or the system error of creating, writing or replacing the file. The
// old file stays whole until the new one is complete and on disk.
int32_t SaveDefaultDBHeader();
// Copies the settings a new database takes over from the defaults; does
// nothing while they are not loaded. Names are never taken over.
void ApplyDefaultDBHeader(DBHeader* header);

// The default header itself (edited by the preferences) and whether it
// was loaded.
DBHeader& DefaultDBHeader();
bool IsDefaultDBHeaderLoaded();
// Forgets the loaded header, so the next document reads the file again.
void ForgetDefaultDBHeader();
