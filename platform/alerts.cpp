#include "platform/alerts.h"

#include "host/cp1252.h"
#include "host/resources.h"
#include "host/ui_sink.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kAppTitleString = 57344;
constexpr size_t kComposeLimit = 511;  // the 512-byte box text of the original
constexpr size_t kResStringLimit = 254;
constexpr int kMenuTextLimit = 255;

std::string AppTitle() {
    const std::string* title = host::FindResString(kAppTitleString);
    return title ? *title : std::string();
}

struct KindStyle {
    host::BoxIcon icon;
    host::BoxButtons buttons;
};

KindStyle StyleOf(int32_t kind) {
    switch (kind) {
    case AlertInfo: return {host::BoxIcon::Information, host::BoxButtons::Ok};
    case AlertConfirm: return {host::BoxIcon::Question, host::BoxButtons::OkCancel};
    case AlertQuestion: return {host::BoxIcon::Question, host::BoxButtons::Ok};
    default: return {host::BoxIcon::Error, host::BoxButtons::Ok};
    }
}

const char* OrEmpty(const char* s) { return s ? s : ""; }

// The text and its parts, blank-separated. Empty parts at the end add no
// blanks: they would only be invisible trailing spaces in the box.
std::string ComposeBoxText(const char* text, const char* part2, const char* part3, const char* part4) {
    const char* parts[] = {OrEmpty(part2), OrEmpty(part3), OrEmpty(part4)};
    int used = 3;
    while (used > 0 && *parts[used - 1] == '\0')
        --used;
    std::string out = OrEmpty(text);
    for (int i = 0; i < used; ++i) {
        out += ' ';
        out += parts[i];
    }
    if (out.size() > kComposeLimit)
        out.resize(kComposeLimit);
    return out;
}

std::string CodePart(int32_t code) {
    if (code == 0)
        return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "[%ld]", static_cast<long>(code));
    return buf;
}

template <typename Menu>
QMenu* FindSubMenuIn(Menu* menu, const char* title, int32_t* position) {
    if (position)
        *position = -1;
    if (!menu || !title)
        return nullptr;
    const QList<QAction*> actions = menu->actions();
    for (int32_t i = 0; i < actions.size(); ++i) {
        QMenu* sub = actions[i]->menu();
        if (!sub)
            continue;
        std::string text = host::ToCp1252(actions[i]->text().left(kMenuTextLimit));
        if (text == title) {
            if (position)
                *position = i;
            return sub;
        }
    }
    return nullptr;
}

template <typename Menu>
int32_t FindMenuItemPosIn(Menu* menu, int32_t command) {
    if (!menu)
        return -1;
    const QList<QAction*> actions = menu->actions();
    for (int32_t i = 0; i < actions.size(); ++i) {
        const QVariant data = actions[i]->data();
        if (data.isValid() && data.toInt() == command)
            return i;
    }
    return -1;
}

}  // namespace

int32_t ShowAlert(int32_t kind, const char* text, const char* part2, const char* part3, const char* part4) {
    const KindStyle style = StyleOf(kind);
    host::BoxRequest request;
    request.text = ComposeBoxText(text, part2, part3, part4);
    request.caption = AppTitle();
    request.icon = style.icon;
    request.buttons = style.buttons;
    const int result = host::Ui().showBox(request);
    if (result == host::BoxOk)
        return 1;
    if (result == host::BoxCancel)
        return 0;
    return result;
}

int32_t ShowAlertWithCode(int32_t kind, const char* text, int32_t code) {
    return ShowAlert(kind, text, CodePart(code).c_str(), "", "");
}

int32_t ShowAlertById(int32_t kind, int32_t groupBase, int32_t index, int32_t code) {
    char text[kResStringLimit + 1];
    LoadResString(text, groupBase, index);
    return ShowAlertWithCode(kind, text, code);
}

int32_t ShowInfoAlert(const char* text, int32_t code) { return ShowAlertWithCode(AlertInfo, text, code); }

int32_t ShowConfirmAlert(const char* text, int32_t code) {
    return ShowAlertWithCode(AlertConfirm, text, code);
}

int32_t ShowQuestionAlert(const char* text, int32_t code) {
    return ShowAlertWithCode(AlertQuestion, text, code);
}

int32_t ShowErrorAlert(const char* text, int32_t code) { return ShowAlertWithCode(AlertError, text, code); }

int32_t ShowErrorAlertText(const char* text) { return ShowAlert(AlertError, text, "", "", ""); }

int32_t ShowInfoAlertById(int32_t groupBase, int32_t index, int32_t code) {
    return ShowAlertById(AlertInfo, groupBase, index, code);
}

int32_t ShowConfirmAlertById(int32_t groupBase, int32_t index, int32_t code) {
    return ShowAlertById(AlertConfirm, groupBase, index, code);
}

int32_t ShowQuestionAlertById(int32_t groupBase, int32_t index, int32_t code) {
    return ShowAlertById(AlertQuestion, groupBase, index, code);
}

int32_t ShowErrorAlertById(int32_t groupBase, int32_t index, int32_t code) {
    return ShowAlertById(AlertError, groupBase, index, code);
}

void FileErrorText(int32_t code, char* text) {
    std::strcpy(text, code == 5 ? "Access is denied." : "I/O File error.");
}

int32_t ShowFileErrorAlert(int32_t code) {
    if (code == 0)
        return 0;
    char text[32];
    FileErrorText(code, text);
    return ShowErrorAlert(text, code);
}

int32_t LoadResString(char* buffer, int32_t groupBase, int32_t index) {
    buffer[0] = '\0';
    const std::string* text = host::FindResString(groupBase + index);
    if (!text || text->empty())
        return 1;
    const size_t n = std::min(text->size(), kResStringLimit);
    std::memcpy(buffer, text->data(), n);
    buffer[n] = '\0';
    return 0;
}

void PlayBeep(int32_t kind) { host::Ui().beep(kind); }

QMenu* FindSubMenuByTitle(QMenu* menu, const char* title, int32_t* position) {
    return FindSubMenuIn(menu, title, position);
}

QMenu* FindSubMenuByTitle(QMenuBar* menu, const char* title, int32_t* position) {
    return FindSubMenuIn(menu, title, position);
}

int32_t FindMenuItemPos(QMenu* menu, int32_t command) { return FindMenuItemPosIn(menu, command); }

int32_t FindMenuItemPos(QMenuBar* menu, int32_t command) { return FindMenuItemPosIn(menu, command); }
