#include "host/resources.h"

#include "host/cp1252.h"

#include <QFile>
#include <map>

namespace host {

namespace {

std::map<int, std::string>& Table() {
    static std::map<int, std::string> table;
    return table;
}

bool gLoaded = false;

std::string Unescape(const QByteArray& raw) {
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\\' && i + 1 < raw.size()) {
            char n = raw[++i];
            switch (n) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            default:
                out += '\\';
                out += n;
                break;
            }
        } else {
            out += c;
        }
    }
    return ToCp1252(QString::fromUtf8(out));
}

void EnsureLoaded() {
    if (gLoaded)
        return;
    gLoaded = true;
    QFile f(ResourcePath("strings.txt"));
    if (f.open(QIODevice::ReadOnly))
        ParseStringTable(f.readAll());
}

}  // namespace

bool ParseStringTable(const QByteArray& utf8, std::string* error) {
    auto& table = Table();
    table.clear();
    int lineNo = 0;
    for (const QByteArray& line : utf8.split('\n')) {
        ++lineNo;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        qsizetype tab = line.indexOf('\t');
        bool ok = false;
        int id = tab > 0 ? line.left(tab).toInt(&ok) : 0;
        if (!ok) {
            if (error)
                *error = "bad line " + std::to_string(lineNo);
            return false;
        }
        if (!table.emplace(id, Unescape(line.mid(tab + 1))).second) {
            if (error)
                *error = "duplicate entry " + std::to_string(id);
            return false;
        }
    }
    gLoaded = true;
    return true;
}

const std::string* FindResString(int id) {
    EnsureLoaded();
    auto it = Table().find(id);
    return it == Table().end() ? nullptr : &it->second;
}

std::string ResString(int id) {
    const std::string* s = FindResString(id);
    return s ? *s : std::string();
}

QByteArray LoadCustomResource(const char* type, int id) {
    QFile f(ResourcePath(QStringLiteral("data/%1/%2").arg(QString::fromLatin1(type)).arg(id)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString ResourcePath(const QString& relative) { return ":/zendrel/" + relative; }

}  // namespace host
