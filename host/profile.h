#pragma once
// The user's profile: settings under the company "Corvenna" and the
// application title, one group per section. A value is the text after "="
// to the end of its line, commas and semicolons included, with blanks
// around it and one pair of enclosing quotes dropped.
#include <QSettings>
#include <QString>
#include <memory>

namespace host {

constexpr const char* kCompanyKey = "Corvenna";
constexpr const char* kApplicationTitle = "Zendrel";

// $ZENDREL_PROFILE_DIR/Zendrel.conf when set (tests set it), else the
// per-user configuration of the company and title.
std::unique_ptr<QSettings> OpenProfile();

QString GetProfileString(const QString& section, const QString& entry, const QString& fallback = {});
int GetProfileInt(const QString& section, const QString& entry, int fallback);
bool WriteProfileString(const QString& section, const QString& entry, const QString& value);
bool WriteProfileInt(const QString& section, const QString& entry, int value);
QByteArray GetProfileBinary(const QString& section, const QString& entry);
bool WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& value);

}  // namespace host
