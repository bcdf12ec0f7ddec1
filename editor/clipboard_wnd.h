#pragma once
// The program's one hidden clipboard window. Copied frames and text stay
// inside the program (their records in the application swap file); the
// system clipboard carries only a small marker in one of two private
// formats beside a standard rendering for other programs. Shown, the window
// displays what the clipboard holds. It is made at start-up after the
// application swap file and destroyed at exit.
#include "platform/path_record.h"

#include "platform/mem_handle.h"

#include <QWidget>
#include <cstdint>
#include <memory>

class CLabelsDoc;
class CSwapFile;
class CTextManager;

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

    // ---- copied text ----
    // The paragraphs copied last, with their runs; the text tool pastes them.
    CTextManager& TextTable() { return *text_; }
    // Tool 1 (text) pastes own text or foreign text; the others nothing here.
    bool CanPaste(int32_t tool) const;
    // The document's selection into the table, its plain text beside the
    // marker on the clipboard. Always 0.
    int32_t CopyText(CLabelsDoc* document);
    // Foreign text is read into the table first; then the text tool pastes
    // the table. 0 when nothing was pasted.
    int32_t PasteText(CLabelsDoc* document);
    void ClearOwnData(bool emptyClipboard);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnApplicationActive();

    CSwapFile* swapFile_;
    // The table's records; the engine works on them as on a story's.
    MemHandle textRecords_ = nullptr;
    std::unique_ptr<CTextManager> text_;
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
