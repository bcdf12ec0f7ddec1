#include "platform/web_address.h"

#include "host/cp1252.h"
#include "host/data_folder.h"
#include "host/ui_sink.h"
#include "platform/build_version.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

UrlOpener& Opener() {
    static UrlOpener opener;
    return opener;
}

bool OpenOnDesktop(const QUrl& url) {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QDesktopServices::openUrl(url);
}

const char* HyperlinkReason(int32_t code) {
    switch (code) {
    case 0: return "The operating system is out\nof memory or resources.";
    case 2: return "The specified file was not found.";
    case 3: return "The specified path was not found.";
    case 5: return "The operating system denied\naccess to the specified file.";
    case 8: return "There was not enough memory to complete the operation.";
    case 11: return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26: return "A sharing violation occurred. ";
    case 27: return "The filename association is\nincomplete or invalid.";
    case 28: return "The DDE transaction could not\nbe completed because the request timed out.";
    case 29: return "The DDE transaction failed.";
    case 30:
        return "The DDE transaction could not\nbe completed because other DDE transactions\nwere being "
               "processed.";
    case 31: return "There is no application associated\nwith the given filename extension.";
    case 32: return "The specified dynamic-link library was not found.";
    default: return nullptr;
    }
}

bool SameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(QDir::cleanPath(QFileInfo(a).absoluteFilePath()));
    const QFileInfo fb(QDir::cleanPath(QFileInfo(b).absoluteFilePath()));
    if (fa.filePath() == fb.filePath())
        return true;
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

// The program answers for its own file only: the path the program treats as
// its file (in the data folder) or the running executable.
bool IsProgramFile(const char* path) {
    if (!path || !*path)
        return false;
    const QString p = QFile::decodeName(path);
    return SameFile(p, host::ProgramFilePath()) ||
           (QCoreApplication::instance() && SameFile(p, QCoreApplication::applicationFilePath()));
}

}  // namespace

void SetUrlOpener(UrlOpener opener) { Opener() = std::move(opener); }

int32_t OpenUrl(const char* address, int32_t) {
    if (!address)
        return kUrlRefused;
    const QUrl url(host::FromCp1252(address).trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (!url.isValid() || !(web || scheme == QLatin1String("mailto")) || (web && url.host().isEmpty()))
        return kUrlRefused;
    const bool opened = Opener() ? Opener()(url) : OpenOnDesktop(url);
    return opened ? kUrlOpened : kUrlNoApplication;
}

void ShowHyperlinkError(int32_t code) {
    std::string text = "Unable to open hyperlink:\n\n";
    if (const char* reason = HyperlinkReason(code)) {
        text += reason;
    } else {
        char unknown[64];
        std::snprintf(unknown, sizeof unknown, "Unknown Error (%d) occurred.", int(code));
        text += unknown;
    }
    host::BoxRequest box;
    box.text = text;
    box.caption = "Error";
    box.icon = host::BoxIcon::Warning;
    box.buttons = host::BoxButtons::Ok;
    host::Ui().showBox(box);
}

bool IsWindowsNT(uint32_t* build) {
    if (build)
        *build = ZENDREL_VERSION_PATCH;
    return true;
}

int32_t ReadVersionInfo(const char* path, char* buffer, int32_t size, int32_t item) {
    if (!IsProgramFile(path))
        return 1;
    std::string text;
    switch (item) {
    case 0: {
        // The file version's words: major << 16 | minor, build << 16.
        const uint32_t most = (uint32_t(ZENDREL_VERSION_MAJOR) << 16) | uint32_t(ZENDREL_VERSION_MINOR);
        const uint32_t least = uint32_t(ZENDREL_VERSION_PATCH) << 16;
        char version[40];
        std::snprintf(version, sizeof version, "%u.%u.%u", most >> 16, most & 0xFF, least >> 16);
        text = version;
        break;
    }
    case 1: text = "Copyright (C) 2026 Corvenna"; break;
    default: break;  // no private build, nor any other item
    }
    const int32_t n = std::min(size, int32_t(512));
    if (!buffer || n <= 0)
        return 0;
    std::memset(buffer, 0, size_t(n));
    std::memcpy(buffer, text.data(), std::min(text.size(), size_t(n - 1)));
    return 0;
}
