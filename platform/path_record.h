#pragma once
// A split path: the file-system bytes of a path (UTF-8 on Linux) in fixed
// fields. On Linux the drive is empty and the folder keeps its leading and
// trailing '/'.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class QString;

struct PathRecord {
    char drive[3] = {};
    char folder[256] = {};
    char name[256] = {};
    char extension[253] = {};  // with its dot: ".lbl"
    // Travel with the path; not interpreted by the file layer.
    int16_t value1 = 0;
    int16_t value2 = 0;
};
static_assert(sizeof(PathRecord) == 772);
static_assert(offsetof(PathRecord, value1) == 768);

// The longest joined path the record's users keep (a 256-byte buffer).
constexpr int kPathTextMax = 255;

// Splits at the last '/' (folder) and the last '.' after it (extension).
// 0, or 206 (file name exceeds range) with an empty record when a part does
// not fit its field.
int32_t PathFromString(const char* text, PathRecord* out);
// Joins the parts into text (256 bytes). 0, or 206 with an empty text when
// the joined path is longer than 255 characters.
int32_t PathToString(const PathRecord& path, char* text);
// Drive, folder, name and extension equal byte for byte.
bool PathEqual(const PathRecord& a, const PathRecord& b);

// A file name as Qt holds it, as a record of its file-system bytes, and
// back. A part too long for its field gives an empty record (and 206 in
// code, when asked for); a record too long to join gives empty text.
PathRecord PathOfText(const QString& text, int32_t* code = nullptr);
QString TextOfPath(const PathRecord& path);

// A path as stored by the Windows program or by this one, made usable here:
// text that is not valid UTF-8 is read as Windows-1252; when the path does
// not exist as it stands, the drive is dropped, backslashes become slashes,
// and a component missing under its exact name is looked up in its folder
// without regard to case.
std::string MapStoredPath(std::string_view stored);
// The same on a record; 0, or 206 when the mapped path does not fit.
int32_t MapStoredPath(PathRecord* path);
