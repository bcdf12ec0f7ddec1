#include "platform/input_state.h"

#include "host/busy_gate.h"
#include "host/input.h"
#include "host/resources.h"
#include "host/ui_sink.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QWidget>
#include <vector>

namespace vk = host::vk;

bool IsKeyDown(int16_t virtualKey) { return host::Input().isKeyDown(virtualKey); }

bool UserAbortRequested() {
    return IsKeyDown(vk::Escape) || (IsKeyDown(vk::Control) && IsKeyDown(vk::OemPeriod)) ||
           host::BusyAbortRequested();
}

uint8_t VirtualKeyOfChar(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z')
        return uint8_t(vk::KeyA + (c - 'a'));
    if (c >= 'A' && c <= 'Z')
        return c;
    if (c >= '0' && c <= '9')
        return c;
    switch (c) {
    case '\b': return vk::Back;
    case '\t': return vk::Tab;
    case '\n':  // Ctrl+Enter types a line feed
    case '\r': return vk::Return;
    case 0x1B: return vk::Escape;
    case ' ': return vk::Space;
    case ')': return '0';
    case '!': return '1';
    case '@': return '2';
    case '#': return '3';
    case '$': return '4';
    case '%': return '5';
    case '^': return '6';
    case '&': return '7';
    case '*': return '8';
    case '(': return '9';
    case ';':
    case ':': return vk::Oem1;
    case '=':
    case '+': return vk::OemPlus;
    case ',':
    case '<': return vk::OemComma;
    case '-':
    case '_': return vk::OemMinus;
    case '.':
    case '>': return vk::OemPeriod;
    case '/':
    case '?': return vk::Oem2;
    case '`':
    case '~': return vk::Oem3;
    case '[':
    case '{': return vk::Oem4;
    case '\\':
    case '|': return vk::Oem5;
    case ']':
    case '}': return vk::Oem6;
    case '\'':
    case '"': return vk::Oem7;
    default: break;
    }
    // The remaining control characters are Ctrl with a letter.
    if (c >= 1 && c <= 26)
        return uint8_t(vk::KeyA + c - 1);
    return 0xFF;
}

bool IsMouseStill(int32_t milliseconds) {
    if (milliseconds <= 0)
        return true;
    host::InputSource& input = host::Input();
    const uint64_t end = input.tickCount() + uint64_t(milliseconds);
    const Point start = input.cursorPos();
    const bool down = input.isKeyDown(vk::LButton);
    host::PollingScope polling;
    while (input.tickCount() < end) {
        host::PumpEvents();
        if (input.cursorPos() != start || input.isKeyDown(vk::LButton) != down)
            return false;
    }
    return true;
}

void ShowWaitCursor() { host::Ui().setWaitCursor(true); }

void ShowArrowCursor() { host::Ui().setWaitCursor(false); }

namespace {

constexpr int32_t kFirstCursor = 389;
constexpr int kCursorSize = 32;

// Hot spots of the drawing cursors 389.., in the 32x32 image.
constexpr struct {
    int x, y;
} kHotSpots[] = {
    {1, 1},    // 0 arrow
    {16, 16},  // 1 hand: move the picture inside its frame
    {1, 1},    // 2 arrow
    {16, 16},  // 3 move the selection
    {1, 1},    // 4 arrow with a lock: the selection is locked
    {16, 16},  // 5 over a selection handle
    {1, 1},    // 6 arrow
    {16, 16},  // 7 text I-beam
    {12, 12},  // 8 zoom in
    {12, 12},  // 9 zoom out
    {16, 16},  // 10 crosshair: draw a frame
    {1, 1},    // 11 arrow
    {1, 1},    // 12 arrow
    {1, 1},    // 13 arrow
    {9, 9},    // 14 place a counter
    {9, 9},    // 15 place a barcode
    {1, 1},    // 16 arrow
    {1, 1},    // 17 arrow
    {16, 16},  // 18 rotate
    {9, 9},    // 19 draw a picture frame
    {9, 9},    // 20 place an address block
    {1, 1},    // 21 arrow with an eye: show the merged data
    {9, 9},    // 22 place a database field
    {1, 1},    // 23 arrow
    {1, 1},    // 24 arrow
    {1, 1},    // 25 arrow
    {1, 1},    // 26 arrow
    {1, 1},    // 27 arrow
    {1, 1},    // 28 arrow
    {1, 1},    // 29 arrow
    {1, 1},    // 30 arrow
    {1, 1},    // 31 arrow
    {1, 1},    // 32 arrow
    {1, 1},    // 33 arrow
};

std::vector<QCursor>& CursorTable() {
    static std::vector<QCursor> table;
    return table;
}

QCursor LoadCursor(int32_t resource) {
    const QString path = host::ResourcePath(QStringLiteral("cursors/%1.svg").arg(resource));
    if (!QFile::exists(path))
        return QCursor(Qt::ArrowCursor);
    QSvgRenderer svg(path);
    if (!svg.isValid())
        return QCursor(Qt::ArrowCursor);
    QImage image(kCursorSize, kCursorSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        svg.render(&painter, QRectF(0, 0, kCursorSize, kCursorSize));
    }
    const int32_t i = resource - kFirstCursor;
    const bool known = i >= 0 && i < int32_t(std::size(kHotSpots));
    return QCursor(QPixmap::fromImage(image), known ? kHotSpots[i].x : 0, known ? kHotSpots[i].y : 0);
}

}  // namespace

int32_t LoadCursorTable(int32_t first, int32_t last) {
    FreeCursorTable();
    // Cursor images are pixmaps, which need the running application; an
    // index reaches no further than 32767.
    const int64_t count = int64_t(last) - first + 1;
    if (count <= 0 || count > 32768 || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 1;
    // Pixmaps must go before the application does.
    static const bool freedAtExit = (qAddPostRoutine(FreeCursorTable), true);
    (void)freedAtExit;
    auto& table = CursorTable();
    table.reserve(size_t(count));
    for (int32_t id = first; id <= last; ++id)
        table.push_back(LoadCursor(id));
    return 0;
}

void FreeCursorTable() {
    auto& table = CursorTable();
    table.clear();
    table.shrink_to_fit();
}

const QCursor* CursorByIndex(int16_t index) {
    const auto& table = CursorTable();
    if (index < 0 || size_t(index) >= table.size())
        return nullptr;
    return &table[size_t(index)];
}

int32_t ChildWindowState(const QWidget* parent, const QWidget* child) {
    if (!parent || !child)
        return 0;
    return !child->isWindow() && child->parentWidget() == parent ? 1 : 2;
}

int32_t GetChildRectInParent(const QWidget* parent, const QWidget* child, Rect* rect) {
    if (!parent || !child || !rect || child->isWindow() || child->parentWidget() != parent)
        return 1;
    const QRect g = child->geometry();
    *rect = {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
    return 0;
}
