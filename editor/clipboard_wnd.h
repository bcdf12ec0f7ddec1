#pragma once
// The program's one hidden clipboard window. Copied frames and text stay
// inside the program (their records in the application swap file); the
// system clipboard carries only a small marker in one of two private
// formats beside a standard rendering for other programs. Shown, the window
// displays what the clipboard holds. It is made at start-up after the
// application swap file and destroyed at exit.
#include "platform/path_record.h"

#include "docmodel/doc_font_table.h"
#include "platform/mem_handle.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {
class EnhMetafile;
}

class CFrame;
class CLabelsDoc;
class QByteArray;
class QMimeData;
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
    enum Format : int { FormatNone = 0, FormatText = 1, FormatDib = 8, FormatEmf = 14, FormatOther = -1 };
    // The enhanced-metafile types another program may offer.
    static const QString kEmfFormat;
    static const QString kEmfFormatAlt;
    static bool HasMetafile(const QMimeData* data);
    // The metafile of the clipboard data; null when there is none or its
    // bits are no enhanced metafile.
    static std::unique_ptr<host::EnhMetafile> Metafile(const QMimeData* data);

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
    // Tool 0 (pointer) pastes own frames or text and foreign text or
    // pictures; tool 1 (text) own or foreign text; the others nothing.
    bool CanPaste(int32_t tool) const;
    // Our marker counts only on data this process put there and still owns:
    // another copy of the program has its own table behind its marker.
    bool OwnsClipboard() const;
    // The marker block: the kind in the first byte, then the id of the
    // process that made it, so that a later start tells a marker of a copy
    // still running, whose picture or text others may paste, from one left
    // by a run that is gone.
    static constexpr uint8_t kMarkerText = 1;
    static constexpr uint8_t kMarkerFrames = 2;
    static QByteArray Marker(uint8_t kind, int64_t processId);
    // A marker that names no process, or one that no longer runs, or this
    // one before it has put anything there (a run gone with its pid).
    bool HoldsStaleMarker() const;
    // The selected frames' records into the application swap file, a
    // picture of them beside the marker on the clipboard; 1 when there is
    // nothing to copy.
    int32_t CopyFrames(CLabelsDoc* document, CFrame* const* frames, int32_t count);
    // The first available of own text, own frames, foreign text, a
    // foreign metafile or picture; 0, or 1 when nothing could be pasted.
    int32_t Paste(CLabelsDoc* document);
    int32_t CopiedFrameCount() const { return int32_t(frames_.size()); }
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
    struct CopiedFrame {
        int16_t type = 0;
        uint16_t id = 0;
        int32_t position = 0;
    };

    void OnApplicationActive();
    // Puts the data on the clipboard and remembers it as ours.
    void Place(QMimeData* data);
    Format PasteFormat(OwnData* own) const;
    int32_t PasteFrames(CLabelsDoc* document);
    int32_t PastePicture(CLabelsDoc* document, Format format);
    // The fonts of the document copied from: it may be closed before the
    // paste.
    void KeepFontsOf(CLabelsDoc* document);
    // The id in another document than the one copied from for the font an
    // id of the copied data names; that document takes the font when it has
    // not used it yet. An id the document copied from did not know stays.
    int16_t FontIdIn(CLabelsDoc* document, int16_t id);
    // A frame pasted into another document than the one copied from: its
    // font ids and those of its story's runs become that document's.
    void AdoptFonts(CLabelsDoc* document, CFrame* frame);
    // Foreign text into the table; the text's bytes stay in `bytes`.
    bool ImportClipboardText(std::string* bytes);
    int32_t PasteTextBox(CLabelsDoc* document);

    CSwapFile* swapFile_;
    // The table's records; the engine works on them as on a story's.
    MemHandle textRecords_ = nullptr;
    std::unique_ptr<CTextManager> text_;
    OwnData ownData_ = OwnNone;
    Format foreignFormat_ = FormatNone;
    Format shownFormat_ = FormatNone;
    std::vector<CopiedFrame> frames_;
    // Whose font ids the frames and text carry, and what fonts they name.
    uint64_t fontsOf_ = 0;
    CDocFontTable fonts_;
    QPointer<QMimeData> placed_;
};

// Creates the application swap file in the program's folder and the
// window; 0, or 1 when either failed (the swap file has said why).
int32_t CreateClipboardWindow(const PathRecord& programPath);
// Destroys the window, then the application swap file with its file.
void DestroyClipboardWindow();
CClipboardWnd* TheClipboardWnd();
CSwapFile* AppSwapFile();
