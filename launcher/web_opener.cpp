#include "launcher/web_opener.h"

#include <QProcess>
#include <QUrl>

bool StartDetachedProgram(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

bool IsOpenableWebAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

WebOpenResult OpenWebAddress(const QString& address, const ProgramStarter& start) {
    if (!IsOpenableWebAddress(address))
        return WebOpenResult::Refused;
    return start(QStringLiteral("xdg-open"), {address}) ? WebOpenResult::Opened
                                                        : WebOpenResult::OpenerNotStarted;
}

const char* WebOpenFailureText(WebOpenResult result) {
    switch (result) {
    case WebOpenResult::Opened: break;
    case WebOpenResult::Refused: return "sorvik: the company web address is not an http or https address\n";
    case WebOpenResult::OpenerNotStarted: return "sorvik: xdg-open could not be started\n";
    }
    return "";
}
