#pragma once
// Every test program runs with its data folder and profile in a fresh
// temporary folder, the offscreen platform, the input tracker installed and
// every kept covered area of the label view checked against a fresh one.
#include <QString>
#include <string>

namespace zendrel::test {

void PrepareEnvironment();
void AfterApplication();

// The temporary folder of this test run (removed at exit).
QString RunFolder();

// A fresh empty folder inside the run folder.
QString MakeTempFolder();

// Writes bytes to a file, creating folders; returns the path.
QString WriteFile(const QString& path, const std::string& bytes);
std::string ReadFile(const QString& path);

}  // namespace zendrel::test
