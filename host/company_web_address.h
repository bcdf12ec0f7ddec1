#pragma once
// The company's web address, one profile setting shared by the label
// program and the web-page launcher.
#include <QString>

namespace host {

constexpr const char* kCompanyWebSection = "Settings";
constexpr const char* kCompanyWebEntry = "Company Web Address";
constexpr const char* kDefaultCompanyWebAddress = "https://www.zendrel.example/";

// The setting, or the default when it is missing or empty (fromDefault
// then true). The profile is only read.
QString ReadCompanyWebAddress(bool* fromDefault = nullptr);

}  // namespace host
