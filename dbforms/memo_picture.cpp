/*
 * Draws, holds and edits a single picture kept as a memory handle plus a kind. The free functions
 * decode those bytes for painting and for the clipboard, and the window classes call them and own
 * the handle. Drop, paste and the editor each produce a new handle, store it with SetPicture as
 * modified, then call NotifyParent so that the form learns of the edit. Keys pass through event,
 * then the derived keyPressEvent, then the base one, which hands form navigation to the owner.
 * Menu entries go through OnCommand to the same methods as the keys, except that Delete clears
 * directly.
 */
#include "dbforms/memo_picture.h"

#include "dbforms/db_document.h"
#include "dbforms/image_select.h"
#include "dbforms/memo_form_keys.h"
#include "host/imaging.h"
#include "host/ui_sink.h"
#include "platform/imaging_bitmaps.h"
#include "platform/metafiles.h"
#include "platform/picture_files.h"
#include "platform/rect_utils.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

constexpr ColorRef kFocusFrame = MakeColorRef(0, 0, 255);

ColorRef ColorOf(const QColor& c) {
    return MakeColorRef(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

// A one-pixel edge: dark along the top and left, light along the bottom and right.
void DrawSunkenEdge(host::DrawContext& dc, const Rect& r, const QColor& dark, const QColor& light) {
    // Right and bottom are exclusive. For a rectangle 0,0,10,10 the dark strips cover pixels 0 to
    // 8 of the top row and left column, while the light ones run the full bottom row and right
    // column, so the top right and bottom left corners are light.
    const host::Brush top = host::Brush::solid(ColorOf(dark));
    const host::Brush bottom = host::Brush::solid(ColorOf(light));
    dc.fillRect(Rect{r.left, r.top, r.right - 1, r.top + 1}, top);
    dc.fillRect(Rect{r.left, r.top, r.left + 1, r.bottom - 1}, top);
    dc.fillRect(Rect{r.left, r.bottom - 1, r.right, r.bottom}, bottom);
    dc.fillRect(Rect{r.right - 1, r.top, r.right, r.bottom}, bottom);
}

bool PaintFitted(host::DrawContext& dc, const host::ImageBitmap& bitmap, const Rect& area) {
    // A bitmap with no pixels is refused before its sides are used for fitting.
    if (!bitmap.hasImage() || bitmap.width() <= 0 || bitmap.height() <= 0)
        return false;
    Rect place;
    FitSizeInRect(area, bitmap.width(), bitmap.height(), &place);
    return host::PaintBitmap(dc, bitmap, nullptr, place, area, host::blit::Copy);
}

}  // namespace

bool DrawPictureData(host::DrawContext& dc, MemHandle data, PictureKind kind, const Rect& area) {
    // An empty handle counts as no picture, so the decoders below get at least one byte.
    if (!data || MemHandleSize(data) == 0)
        return false;
    switch (kind) {
    case kPictureWmf: {
        // The metafile is unpacked here only to check and measure it; the drawing below works from
        // the original bits again. These helpers report success as 0.
        EnhMetafileHandle metafile;
        if (BitsToEmf(&metafile, data) != 0)
            return false;
        int32_t w = 0, h = 0;
        GetEmfNaturalSize(*metafile, &w, &h, 0);
        // A metafile with an empty or inverted frame has nothing to show.
        if (w <= 0 || h <= 0)
            return false;
        return DrawEmfBits(dc, data, area, true) == 0;
    }
    case kPictureJpeg: {
        host::Ui().setWaitCursor(true);
        host::ImageBitmap bitmap;
        // Painting is tried only after a successful decode. There is no return between the two
        // cursor calls, so a failed decode still puts the normal cursor back.
        const bool drawn = LoadLeadBitmapFromBits(data, &bitmap) == 0 && PaintFitted(dc, bitmap, area);
        host::Ui().setWaitCursor(false);
        return drawn;
    }
    case kPictureDib:
    // Both kinds hold a packed DIB, so they share one path, and the size goes along with the bytes
    // as the limit of the data.
    case kPicturePict: {
        host::Ui().setWaitCursor(true);
        host::ImageBitmap bitmap;
        const bool drawn = host::BitmapFromPackedDib(&bitmap, static_cast<const uint8_t*>(data->data),
                                                     MemHandleSize(data)) &&
                           PaintFitted(dc, bitmap, area);
        host::Ui().setWaitCursor(false);
        return drawn;
    }
    default: return false;
    }
}

bool CopyPictureData(MemHandle data) {
    if (!data)
        return false;
    host::ImageBitmap bitmap;
    // The kind is not a parameter, so whether the data can be copied rests on this decode alone.
    // Cut depends on a false result here to keep the picture.
    if (LoadLeadBitmapFromBits(data, &bitmap) != 0)
        return false;
    return host::CopyBitmap(bitmap);
}

// The kind is set to 0 first, so a caller sees no stale kind when null comes back; the pointer
// itself must not be null. The caller becomes the owner of the returned handle.
MemHandle PastePictureData(PictureKind* kind) {
    *kind = 0;
    if (!host::ClipboardHasBitmap())
        return nullptr;
    host::ImageBitmap bitmap;
    if (!host::PasteBitmap(&bitmap))
        return nullptr;
    return LeadBitmapToJpegBits(bitmap, kind);
}

// ---- CMemoWnd

CMemoWnd::CMemoWnd(CDBDocument* owner, int controlId, QWidget* parent)
    : host::SurfaceWidget(parent), owner_(owner), controlId_(controlId) {
    setObjectName(QString::number(controlId));
    // Strong focus lets both Tab and a click bring the focus here, which the key handlers need.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
}

CMemoWnd::~CMemoWnd() { MemHandleFree(&picture_); }

void CMemoWnd::SetPicture(MemHandle handle, PictureKind kind, bool modified) {
    // Setting the handle already held must not free it, since the same pointer is stored again
    // just below. A different handle replaces the old one, which is freed here, so callers must
    // not keep using it.
    if (handle != picture_)
        MemHandleFree(&picture_);
    picture_ = handle;
    kind_ = kind;
    modified_ = modified;
    RepaintNow();
}

MemHandle CMemoWnd::GetPicture(PictureKind* kind) const {
    if (kind)
        *kind = kind_;
    return picture_;
}

void CMemoWnd::ClearPicture() {
    // The kind keeps its last value here; HasPicture, not Kind, tells whether there is a picture.
    MemHandleFree(&picture_);
    modified_ = true;
    RepaintNow();
}

// SetPicture does not call this itself, so a picture can be put in without being reported as an
// edit. Code acting for the user calls it afterwards, when the new handle is already in place.
void CMemoWnd::NotifyParent() {
    if (owner_)
        owner_->OnFieldEdited(controlId_);
}

void CMemoWnd::RepaintNow() {
    // The whole area is marked first, so that the immediate update has something to paint.
    invalidateAll();
    updateNow();
}

// Qt moves the focus on Tab before a key handler sees it; the form wants it.
bool CMemoWnd::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress && formNavigation_) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Qt reports Shift+Tab as Backtab. With Ctrl or Alt held the key is left to Qt's own
        // handling. Returning true keeps the base class from moving the focus a second time.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return host::SurfaceWidget::event(e);
}

void CMemoWnd::keyPressEvent(QKeyEvent* e) {
    if (!formNavigation_) {
        host::SurfaceWidget::keyPressEvent(e);
        return;
    }
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    // Tab takes the form's entry order, as from any field.
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
        // Either sign of a backward move is enough: Tab gives true, Backtab or Tab with Shift
        // gives false. Without an owner the move follows Qt's own focus chain.
        const bool forward = !(shift || e->key() == Qt::Key_Backtab);
        if (owner_)
            owner_->OnFieldTab(forward, controlId_);
        else
            focusNextPrevChild(forward);
        return;
    }
    const int key = FormNavigationKey(e);
    const bool bracket = key == '[' || key == ']' || key == '{' || key == '}';
    // A result of 0 means the key is not one of the form's. Brackets and braces count only with
    // Ctrl, so a plain '[' goes on to the base class while Ctrl+'[' reaches the form.
    if (key != 0 && (!bracket || ctrl)) {
        SendFormKey(owner_, key, shift);
        return;
    }
    host::SurfaceWidget::keyPressEvent(e);
    if (e->key() == Qt::Key_Delete)
        NotifyParent();
}

void CMemoWnd::dragEnterEvent(QDragEnterEvent* e) {
    // The path is discarded while the drag is under way; dropEvent obtains it again for loading.
    PathRecord path;
    AcceptFileDrop(e, &path);
}

void CMemoWnd::dragMoveEvent(QDragMoveEvent* e) {
    PathRecord path;
    AcceptFileDrop(e, &path);
}

void CMemoWnd::dropEvent(QDropEvent* e) {
    PathRecord path;
    if (AcceptFileDrop(e, &path))
        LoadDroppedFile(path);
}

// ---- CMemoPict

CMemoPict::CMemoPict(CDBDocument* owner, int controlId, QWidget* parent)
    : CMemoWnd(owner, controlId, parent) {}

void CMemoPict::LoadDroppedFile(const PathRecord& path) {
    PictureKind kind = 0;
    MemHandle picture = ReadPictureFile(path, &kind);
    // A file that gives no picture leaves the old one and its modified flag as they were.
    if (!picture)
        return;
    SetPicture(picture, kind, true);
    NotifyParent();
}

void CMemoPict::EditPicture() {
    CImageSelect editor(this);
    // The crop rectangle is this window's present size, with its origin at 0,0.
    editor.SetCropRect(Rect{0, 0, width(), height()});
    PictureKind kind = 0;
    MemHandle held = GetPicture(&kind);
    editor.SetPicture(held, kind);
    if (editor.DoModal() != QDialog::Accepted)
        return;
    PictureKind chosenKind = 0;
    MemHandle chosen = editor.GetPicture(&chosenKind);
    // Cancelling, or accepting without a picture, changes nothing and reports no edit.
    if (!chosen)
        return;
    SetPicture(chosen, chosenKind, true);
    NotifyParent();
}

bool CMemoPict::Copy() { return CopyPictureData(GetPicture(nullptr)); }

void CMemoPict::Cut() {
    // Only a picture that reached the clipboard leaves the record.
    if (Copy() && HasPicture()) {
        SetPicture(nullptr, 0, true);
        NotifyParent();
    }
}

void CMemoPict::Paste() {
    PictureKind kind = 0;
    MemHandle picture = PastePictureData(&kind);
    if (!picture)
        return;
    SetPicture(picture, kind, true);
    NotifyParent();
}

void CMemoPict::Clear() {
    // The form learns of it too, or the next commit would keep the picture.
    if (HasPicture()) {
        SetPicture(nullptr, 0, true);
        NotifyParent();
    }
}

// True means the id belongs to this window, even when the action did nothing, such as a paste
// without a bitmap on the clipboard.
bool CMemoPict::OnCommand(int id) {
    switch (id) {
    case kSelectImage:
    case kImportGraphics: EditPicture(); return true;
    case kCopy: Copy(); return true;
    case kCut: Cut(); return true;
    case kPaste: Paste(); return true;
    case kClear: Clear(); return true;
    default: return false;
    }
}

bool CMemoPict::OnUpdateCommand(int id, host::CommandState& state) {
    switch (id) {
    case kSelectImage:
    case kImportGraphics: state.Enable(true); return true;
    case kCopy:
    case kCut:
    case kClear: state.Enable(HasPicture()); return true;
    case kPaste: state.Enable(host::ClipboardHasBitmap()); return true;
    default: return false;
    }
}

QMenu* CMemoPict::ContextMenu() {
    // The menu is built on first use and kept; as a child of this window it is destroyed with it.
    // Only the enabled states are worked out anew on each call.
    if (!menu_) {
        menu_ = new QMenu(QStringLiteral("Select Image"), this);
        // Qt shows the text after the tab in the shortcut column without registering a shortcut;
        // the keys themselves are handled in keyPressEvent.
        const struct {
            int id;
            const char* text;
        } items[] = {
            {kSelectImage, "Select Image...\tEnter"},
            {kCut, "Cut\tCtrl+X"},
            {kCopy, "Copy\tCtrl+C"},
            {kPaste, "Paste\tCtrl+V"},
            {kClear, "Clear\tDelete"},
        };
        for (const auto& item : items) {
            QAction* action = menu_->addAction(QString::fromLatin1(item.text));
            host::SetCommandId(action, item.id);
            // The lambda takes a copy of the id because the item table is gone by the time an
            // entry is chosen.
            const int id = item.id;
            connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        }
    }
    for (QAction* action : menu_->actions()) {
        host::CommandState state;
        OnUpdateCommand(host::CommandId(action), state);
        action->setEnabled(state.enabled);
    }
    return menu_;
}

void CMemoPict::drawSurface(host::DrawContext& dc, const host::Region&) {
    const Rect client{0, 0, width(), height()};
    // The parent's palette makes the background match the form around the field.
    const QPalette& colors = parentWidget() ? parentWidget()->palette() : palette();
    dc.fillRect(client, host::Brush::solid(ColorOf(colors.color(QPalette::Window))));
    // The field's sunken border in the 2-pixel margin around the picture,
    // so that an empty field can be seen and clicked.
    DrawSunkenEdge(dc, client, colors.color(QPalette::Dark), colors.color(QPalette::Light));
    Rect inner = client;
    ShrinkRect(&inner, 1, 1);
    DrawSunkenEdge(dc, inner, colors.color(QPalette::Shadow), colors.color(QPalette::Midlight));
    PictureKind kind = 0;
    if (MemHandle picture = GetPicture(&kind)) {
        Rect area = client;
        ShrinkRect(&area, 2, 2);
        // The clip keeps the picture off the border. It must be undone before the focus frame is
        // drawn, because that frame lies outside the clipped area. In a 100 by 80 window the
        // picture gets 2,2 to 98,78.
        const int32_t level = dc.save();
        dc.intersectClipRect(area);
        // The result is not needed: data that cannot be drawn leaves the bordered, empty field.
        DrawPictureData(dc, picture, kind, area);
        dc.restore(level);
    }
    if (hasFocus())
        dc.frameRect(client, host::Brush::solid(kFocusFrame));
}

bool CMemoPict::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // The window's own keys come before the menus' shortcuts.
        auto* key = static_cast<QKeyEvent*>(e);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        const int k = key->key();
        if ((ctrl && (k == Qt::Key_X || k == Qt::Key_C || k == Qt::Key_V)) || k == Qt::Key_Delete ||
            k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press,
            // which then reaches keyPressEvent, instead of triggering a shortcut.
            e->accept();
            return true;
        }
    }
    return CMemoWnd::event(e);
}

// No case returns, so a key handled here also goes on to the base handler, where form navigation
// may take it. The letters act only with Ctrl.
void CMemoPict::keyPressEvent(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: EditPicture(); break;
    case Qt::Key_Delete:
        SetPicture(nullptr, 0, true);
        NotifyParent();
        break;
    case Qt::Key_X:
        if (ctrl && HasPicture())
            Cut();
        break;
    case Qt::Key_C:
        if (ctrl)
            Copy();
        break;
    case Qt::Key_V:
        if (ctrl)
            Paste();
        break;
    default: break;
    }
    CMemoWnd::keyPressEvent(e);
}

void CMemoPict::focusInEvent(QFocusEvent* e) {
    CMemoWnd::focusInEvent(e);
    // The blue frame depends on hasFocus, so gaining the focus needs a repaint, as losing it does
    // below.
    RepaintNow();
}

void CMemoPict::focusOutEvent(QFocusEvent* e) {
    CMemoWnd::focusOutEvent(e);
    RepaintNow();
}

void CMemoPict::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    if (e->button() == Qt::RightButton) {
        // The popup call returns at once; the chosen entry arrives later through its triggered
        // signal, so the menu must outlive this handler.
        ContextMenu()->popup(e->globalPosition().toPoint());
        return;
    }
    CMemoWnd::mousePressEvent(e);
}

void CMemoPict::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        EditPicture();
}
