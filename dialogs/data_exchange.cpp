/*
 * Turns the text of a line edit into a number, or tests a value or text against limits, and tells
 * the caller by the returned bool whether to go on. Each failure goes through one helper, which
 * shows a warning box and then puts the focus back on the field with its text selected. The output
 * value is written on success alone, so a caller reads first and checks the range afterwards.
 */
#include "dialogs/data_exchange.h"

#include "host/profile.h"
#include "host/ui_sink.h"

#include <QLineEdit>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

void Refuse(QLineEdit* edit, const std::string& text) {
    host::BoxRequest request;
    request.text = text;
    request.caption = host::kApplicationTitle;
    request.icon = host::BoxIcon::Warning;
    host::Ui().showBox(request);
    edit->setFocus();
    edit->selectAll();
}

std::string Trimmed(const QLineEdit* edit) { return edit->text().trimmed().toStdString(); }

std::string NumberText(double value) {
    // Fifteen significant digits print a limit of 0.1 as "0.1"; seventeen would show its binary
    // rounding error.
    QString text = QString::number(value, 'g', 15);
    return text.toStdString();
}

}  // namespace

bool ExchangeInt(QLineEdit* edit, int32_t* value) {
    const std::string text = Trimmed(edit);
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long read = std::strtoll(start, &end, 10);
    // strtoll stops at the first character it can't use, so "12a" leaves end at the 'a' and is
    // refused. ERANGE catches overflow of long long; the limits catch 3000000000, which fits long
    // long but not int32_t.
    if (text.empty() || end == start || *end != '\0' || errno == ERANGE ||
        read < std::numeric_limits<int32_t>::min() || read > std::numeric_limits<int32_t>::max()) {
        Refuse(edit, "Please enter an integer.");
        return false;
    }
    *value = int32_t(read);
    return true;
}

bool ExchangeDouble(QLineEdit* edit, double* value) {
    bool ok = false;
    const double read = edit->text().trimmed().toDouble(&ok);
    if (!ok) {
        Refuse(edit, "Please enter a number.");
        return false;
    }
    *value = read;
    return true;
}

bool CheckIntRange(QLineEdit* edit, int32_t value, int32_t minimum, int32_t maximum) {
    if (value >= minimum && value <= maximum)
        return true;
    Refuse(edit, "Please enter an integer between " + std::to_string(minimum) + " and " +
                     std::to_string(maximum) + ".");
    return false;
}

bool CheckDoubleRange(QLineEdit* edit, double value, double minimum, double maximum) {
    // Written as a test for being inside, so a NaN, which fails both comparisons, is refused.
    if (value >= minimum && value <= maximum)
        return true;
    Refuse(edit,
           "Please enter a number between " + NumberText(minimum) + " and " + NumberText(maximum) + ".");
    return false;
}

bool CheckTextLength(QLineEdit* edit, int32_t maxLength) {
    if (edit->text().size() <= maxLength)
        return true;
    Refuse(edit, "Please enter no more than " + std::to_string(maxLength) + " characters.");
    return false;
}
