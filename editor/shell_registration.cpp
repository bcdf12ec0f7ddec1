#include "editor/shell_registration.h"

#include "host/cp1252.h"
#include "host/resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr const char* kDesktopFile = "applications/zendrel.desktop";
constexpr const char* kMimeFile = "mime/packages/zendrel.xml";
constexpr const char* kAppIcon = "icons/hicolor/scalable/apps/zendrel.svg";

// Field n of a string-table document string.
QString DocStringField(int id, int n) { return host::FromCp1252(host::ResString(id)).split('\n').value(n); }

ShellFileType TypeOf(int stringId, const QString& icon) {
    ShellFileType t;
    t.mimeType = "application/x-" + DocStringField(stringId, 5).toLower().replace('.', '-');
    t.comment = DocStringField(stringId, 6);
    t.pattern = "*" + DocStringField(stringId, 4);
    t.iconResource = icon;
    return t;
}

QString XmlEscaped(const QString& s) { return s.toHtmlEscaped(); }

QString MimeIconName(const ShellFileType& t) { return QString(t.mimeType).replace('/', '-'); }

QByteArray MimeXml() {
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    for (const ShellFileType& t : ProgramFileTypes()) {
        xml += QStringLiteral("  <mime-type type=\"%1\">\n").arg(XmlEscaped(t.mimeType));
        xml += QStringLiteral("    <comment>%1</comment>\n").arg(XmlEscaped(t.comment));
        xml += QStringLiteral("    <icon name=\"%1\"/>\n").arg(MimeIconName(t));
        xml += QStringLiteral("    <glob pattern=\"%1\"/>\n").arg(XmlEscaped(t.pattern));
        xml += QStringLiteral("  </mime-type>\n");
    }
    xml += QStringLiteral("</mime-info>\n");
    return xml.toUtf8();
}

QByteArray DesktopEntry(const QString& programPath) {
    QStringList types;
    for (const ShellFileType& t : ProgramFileTypes())
        types << t.mimeType;
    QString entry =
        QStringLiteral(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=%1\n"
            "Comment=Label designer with an address database\n"
            "Exec=%2\n"
            "Icon=zendrel\n"
            "Terminal=false\n"
            "Categories=Office;\n"
            "MimeType=%3;\n")
            .arg(host::FromCp1252(host::ResString(57344)), DesktopExecLine(programPath), types.join(';'));
    return entry.toUtf8();
}

QByteArray ResourceBytes(const QString& relative) {
    QFile f(host::ResourcePath(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True when the file was (re)written.
bool WriteWhenStale(const QString& path, const QByteArray& content) {
    if (content.isEmpty())
        return false;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return false;
    existing.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return out.write(content) == content.size();
}

void RunDetachedWhenInstalled(const QString& tool, const QStringList& args) {
    const QString found = QStandardPaths::findExecutable(tool);
    if (!found.isEmpty())
        QProcess::startDetached(found, args);
}

}  // namespace

QList<ShellFileType> ProgramFileTypes() {
    return {TypeOf(129, QStringLiteral("icons/129.svg")), TypeOf(130, QStringLiteral("icons/130.svg")),
            TypeOf(131, QStringLiteral("icons/131.svg"))};
}

QString ShellDataFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + "/.local/share";
    return folder;
}

QString DesktopExecLine(const QString& programPath) {
    QString quoted;
    for (QChar c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    // The format reads a backslash in a value as an escape, and % starts a
    // field code.
    quoted.replace('\\', QLatin1String("\\\\"));
    quoted.replace('%', QLatin1String("%%"));
    return "\"" + quoted + "\" %f";
}

QStringList RegisterShellFileTypes(const QString& programPath, bool updateCaches) {
    const QString root = ShellDataFolder();
    QStringList written;
    auto write = [&](const QString& relative, const QByteArray& content) {
        if (WriteWhenStale(root + "/" + relative, content))
            written << root + "/" + relative;
    };
    write(QLatin1String(kMimeFile), MimeXml());
    const bool mimeChanged = !written.isEmpty();
    write(QLatin1String(kDesktopFile), DesktopEntry(programPath));
    write(QLatin1String(kAppIcon), ResourceBytes(QStringLiteral("icons/128.svg")));
    for (const ShellFileType& t : ProgramFileTypes())
        write("icons/hicolor/scalable/mimetypes/" + MimeIconName(t) + ".svg", ResourceBytes(t.iconResource));
    if (updateCaches && !written.isEmpty()) {
        if (mimeChanged)
            RunDetachedWhenInstalled(QStringLiteral("update-mime-database"), {root + "/mime"});
        RunDetachedWhenInstalled(QStringLiteral("update-desktop-database"), {root + "/applications"});
    }
    return written;
}
