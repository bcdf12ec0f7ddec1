/*
 * Edits one picture against a crop frame. The dialog owns the encoded picture in picture_; Decode
 * turns it into a bitmap or metafile in state_, fits the zoom to the frame and resets the pan, and
 * the crop window draws from that same state through a pointer. Files, pastes and the result of a
 * crop all enter through ReplacePicture, which decodes at once. SetPicture only stores a copy, so
 * the crop rectangle and picture are set first and Initialise, which DoModal calls, decodes them.
 */
#include "dbforms/image_select.h"

#include "dbforms/memo_form_keys.h"
#include "dbforms/memo_picture.h"
#include "dialogs/image_browser.h"
#include "dialogs/modal_dialog.h"
#include "host/emf_player.h"
#include "platform/imaging_bitmaps.h"
#include "platform/picture_files.h"
#include "platform/rect_utils.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Control ids.
constexpr int kImageSelectDialogId = 559;

constexpr ColorRef kCropFrame = MakeColorRef(255, 0, 0);
constexpr ColorRef kNearWhite = MakeColorRef(254, 254, 254);
constexpr int kCropMargin = 24;

ColorRef DialogBackground(const QWidget* w) {
    const QColor c = w->palette().color(QPalette::Window);
    return MakeColorRef(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

// The move cursor of a drag: four arrows from the centre.
QCursor PanCursor() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QPointF c(16, 16);
    for (int turn = 0; turn < 4; ++turn) {
        // Qt applies the later call to the points first, so the arrow turns about its own origin
        // and is then moved to the centre.
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(90 * turn);
        QPolygonF arrow({{-2, 0}, {-2, -9}, {-5, -9}, {0, -15}, {5, -9}, {2, -9}, {2, 0}});
        path.addPolygon(t.map(arrow));
    }
    // The white outline goes down before the black fill, so the cursor stays visible on dark and
    // light pictures.
    p.setPen(QPen(Qt::white, 2));
    p.drawPath(path);
    p.fillPath(path, Qt::black);
    p.end();
    return QCursor(pixmap, 16, 16);
}

// The picture rectangle placed in a w x h area with the pan offset, then
// scaled about the area's centre.
Rect PlacedPicture(int32_t pw, int32_t ph, const Rect& area, const Point& pan, float scale) {
    // The pan is added before scaling, so it counts in unscaled picture pixels: a pan of 10 at
    // scale 2 shifts the picture 20 pixels on screen.
    const int32_t x = area.left + pan.x + (area.width() - pw) / 2;
    const int32_t y = area.top + pan.y + (area.height() - ph) / 2;
    Rect scaled;
    ScaleRectAboutCenter(Rect{x, y, x + pw, y + ph}, 0, 0, scale, area, &scaled);
    return scaled;
}

}  // namespace

// The side with the larger picture to crop ratio decides, so the whole picture fits. A 400 x 200
// picture in a 100 x 100 crop has ratios 4 and 2, so width decides: scale 0.25, position 25, range
// 25 to 400. A 50 x 50 picture there opens at scale 2, position 200, range 100 to 600.
ZoomFit FitZoom(int32_t pictureWidth, int32_t pictureHeight, const Rect& crop) {
    const int32_t cw = crop.width();
    const int32_t ch = crop.height();
    const bool byWidth = cw != 0 && ch != 0 ? double(pictureWidth) / cw >= double(pictureHeight) / ch : true;
    const int32_t c = byWidth ? cw : ch;
    int32_t p = byWidth ? pictureWidth : pictureHeight;
    // An empty picture borrows the crop's side, which gives scale 1. If that is 0 too, the
    // defaults of ZoomFit are returned and the divisions below are never reached.
    if (p == 0)
        p = c;
    ZoomFit fit;
    if (p == 0)
        return fit;
    fit.minimum = p >= c ? int32_t(100.0 * c / p) : 100;
    fit.maximum = c >= p ? int32_t(float(c) / float(p) * 3.0f * 100.0f) : 400;
    fit.scale = float(c) / float(p);
    // An empty crop with a real picture would give scale 0; it opens at 100 percent instead.
    if (fit.scale == 0.0f)
        fit.scale = 1.0f;
    fit.position = int32_t(fit.scale * 100.0f);
    return fit;
}

float PanFactor(float scale) { return scale == 0.0f ? 1.0f : std::max(1.0f / scale, 0.25f); }

void EditorMetafileSize(const host::EnhMetafile& metafile, int32_t* width, int32_t* height) {
    GetEmfNaturalSize(metafile, width, height, 0);
    // Both sides shrink together to keep the proportions: 12000 x 3000 becomes 1200 x 300, then
    // 120 x 30. Integer division can take a thin side to 0, and the callers here treat such a size
    // as nothing to show.
    while (*width > 1000 || *height > 1000) {
        *width /= 10;
        *height /= 10;
    }
}

// ---- CImageCrop

CImageCrop::CImageCrop(CImageSelect* dialog, ImageSelectState* state, QWidget* parent)
    : host::SurfaceWidget(parent), dialog_(dialog), state_(state) {
    setObjectName(QString::number(kId));
    setAcceptDrops(false);  // drops reach the dialog
}

// The kind decides whether anything is shown. ClearCommand leaves the decoded picture in the state
// and only sets the kind to 0, which makes this rectangle empty.
Rect CImageCrop::ShownPictureRect() const {
    const Rect client{0, 0, width(), height()};
    if (state_->kind == kPictureWmf && state_->metafile) {
        int32_t w = 0, h = 0;
        EditorMetafileSize(*state_->metafile, &w, &h);
        if (w <= 0 || h <= 0)
            return {};
        return PlacedPicture(w, h, client, state_->pan, state_->scale);
    }
    if (state_->kind == kPictureJpeg && state_->bitmap.hasImage())
        return PlacedPicture(state_->bitmap.width(), state_->bitmap.height(), client, state_->pan,
                             state_->scale);
    return {};
}

// Frame and picture are both centred in the window, so they share a centre at zero pan. Crop
// relies on this when it places the picture in the crop rectangle instead of the window.
Rect CImageCrop::CropFrame() const {
    Rect frame = state_->crop;
    MoveRect(&frame, (width() - frame.width()) / 2, (height() - frame.height()) / 2);
    return frame;
}

void CImageCrop::RepaintNow() {
    invalidateAll();
    updateNow();
}

void CImageCrop::drawSurface(host::DrawContext& dc, const host::Region&) {
    const Rect client{0, 0, width(), height()};
    dc.fillRect(client, host::Brush::solid(DialogBackground(dialog_)));
    const Rect shown = ShownPictureRect();
    // A rectangle that is not empty also proves that the metafile or bitmap used below exists. The
    // clip is undone before the frame is drawn, and the frame comes last so that the picture
    // cannot cover it.
    if (!shown.isEmpty()) {
        const int32_t level = dc.save();
        dc.intersectClipRect(client);
        if (state_->kind == kPictureWmf)
            host::PlayEnhMetafile(dc, *state_->metafile, shown);
        else
            host::PaintBitmap(dc, state_->bitmap, nullptr, shown, client, host::blit::Copy);
        dc.restore(level);
    }
    dc.frameRect(CropFrame(), host::Brush::solid(kCropFrame));
}

void CImageCrop::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        // The dialog's menu.
        e->ignore();
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    last_ = e->position().toPoint();
    dragging_ = true;
    setCursor(PanCursor());
}

void CImageCrop::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_)
        return;
    const QPoint now = e->position().toPoint();
    const float k = PanFactor(state_->scale);
    // Each event adds only the step since the previous one, because last_ moves along with the
    // mouse.
    state_->pan.x += int32_t(k * float(now.x() - last_.x()));
    state_->pan.y += int32_t(k * float(now.y() - last_.y()));
    last_ = now;
    RepaintNow();
}

void CImageCrop::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        unsetCursor();
    }
}

// ---- CImageSelect

CImageSelect::CImageSelect(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select image "));
    setObjectName(QString::number(kImageSelectDialogId));
    setAcceptDrops(true);
    crop_ = new CImageCrop(this, &state_, this);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QString::number(kSliderId));
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(10);
    slider_->setRange(sliderMin_, sliderMax_);
    slider_->setValue(sliderPos_);
    // Until Initialise has run, ready_ is false and slider changes do not touch the scale.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (ready_)
            SetZoom(value);
    });
    auto button = [this](const char* text, int id) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::number(id));
        // Without this a focused push button in a dialog would take over Enter from OK.
        b->setAutoDefault(false);
        return b;
    };
    ok_ = button("OK", 1);
    ok_->setDefault(true);
    cancel_ = button("Cancel", 2);
    choose_ = button("Choose...", kChooseId);
    cropButton_ = button("Crop", kCropId);
    clear_ = button("Clear", kClearId);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(choose_, &QPushButton::clicked, this, &CImageSelect::Choose);
    connect(cropButton_, &QPushButton::clicked, this, [this] {
        Crop();
        ok_->setEnabled(true);
        UpdateButtons();
    });
    connect(clear_, &QPushButton::clicked, this, &CImageSelect::ClearButton);

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {ok_, cancel_, choose_, cropButton_, clear_})
        side->addWidget(b);
    side->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(crop_, 1);
    left->addWidget(slider_);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(side);

    const struct {
        QKeySequence keys;
        int command;
    } keys[] = {{QKeySequence(Qt::CTRL | Qt::Key_X), kCut},
                {QKeySequence(Qt::CTRL | Qt::Key_C), kCopy},
                {QKeySequence(Qt::CTRL | Qt::Key_V), kPaste}};
    for (const auto& k : keys) {
        auto* action = new QAction(this);
        action->setShortcut(k.keys);
        // The shortcuts must also work while the slider or a button has the focus. These actions
        // are never disabled, so the handler checks the command's state when it fires.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const int command = k.command;
        connect(action, &QAction::triggered, this, [this, command] {
            if (IsCommandEnabled(command))
                OnCommand(command);
        });
        addAction(action);
    }
    SetCropRect(state_.crop);
}

CImageSelect::~CImageSelect() { MemHandleFree(&picture_); }

void CImageSelect::SetCropRect(const Rect& rect) {
    Rect r = rect;
    OrderRect(&r);
    RectToOrigin(&r);
    state_.crop = r;
    // Leaves a margin of 24 around the frame, but no less than 200 x 150: a 123 x 123 crop asks
    // for 171 each way and gets 200 x 171.
    crop_->setMinimumSize(std::max(200, r.width() + 2 * kCropMargin),
                          std::max(150, r.height() + 2 * kCropMargin));
}

// Stores a copy without decoding it, so the display does not change until Initialise. If the copy
// fails, the editor has no picture and the kind is 0.
void CImageSelect::SetPicture(MemHandle picture, PictureKind kind) {
    MemHandleFree(&picture_);
    if (picture) {
        // MemHandleDuplicate writes the new handle over the one it is given, so a local variable
        // keeps the source handle intact.
        MemHandle copy = picture;
        if (MemHandleDuplicate(&copy) == 0)
            picture_ = copy;
    }
    state_.kind = picture_ ? kind : 0;
    UpdateButtons();
}

// The caller owns the returned copy. If copying fails the result is null although the kind has
// already been written, so test the handle and not the kind.
MemHandle CImageSelect::GetPicture(PictureKind* kind) const {
    if (kind)
        *kind = picture_ ? state_.kind : 0;
    if (!picture_)
        return nullptr;
    MemHandle copy = picture_;
    return MemHandleDuplicate(&copy) == 0 ? copy : nullptr;
}

int CImageSelect::DoModal() {
    Initialise();
    return RunModalDialog(*this);
}

void CImageSelect::Initialise() {
    ready_ = false;
    // The size is settled before Decode, which reads the crop window's size.
    adjustSize();
    Decode();
    ready_ = true;
    UpdateButtons();
}

QPushButton* CImageSelect::Button(int id) const {
    switch (id) {
    case 1: return ok_;
    case 2: return cancel_;
    case kChooseId: return choose_;
    case kCropId: return cropButton_;
    case kClearId: return clear_;
    default: return nullptr;
    }
}

// Rebuilds the decoded picture from picture_ and state_.kind. With no picture it carries on with
// an empty rectangle, so the slider returns to 100 percent. A picture that fails to decode returns
// before the fit, leaving slider, scale and pan as they were.
void CImageSelect::Decode() {
    if (!picture_) {
        state_.bitmap.release();
        state_.metafile.reset();
        state_.kind = 0;
        pictureRect_ = {};
    } else if (state_.kind == kPictureWmf) {
        EnhMetafileHandle metafile;
        if (BitsToEmf(&metafile, picture_) != 0)
            return;
        int32_t w = 0, h = 0;
        EditorMetafileSize(*metafile, &w, &h);
        // A frame that is empty or inverted has no size to fit.
        if (w <= 0 || h <= 0)
            return;
        state_.metafile = std::move(metafile);
        pictureRect_ = Rect{0, 0, w, h};
    } else if (state_.kind == kPictureJpeg) {
        state_.bitmap.release();
        if (LoadLeadBitmapFromBits(picture_, &state_.bitmap) != 0)
            return;
        pictureRect_ = Rect{0, 0, state_.bitmap.width(), state_.bitmap.height()};
    } else {
        return;
    }
    const ZoomFit fit = FitZoom(pictureRect_.width(), pictureRect_.height(), state_.crop);
    sliderMin_ = fit.minimum;
    sliderMax_ = fit.maximum;
    sliderPos_ = fit.position;
    state_.scale = fit.scale;
    {
        // A slider signal here would reach SetZoom and replace the exact scale by whole percents:
        // a 1000 pixel side fitted to 123 has scale 0.123 but position 12, which would become
        // 0.12.
        const QSignalBlocker block(slider_);
        slider_->setRange(sliderMin_, sliderMax_);
        slider_->setValue(sliderPos_);
    }
    const Rect client{0, 0, crop_->width(), crop_->height()};
    // Half the free space around the unscaled picture, negative when the picture is larger: a 500
    // wide window and a 300 wide picture give 100.
    centre_ = Point{(pictureRect_.left + client.right - pictureRect_.right - client.left) / 2,
                    (pictureRect_.top + client.bottom - pictureRect_.bottom - client.top) / 2};
    state_.pan = Point{};
    crop_->RepaintNow();
}

void CImageSelect::UpdateButtons() {
    if (!ready_)
        return;
    const bool any = picture_ != nullptr || state_.metafile != nullptr;
    cropButton_->setEnabled(any);
    clear_->setEnabled(any);
}

void CImageSelect::SetZoom(int32_t position) {
    // FitZoom keeps the minimum at or below 100 and the maximum at or above 300, so the bounds are
    // in the order that clamp requires.
    sliderPos_ = std::clamp(position, sliderMin_, sliderMax_);
    state_.scale = float(sliderPos_) * 0.01f;
    // A call from the slider finds the value already equal. For other callers the slider is moved
    // with its signals blocked, so this method is not entered again.
    if (slider_->value() != sliderPos_) {
        const QSignalBlocker block(slider_);
        slider_->setValue(sliderPos_);
    }
    crop_->RepaintNow();
}

void CImageSelect::SetPan(const Point& pan) {
    state_.pan = pan;
    crop_->RepaintNow();
}

// Takes ownership of the handle, so callers must not free it or pass picture_ itself, which is
// freed first. The kind is set before Decode, which branches on it.
void CImageSelect::ReplacePicture(MemHandle picture, PictureKind kind) {
    MemHandleFree(&picture_);
    picture_ = picture;
    state_.kind = kind;
    Decode();
}

void CImageSelect::Crop() {
    // Exactly 100 percent with no pan leaves the picture untouched, whatever its size.
    if (state_.scale == 1.0f && state_.pan.x == 0 && state_.pan.y == 0)
        return;
    const host::ImageBitmap* source = &state_.bitmap;
    host::ImageBitmap rendered;
    if (state_.kind == kPictureWmf && state_.metafile) {
        // The metafile becomes a raster picture first, on near white.
        rendered.describe(pictureRect_.width() + 1, pictureRect_.height() + 1, 32);
        if (!rendered.allocate())
            return;
        host::ImageDrawing drawing(rendered);
        if (!drawing.context())
            return;
        drawing.context()->fillRect(pictureRect_, host::Brush::solid(kNearWhite));
        host::PlayEnhMetafile(*drawing.context(), *state_.metafile, pictureRect_);
        source = &rendered;
    } else if (state_.kind != kPictureJpeg || !state_.bitmap.hasImage()) {
        return;
    }
    const Rect& crop = state_.crop;
    // Repeats the on-screen placement with the crop rectangle as the area. A 400 x 200 picture at
    // scale 0.25 in a 100 x 100 crop lands at 0, 25 to 100, 75, so the cut below is 101 x 51.
    const Rect placed =
        PlacedPicture(pictureRect_.width(), pictureRect_.height(), crop, state_.pan, state_.scale);
    Rect inside;
    if (!IntersectRects(placed, crop, &inside))
        return;
    host::ImageBitmap cut;
    cut.describe(inside.width() + 1, inside.height() + 1, source->bitsPerPixel());
    if (!cut.allocate())
        return;
    {
        // The inner scope ends the drawing on the cut bitmap before it is encoded.
        host::ImageDrawing drawing(cut);
        host::DrawContext* dc = drawing.context();
        if (!dc)
            return;
        // Moves the kept part to the bitmap's left edge and to row 1: with inside.top at 25 the
        // offset is -24.
        dc->setViewportOrigin(Point{-inside.left, 1 - inside.top});
        dc->fillRect(crop, host::Brush::solid(kNearWhite));
        host::PaintBitmap(*dc, *source, nullptr, placed, crop, host::blit::Copy);
    }
    PictureKind kind = 0;
    MemHandle jpeg = LeadBitmapToJpegBits(cut, &kind);
    if (!jpeg)
        return;
    // The picture is a JPEG from here on, and Decode's JPEG branch does not drop an earlier
    // metafile. Every failure above returns with the old picture in place.
    state_.metafile.reset();
    ReplacePicture(jpeg, kPictureJpeg);
}

void CImageSelect::LoadFile(const PathRecord& path) {
    PictureKind kind = 0;
    MemHandle picture = ReadPictureFile(path, &kind);
    if (picture)
        ReplacePicture(picture, kind);
    UpdateButtons();
}

void CImageSelect::Choose() {
    PathRecord path;
    if (BrowseImageFile(&path))
        LoadFile(path);
    UpdateButtons();
}

// Unlike ClearCommand, this runs Decode, which releases the decoded picture and resets slider,
// scale and pan.
void CImageSelect::ClearButton() {
    MemHandleFree(&picture_);
    state_.kind = 0;
    Decode();
    UpdateButtons();
}

void CImageSelect::ClearCommand() {
    MemHandleFree(&picture_);
    state_.kind = 0;
    crop_->RepaintNow();
    UpdateButtons();
}

bool CImageSelect::Copy() { return CopyPictureData(picture_); }

void CImageSelect::Cut() {
    // The picture is removed only after the copy has succeeded, so a failed copy loses nothing.
    if (Copy() && picture_)
        ClearCommand();
}

void CImageSelect::Paste() {
    PictureKind kind = 0;
    if (MemHandle picture = PastePictureData(&kind))
        ReplacePicture(picture, kind);
    UpdateButtons();
}

// True means that the id belongs to the editor, not that the command changed anything. Enabled
// state is not checked here; the shortcuts check it before calling.
bool CImageSelect::OnCommand(int id) {
    switch (id) {
    case kChooseImage: Choose(); return true;
    case kCropImage: Crop(); return true;
    case kCut: Cut(); return true;
    case kCopy: Copy(); return true;
    case kPaste: Paste(); return true;
    case kClear: ClearCommand(); return true;
    default: return false;
    }
}

bool CImageSelect::IsCommandEnabled(int id) const {
    switch (id) {
    case kChooseImage: return true;
    case kCropImage:
    case kCut:
    case kCopy:
    case kClear: return picture_ != nullptr;
    case kPaste: return host::ClipboardHasBitmap();
    default: return false;
    }
}

QMenu* CImageSelect::ContextMenu() {
    if (!menu_) {
        // Built once and kept as a child of the dialog. The key names after the tabs are display
        // text; the working Ctrl shortcuts are the actions added in the constructor.
        menu_ = new QMenu(QStringLiteral("Select Image"), this);
        const struct {
            int id;
            const char* text;
        } items[] = {
            {kChooseImage, "Choose Image..."}, {kCropImage, "Crop Image"}, {kCut, "Cut\tCtrl+X"},
            {kCopy, "Copy\tCtrl+C"},           {kPaste, "Paste\tCtrl+V"},  {kClear, "Clear\tDelete"},
        };
        for (const auto& item : items) {
            QAction* action = menu_->addAction(QString::fromLatin1(item.text));
            action->setData(item.id);
            const int id = item.id;
            connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        }
    }
    // The picture and the clipboard may have changed since the last opening, so each item is
    // checked again by the id stored in its data.
    for (QAction* action : menu_->actions())
        action->setEnabled(IsCommandEnabled(action->data().toInt()));
    return menu_;
}

void CImageSelect::contextMenuEvent(QContextMenuEvent* e) { ContextMenu()->popup(e->globalPos()); }

void CImageSelect::dragEnterEvent(QDragEnterEvent* e) {
    PathRecord path;
    // Accepts on the path alone; whether the file holds a readable picture is found out in
    // LoadFile after the drop.
    if (DroppedPath(e->mimeData(), &path))
        e->acceptProposedAction();
}

void CImageSelect::dropEvent(QDropEvent* e) {
    PathRecord path;
    if (!DroppedPath(e->mimeData(), &path))
        return;
    e->acceptProposedAction();
    LoadFile(path);
}
