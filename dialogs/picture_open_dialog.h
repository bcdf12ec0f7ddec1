#pragma once
// The file-open dialog with a picture preview: the file dialog with a pane
// beside it that shows the picture file selected, and "Show preview" to
// switch the pane off. The caller's settings record carries the folder,
// the path, the title and the switches from one call to the next.
#include "host/surface_widget.h"
#include "host/types.h"
#include "platform/dib_handle.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QCheckBox;

struct OpenFileDialogState {
    char initialFolder[260] = {};  // updated to the folder being browsed
    char filePath[260] = {};       // in: the initial name; out: the path chosen or last previewed
    char title[256] = {};          // Windows-1252
    uint8_t showPreview = 0;
    uint8_t pictureMode = 0;  // non-zero: picture filter and previews
};
static_assert(sizeof(OpenFileDialogState) == 778);

struct PictureFilterEntry {
    char name[64];
    char pattern[64];  // patterns separated by ';'
};

// The filters of the dialog, "Name (*.a *.b)", the first ("All Files")
// selected at the start.
QStringList OpenFileFilters(bool pictureMode);

// The preview pane: the picture loaded from the file selected last, drawn
// fitted into the pane while "Show preview" is on.
class CPicturePreview : public host::SurfaceWidget {
public:
    enum Kind : int32_t { None = 0, Raster = 1, Metafile = 2 };

    explicit CPicturePreview(const OpenFileDialogState* state, QWidget* parent = nullptr);
    ~CPicturePreview() override;

    // Picture mode only; a file that cannot be read leaves no picture.
    void LoadPicture(const QString& path);
    void FreePicture();
    void Redraw();

    Kind PictureKind() const { return kind_; }
    DibHandle Picture() const { return picture_; }
    // Where a picture of w x h goes in a pane: scaled by the smaller of the
    // two ratios (up or down), centred, then 2 pixels in on every side.
    // Right and bottom exclusive.
    static Rect FitPicture(int32_t paneWidth, int32_t paneHeight, int32_t width, int32_t height);

protected:
    void drawSurface(host::DrawContext& dc, const host::Region& dirty) override;

private:
    const OpenFileDialogState* state_;
    DibHandle picture_ = nullptr;
    Kind kind_ = None;
};

class CPictureOpenDialog : public QFileDialog {
public:
    // Runs instead of the modal loop while the dialog is shown: tests drive
    // it through its controls. None restores the modal loop.
    using Script = std::function<void(CPictureOpenDialog&)>;
    static void SetScript(Script script);

    explicit CPictureOpenDialog(const OpenFileDialogState& state, QWidget* parent = nullptr);
    int DoModal();

    const OpenFileDialogState& State() const { return state_; }
    CPicturePreview* Preview() const { return preview_; }
    QCheckBox* ShowPreviewBox() const { return showPreview_; }

    // The selection or the folder changed: the folder and the file now
    // current are kept, and a file not previewed yet is loaded.
    void OnSelectionChanged(const QString& currentPath);

private:
    void OnShowPreview(bool on);

    OpenFileDialogState state_;
    CPicturePreview* preview_ = nullptr;
    QCheckBox* showPreview_ = nullptr;
};

// 1 when a file was chosen (the state's file path names it), 2 when the
// dialog was cancelled or failed. The state is copied back in both cases.
int32_t OpenFileWithPreview(OpenFileDialogState* state);
