#include "platform/path_record.h"

#include "host/cp1252.h"
#include "host/error_codes.h"

#include <QFile>
#include <QString>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

bool CopyPart(char* field, size_t fieldSize, std::string_view part) {
    if (part.size() >= fieldSize)
        return false;
    std::memcpy(field, part.data(), part.size());
    field[part.size()] = '\0';
    return true;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of folder whose name matches name without regard to case; the
// smallest such name when there are several, so the choice is stable.
std::string FindNoCase(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    QString wanted = QString::fromUtf8(name.data(), qsizetype(name.size()));
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        std::string candidate = entry->d_name;
        if (QString::fromUtf8(candidate.data(), qsizetype(candidate.size()))
                    .compare(wanted, Qt::CaseInsensitive) == 0 &&
            (best.empty() || candidate < best))
            best = candidate;
    }
    ::closedir(dir);
    return best;
}

std::string ResolveNoCase(const std::string& path) {
    std::string resolved;
    size_t start = 0;
    if (!path.empty() && path[0] == '/') {
        resolved.push_back('/');
        start = 1;
    }
    bool missing = false;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        size_t end = slash == std::string::npos ? path.size() : slash;
        std::string component = path.substr(start, end - start);
        if (!missing && !component.empty() && component != "." && component != ".." &&
            !Exists(resolved + component)) {
            std::string match = FindNoCase(resolved, component);
            if (match.empty())
                missing = true;
            else
                component = match;
        }
        resolved += component;
        if (slash == std::string::npos)
            break;
        resolved += '/';
        start = slash + 1;
    }
    return resolved;
}

}  // namespace

int32_t PathFromString(const char* text, PathRecord* out) {
    *out = PathRecord{};
    std::string_view path = text ? std::string_view(text) : std::string_view();
    size_t slash = path.rfind('/');
    size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot < nameStart)
        dot = path.size();
    bool fits = CopyPart(out->folder, sizeof out->folder, path.substr(0, nameStart)) &&
                CopyPart(out->name, sizeof out->name, path.substr(nameStart, dot - nameStart)) &&
                CopyPart(out->extension, sizeof out->extension, path.substr(dot));
    if (!fits) {
        *out = PathRecord{};
        return host::err::FilenameExcedRange;
    }
    return 0;
}

int32_t PathToString(const PathRecord& path, char* text) {
    std::string joined;
    joined.append(path.drive, strnlen(path.drive, sizeof path.drive));
    joined.append(path.folder, strnlen(path.folder, sizeof path.folder));
    joined.append(path.name, strnlen(path.name, sizeof path.name));
    joined.append(path.extension, strnlen(path.extension, sizeof path.extension));
    if (joined.size() > size_t(kPathTextMax)) {
        text[0] = '\0';
        return host::err::FilenameExcedRange;
    }
    std::memcpy(text, joined.c_str(), joined.size() + 1);
    return 0;
}

PathRecord PathOfText(const QString& text, int32_t* code) {
    PathRecord path;
    const int32_t result = PathFromString(QFile::encodeName(text).constData(), &path);
    if (code)
        *code = result;
    return path;
}

QString TextOfPath(const PathRecord& path) {
    char text[kPathTextMax + 1];
    PathToString(path, text);
    return QFile::decodeName(text);
}

bool PathEqual(const PathRecord& a, const PathRecord& b) {
    return std::strncmp(a.drive, b.drive, sizeof a.drive) == 0 &&
           std::strncmp(a.folder, b.folder, sizeof a.folder) == 0 &&
           std::strncmp(a.name, b.name, sizeof a.name) == 0 &&
           std::strncmp(a.extension, b.extension, sizeof a.extension) == 0;
}

std::string MapStoredPath(std::string_view stored) {
    std::string path =
        host::IsValidUtf8(stored) ? std::string(stored) : host::FromCp1252(stored).toStdString();
    if (path.empty() || Exists(path))
        return path;
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        path.erase(0, 2);
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    if (Exists(path))
        return path;
    return ResolveNoCase(path);
}

int32_t MapStoredPath(PathRecord* path) {
    std::string joined;
    joined.append(path->drive, strnlen(path->drive, sizeof path->drive));
    joined.append(path->folder, strnlen(path->folder, sizeof path->folder));
    joined.append(path->name, strnlen(path->name, sizeof path->name));
    joined.append(path->extension, strnlen(path->extension, sizeof path->extension));
    std::string mapped = MapStoredPath(joined);
    PathRecord result;
    int32_t code = PathFromString(mapped.c_str(), &result);
    if (code != 0)
        return code;
    result.value1 = path->value1;
    result.value2 = path->value2;
    *path = result;
    return 0;
}
