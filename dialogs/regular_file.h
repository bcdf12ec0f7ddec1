#pragma once
// Pictures are opened only when they are regular files: opening a FIFO or
// a device node named like a picture would block the program or read
// without end.
#include <QFile>
#include <QString>

#include <sys/stat.h>

inline bool IsRegularFile(const QString& path) {
    struct stat info {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 &&
           S_ISREG(info.st_mode);
}
