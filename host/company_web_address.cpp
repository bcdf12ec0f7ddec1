#include "host/company_web_address.h"

#include "host/profile.h"

namespace host {

QString ReadCompanyWebAddress(bool* fromDefault) {
    QString address = GetProfileString(kCompanyWebSection, kCompanyWebEntry);
    const bool missing = address.isEmpty();
    if (missing)
        address = QString::fromLatin1(kDefaultCompanyWebAddress);
    if (fromDefault)
        *fromDefault = missing;
    return address;
}

}  // namespace host
