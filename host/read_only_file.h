#pragma once
// Whether a file that is there may be replaced. Its mode bits decide even
// for the superuser, whom open() never refuses, so every writer turns a
// read-only target down alike.

namespace host {

// True when path names an existing file (a link is followed) that has no
// write permission bit or that this process may not write.
bool IsReadOnlyFile(const char* path);

}  // namespace host
