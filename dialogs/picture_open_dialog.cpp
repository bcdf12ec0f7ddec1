/*
 * Adds a picture preview to Qt's file dialog and carries a settings record through it.
 * OpenFileWithPreview gives the dialog a copy of the caller's record; a new selection or folder
 * goes through OnSelectionChanged, which stores the paths in that copy and has the pane load the
 * picture. The pane keeps one DIB, made at load time, which drawSurface stretches into a fitted
 * rectangle. Pane and dialog share the same record, so the check box needs a redraw but no reload.
 * Paths sit in fixed byte fields, and one too long for its field is refused rather than cut.
 */
#include "dialogs/picture_open_dialog.h"

#include "host/cp1252.h"
#include "host/imaging.h"
#include "host/regular_file.h"
#include "host/ui_sink.h"
#include "platform/dib_drawing.h"
#include "platform/imaging_bitmaps.h"
#include "platform/metafiles.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {

// The pane over the template's picture frame, 2 pixels in on every side.
constexpr int kPaneSize = 196;

constexpr PictureFilterEntry kPictureFilters[] = {
    {"All Files", "*.*"},
    {"Bitmap", "*.bmp"},
    {"LEAD", "*.cmp"},
    {"CALS", "*.cal"},
    {"GEM IMAGE", "*.img"},
    {"GIF", "*.gif"},
    {"IBM IOCA", "*.ica"},
    {"JPEG", "*.jpg;*jff;*jft"},
    {"Macintosh PICTURE", "*.pct"},
    {"MacPaint", "*.mac"},
    {"Microsoft Paint", "*.msp"},
    {"Photo CD", "*.pcd"},
    {"PCX", "*.pcx"},
    {"PostScript Raster", "*.eps"},
    {"SUN Ruster", "*.ras"},
    {"TGA", "*.tga"},
    {"TIF", "*.tif"},
    {"Windows Metafile", "*.wmf;*.emf"},
    {"WinFax", "*.fxs"},
    {"WordPerfect", "*.wpg"},
};

constexpr PictureFilterEntry kDocumentFilters[] = {
    {"All Files", "*.*"},
    {"Quintar Documents", "*.lbl"},
};

// Empty until SetScript fills it, and shared by every dialog instance; DoModal tests it to choose
// between the script and the modal loop.
CPictureOpenDialog::Script& ActiveScript() {
    static CPictureOpenDialog::Script script;
    return script;
}

// Copies a path into a fixed field; false, leaving the field alone, when
// it does not fit with its terminator.
template <size_t N>
bool StoreText(char (&field)[N], const QByteArray& text) {
    // Equal length is refused too, since the terminator needs a byte: a 260-byte field takes at
    // most 259 bytes of text.
    if (size_t(text.size()) >= N)
        return false;
    // Clearing the whole field supplies the terminator and leaves no tail of a longer earlier
    // path.
    std::memset(field, 0, N);
    std::memcpy(field, text.constData(), size_t(text.size()));
    return true;
}

template <size_t N>
QByteArray FieldText(const char (&field)[N]) {
    // strnlen stops at the field's end, so a field without a terminator is not read past its N
    // bytes.
    return QByteArray(field, qsizetype(strnlen(field, N)));
}

ColorRef ColorOf(const QColor& c) {
    return MakeColorRef(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

}  // namespace

// Turns the table entries into Qt's filter syntax: "*.wmf;*.emf" under "Windows Metafile" becomes
// "Windows Metafile (*.wmf *.emf)", and "*.*" becomes "All Files (*)".
QStringList OpenFileFilters(bool pictureMode) {
    QStringList filters;
    auto add = [&filters](const PictureFilterEntry& entry) {
        QStringList patterns;
        for (const QString& p : QString::fromLatin1(entry.pattern).split(';', Qt::SkipEmptyParts))
            // "*.*" stands for every name, with or without a dot.
            patterns << (p == QStringLiteral("*.*") ? QStringLiteral("*") : p);
        filters << QString::fromLatin1(entry.name) + QStringLiteral(" (") + patterns.join(' ') + ')';
    };
    if (pictureMode) {
        for (const auto& entry : kPictureFilters)
            add(entry);
    } else {
        for (const auto& entry : kDocumentFilters)
            add(entry);
    }
    return filters;
}

// ---- preview pane ----

CPicturePreview::CPicturePreview(const OpenFileDialogState* state, QWidget* parent)
    : host::SurfaceWidget(parent), state_(state) {
    setFixedSize(kPaneSize, kPaneSize);
}

// As a child widget the pane is deleted by the dialog's base class, after the dialog's own state_
// has ended, so nothing here may read state_.
CPicturePreview::~CPicturePreview() { FreePicture(); }

// Handle and kind are reset together: kind_ is other than None only while picture_ holds a
// finished picture.
void CPicturePreview::FreePicture() {
    FreeDibHandle(&picture_);
    kind_ = None;
}

void CPicturePreview::Redraw() {
    invalidateAll();
    if (isVisible())
        updateNow();
}

Rect CPicturePreview::FitPicture(int32_t paneWidth, int32_t paneHeight, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0)
        return {};
    // A 784 x 392 picture in a 196 x 196 pane gets scale 0.25, so 196 x 98 at left 0, top 49, and
    // the result is {2, 51, 194, 145}. A very thin picture can end with right or bottom before
    // left or top, which drawSurface checks for.
    const double scale = std::min(double(paneWidth) / width, double(paneHeight) / height);
    const int32_t w = int32_t(width * scale);
    const int32_t h = int32_t(height * scale);
    const int32_t left = (paneWidth - w) / 2;
    const int32_t top = (paneHeight - h) / 2;
    return Rect{left + 2, top + 2, left + w - 2, top + h - 2};
}

void CPicturePreview::LoadPicture(const QString& path) {
    if (!state_ || !state_->pictureMode)
        return;
    host::Ui().setWaitCursor(true);
    // The old picture goes first, so a failure in any later step leaves the pane empty instead of
    // showing the previous file. No step below returns early, which keeps the wait cursor calls
    // paired.
    FreePicture();
    if (host::IsRegularFile(path)) {
        const QByteArray name = QFile::encodeName(path);
        const QString extension = QFileInfo(path).suffix().toUpper();
        if (extension == QStringLiteral("WMF") || extension == QStringLiteral("EMF")) {
            EnhMetafileHandle metafile;
            if (OpenMetafileFile(&metafile, name.constData()) == 0) {
                int32_t w = 0;
                int32_t h = 0;
                GetEmfNaturalSize(*metafile, &w, &h, 0);
                // Both sizes are divisors in the scale below, so a metafile without a positive
                // size is left without a picture.
                if (w > 0 && h > 0) {
                    // The metafile is played at the size it will have in the pane: 392 x 98 gives
                    // scale 0.5 and a DIB of 196 x 49. A side that would round down to 0 is raised
                    // to 1.
                    const double scale = std::min(double(width()) / w, double(height()) / h);
                    picture_ = NewDibHandle();
                    if (picture_ && PlayEmfIntoDib(*metafile, drawContext(), std::max(1, int32_t(w * scale)),
                                                   std::max(1, int32_t(h * scale)), picture_) == 0)
                        kind_ = Metafile;
                    else
                        FreePicture();
                }
            }
        } else {
            host::ImageFileInfo info;
            host::ImageBitmap bitmap;
            if (host::ReadImageFileInfo(path, &info) &&
                host::LoadImageFileScaled(path, info, width(), height(), &bitmap)) {
                // The handle is stored before the conversion and kind_ only after it succeeds; on
                // failure FreePicture releases the handle again.
                picture_ = NewDibHandle();
                if (picture_ && LeadBitmapToDib(picture_, &bitmap, 1) == 0)
                    kind_ = Raster;
                else
                    FreePicture();
            }
        }
    }
    host::Ui().setWaitCursor(false);
}

void CPicturePreview::drawSurface(host::DrawContext& dc, const host::Region&) {
    const Rect pane{0, 0, width(), height()};
    // With no picture, or with the preview switched off, the pane takes the button colour. The
    // loaded picture is kept, so switching the preview on again shows it at once.
    if (kind_ == None || IsBadDibHandle(picture_) || !state_ || !state_->showPreview) {
        dc.fillRect(pane, host::Brush::solid(ColorOf(palette().color(QPalette::Button))));
        return;
    }
    dc.fillRect(pane, host::Brush::solid(ColorOf(palette().color(QPalette::Base))));
    const Rect fit = FitPicture(width(), height(), DibWidth(picture_), DibHeight(picture_));
    if (fit.right > fit.left && fit.bottom > fit.top)
        StretchDibToRect(dc, picture_, Rect{fit.left, fit.top, fit.right - 1, fit.bottom - 1},
                         host::blit::Copy, true);
}

// ---- dialog ----

void CPictureOpenDialog::SetScript(Script script) { ActiveScript() = std::move(script); }

CPictureOpenDialog::CPictureOpenDialog(const OpenFileDialogState& state, QWidget* parent)
    : QFileDialog(parent), state_(state) {
    // Only the dialog drawn by Qt takes a pane of our own beside its lists.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    // Without the case flag, "*.bmp" also lists a file named "PHOTO.BMP".
    setFilter(filter() & ~QDir::CaseSensitive);
    setWindowTitle(host::FromCp1252(std::string_view(FieldText(state_.title).constData())));
    const QStringList filters = OpenFileFilters(state_.pictureMode != 0);
    setNameFilters(filters);
    selectNameFilter(filters.front());
    const QString folder = QFile::decodeName(FieldText(state_.initialFolder));
    if (!folder.isEmpty())
        setDirectory(folder);
    const QString initial = QFile::decodeName(FieldText(state_.filePath));
    if (!initial.isEmpty())
        selectFile(QFileInfo(initial).fileName());

    // The pane gets the address of the dialog's own copy, not of the constructor's argument, so it
    // sees each later change of showPreview.
    preview_ = new CPicturePreview(&state_, this);
    showPreview_ = new QCheckBox(QStringLiteral("Show preview"), this);
    showPreview_->setChecked(state_.showPreview != 0);
    auto* side = new QVBoxLayout;
    side->addWidget(preview_);
    side->addWidget(showPreview_);
    side->addStretch();
    // The new column lies to the right of Qt's own columns and spans their rows.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addLayout(side, 0, grid->columnCount(), grid->rowCount(), 1);

    // Connected after the folder and file name are set above, so these cannot reach
    // OnSelectionChanged during construction.
    connect(this, &QFileDialog::currentChanged, this,
            [this](const QString& path) { OnSelectionChanged(path); });
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString&) {
        const QStringList selected = selectedFiles();
        OnSelectionChanged(selected.isEmpty() ? QString() : selected.front());
    });
    connect(showPreview_, &QCheckBox::toggled, this, [this](bool on) { OnShowPreview(on); });
}

void CPictureOpenDialog::OnSelectionChanged(const QString& currentPath) {
    StoreText(state_.initialFolder, QFile::encodeName(directory().absolutePath()));
    // A folder entered with nothing selected keeps the path previewed last.
    const QByteArray current = QFile::encodeName(currentPath);
    // StoreText stands last because it changes the record: the path is stored only when it is new,
    // and loaded only when it was stored. Selecting the same file again therefore costs no second
    // load.
    if (!current.isEmpty() && current != FieldText(state_.filePath) && StoreText(state_.filePath, current))
        preview_->LoadPicture(currentPath);
    preview_->Redraw();
}

void CPictureOpenDialog::OnShowPreview(bool on) {
    state_.showPreview = on ? 1 : 0;
    preview_->Redraw();
}

int CPictureOpenDialog::DoModal() {
    if (!ActiveScript())
        return exec();
    show();
    ActiveScript()(*this);
    // A script that leaves the dialog open counts as a cancel; one that accepted it has already
    // hidden it, and its result stands.
    if (isVisible())
        reject();
    return result();
}

int32_t OpenFileWithPreview(OpenFileDialogState* state) {
    // A null state is allowed: the dialog then starts from an empty record and nothing is copied
    // back.
    OpenFileDialogState initial;
    if (state)
        initial = *state;
    CPictureOpenDialog dialog(initial);
    if (dialog.DoModal() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        // The accepted file replaces the path last previewed, since a name can be accepted without
        // having been previewed.
        OpenFileDialogState chosen = dialog.State();
        if (StoreText(chosen.filePath, QFile::encodeName(dialog.selectedFiles().front()))) {
            if (state)
                *state = chosen;
            return 1;
        }
    }
    // Reached on cancel and also when the accepted path does not fit. The caller still gets the
    // folder, the preview switch and the path previewed last.
    if (state)
        *state = dialog.State();
    return 2;
}
