#pragma once
// Every test program runs with its data folder and profile in a fresh
// temporary folder, the offscreen platform, the input tracker installed and
// every kept covered area of the label view checked against a fresh one.
#include <QByteArray>
#include <QString>
#include <string>

namespace zendrel::test {

void PrepareEnvironment();
void AfterApplication();

// The temporary folder of this test run (removed at exit).
QString RunFolder();

// A fresh empty folder inside the run folder.
QString MakeTempFolder();

// A fresh, empty program data folder while it lives, as on a first start.
class FreshDataFolder {
public:
    FreshDataFolder();
    ~FreshDataFolder();
    FreshDataFolder(const FreshDataFolder&) = delete;
    FreshDataFolder& operator=(const FreshDataFolder&) = delete;
    const QString& Path() const { return path_; }

private:
    QString path_;
    QByteArray saved_;
};

// Writes bytes to a file, creating folders; returns the path.
QString WriteFile(const QString& path, const std::string& bytes);
std::string ReadFile(const QString& path);

}  // namespace zendrel::test
