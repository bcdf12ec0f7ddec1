#pragma once
// The label editor's own file choosers: a picture to place and a text file
// to import. Each starts where the last choice of this run was made.
#include "platform/mem_handle.h"
#include "platform/path_record.h"

#include <cstdint>

// "Select graphics file": false when cancelled.
bool ChooseGraphicsFile(PathRecord* out);
// "Select text file", then the file's text into a new handle, in
// Windows-1252 whatever encoding its first bytes tell (letters the code
// page lacks are replaced and told once): its lines up to the first that
// would take the story past the paragraphs it may still add (room) or past
// what it holds, which is told, and none a read error cut (told too).
// Always 0; the handle stays null when cancelled or when the file cannot be
// opened.
int32_t ImportTextFile(MemHandle* out, int32_t room);
