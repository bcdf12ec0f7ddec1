#include "editor/window_placement.h"

#include "host/profile.h"

#include <cstdio>

namespace {
constexpr const char* kBarSection = "Zendrel-Summary";
constexpr const char* kBarEntry = "Bars";
}  // namespace

int RectField(const QString& text, int position) {
    int i = position;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        value = value * 10 + (text[i++].unicode() - '0');
        if (value > 0x7FFFFFFF)
            value = 0x7FFFFFFF;
    }
    return int(negative ? -value : value);
}

WindowPlacement ReadPlacement() {
    WindowPlacement p;
    const QString rect = host::GetProfileString(kPlacementSection, QStringLiteral("Rect"));
    int left = 10, top = 10, right = 500, bottom = 400;
    p.stored = !rect.isEmpty();
    if (p.stored) {
        left = RectField(rect, 0);
        top = RectField(rect, 5);
        right = RectField(rect, 10);
        bottom = RectField(rect, 15);
    }
    p.normal = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    const bool icon = host::GetProfileInt(kPlacementSection, QStringLiteral("icon"), 0) != 0;
    const bool max = host::GetProfileInt(kPlacementSection, QStringLiteral("max"), 0) != 0;
    if (icon) {
        p.show = WindowPlacement::ShowMinimizedNoActivate;
        p.restoreMaximized = max;
    } else if (max) {
        p.show = WindowPlacement::ShowMaximized;
        p.restoreMaximized = true;
    }
    return p;
}

void WritePlacement(const QRect& normal, Qt::WindowStates state) {
    int icon = 0;
    int max = 0;
    if (state & Qt::WindowMinimized) {
        icon = 1;
        // Only a window that returns maximised is stored so; minimising a
        // normal window must not make it come back maximised.
        max = (state & Qt::WindowMaximized) ? 1 : 0;
    } else if (state & Qt::WindowMaximized) {
        max = 1;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04d %04d %04d %04d", normal.left(), normal.top(), normal.right() + 1,
                  normal.bottom() + 1);
    host::WriteProfileString(kPlacementSection, QStringLiteral("Rect"), QString::fromLatin1(text));
    host::WriteProfileInt(kPlacementSection, QStringLiteral("icon"), icon);
    host::WriteProfileInt(kPlacementSection, QStringLiteral("max"), max);
}

QByteArray ReadBarState() { return host::GetProfileBinary(kBarSection, kBarEntry); }

void WriteBarState(const QByteArray& state) { host::WriteProfileBinary(kBarSection, kBarEntry, state); }
