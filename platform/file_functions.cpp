#include "platform/file_functions.h"

#include "host/cp1252.h"
#include "host/error_codes.h"
#include "host/read_only_file.h"
#include "host/regular_file.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "platform/mem_handle.h"
#include "platform/strings.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

bool IsFile(FileHandle handle) { return handle > 0; }

int32_t JoinPath(const PathRecord& path, std::string* text) {
    char buffer[kPathTextMax + 1];
    int32_t code = PathToString(path, buffer);
    *text = buffer;
    return code;
}

int32_t OpenLocked(const PathRecord& path, uint8_t access, int createFlag, bool truncate,
                   FileHandle* handle) {
    *handle = kInvalidFileHandle;
    std::string text;
    if (int32_t code = JoinPath(path, &text); code != 0)
        return code;
    int mode = access == FileAccessWrite ? O_WRONLY : access == FileAccessReadWrite ? O_RDWR : O_RDONLY;
    int fd = -1;
    // Only what is read must be a regular file; a write may go to a device.
    if (mode != O_WRONLY) {
        if (int32_t code = host::OpenRegularFile(text.c_str(), mode | createFlag, &fd); code != 0)
            return code;
    } else if (fd = ::open(text.c_str(), mode | createFlag | O_CLOEXEC, 0666); fd < 0) {
        return host::ErrorForPath(errno, text.c_str());
    }
    if (fd <= 2) {
        int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        int e = errno;
        ::close(fd);
        if (moved < 0)
            return host::ErrorFromErrno(e);
        fd = moved;
    }
    int32_t code = 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        code = errno == EWOULDBLOCK ? host::err::SharingViolation : host::LastSystemError();
    else if (truncate && ::ftruncate(fd, 0) != 0)
        code = host::LastSystemError();
    if (code != 0) {
        ::close(fd);
        return code;
    }
    *handle = fd;
    return 0;
}

std::function<int(FileHandle, size_t*)>& ReadSeam() {
    static std::function<int(FileHandle, size_t*)> seam;
    return seam;
}

// One read or write, retried when a signal interrupts it; -1 on failure.
ssize_t ReadOnce(FileHandle handle, void* buffer, size_t count) {
    if (ReadSeam()) {
        if (const int refused = ReadSeam()(handle, &count); refused != 0) {
            errno = refused;
            return -1;
        }
    }
    ssize_t got;
    do
        got = ::read(handle, buffer, count);
    while (got < 0 && errno == EINTR);
    return got;
}

ssize_t WriteOnce(FileHandle handle, const void* buffer, size_t count) {
    ssize_t put;
    do
        put = ::write(handle, buffer, count);
    while (put < 0 && errno == EINTR);
    return put;
}

// Reads until count bytes came, the file ended (38) or a read failed.
int32_t ReadFully(FileHandle handle, char* buffer, int32_t count, int32_t* got) {
    *got = 0;
    while (*got < count) {
        ssize_t n = ReadOnce(handle, buffer + *got, size_t(count - *got));
        if (n < 0)
            return host::LastSystemError();
        if (n == 0)
            return host::err::HandleEof;
        *got += int32_t(n);
    }
    return 0;
}

struct PtrRelease {
    void operator()(void* p) const { MemRelease(p); }
};

std::string FolderOf(const PathRecord& path) {
    return std::string(path.drive, strnlen(path.drive, sizeof path.drive)) +
           std::string(path.folder, strnlen(path.folder, sizeof path.folder));
}

std::function<int32_t(FolderProbeStep)>& ProbeSeam() {
    static std::function<int32_t(FolderProbeStep)> seam;
    return seam;
}

int32_t ProbeStep(FolderProbeStep step) { return ProbeSeam() ? ProbeSeam()(step) : 0; }

constexpr char kProbePrefix[] = "Z_@";
// What mkstemp puts after the prefix: six letters or digits.
constexpr size_t kProbeUniqueLength = 6;
// A probe that another's clean-up took before it was held is made again.
constexpr int kProbeAttempts = 4;

bool IsProbeName(const char* name) {
    if (std::strncmp(name, kProbePrefix, sizeof kProbePrefix - 1) != 0)
        return false;
    const char* unique = name + sizeof kProbePrefix - 1;
    size_t length = 0;
    for (; unique[length] != '\0'; ++length) {
        const char c = unique[length];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return length == kProbeUniqueLength;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A probe is held locked while it has a name, so one that can be locked
// was left by a process that ended half way; only empty files of a
// probe's name go.
void RemoveLeftProbes(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsProbeName(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        const std::string path = folder + name;
        struct stat named {};
        if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_size != 0)
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        // Looked at again once locked: the name may have moved on.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && held.st_size == 0 &&
            ::lstat(path.c_str(), &named) == 0 && SameFile(held, named))
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// The probe under a name, held by its open until it is removed; taken is
// set when another's clean-up removed or held it first.
int32_t TryNamedProbe(const std::string& folder, bool* taken) {
    *taken = false;
    if (const int32_t refused = ProbeStep(FolderProbeStep::MakeNamed); refused != 0)
        return refused;
    std::string name = folder + kProbePrefix + "XXXXXX";
    const int made = ::mkstemp(name.data());
    if (made < 0)
        return host::ErrorForPath(errno, name.c_str());
    ::close(made);
    PathRecord probe;
    int32_t code = PathFromString(name.c_str(), &probe);
    FileHandle handle = kInvalidFileHandle;
    if (code == 0)
        code = ProbeStep(FolderProbeStep::Open);
    if (code == 0) {
        code = FileOpenExisting(probe, FileAccessReadWrite, &handle);
        struct stat held {};
        *taken = code == host::err::FileNotFound || code == host::err::SharingViolation ||
                 (code == 0 && ::fstat(handle, &held) == 0 && held.st_nlink == 0);
        if (*taken) {
            FileClose(handle);
            return code != 0 ? code : host::err::FileNotFound;
        }
    }
    // Removed even when the open failed; a removal that fails is the
    // answer, and the next probe here removes the file once it can.
    int32_t removed = ProbeStep(FolderProbeStep::Remove);
    if (removed == 0 && ::unlink(name.c_str()) != 0 && errno != ENOENT)
        removed = host::LastSystemError();
    FileClose(handle);
    return code != 0 ? code : removed;
}

int32_t TryFolderWritable(const std::string& folder) {
    RemoveLeftProbes(folder);
    // A file without a name goes with the process, however it ends.
    if (ProbeStep(FolderProbeStep::MakeUnnamed) == 0) {
        const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) {
            int32_t code = ProbeStep(FolderProbeStep::Open);
            // Held as every open file is.
            if (code == 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
                code = host::LastSystemError();
            ::close(fd);
            return code;
        }
    }
    // File systems without such files get a probe the next one can tell.
    int32_t code = 0;
    bool taken = true;
    for (int attempt = 0; taken && attempt < kProbeAttempts; ++attempt)
        code = TryNamedProbe(folder, &taken);
    return code;
}

QString DialogPatterns(const std::string& patterns) {
    QStringList out;
    for (const QString& one : QString::fromUtf8(patterns).split(';', Qt::SkipEmptyParts)) {
        QString p = one.trimmed();
        if (p == "*.*" || p == "*") {
            out << QStringLiteral("*");
            continue;
        }
        // Files copied from Windows often carry upper-case extensions.
        for (const QString& variant : {p, p.toLower(), p.toUpper()}) {
            if (!out.contains(variant))
                out << variant;
        }
    }
    return out.join(' ');
}

// The full path chosen in the previous use of the open dialog.
std::string& LastChosenPath() {
    static std::string path;
    return path;
}

}  // namespace

bool FileExists(const PathRecord& path, uint8_t deleteFile) {
    std::string text;
    if (JoinPath(path, &text) != 0 || text.empty())
        return false;
    struct stat st {};
    if (::stat(text.c_str(), &st) != 0)
        return false;
    if (deleteFile && !S_ISDIR(st.st_mode))
        ::unlink(text.c_str());
    return true;
}

int32_t FileGetInfo(const PathRecord& path, FileInfo* info) {
    *info = FileInfo{};
    std::string text;
    struct stat st {};
    if (JoinPath(path, &text) != 0 || ::stat(text.c_str(), &st) != 0)
        return 1;
    std::memcpy(info->type, path.extension, sizeof info->type);
    FileFindData& find = info->find;
    if (S_ISDIR(st.st_mode))
        find.attributes |= kFileAttributeDirectory;
    if (::access(text.c_str(), W_OK) != 0)
        find.attributes |= kFileAttributeReadOnly;
    if (find.attributes == 0)
        find.attributes = kFileAttributeNormal;
    find.creationTime = st.st_ctime;
    find.accessTime = st.st_atime;
    find.writeTime = st.st_mtime;
    find.size = uint64_t(st.st_size);
    std::string name = std::string(path.name, strnlen(path.name, sizeof path.name)) +
                       std::string(path.extension, strnlen(path.extension, sizeof path.extension));
    CopyToField(find.name, name.c_str());
    return 0;
}

int32_t FileDelete(const PathRecord& path) {
    std::string text;
    if (int32_t code = JoinPath(path, &text); code != 0)
        return code;
    if (::unlink(text.c_str()) != 0)
        return host::ErrorForPath(errno, text.c_str());
    return 0;
}

int32_t FileCreateAlways(const PathRecord& path, uint8_t access, FileHandle* handle) {
    // Truncated only once the lock is held, so a file in use elsewhere survives.
    return OpenLocked(path, access, O_CREAT, true, handle);
}

int32_t FileOpenExisting(const PathRecord& path, uint8_t access, FileHandle* handle) {
    return OpenLocked(path, access, 0, false, handle);
}

int32_t FileOpenAlways(const PathRecord& path, uint8_t access, FileHandle* handle) {
    return OpenLocked(path, access, O_CREAT, false, handle);
}

int32_t FileClose(FileHandle handle) {
    if (!IsFile(handle))
        return 0;
    if (::close(handle) != 0 && errno != EINTR)
        return host::LastSystemError();
    return 0;
}

int32_t FileReadSome(FileHandle handle, int32_t* count, void* buffer) {
    int32_t wanted = *count;
    *count = 0;
    if (!IsFile(handle))
        return host::err::InvalidHandle;
    if (wanted < 0)
        return host::err::InvalidParameter;
    ssize_t got = ReadOnce(handle, buffer, size_t(wanted));
    if (got < 0)
        return host::LastSystemError();
    *count = int32_t(got);
    return 0;
}

int32_t FileReadAt(FileHandle handle, int32_t position, void* buffer, int32_t count, int32_t* got) {
    *got = 0;
    if (!IsFile(handle))
        return host::err::InvalidHandle;
    if (count < 0)
        return host::err::InvalidParameter;
    if (position < 0)
        return host::err::NegativeSeek;
    auto* bytes = static_cast<char*>(buffer);
    while (*got < count) {
        ssize_t n;
        do
            n = ::pread(handle, bytes + *got, size_t(count - *got), off_t(position) + *got);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return host::LastSystemError();
        if (n == 0)
            break;
        *got += int32_t(n);
    }
    return 0;
}

int32_t FileWriteSome(FileHandle handle, int32_t* count, const void* buffer) {
    int32_t wanted = *count;
    *count = 0;
    if (!IsFile(handle))
        return host::err::InvalidHandle;
    if (wanted < 0)
        return host::err::InvalidParameter;
    ssize_t put = WriteOnce(handle, buffer, size_t(wanted));
    if (put < 0)
        return host::LastSystemError();
    *count = int32_t(put);
    return 0;
}

int32_t FileRead(FileHandle handle, void* buffer, int32_t count) {
    if (!IsFile(handle))
        return host::err::InvalidHandle;
    if (count < 0)
        return host::err::InvalidParameter;
    int32_t got = 0;
    return ReadFully(handle, static_cast<char*>(buffer), count, &got);
}

namespace {

std::function<int32_t(FileHandle)>& WriteSeam() {
    static std::function<int32_t(FileHandle)> seam;
    return seam;
}

}  // namespace

int32_t FileWrite(FileHandle handle, const void* buffer, int32_t count) {
    if (!IsFile(handle))
        return host::err::InvalidHandle;
    if (count < 0)
        return host::err::InvalidParameter;
    if (WriteSeam()) {
        if (const int32_t refused = WriteSeam()(handle); refused != 0)
            return refused;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    int32_t done = 0;
    while (done < count) {
        ssize_t put = WriteOnce(handle, bytes + done, size_t(count - done));
        if (put <= 0)
            return host::err::HandleDiskFull;
        done += int32_t(put);
    }
    return 0;
}

void SetFileWriteSeamForTesting(std::function<int32_t(FileHandle)> seam) { WriteSeam() = std::move(seam); }

void SetFileReadSeamForTesting(std::function<int(FileHandle handle, size_t* count)> seam) {
    ReadSeam() = std::move(seam);
}

int32_t FileSeek(FileHandle handle, int32_t origin, int32_t offset) {
    if (!IsFile(handle))
        return host::err::InvalidHandle;
    int whence;
    switch (origin) {
    case SeekFromStart: whence = SEEK_SET; break;
    case SeekFromEnd: whence = SEEK_END; break;
    case SeekFromCurrent:
    case 0: whence = SEEK_CUR; break;
    default: return host::err::InvalidParameter;
    }
    if (::lseek(handle, offset, whence) < 0)
        return errno == EINVAL ? host::err::NegativeSeek : host::LastSystemError();
    return 0;
}

int32_t FileTell(FileHandle handle, int32_t* position) {
    *position = 0;
    if (!IsFile(handle))
        return host::err::InvalidHandle;
    off_t at = ::lseek(handle, 0, SEEK_CUR);
    if (at < 0)
        return host::LastSystemError();
    *position = int32_t(at);
    return 0;
}

int32_t FileGetLength(FileHandle handle, int32_t* length) {
    if (!IsFile(handle))
        return host::err::InvalidHandle;
    struct stat st {};
    if (::fstat(handle, &st) != 0)
        return host::LastSystemError();
    *length = int32_t(st.st_size);
    return 0;
}

int32_t FileSetLength(FileHandle handle, int32_t length) {
    int32_t position = 0;
    if (int32_t code = FileTell(handle, &position); code != 0)
        return code;
    if (int32_t code = FileSeek(handle, SeekFromStart, length); code != 0)
        return code;
    if (::ftruncate(handle, length) != 0) {
        // A descriptor opened for reading only cannot change the file.
        int32_t code = errno == EBADF || errno == EINVAL ? host::err::AccessDenied : host::LastSystemError();
        ::lseek(handle, position, SEEK_SET);
        return code;
    }
    ::lseek(handle, position < length ? position : length, SEEK_SET);
    return 0;
}

int32_t FileReadLine(FileHandle handle, char* buffer, int32_t size) {
    if (size <= 0)
        return 0;
    buffer[0] = '\0';
    if (size == 1)
        return 0;
    int32_t got = size - 1;
    if (FileReadSome(handle, &got, buffer) != 0 || got == 0) {
        buffer[0] = '\0';
        return 0;
    }
    int32_t stored = got;
    int32_t consumed = got;
    for (int32_t i = 0; i < got; ++i) {
        if (buffer[i] != '\r' && buffer[i] != '\n')
            continue;
        stored = i + 1;
        consumed = stored;
        char next = 0;
        if (i + 1 < got) {
            next = buffer[i + 1];
        } else if (ReadOnce(handle, &next, 1) == 1) {
            // The line end was the last byte read: look one byte further so a
            // CR LF split by the buffer still ends one line.
            ++got;
        } else {
            next = 0;
        }
        if (next == '\r' || next == '\n')
            ++consumed;
        break;
    }
    buffer[stored] = '\0';
    if (got > consumed)
        ::lseek(handle, -off_t(got - consumed), SEEK_CUR);
    return stored;
}

int32_t FileCopyData(FileHandle source, int32_t count, FileHandle destination, int16_t kilobytes) {
    if (kilobytes < 1)
        kilobytes = 1;
    if (!IsFile(source) || !IsFile(destination))
        return -1;
    int32_t bufferSize = int32_t(kilobytes) * 1024;
    std::unique_ptr<void, PtrRelease> buffer;
    while (bufferSize > 0 && !(buffer.reset(MemPtrNew(bufferSize)), buffer))
        bufferSize /= 2;
    if (!buffer)
        return 1;
    if (count == -1) {
        if (int32_t code = FileGetLength(source, &count); code != 0)
            return code;
        if (int32_t code = FileSeek(source, SeekFromStart, 0); code != 0)
            return code;
    }
    int32_t code = 0;
    while (count > 0 && code == 0) {
        int32_t chunk = count < bufferSize ? count : bufferSize;
        int32_t got = 0;
        code = ReadFully(source, static_cast<char*>(buffer.get()), chunk, &got);
        if (got == 0 && (code == 0 || code == host::err::HandleEof))
            return 1;
        if (code == 0 || code == host::err::HandleEof) {
            if (int32_t writeCode = FileWrite(destination, buffer.get(), got); writeCode != 0)
                code = writeCode;
            count -= got;
        }
    }
    return code;
}

double GetDiskFreeBytes(const char* path) {
    std::string probe = path && *path ? path : "/";
    struct statvfs info {};
    bool measured = false;
    // A path that does not exist yet is measured on its nearest folder.
    while (!(measured = ::statvfs(probe.c_str(), &info) == 0) && probe != "/" && probe != ".") {
        while (probe.size() > 1 && probe.back() == '/')
            probe.pop_back();
        size_t slash = probe.rfind('/');
        probe = slash == std::string::npos ? "." : slash == 0 ? "/" : probe.substr(0, slash);
    }
    double free = measured ? double(info.f_bavail) * double(info.f_frsize) : 0.0;
    if (free == 0)
        PlayBeep(BeepInformation);
    return free;
}

void SetFolderProbeSeamForTesting(std::function<int32_t(FolderProbeStep step)> seam) {
    ProbeSeam() = std::move(seam);
}

int32_t CheckFolderWritable(const PathRecord& path, uint8_t showMessage) {
    int32_t code = TryFolderWritable(FolderOf(path));
    if (code == host::err::PathNotFound)
        code = TryFolderWritable(std::string(path.drive, strnlen(path.drive, sizeof path.drive)) + "/");
    if (code != 0 && showMessage)
        ShowInfoAlert("Drive is locked.", 0);
    return code;
}

void BuildFileFilter(const FileFilterEntry* entries, int32_t count, char* buffer, uint8_t nulSeparator) {
    const char separator = nulSeparator ? '\0' : '|';
    char* w = buffer;
    auto put = [&w](const char* text, size_t length) {
        std::memcpy(w, text, length);
        w += length;
    };
    for (int32_t i = 0; i < count; ++i) {
        size_t descriptionLength = strnlen(entries[i].description, sizeof entries[i].description);
        size_t patternLength = strnlen(entries[i].pattern, sizeof entries[i].pattern);
        put(entries[i].description, descriptionLength);
        put(" (", 2);
        put(entries[i].pattern, patternLength);
        put(")", 1);
        *w++ = separator;
        put(entries[i].pattern, patternLength);
        *w++ = separator;
    }
    *w++ = separator;
    *w = '\0';
}

QString FileFilterForDialog(const char* filter) {
    QStringList out;
    const char* p = filter;
    while (*p) {
        const char* bar = std::strchr(p, '|');
        if (!bar || bar == p)
            break;
        std::string description(p, size_t(bar - p));
        const char* patternStart = bar + 1;
        const char* patternEnd = std::strchr(patternStart, '|');
        if (!patternEnd)
            patternEnd = patternStart + std::strlen(patternStart);
        std::string pattern(patternStart, size_t(patternEnd - patternStart));
        std::string shown = " (" + pattern + ")";
        if (description.size() >= shown.size() &&
            description.compare(description.size() - shown.size(), shown.size(), shown) == 0)
            description.resize(description.size() - shown.size());
        out << host::FromCp1252(description) + " (" + DialogPatterns(pattern) + ")";
        p = *patternEnd ? patternEnd + 1 : patternEnd;
    }
    return out.join(QStringLiteral(";;"));
}

int32_t ShowOpenFileDialog(PathRecord* path, const char* title) {
    FileFilterEntry entries[2] = {};
    int32_t count = 0;
    if (path->extension[0]) {
        std::strcpy(entries[count].description, "Data files");
        StrCopyBounded(entries[count].pattern, ("*" + std::string(path->extension)).c_str(),
                       sizeof entries[count].pattern);
        ++count;
    }
    std::strcpy(entries[count].description, "All Files");
    std::strcpy(entries[count].pattern, "*.*");
    ++count;
    char filter[2 * 197 + 2];
    BuildFileFilter(entries, count, filter, 0);

    host::FileDialogRequest request;
    request.save = false;
    if (title)
        request.title = host::FromCp1252(title);
    request.filter = FileFilterForDialog(filter);
    if (path->extension[0])
        request.defaultSuffix = QFile::decodeName(path->extension + 1);
    // As the system dialog did, the name chosen last time brings its folder along.
    PathRecord last;
    if (!LastChosenPath().empty() && PathFromString(LastChosenPath().c_str(), &last) == 0) {
        request.folder = QFile::decodeName(FolderOf(last).c_str());
        request.fileName = QFile::decodeName((std::string(last.name) + last.extension).c_str());
    } else {
        request.folder = QFile::decodeName(FolderOf(*path).c_str());
    }

    QString chosen = host::Ui().chooseFile(request);
    if (chosen.isEmpty())
        return 0;
    int32_t code = 0;
    PathRecord result = PathOfText(chosen, &code);
    if (code != 0)
        return 0;
    result.value1 = path->value1;
    result.value2 = path->value2;
    *path = result;
    LastChosenPath() = QFile::encodeName(chosen).toStdString();
    return 1;
}

namespace {

bool IsLink(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The name at the end of a chain of links whose last one leads to nothing
// yet: where the file the links promise is to be made. The path itself for
// a chain that loops or cannot be read.
std::string DanglingLinkEnd(const std::string& path) {
    // As many links as the system follows in one path.
    constexpr int kMostLinks = 40;
    std::string at = path;
    for (int followed = 0; followed < kMostLinks && IsLink(at); ++followed) {
        std::string to(PATH_MAX, '\0');
        const ssize_t length = ::readlink(at.c_str(), to.data(), to.size());
        if (length <= 0 || size_t(length) >= to.size())
            return path;
        to.resize(size_t(length));
        // A relative link counts from the folder that holds it.
        at = to.front() == '/' ? to : at.substr(0, at.find_last_of('/') + 1) + to;
    }
    return IsLink(at) ? path : at;
}

}  // namespace

std::string LinkTargetText(const std::string& path) {
    if (!IsLink(path))
        return path;
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : DanglingLinkEnd(path);
}

PathRecord LinkTargetPath(const PathRecord& path) {
    char text[kPathTextMax + 1];
    if (PathToString(path, text) != 0)
        return path;
    PathRecord real;
    return PathFromString(LinkTargetText(text).c_str(), &real) == 0 ? real : path;
}

ReplacingFile::ReplacingFile(const PathRecord& target, const char* sideSuffix) {
    char text[kPathTextMax + 1];
    if (PathToString(target, text) == 0)
        target_ = LinkTargetText(text);
    side_ = target_ + sideSuffix;
}

ReplacingFile::~ReplacingFile() { Discard(); }

int32_t ReplacingFile::Create() {
    Discard();
    renamed_ = false;
    if (target_.empty())
        return host::err::PathNotFound;
    if (host::IsReadOnlyFile(target_.c_str()))
        return host::err::AccessDenied;
    PathRecord side;
    PathRecord target;
    if (int32_t code = PathFromString(side_.c_str(), &side); code != 0)
        return code;
    if (int32_t code = PathFromString(target_.c_str(), &target); code != 0)
        return code;
    if (FileExists(target, 0)) {
        if (int32_t code = FileOpenExisting(target, FileAccessRead, &held_); code != 0)
            return code;
    }
    if (int32_t code = FileCreateAlways(side, FileAccessReadWrite, &handle_); code != 0) {
        Discard();
        return code;
    }
    pending_ = true;
    return 0;
}

int32_t ReplacingFile::Commit() {
    int32_t code = Sync();
    const int32_t closed = FileClose(handle_);
    handle_ = kInvalidFileHandle;
    if (code == 0)
        code = closed;
    if (code == 0)
        code = Rename();
    if (code != 0) {
        Discard();
        return code;
    }
    Close();
    SyncFolderOf(target_);
    return 0;
}

int32_t ReplacingFile::Sync() {
    if (!pending_)
        return host::err::InvalidHandle;
    // The permissions first, so that the sync keeps them too.
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0 && ::fchmod(handle_, old.st_mode & 07777) != 0)
        return host::LastSystemError();
    if (::fsync(handle_) != 0)
        return host::LastSystemError();
    return 0;
}

int32_t ReplacingFile::Rename() {
    if (!pending_)
        return host::err::InvalidHandle;
    if (::rename(side_.c_str(), target_.c_str()) != 0)
        return host::LastSystemError();
    pending_ = false;
    renamed_ = true;
    return 0;
}

int32_t ReplacingFile::RenameBack() {
    if (!renamed_)
        return host::err::InvalidHandle;
    if (::rename(target_.c_str(), side_.c_str()) != 0)
        return host::LastSystemError();
    pending_ = true;
    renamed_ = false;
    return 0;
}

void ReplacingFile::Discard() {
    if (pending_)
        ::unlink(side_.c_str());
    Close();
}

void ReplacingFile::Close() {
    if (handle_ != kInvalidFileHandle)
        FileClose(handle_);
    handle_ = kInvalidFileHandle;
    pending_ = false;
    FileClose(held_);
    held_ = kInvalidFileHandle;
}

void SyncFolderOf(const std::string& file) {
    const std::string folder = file.substr(0, file.find_last_of('/') + 1);
    if (int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
