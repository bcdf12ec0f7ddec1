/*
 * Judges a path by stat's mode bits first, then by access; a failed stat or a directory gives
 * false.
 */
#include "host/read_only_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace host {

bool IsReadOnlyFile(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path, W_OK) != 0;
}

}  // namespace host
