/*
 * Bridges the std::string paths of the database tests to the Qt-based test support. Names pass
 * through QFile's encodeName and decodeName.
 */
#include "file_fixture.h"

#include "support/test_environment.h"

#include <cstring>
#include <QFile>
#include <QFileInfo>

namespace dbtest {

std::string NewFolder() { return QFile::encodeName(zendrel::test::MakeTempFolder()).toStdString() + "/"; }

PathRecord PathOf(const std::string& file) {
    PathRecord path;
    PathFromString(file.c_str(), &path);
    return path;
}

void Write(const std::string& file, const std::string& bytes) {
    zendrel::test::WriteFile(QFile::decodeName(file.c_str()), bytes);
}

std::string Read(const std::string& file) { return zendrel::test::ReadFile(QFile::decodeName(file.c_str())); }

bool Exists(const std::string& file) { return QFileInfo::exists(QFile::decodeName(file.c_str())); }

// The bytes are copied by size, so zero bytes survive. The caller frees the handle with
// MemHandleFree.
MemHandle HandleOf(const std::string& s) {
    MemHandle h = MemHandleNew(uint32_t(s.size()));
    std::memcpy(h->data, s.data(), s.size());
    return h;
}

}  // namespace dbtest
