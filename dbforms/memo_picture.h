#pragma once
// The record's picture on the form: a window holding the picture data with
// its kind, drawn fitted into its area, framed in blue while it has the
// focus, taking pictures by drop, clipboard, its menu and the picture
// editor.
#include "editor/command_ids.h"
#include "host/command_target.h"
#include "host/draw_context.h"
#include "host/surface_widget.h"
#include "platform/mem_handle.h"
#include "platform/path_record.h"
#include "platform/picture_kind.h"

#include <cstdint>

class CDBDocument;
class QMenu;

// Draws picture data fitted into the area: 'WMF ' metafile bits, a 'JPEG'
// file image (decoded by its content) or a 'DIB '/'PICT' packed DIB. False,
// with nothing drawn, for data that does not decode.
bool DrawPictureData(host::DrawContext& dc, MemHandle data, PictureKind kind, const Rect& area);
// The data as a bitmap on the clipboard; false when it does not decode as a
// raster picture (metafiles do not).
bool CopyPictureData(MemHandle data);
// The clipboard's picture as a new JPEG file image, or null.
MemHandle PastePictureData(PictureKind* kind);

class CMemoWnd : public host::SurfaceWidget {
    Q_OBJECT
public:
    CMemoWnd(CDBDocument* owner, int controlId, QWidget* parent = nullptr);
    ~CMemoWnd() override;

    // Takes the handle (null allowed); repaints at once.
    void SetPicture(MemHandle handle, PictureKind kind, bool modified);
    // The held handle, not a copy.
    MemHandle GetPicture(PictureKind* kind) const;
    void ClearPicture();
    bool IsModified() const { return modified_; }
    bool HasPicture() const { return picture_ != nullptr; }
    PictureKind Kind() const { return kind_; }
    int ControlId() const { return controlId_; }
    void SetFormNavigation(bool on) { formNavigation_ = on; }

    virtual void LoadDroppedFile(const PathRecord&) {}

protected:
    // "Changed" to the form.
    void NotifyParent();
    void RepaintNow();
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

    CDBDocument* owner_;

private:
    PictureKind kind_ = 0;
    bool modified_ = false;
    MemHandle picture_ = nullptr;
    bool formNavigation_ = true;
    int controlId_;
};

class CMemoPict : public CMemoWnd, public host::CommandTarget {
    Q_OBJECT
public:
    static constexpr int kSelectImage = cmd::SelectImage;
    static constexpr int kImportGraphics = cmd::ImportGraphics;
    static constexpr int kCut = cmd::Cut;
    static constexpr int kCopy = cmd::Copy;
    static constexpr int kPaste = cmd::Paste;
    static constexpr int kClear = cmd::Clear;

    CMemoPict(CDBDocument* owner, int controlId, QWidget* parent = nullptr);

    void LoadDroppedFile(const PathRecord& path) override;
    void EditPicture();
    // Copy: true when the picture reached the clipboard.
    bool Copy();
    void Cut();
    void Paste();
    void Clear();

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, host::CommandState& state) override;

    // The menu of a right click (568), its items updated for now.
    QMenu* ContextMenu();

protected:
    void drawSurface(host::DrawContext& dc, const host::Region& dirty) override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QMenu* menu_ = nullptr;
};
