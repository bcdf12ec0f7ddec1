#pragma once
// The desktop's knowledge of the program's files, checked at every start:
// a desktop entry that opens label, database and memo files with the
// program, the three file types with their names and patterns, and their
// icons, all per user under $XDG_DATA_HOME. Each file is written only when
// it is missing or differs from what this program would write, so a moved
// program fixes its entry on its next start.
#include <QString>
#include <QStringList>

struct ShellFileType {
    QString mimeType;  // from the type's identifier: "application/x-brevantlabels-labels"
    QString comment;   // the type's name
    QString pattern;   // "*.lbl"
    QString iconResource;
};

// The three types: labels and databases from their templates' document
// strings, memo files from string 131.
QList<ShellFileType> ProgramFileTypes();

// The per-user data folder the files go to.
QString ShellDataFolder();

// Writes what is missing or stale for the program at programPath; returns
// the files written. With updateCaches the desktop's caches are refreshed
// when anything was written (when their tools are installed).
QStringList RegisterShellFileTypes(const QString& programPath, bool updateCaches);

// The desktop entry's Exec value for the program, quoted as the desktop
// entry format wants it.
QString DesktopExecLine(const QString& programPath);
