#pragma once
// Files named by a stored or chosen path are read only when they are
// regular files. Opening a named pipe for reading waits for a writer, and a
// device reads without end, so either in a picture's or a document's place
// would hold the program for good; such a file is refused as one that may
// not be read.
#include <QFile>
#include <QString>
#include <cstdint>

namespace host {

// Opens path with flags (O_RDONLY or O_RDWR, O_CREAT or O_TRUNC where
// wanted; close-on-exec is added) without waiting on what the path names.
// 0 with the descriptor in fd, or the program's error number: anything but
// a regular file (a folder, a named pipe, a device, a socket) gives 5, as a
// file that may not be read does.
int32_t OpenRegularFile(const char* path, int flags, int* fd);

// The same, read-only, into file, which closes the descriptor; false when
// the file cannot be read.
bool OpenRegularFile(QFile& file, const QString& path);

// Whether path names a regular file now (a link is followed).
bool IsRegularFile(const QString& path);

}  // namespace host
