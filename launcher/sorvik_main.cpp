// Opens the company's web page and ends; the command line is ignored.
#include "host/company_web_address.h"
#include "launcher/web_opener.h"

#include <QThread>

#include <cstdio>

int main() {
    const WebOpenResult result = OpenWebAddress(host::ReadCompanyWebAddress());
    if (result != WebOpenResult::Opened)
        std::fputs(WebOpenFailureText(result), stderr);
    // A moment for the browser to come up before the program ends.
    QThread::msleep(2000);
    return result == WebOpenResult::Opened ? 0 : 1;
}
