/*
 * Keeps settings as sections of name=value lines in a .conf file, through a QSettings format of
 * its own. QSettings calls the reader to fill a map with section/entry keys and the writer to turn
 * such a map back into text. ProfileValue and StoredValue are a pair: a change to the form in one
 * has to be matched in the other. The get and write functions each open a profile for one call,
 * and the writers sync before they return so that a failure can be reported.
 */
#include "host/profile.h"

#include <QDir>
#include <QIODevice>

namespace host {

namespace {

// Values with a line break cannot stand on one line as they are: they are
// written in this form, as is a value that begins with it.
const QString kLinesMark = QStringLiteral("@Lines(");

// A name as the settings classes used to write it (%20 for a space,
// %U0100 beyond Latin-1) or as a person types it.
QString ProfileName(const QString& text) {
    QString name;
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool ok = false;
        // The %U form needs six characters in all; a shorter one, or one whose digits are not
        // hexadecimal, stays as typed.
        if (text[i] == '%' && i + 5 < text.size() && text[i + 1] == 'U') {
            const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                name += QChar(char16_t(code));
                i += 5;
                continue;
            }
        } else if (text[i] == '%' && i + 2 < text.size()) {
            const uint code = text.mid(i + 1, 2).toUInt(&ok, 16);
            if (ok) {
                name += QChar(char16_t(code));
                i += 2;
                continue;
            }
        }
        name += text[i];
    }
    return name;
}

bool Quoted(const QString& text) {
    // Two characters at least, so that a lone quote mark is text and not a pair.
    return text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
}

// The text after "=" to the end of the line, commas and semicolons
// included; blanks around it and one pair of enclosing quotes are dropped.
QString ProfileValue(const QString& raw) {
    QString value = raw.trimmed();
    // Quotes are looked at first: what stands between them is taken literally, even text that
    // begins with the mark.
    if (Quoted(value))
        return value.mid(1, value.size() - 2);
    if (value.startsWith(kLinesMark) && value.endsWith(')')) {
        const QByteArray coded = value.mid(kLinesMark.size(), value.size() - kLinesMark.size() - 1).toUtf8();
        return QString::fromUtf8(QByteArray::fromPercentEncoding(coded));
    }
    return value;
}

// The stored form of a value, which ProfileValue reads back unchanged.
QString StoredValue(const QString& value) {
    // The percent sign is not among the characters left alone, so it is coded too and decoding is
    // exact: a line break between a and b gives @Lines(a%0Ab), and 5% in such a value becomes
    // 5%25.
    if (value.contains('\n') || value.contains('\r') || value.startsWith(kLinesMark))
        return kLinesMark +
               QString::fromLatin1(value.toUtf8().toPercentEncoding(" !\"#$&'()*+,/:;<=>?@[\\]^`{|}~")) +
               QLatin1Char(')');
    // Quotes keep the blanks that reading would trim. A value already in quotes gets a second
    // pair, and reading drops only the outer one.
    if (value.trimmed() != value || Quoted(value))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

bool IsGeneral(const QString& section) {
    return section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
}

bool ReadProfileFile(QIODevice& device, QSettings::SettingsMap& map) {
    QString section;
    for (QByteArray line : device.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = QString::fromUtf8(line);
        const QString trimmed = text.trimmed();
        if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.indexOf(']');
            section = ProfileName(trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed());
            continue;
        }
        const qsizetype equals = text.indexOf('=');
        if (equals < 0 || trimmed.startsWith(';'))
            continue;
        const QString entry = ProfileName(text.left(equals).trimmed());
        if (entry.isEmpty())
            continue;
        // Entries ahead of the first heading and those under General have no prefix, as in
        // QSettings' own INI files.
        const QString key =
            section.isEmpty() || IsGeneral(section) ? entry : section + QLatin1Char('/') + entry;
        // The first of two entries of one name is the one read.
        if (!map.contains(key))
            map.insert(key, ProfileValue(text.mid(equals + 1)));
    }
    return true;
}

bool WriteProfileFile(QIODevice& device, const QSettings::SettingsMap& map) {
    QMap<QString, QStringList> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Only the first slash divides: A/B/C goes under [A] as B/C, which reading joins to the
        // same key.
        const qsizetype slash = it.key().indexOf('/');
        const QString section = slash < 0 ? QStringLiteral("General") : it.key().left(slash);
        const QString entry = slash < 0 ? it.key() : it.key().mid(slash + 1);
        sections[section] << entry + QLatin1Char('=') + StoredValue(it.value().toString());
    }
    QByteArray out;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (!out.isEmpty())
            out += '\n';
        out += '[' + it.key().toUtf8() + "]\n";
        for (const QString& line : it.value())
            out += line.toUtf8() + '\n';
    }
    // A short write or an error makes this false, which QSettings turns into the status that
    // Written checks.
    return device.write(out) == out.size();
}

QSettings::Format ProfileFormat() {
    // Registered once for the process, at first use: QSettings has room for few custom formats,
    // and each registration takes one.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), ReadProfileFile, WriteProfileFile);
    return format;
}

}  // namespace

std::unique_ptr<QSettings> OpenProfile() {
    QString dir = qEnvironmentVariable("ZENDREL_PROFILE_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        return std::make_unique<QSettings>(dir + "/" + kApplicationTitle + ".conf", ProfileFormat());
    }
    return std::make_unique<QSettings>(ProfileFormat(), QSettings::UserScope, kCompanyKey, kApplicationTitle);
}

namespace {
QString Key(const QString& section, const QString& entry) { return section + "/" + entry; }

bool Written(QSettings& s) {
    // The destructor would save as well, but with no way to tell the caller that it failed.
    s.sync();
    return s.status() == QSettings::NoError;
}
}  // namespace

QString GetProfileString(const QString& section, const QString& entry, const QString& fallback) {
    return OpenProfile()->value(Key(section, entry), fallback).toString();
}

int GetProfileInt(const QString& section, const QString& entry, int fallback) {
    bool ok = false;
    // A missing entry and text that is no number, such as 12abc, both leave ok false and give the
    // fallback.
    int v = OpenProfile()->value(Key(section, entry)).toInt(&ok);
    return ok ? v : fallback;
}

bool WriteProfileString(const QString& section, const QString& entry, const QString& value) {
    auto s = OpenProfile();
    s->setValue(Key(section, entry), value);
    return Written(*s);
}

bool WriteProfileInt(const QString& section, const QString& entry, int value) {
    auto s = OpenProfile();
    s->setValue(Key(section, entry), QString::number(value));
    return Written(*s);
}

// Binary values are kept as hexadecimal text, which any line holds.
QByteArray GetProfileBinary(const QString& section, const QString& entry) {
    // A missing entry gives an empty array, the same as a stored empty one.
    return QByteArray::fromHex(OpenProfile()->value(Key(section, entry)).toString().toLatin1());
}

bool WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& value) {
    auto s = OpenProfile();
    s->setValue(Key(section, entry), QString::fromLatin1(value.toHex()));
    return Written(*s);
}

}  // namespace host
