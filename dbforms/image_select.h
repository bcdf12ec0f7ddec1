#pragma once
// The picture editor of the record's picture: the picture shown in a crop
// window with a red frame of the form window's size, zoomed by a slider
// (percent) and panned by dragging; Crop keeps what lies inside the frame.
#include "editor/command_ids.h"
#include "host/imaging.h"
#include "host/surface_widget.h"
#include "platform/mem_handle.h"
#include "platform/metafiles.h"
#include "platform/path_record.h"
#include "platform/picture_kind.h"

#include <QDialog>
#include <cstdint>

class CImageSelect;
class QMenu;
class QPushButton;
class QSlider;

// What the editor shows and works on, shared with its crop window.
struct ImageSelectState {
    PictureKind kind = 0;
    host::ImageBitmap bitmap;
    EnhMetafileHandle metafile;
    Rect crop{0, 0, 123, 123};
    Point pan;
    float scale = 1.0f;
};

// How the slider and the scale open for a picture of the given size in a
// crop frame: the picture fitted into the frame.
struct ZoomFit {
    int32_t minimum = 10;
    int32_t maximum = 400;
    int32_t position = 100;
    float scale = 1.0f;
};
ZoomFit FitZoom(int32_t pictureWidth, int32_t pictureHeight, const Rect& crop);
// A drag moves the picture by this many pixels per pixel of mouse travel.
float PanFactor(float scale);
// A metafile's size as the editor shows it: its natural size, both sides
// divided by 10 while either exceeds 1000.
void EditorMetafileSize(const host::EnhMetafile& metafile, int32_t* width, int32_t* height);

class CImageCrop : public host::SurfaceWidget {
    Q_OBJECT
public:
    static constexpr int kId = 1633;
    CImageCrop(CImageSelect* dialog, ImageSelectState* state, QWidget* parent);

    // The picture's rectangle in the window for the present pan and scale;
    // empty when nothing is shown.
    Rect ShownPictureRect() const;
    // The crop frame centred in the window.
    Rect CropFrame() const;
    void RepaintNow();

protected:
    void drawSurface(host::DrawContext& dc, const host::Region& dirty) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    CImageSelect* dialog_;
    ImageSelectState* state_;
    QPoint last_;
    bool dragging_ = false;
};

class CImageSelect : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSliderId = 1632;
    static constexpr int kChooseId = 1463;
    static constexpr int kCropId = 1634;
    static constexpr int kClearId = 1635;
    static constexpr int kChooseImage = cmd::SelectImage;
    static constexpr int kCropImage = cmd::CropImage;
    static constexpr int kCut = cmd::Cut;
    static constexpr int kCopy = cmd::Copy;
    static constexpr int kPaste = cmd::Paste;
    static constexpr int kClear = cmd::Clear;

    explicit CImageSelect(QWidget* parent = nullptr);
    ~CImageSelect() override;

    // Normalised and moved to 0, 0.
    void SetCropRect(const Rect& rect);
    // A private copy of the picture.
    void SetPicture(MemHandle picture, PictureKind kind);
    // A new copy of the picture (null when none) and its kind.
    MemHandle GetPicture(PictureKind* kind) const;
    int DoModal();
    // What opening does: decodes and fits the picture, enables the buttons.
    void Initialise();

    // The slider's new position, as a scroll of it reports it.
    void SetZoom(int32_t position);
    void Crop();
    void Choose();
    void ClearButton();
    bool Copy();
    void Cut();
    void Paste();
    void ClearCommand();
    // Replaces the picture with the file's, when it reads.
    void LoadFile(const PathRecord& path);

    bool OnCommand(int id);
    bool IsCommandEnabled(int id) const;
    // The right-click menu (569), its items updated for now.
    QMenu* ContextMenu();

    const ImageSelectState& State() const { return state_; }
    MemHandle Picture() const { return picture_; }
    const Rect& PictureRect() const { return pictureRect_; }
    const Point& CentreOffset() const { return centre_; }
    int32_t SliderMinimum() const { return sliderMin_; }
    int32_t SliderMaximum() const { return sliderMax_; }
    int32_t SliderPosition() const { return sliderPos_; }
    void SetPan(const Point& pan);
    CImageCrop* CropWindow() const { return crop_; }
    QSlider* Slider() const { return slider_; }
    QPushButton* Button(int id) const;

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    friend class CImageCrop;
    void Decode();
    void UpdateButtons();
    void ReplacePicture(MemHandle picture, PictureKind kind);

    CImageCrop* crop_ = nullptr;
    QSlider* slider_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* choose_ = nullptr;
    QPushButton* cropButton_ = nullptr;
    QPushButton* clear_ = nullptr;
    QMenu* menu_ = nullptr;
    bool ready_ = false;
    MemHandle picture_ = nullptr;
    ImageSelectState state_;
    Point centre_;
    Rect pictureRect_;
    int32_t sliderPos_ = 100;
    int32_t sliderMin_ = 10;
    int32_t sliderMax_ = 400;
};
