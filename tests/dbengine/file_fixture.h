#pragma once
// Temporary files for the database file tests, and the means to make their
// writes or reads fail.
#include "platform/file_functions.h"
#include "platform/mem_handle.h"
#include "platform/path_record.h"
#include "support/file_faults.h"

#include <string>

namespace dbtest {

// A fresh folder (with a trailing slash) for one test.
std::string NewFolder();
PathRecord PathOf(const std::string& file);
void Write(const std::string& file, const std::string& bytes);
std::string Read(const std::string& file);
bool Exists(const std::string& file);
// A new handle holding the bytes of s.
MemHandle HandleOf(const std::string& s);

using zendrel::test::FailingWrite;
using zendrel::test::FileSizeLimit;
using zendrel::test::HonourFileModes;

}  // namespace dbtest
