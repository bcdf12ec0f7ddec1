/*
 * Keeps the program's copied text and frames, puts them on the system clipboard and shows what the
 * clipboard holds. A copy stores the full records privately, in a text manager or as positions in
 * the swap file, and places a plain form beside a marker naming this process. Each clipboard
 * change runs Refresh, which works out whether the content is still ours; PasteFormat makes the
 * same decision for pasting. The kept font table belongs to the copied records and must change
 * with them. The swap file has to be created before the window and outlive it.
 */
#include "editor/clipboard_wnd.h"

#include "docmodel/curr_page.h"
#include "docmodel/story_table.h"
#include "docmodel/swap_file.h"
#include "editor/labels_doc.h"
#include "editor/text_tool.h"
#include "host/cp1252.h"
#include "host/draw_context.h"
#include "host/emf_player.h"
#include "host/enh_metafile.h"
#include "host/mdi_frame.h"
#include "platform/little_endian.h"
#include "text/text_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <cerrno>
#include <memory>
#include <signal.h>

namespace {

// The window has the main frame as parent, which may delete it first; the guarded pointer then
// turns null by itself.
QPointer<CClipboardWnd> gWindow;
std::unique_ptr<CSwapFile> gSwapFile;

// The marker's kind bytes, then the maker's process id.
constexpr int32_t kMarkerKindSize = 4;
// Eight bytes; HoldsStaleMarker treats a shorter marker as having no maker.
constexpr int32_t kMarkerSize = kMarkerKindSize + 4;

// A process that exists, though it may be another user's.
bool ProcessRuns(int32_t id) { return id > 0 && (::kill(pid_t(id), 0) == 0 || errno == EPERM); }

}  // namespace

// On Windows, Qt maps a type of this form to the native clipboard format with the quoted name.
const QString CClipboardWnd::kTextFormat =
    QStringLiteral("application/x-qt-windows-mime;value=\"BrevantLabel Text\"");
const QString CClipboardWnd::kFrameFormat =
    QStringLiteral("application/x-qt-windows-mime;value=\"BrevantLabel Frame\"");
// Metafiles are found under either of these two names; when both are offered, the first is read.
const QString CClipboardWnd::kEmfFormat = QStringLiteral("image/x-emf");
const QString CClipboardWnd::kEmfFormatAlt = QStringLiteral("image/emf");

CClipboardWnd::CClipboardWnd(CSwapFile* swapFile, QWidget* parent)
    : QWidget(parent, Qt::Tool),
      swapFile_(swapFile),
      textRecords_(MemHandleNew(0)),
      text_(std::make_unique<CTextManager>(swapFile)) {
    SwapEntry owner;
    owner.id = 1;
    // The text manager keeps its records in textRecords_, so that handle must stay alive as long
    // as text_ does.
    text_->Attach(textRecords_, owner);
    setWindowTitle(QStringLiteral("Clipboard"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // A strip 100 high along the bottom of the screen: on a screen 1080 high it starts at 980.
        setGeometry(0, s.height() - 100, s.width(), 100);
    }
    // Fires for our own copies as well as for other programs', so the state must be right before
    // Place is called.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        Refresh();
        Repaint();
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            OnApplicationActive();
    });
}

// The text manager goes before the records it is attached to. Refresh then tells whether the
// clipboard still holds our data; if so it is cleared, because its records end with this window.
CClipboardWnd::~CClipboardWnd() {
    text_->DeleteAll();
    text_.reset();
    MemHandleFree(&textRecords_);
    Refresh();
    if (ownData_ != OwnNone)
        QGuiApplication::clipboard()->clear();
}

bool CClipboardWnd::HasMetafile(const QMimeData* data) {
    return data && (data->hasFormat(kEmfFormat) || data->hasFormat(kEmfFormatAlt));
}

std::unique_ptr<host::EnhMetafile> CClipboardWnd::Metafile(const QMimeData* data) {
    if (!HasMetafile(data))
        return nullptr;
    const QByteArray raw = data->data(data->hasFormat(kEmfFormat) ? kEmfFormat : kEmfFormatAlt);
    return host::EnhMetafile::fromBits(reinterpret_cast<const uint8_t*>(raw.constData()), size_t(raw.size()));
}

// Compares the data object itself, not its formats: another running copy of the program offers the
// same formats, but its records are not here.
bool CClipboardWnd::OwnsClipboard() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && placed_ && data == placed_.data();
}

// One kind byte, three zero bytes, then the process id with its low byte first: id 4660, hex 1234,
// is stored as 34 12 00 00.
QByteArray CClipboardWnd::Marker(uint8_t kind, int64_t processId) {
    QByteArray marker(kMarkerSize, '\0');
    marker[0] = char(kind);
    PutLE32(reinterpret_cast<uint8_t*>(marker.data()) + kMarkerKindSize, uint32_t(processId));
    return marker;
}

bool CClipboardWnd::HoldsStaleMarker() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return false;
    for (const QString& format : {kTextFormat, kFrameFormat}) {
        if (!data->hasFormat(format))
            continue;
        const QByteArray marker = data->data(format);
        // A marker that is too short yields 0, which ProcessRuns rejects, so it counts as stale.
        const int32_t maker =
            marker.size() >= kMarkerSize
                ? int32_t(GetLE32(reinterpret_cast<const uint8_t*>(marker.constData()) + kMarkerKindSize))
                : 0;
        // Our own id on data we did not place means that an earlier run had the same process id.
        // For any other id the marker is stale once that process is gone.
        if (maker == QCoreApplication::applicationPid() ? !OwnsClipboard() : !ProcessRuns(maker))
            return true;
    }
    return false;
}

void CClipboardWnd::Place(QMimeData* data) {
    // Known as ours before the clipboard tells of the change.
    placed_ = data;
    // The clipboard takes ownership of the data object, so callers must not delete it.
    QGuiApplication::clipboard()->setMimeData(data);
}

// Tells what a paste would take. Own data is reported through own together with FormatNone, so
// callers have to look at both results.
CClipboardWnd::Format CClipboardWnd::PasteFormat(OwnData* own) const {
    *own = OwnNone;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return FormatNone;
    if (OwnsClipboard()) {
        if (data->hasFormat(kTextFormat)) {
            *own = OwnText;
            return FormatNone;
        }
        // With no entries left there is nothing to read back, so the copy is judged by its
        // ordinary formats like any other program's.
        if (data->hasFormat(kFrameFormat) && !frames_.empty()) {
            *own = OwnFrames;
            return FormatNone;
        }
    }
    // Text wins over a metafile and a metafile over a bitmap when a program offers several.
    if (data->hasText())
        return FormatText;
    if (HasMetafile(data))
        return FormatEmf;
    if (data->hasImage())
        return FormatDib;
    return FormatNone;
}

// ---- copied text ----

bool CClipboardWnd::CanPaste(int32_t tool) const {
    OwnData own = OwnNone;
    const Format format = PasteFormat(&own);
    // The text tool takes text only, the pointer tool takes whatever can be pasted, and other
    // tools take nothing.
    if (tool == kTextToolId)
        return own == OwnText || format == FormatText;
    if (tool == 0)
        return own != OwnNone || format != FormatNone;
    return false;
}

// Forgets the private records. With false the system clipboard stays untouched, so a text copy
// that turns out empty does not wipe it.
void CClipboardWnd::ClearOwnData(bool emptyClipboard) {
    text_->DeleteAll();
    frames_.clear();
    ownData_ = OwnNone;
    foreignFormat_ = FormatNone;
    if (emptyClipboard) {
        QGuiApplication::clipboard()->clear();
        shownFormat_ = FormatNone;
    }
}

void CClipboardWnd::KeepFontsOf(CLabelsDoc* document) {
    // A copy of the table, not a reference, so later changes to the document's fonts do not alter
    // what the copied ids mean.
    fontsOf_ = document->Serial();
    fonts_.CopyFrom(*document->FontTable());
}

int16_t CClipboardWnd::FontIdIn(CLabelsDoc* document, int16_t id) {
    FontDescriptor font;
    // An id missing from the kept table is returned unchanged; otherwise the font is looked up in
    // the document and added when it is not there.
    if (!fonts_.GetEntry(id, &font, true))
        return id;
    return int16_t(document->FontTable()->FindOrAdd(&font));
}

int32_t CClipboardWnd::CopyText(CLabelsDoc* document) {
    ClearOwnData(false);
    CTextManager* engine = document->StoryTable()->TextManager();
    if (!engine->CopySelectionToClipboardWnd(*text_))
        return 0;
    KeepFontsOf(document);
    MemHandle plain = nullptr;
    text_->ExportText(&plain);
    // The formatted text stays in text_; the plain text is what other programs get. If it is
    // empty, nothing is placed and the copy does not count as own data.
    if (plain && MemHandleSize(plain) > 0) {
        auto* data = new QMimeData();
        data->setText(
            host::FromCp1252(std::string_view(static_cast<const char*>(plain->data), MemHandleSize(plain))));
        data->setData(kTextFormat, Marker(kMarkerText, QCoreApplication::applicationPid()));
        Place(data);
        ownData_ = OwnText;
        shownFormat_ = FormatText;
    }
    MemHandleFree(&plain);
    Repaint();
    return 0;
}

// Replaces the private text with the clipboard's, converted to code page 1252, and also hands the
// bytes to the caller. The old records are dropped only after the memory was obtained, so a
// failure leaves them whole.
bool CClipboardWnd::ImportClipboardText(std::string* bytes) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return false;
    *bytes = host::ToCp1252(data->text());
    MemHandle text = MemHandleNew(uint32_t(bytes->size()));
    if (!text)
        return false;
    MemMove(bytes->data(), text->data, int32_t(bytes->size()));
    text_->DeleteAll();
    frames_.clear();
    text_->ImportText(text, true);
    MemHandleFree(&text);
    foreignFormat_ = FormatText;
    return true;
}

int32_t CClipboardWnd::PasteText(CLabelsDoc* document) {
    // 0 when pasted, 1 when this tool or clipboard content has nothing to paste.
    if (!QGuiApplication::clipboard()->mimeData())
        return 1;
    OwnData own = OwnNone;
    const Format format = PasteFormat(&own);
    // With the pointer tool only foreign text is pasted, as a new frame; own text returns 1.
    if (document->currentTool == 0)
        return format == FormatText && own == OwnNone ? PasteTextBox(document) : 1;
    auto* tool = dynamic_cast<CTextTool*>(document->Tool(document->currentTool));
    if (!tool || document->currentTool != kTextToolId)
        return 1;
    // Foreign text is first loaded into text_, where own text already is, before the text tool
    // pastes.
    if (own != OwnText) {
        std::string bytes;
        if (format != FormatText || !ImportClipboardText(&bytes))
            return 1;
    } else if (document->Serial() != fontsOf_) {
        // The copied text now names its fonts by this document's ids.
        text_->MapRunFonts([&](int16_t id) { return FontIdIn(document, id); });
        text_->UnloadAll(0);
        // The table must follow the ids just rewritten. If id 3 became 7, the next paste would
        // otherwise look up 7 in the old document's table and get a different font.
        KeepFontsOf(document);
    }
    tool->PasteClipboardText();
    document->CurrPage()->RedrawPage(PageRedraw::kMarks);
    return 0;
}

void CClipboardWnd::ToggleShown() {
    if (isVisible()) {
        hide();
    } else {
        showNormal();
        raise();
        activateWindow();
    }
}

// Recomputes all three state fields from the clipboard alone, so it can be called at any time.
void CClipboardWnd::Refresh() {
    ownData_ = OwnNone;
    foreignFormat_ = FormatNone;
    shownFormat_ = FormatNone;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || data->formats().isEmpty())
        return;
    // A drawing shows before the picture other programs put beside it.
    shownFormat_ = data->hasText()     ? FormatText
                   : HasMetafile(data) ? FormatEmf
                   : data->hasImage()  ? FormatDib
                                       : FormatOther;
    OwnData own = OwnNone;
    const Format format = PasteFormat(&own);
    ownData_ = own;
    if (own == OwnNone)
        foreignFormat_ = format;
}

// Draws at once, where update() would wait for the event loop.
void CClipboardWnd::Repaint() { repaint(); }

void CClipboardWnd::OnApplicationActive() {
    if (QWidget* main = host::MainFrame(); main && !main->isActiveWindow())
        main->raise();
    Refresh();
}

// Closing only hides the window, since the copied records live in it and must remain available for
// pasting.
void CClipboardWnd::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

void CClipboardWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Read afresh at each paint, while shownFormat_ dates from the last refresh or copy; the data
    // may have gone in between, hence the null tests.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    switch (shownFormat_) {
    case FormatNone: p.drawText(rect(), Qt::AlignCenter, QStringLiteral("The clipboard is empty.")); break;
    case FormatText:
        if (data)
            p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, data->text());
        break;
    case FormatDib:
        if (data) {
            const QImage image = qvariant_cast<QImage>(data->imageData());
            p.drawImage(0, 0, image);
        }
        break;
    case FormatEmf:
        if (std::unique_ptr<host::EnhMetafile> metafile = Metafile(data)) {
            // The metafile is stretched to the window's size on the window's background colour.
            // The inner scope ends the draw context before the image is painted.
            QImage played(size(), QImage::Format_RGB32);
            played.fill(palette().color(QPalette::Base));
            bool drawn = false;
            {
                host::DrawContext dc(played);
                drawn = host::PlayEnhMetafile(dc, *metafile, Rect{0, 0, width(), height()});
            }
            if (drawn) {
                p.drawImage(0, 0, played);
                break;
            }
        }
        // A metafile that cannot be read or played ends in the same message as an unknown format.
        [[fallthrough]];
    default: p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Unable to display format.")); break;
    }
}

int32_t CreateClipboardWindow(const PathRecord& programPath) {
    gSwapFile = std::make_unique<CSwapFile>();
    PathRecord folder = programPath;
    // Blanking name and extension leaves only the program's folder, where the swap file is to be
    // created.
    folder.name[0] = '\0';
    folder.extension[0] = '\0';
    // Without a swap file no window is made, so both accessors below return null.
    if (gSwapFile->Create(folder) != 0) {
        gSwapFile.reset();
        return 1;
    }
    gWindow = new CClipboardWnd(gSwapFile.get(), host::MainFrame());
    gWindow->Refresh();
    // A marker left by a run that is gone points at data that is gone too;
    // another copy still running keeps its own, and its picture or text
    // pastes here as any other program's.
    if (gWindow->HoldsStaleMarker())
        QGuiApplication::clipboard()->clear();
    return 0;
}

void DestroyClipboardWindow() {
    // The window goes first, because its destructor still deletes text kept through the swap file.
    // Deleting a null pointer does nothing, so calling this without a window is allowed.
    delete gWindow.data();
    gWindow = nullptr;
    gSwapFile.reset();
}

CClipboardWnd* TheClipboardWnd() { return gWindow; }

// Null before the window is created, after it is destroyed and when creation failed.
CSwapFile* AppSwapFile() { return gSwapFile.get(); }
