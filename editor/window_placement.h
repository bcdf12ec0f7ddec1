#pragma once
// The main window's placement as the profile keeps it, in section
// "Window size": "Rect" (the normal rectangle as "%04d %04d %04d %04d",
// left, top, right and bottom), "icon" (minimised) and "max" (maximised,
// or for a minimised window: maximised again when restored).
#include <QByteArray>
#include <QRect>
#include <QString>
#include <Qt>

struct WindowPlacement {
    enum Show { ShowNormal, ShowMaximized, ShowMinimizedNoActivate };
    QRect normal;
    Show show = ShowNormal;
    // A minimised window comes back maximised.
    bool restoreMaximized = false;
    // False on a first start, when the profile holds no rectangle.
    bool stored = false;
};

constexpr const char* kPlacementSection = "Window size";

// Reads the profile; an empty "Rect" gives (10, 10)-(500, 400).
WindowPlacement ReadPlacement();
// Writes the normal rectangle and the state of the window.
void WritePlacement(const QRect& normal, Qt::WindowStates state);

// The number at a character position of a "Rect" text, read as the C
// library's text-to-integer conversion reads it (blanks, a sign, digits);
// 0 at or past the end.
int RectField(const QString& text, int position);

// The toolbars' docking state in the profile.
QByteArray ReadBarState();
void WriteBarState(const QByteArray& state);
