#pragma once
// The program's one hidden clipboard window. Copied frames and text stay
// inside the program (their records in the application swap file); the
// system clipboard carries only a small marker in one of two private
// formats beside a standard rendering for other programs. Shown, the window
// displays what the clipboard holds. It is made at start-up after the
// application swap file and destroyed at exit.
#include "platform/path_record.h"

#include <QWidget>
#include <cstdint>

class CSwapFile;

class CClipboardWnd : public QWidget {
    Q_OBJECT
public:
    // The private formats: the marker of copied text and of copied frames.
    static const QString kTextFormat;   // "BrevantLabel Text"
    static const QString kFrameFormat;  // "BrevantLabel Frame"

    enum OwnData : int16_t { OwnNone = 0, OwnFrames = 1, OwnText = 2 };
    // What the window shows; the foreign formats are numbered as the
    // standard formats were.
    enum Format : int { FormatNone = 0, FormatText = 1, FormatDib = 8, FormatOther = -1 };

    CClipboardWnd(CSwapFile* swapFile, QWidget* parent);
    // Takes a marker of this program off the clipboard, so none outlives it.
    ~CClipboardWnd() override;

    bool IsShown() const { return isVisible(); }
    // Hidden: shown normal and focused; shown: hidden.
    void ToggleShown();
    // Reads the clipboard's state again.
    void Refresh();
    void Repaint();

    OwnData OwnDataKind() const { return ownData_; }
    Format ForeignFormat() const { return foreignFormat_; }
    Format ShownFormat() const { return shownFormat_; }
    CSwapFile* SwapFile() const { return swapFile_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnApplicationActive();

    CSwapFile* swapFile_;
    OwnData ownData_ = OwnNone;
    Format foreignFormat_ = FormatNone;
    Format shownFormat_ = FormatNone;
};

// Creates the application swap file in the program's folder and the
// window; 0, or 1 when either failed (the swap file has said why).
int32_t CreateClipboardWindow(const PathRecord& programPath);
// Destroys the window, then the application swap file with its file.
void DestroyClipboardWindow();
CClipboardWnd* TheClipboardWnd();
CSwapFile* AppSwapFile();
