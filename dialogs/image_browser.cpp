/*
 * Lets the user pick a picture file from a folder tree beside a scrolling grid of thumbnails.
 * Selecting a folder hands its path to the pane, which lists the picture files and loads each
 * thumbnail when its cell is first painted. A click in the pane reports back through onSelected,
 * which enables OK, and a double click accepts at once. Tree items hold a placeholder child until
 * they are expanded and go back to one when collapsed. BrowseImageFile wraps the dialog, opening
 * at the last chosen path and remembering the new one.
 */
#include "dialogs/image_browser.h"

#include "dialogs/modal_dialog.h"

#include "host/emf_player.h"
#include "host/imaging.h"
#include "host/regular_file.h"
#include "host/resources.h"
#include "host/ui_sink.h"
#include "platform/metafiles.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace {

constexpr int kTreeWidth = 200;
constexpr int kMargin = 10;
// Marks the empty child that makes an unopened folder look expandable until FillItem replaces it.
constexpr int kDummyRole = Qt::UserRole + 1;
constexpr int kDriveRole = Qt::UserRole + 2;
constexpr int kBeepDefault = 1;

// The extensions the pane shows, compared with the text after a name's
// last dot in lower case: the picture table's, then those of the other
// formats the picture loader opens.
constexpr std::array<const char*, 36> kThumbnailExtensions = {
    "bmp",  "cmp",  "cal", "img", "gif", "ica", "jpg",  "jff",  "jft",  "pct", "mac", "msp",
    "pcd",  "pcx",  "eps", "ras", "tga", "tif", "wmf",  "emf",  "jpeg", "jpe", "png", "ico",
    "tiff", "webp", "pbm", "pgm", "ppm", "pnm", "pict", "cals", "wpg",  "fax", "g3",  "ps",
};

// The longest path the browser keeps between runs.
constexpr size_t kLastPathMax = 259;

// Holds the last chosen path in the file system's byte encoding, for as long as the process lives.
std::string& LastPath() {
    static std::string path;
    return path;
}

CImageBrowserDlg::Script& ActiveScript() {
    static CImageBrowserDlg::Script script;
    return script;
}

// File systems that hold no user files: kernel interfaces, memory-backed
// scratch space and read-only package images.
bool IsRealFileSystem(const QStorageInfo& volume) {
    static const std::set<QByteArray> kSkipped = {
        "autofs",   "binfmt_misc", "bpf",        "cgroup",     "cgroup2",  "configfs", "debugfs", "devpts",
        "devtmpfs", "efivarfs",    "fusectl",    "hugetlbfs",  "mqueue",   "nsfs",     "overlay", "proc",
        "pstore",   "ramfs",       "rpc_pipefs", "securityfs", "squashfs", "sysfs",    "tmpfs",   "tracefs",
    };
    if (!volume.isValid() || !volume.isReady())
        return false;
    if (kSkipped.count(volume.fileSystemType()))
        return false;
    const QString root = volume.rootPath();
    // Matches the path itself or anything under it: /dev and /dev/shm are skipped, /devel isn't.
    for (const char* system : {"/proc", "/sys", "/dev"}) {
        const QString prefix = QString::fromLatin1(system);
        if (root == prefix || root.startsWith(prefix + '/'))
            return false;
    }
    return root != QStringLiteral("/");
}

QString WithSlash(QString path) {
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

}  // namespace

// ---- folder tree ----

CFolderTree::CFolderTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { FillItem(item); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { CollapseItem(item); });
    Rebuild();
}

std::vector<QString> CFolderTree::DriveStrings() {
    std::vector<QString> drives{QStringLiteral("/")};
    std::vector<QString> mounted;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (IsRealFileSystem(volume))
            mounted.push_back(WithSlash(volume.rootPath()));
    }
    // unique drops equal neighbours only, so the sort has to come first; a point mounted twice is
    // then listed once.
    std::sort(mounted.begin(), mounted.end());
    mounted.erase(std::unique(mounted.begin(), mounted.end()), mounted.end());
    drives.insert(drives.end(), mounted.begin(), mounted.end());
    return drives;
}

void CFolderTree::Rebuild() {
    // Deletes the items, so drives_ and desktop_ must not be used until they are set again below.
    clear();
    desktopPath_ = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    drives_ =
        InsertItem(nullptr, QStringLiteral("Drives"), QIcon::fromTheme(QStringLiteral("computer")), true);
    QString desktopName = QFileInfo(desktopPath_).fileName();
    if (desktopName.isEmpty())
        desktopName = QStringLiteral("Desktop");
    desktop_ = InsertItem(nullptr, desktopName, QIcon::fromTheme(QStringLiteral("user-desktop")), true);
}

QTreeWidgetItem* CFolderTree::InsertItem(QTreeWidgetItem* parent, const QString& text, const QIcon& icon,
                                         bool withDummy) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setIcon(0, icon);
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    if (withDummy) {
        auto* dummy = new QTreeWidgetItem(QStringList{QString()});
        dummy->setData(0, kDummyRole, true);
        item->addChild(dummy);
    }
    return item;
}

bool CFolderTree::IsDrive(const QTreeWidgetItem* item) const { return item && item->parent() == drives_; }

// Runs on expansion and lists the folder afresh each time, one level deep. Every subfolder gets a
// placeholder without a look inside, so an empty one appears expandable until it is opened.
void CFolderTree::FillItem(QTreeWidgetItem* item) {
    const bool wasBlocked = blockSignals(true);
    qDeleteAll(item->takeChildren());
    if (item == drives_) {
        for (const QString& drive : DriveStrings()) {
            QTreeWidgetItem* child =
                InsertItem(item, drive, QIcon::fromTheme(QStringLiteral("drive-harddisk")), true);
            child->setData(0, kDriveRole, drive);
        }
    } else {
        if (item != desktop_)
            item->setIcon(0, QIcon::fromTheme(QStringLiteral("folder-open")));
        const QString folder = GetItemPath(item);
        const QIcon icon = QIcon::fromTheme(QStringLiteral("folder"));
        // Only folders are listed: the tree takes no files.
        const QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                                         QDir::Name | QDir::IgnoreCase);
        for (const QString& name : names)
            InsertItem(item, name, icon, true);
    }
    blockSignals(wasBlocked);
}

void CFolderTree::CollapseItem(QTreeWidgetItem* item) {
    // A selection among the items about to go moves to the collapsed one.
    for (QTreeWidgetItem* p = currentItem() ? currentItem()->parent() : nullptr; p; p = p->parent()) {
        if (p == item) {
            // Done before signals are blocked, so the dialog hears of the new selection and shows
            // the collapsed folder's pictures.
            setCurrentItem(item);
            break;
        }
    }
    const bool wasBlocked = blockSignals(true);
    if (item != drives_ && item != desktop_ && !IsDrive(item))
        item->setIcon(0, QIcon::fromTheme(QStringLiteral("folder")));
    // The children go and a placeholder comes back, so the next expansion reads the disk again.
    qDeleteAll(item->takeChildren());
    auto* dummy = new QTreeWidgetItem(QStringList{QString()});
    dummy->setData(0, kDummyRole, true);
    item->addChild(dummy);
    blockSignals(wasBlocked);
}

// Builds the path by recursion up to a drive or the desktop. With drive /, then home, then pics,
// the parts join to /home/pics/. The Drives node and null give an empty path.
QString CFolderTree::GetItemPath(QTreeWidgetItem* item) const {
    if (!item || item == drives_)
        return {};
    if (IsDrive(item))
        return item->data(0, kDriveRole).toString();
    QString path;
    if (item == desktop_)
        path = WithSlash(desktopPath_);
    else if (item->parent())
        path = GetItemPath(item->parent());
    if (item != desktop_) {
        if (!path.endsWith('/'))
            path += '/';
        path += item->text(0) + '/';
    }
    // An item without children, such as an opened folder with no subfolders, loses the closing
    // slash; one with a placeholder keeps it. A lone / stays whole. Callers have to take both
    // forms.
    if (item->childCount() == 0 && path.size() > 1)
        path.chop(1);
    return path;
}

QTreeWidgetItem* CFolderTree::FindChild(QTreeWidgetItem* parent, const QString& name) const {
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        if (child->data(0, kDummyRole).toBool())
            continue;
        // Names on Linux differ by case, so they are compared exactly.
        if (parent == drives_ ? child->data(0, kDriveRole).toString() == name + '/' : child->text(0) == name)
            return child;
    }
    return nullptr;
}

bool CFolderTree::SelectPath(const QString& path) {
    // Cleared first, so the later setCurrentItem counts as a change even for the item that was
    // current before.
    setCurrentItem(nullptr);
    clearSelection();
    // Expanding sends itemExpanded, and FillItem runs within the call, so the children are there
    // when FindChild looks for them.
    drives_->setExpanded(true);
    QTreeWidgetItem* item = drives_;
    if (!path.isEmpty()) {
        // /home/pics/ splits into an empty part, home, pics and an empty part. The last is
        // dropped; the first, with a slash added by FindChild, matches the drive /.
        QStringList parts = path.split('/');
        if (parts.last().isEmpty())
            parts.removeLast();
        for (const QString& part : parts) {
            QTreeWidgetItem* child = FindChild(item, part);
            // A part that isn't found ends the walk with nothing selected; the folders opened on
            // the way stay open.
            if (!child)
                return false;
            child->setExpanded(true);
            item = child;
        }
    }
    setCurrentItem(item);
    scrollToItem(item);
    return true;
}

// ---- thumbnail pane ----

CThumbnailPane::CThumbnailPane(QWidget* parent) : host::SurfaceWidget(parent) {
    bar_ = new QScrollBar(Qt::Vertical, this);
    bar_->setSingleStep(kCellPitchY);
    bar_->setPageStep(kCellPitchY);
    bar_->setRange(0, 0);
    connect(bar_, &QScrollBar::valueChanged, this, [this](int value) { OnScroll(value); });
    // "Bottom" stops one pitch short of the range's end, which the line and
    // page steps reach.
    connect(bar_, &QAbstractSlider::actionTriggered, this, [this](int action) {
        // The signal comes before the slider position becomes the bar's value, so a position set
        // here is where the bar lands.
        if (action == QAbstractSlider::SliderToMaximum)
            bar_->setSliderPosition(std::max(bar_->minimum(), bar_->maximum() - 1));
    });
}

int32_t CThumbnailPane::ClientWidth() const { return std::max(0, width() - bar_->sizeHint().width()); }

// Goes by the name alone, with ASCII lower case whatever the locale: Photo.JPG passes as jpg,
// a.png.bak fails, and so does a name without a dot or a null.
bool CThumbnailPane::IsPictureFile(const char* name) {
    const char* dot = name ? std::strrchr(name, '.') : nullptr;
    if (!dot)
        return false;
    std::string extension(dot + 1);
    for (char& c : extension)
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return std::any_of(kThumbnailExtensions.begin(), kThumbnailExtensions.end(),
                       [&extension](const char* e) { return extension == e; });
}

// Returns the largest rectangle of the picture's proportions, centred in target. For 400 by 100 in
// 100 by 80, 32000 exceeds 10000, so the full width is used, the height is 100*100/400 = 25 and
// the top 27. A size or target that isn't positive gives the whole target.
Rect CThumbnailPane::FitRect(int32_t width, int32_t height, const Rect& target) {
    const int32_t tw = target.right - target.left;
    const int32_t th = target.bottom - target.top;
    if (width <= 0 || height <= 0 || tw <= 0 || th <= 0)
        return target;
    Rect r = target;
    // The ratios are compared by cross products, in 64 bits so that large pictures don't overflow.
    const int64_t wide = int64_t(width) * th;
    const int64_t tall = int64_t(height) * tw;
    if (wide > tall) {
        const int32_t h = int32_t(int64_t(tw) * height / width);
        r.top = target.top + (th - h) / 2;
        r.bottom = r.top + h;
    } else if (tall > wide) {
        const int32_t w = int32_t(int64_t(th) * width / height);
        r.left = target.left + (tw - w) / 2;
        r.right = r.left + w;
    }
    return r;
}

// In content coordinates, before scrolling. The gaps kLeft and kTop lie at the left and top of
// each pitch; columns must not be 0.
Rect CThumbnailPane::CellRect(int32_t index, int32_t columns) {
    const int32_t column = index % columns;
    const int32_t row = index / columns;
    return Rect{column * kCellPitchX + kLeft, row * kCellPitchY + kTop, column * kCellPitchX + kCellPitchX,
                row * kCellPitchY + kCellPitchY};
}

void CThumbnailPane::SetFolder(const QString& folder) {
    selection_ = -1;
    folder_ = folder;
    files_.clear();
    thumbnails_.clear();
    if (!folder.isEmpty()) {
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System,
                                                                 QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& entry : entries) {
            // QDir::System also lists pipes, sockets and devices, which the second test keeps out.
            if (IsPictureFile(QFile::encodeName(entry.fileName()).constData()) &&
                host::IsRegularFile(entry.absoluteFilePath()))
                files_.push_back(entry.fileName());
        }
    }
    thumbnails_.resize(files_.size());
    scrollPos_ = 0;
    UpdateScrollRange();
    invalidateAll();
    if (isVisible())
        updateNow();
}

void CThumbnailPane::UpdateScrollRange() {
    const int32_t clientHeight = ClientHeight();
    // At least one column, however narrow the pane, since CellRect and the row count divide by it.
    columns_ = std::max(1, (ClientWidth() - kLeft) / kCellPitchX);
    const int32_t count = PictureCount();
    // Rounds up: 7 pictures in 3 columns take 3 rows.
    rows_ = (count + columns_ - 1) / columns_;
    const int32_t content = ContentHeight();
    // The pitch added here goes off again in last, which comes to the hidden height plus 1:
    // content 900 in a pane of 600 gives positions 0 to 301.
    int32_t maximum = std::max(content, clientHeight) - clientHeight + kCellPitchY;
    if (content <= clientHeight)
        maximum = 0;
    // The bar's positions run to maximum - page + 1, the last one that
    // still shows a whole page.
    const int32_t last = maximum > 0 ? maximum - kCellPitchY + 1 : 0;
    scrollPos_ = std::clamp(scrollPos_, 0, last);
    // The position is already stored, so OnScroll must not run for these calls.
    const QSignalBlocker blocker(bar_);
    bar_->setRange(0, last);
    bar_->setValue(scrollPos_);
    bar_->setEnabled(last > 0);
}

void CThumbnailPane::OnScroll(int value) {
    const int32_t delta = scrollPos_ - value;
    // Set before the surface moves, because drawSurface places the cells by it. Going from 200 to
    // 150 gives delta 50 and moves the content down.
    scrollPos_ = value;
    if (delta != 0) {
        scrollSurface(0, delta);
        if (isVisible())
            updateNow();
    }
}

void CThumbnailPane::resizeEvent(QResizeEvent* event) {
    host::SurfaceWidget::resizeEvent(event);
    const int barWidth = bar_->sizeHint().width();
    bar_->setGeometry(width() - barWidth, 0, barWidth, height());
    UpdateScrollRange();
}

// Turns a point in the pane into a picture index, or -1 over the margins, the gaps between cells,
// the space right of the last column and places past the last picture.
int32_t CThumbnailPane::CellAt(int32_t x, int32_t y) const {
    y += scrollPos_;
    if (x < kLeft || y < kTop || x >= ClientWidth())
        return -1;
    const int32_t column = (x - kLeft) / kCellPitchX;
    const int32_t row = (y - kTop) / kCellPitchY;
    if (column >= columns_)
        return -1;
    const int32_t index = row * columns_ + column;
    if (index >= PictureCount())
        return -1;
    const Rect cell = CellRect(index, columns_);
    return x < cell.right && y < cell.bottom ? index : -1;
}

// Inverts the outline by XOR with white, so drawing it a second time takes it away. The black
// brush leaves the picture inside unchanged. An index such as -1 draws nothing.
void CThumbnailPane::DrawSelectionFrame(host::DrawContext& dc, int32_t index) const {
    if (index < 0 || index >= PictureCount())
        return;
    const int32_t level = dc.save();
    dc.setViewportOrigin(Point{0, -scrollPos_});
    dc.setMixMode(host::MixMode::XorPen);
    host::Pen pen;
    pen.width = 2;
    pen.color = 0xFFFFFF;
    dc.setPen(pen);
    host::Brush brush;
    brush.color = 0;
    dc.setBrush(brush);
    const Rect cell = CellRect(index, columns_);
    dc.rectangle(cell.left - 2, cell.top - 2, cell.right + 3, cell.bottom + 3);
    dc.restore(level);
}

void CThumbnailPane::Select(int32_t index) {
    if (index == selection_ || index < 0 || index >= PictureCount())
        return;
    // Drawn over itself the old frame vanishes; it has to happen while selection_ still names the
    // old cell.
    DrawSelectionFrame(drawContext(), selection_);
    selection_ = index;
    DrawSelectionFrame(drawContext(), selection_);
    update();
    if (onSelected)
        onSelected(false);
}

void CThumbnailPane::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Select(CellAt(int32_t(event->position().x()), int32_t(event->position().y())));
}

void CThumbnailPane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // A double click on a blank spot stops here and doesn't open the picture selected earlier.
    const int32_t index = CellAt(int32_t(event->position().x()), int32_t(event->position().y()));
    if (index < 0)
        return;
    Select(index);
    if (onSelected)
        onSelected(true);
}

// Returns 0 with the full path, or 1 with path left empty.
int32_t CThumbnailPane::GetSelectedPath(QString* path) const {
    path->clear();
    if (folder_.isEmpty() || selection_ < 0 || selection_ >= PictureCount())
        return 1;
    const QString full = QDir(folder_).absoluteFilePath(files_[size_t(selection_)]);
    // The listing may be older than the folder: a file gone since is refused.
    if (!host::IsRegularFile(full))
        return 1;
    *path = full;
    return 0;
}

const QImage& CThumbnailPane::Thumbnail(int32_t index, const Rect& area) {
    std::optional<QImage>& slot = thumbnails_[size_t(index)];
    if (slot)
        return *slot;
    // Filled with a null image before the attempt, so a file that fails to load isn't tried again
    // at each repaint; SetFolder starts afresh.
    slot = QImage();
    const QString path = QDir(folder_).absoluteFilePath(files_[size_t(index)]);
    if (!host::IsRegularFile(path))
        return *slot;
    const Rect zero{0, 0, area.right - area.left, area.bottom - area.top};
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("wmf") || suffix == QStringLiteral("emf")) {
        if (EnhMetafileHandle metafile = ReadMetafileByName(QFile::encodeName(path).constData())) {
            int32_t w = 0;
            int32_t h = 0;
            GetEmfNaturalSize(*metafile, &w, &h, 0);
            const Rect fit = FitRect(w, h, zero);
            // FitRect can round a very long, thin picture to 0 pixels, and an image needs at least
            // 1.
            QImage image(std::max(1, fit.right - fit.left), std::max(1, fit.bottom - fit.top),
                         QImage::Format_RGB32);
            image.fill(Qt::white);
            host::DrawContext dc(image);
            host::PlayEnhMetafile(dc, *metafile, Rect{0, 0, image.width(), image.height()});
            *slot = image;
            return *slot;
        }
    }
    host::ImageFileInfo info;
    host::ImageBitmap bitmap;
    const int32_t cw = zero.right;
    const int32_t ch = zero.bottom;
    if (host::ReadImageFileInfo(path, &info) && host::LoadImageFileScaled(path, info, cw, ch, &bitmap)) {
        const Rect fit = FitRect(bitmap.width(), bitmap.height(), zero);
        *slot = bitmap.image()
                    .convertToFormat(QImage::Format_RGB32)
                    .scaled(std::max(1, fit.right - fit.left), std::max(1, fit.bottom - fit.top),
                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return *slot;
}

void CThumbnailPane::drawSurface(host::DrawContext& dc, const host::Region& dirty) {
    QImage& image = surface();
    const QRegion area = dirty.pixels();
    {
        // The block closes this painter before the others below open on the same image, as a
        // device takes one painter at a time.
        QPainter painter(&image);
        painter.setClipRegion(area);
        painter.fillRect(image.rect(), Qt::white);
    }
    const int32_t clientWidth = ClientWidth();
    const QRect visible(0, scrollPos_, clientWidth, ClientHeight());
    bool waiting = false;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, 8 * logicalDpiY() / 72));
    font.setWeight(QFont::Normal);
    for (int32_t i = 0; i < PictureCount(); ++i) {
        const Rect cell = CellRect(i, columns_);
        const QRect content(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top);
        const QRect onScreen = content.translated(0, -scrollPos_);
        // Skipped cells don't load their picture, so a large folder is read only as far as it is
        // scrolled.
        if (!content.intersects(visible) || !area.intersects(onScreen))
            continue;
        const Rect pictureArea{cell.left, cell.top, cell.right, cell.bottom - kNameHeight};
        // The wait cursor comes on once, and only when a picture still has to be loaded.
        if (!thumbnails_[size_t(i)] && !waiting) {
            host::Ui().setWaitCursor(true);
            waiting = true;
        }
        const QImage& thumb = Thumbnail(i, pictureArea);
        QPainter painter(&image);
        painter.setClipRegion(area);
        painter.translate(0, -scrollPos_);
        if (!thumb.isNull()) {
            const int32_t w = pictureArea.right - pictureArea.left;
            const int32_t h = pictureArea.bottom - pictureArea.top;
            painter.drawImage(pictureArea.left + (w - thumb.width()) / 2,
                              pictureArea.top + (h - thumb.height()) / 2, thumb);
        }
        const QRect nameRect(cell.left, cell.bottom - kNameHeight, cell.right - cell.left, kNameHeight);
        painter.setClipRect(nameRect.translated(0, -scrollPos_), Qt::IntersectClip);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(nameRect, Qt::AlignCenter | Qt::TextSingleLine, files_[size_t(i)]);
    }
    if (waiting)
        host::Ui().setWaitCursor(false);
    // The frame goes over what was redrawn; outside it the surface still
    // holds the frame.
    DrawSelectionFrame(dc, selection_);
}

// ---- dialog ----

void CImageBrowserDlg::SetScript(Script script) { ActiveScript() = std::move(script); }

CImageBrowserDlg::CImageBrowserDlg(const QString& startPath, QWidget* parent)
    : QDialog(parent), chosen_(startPath) {
    setWindowTitle(QStringLiteral("Image browser"));
    setWindowIcon(QIcon(host::ResourcePath(QStringLiteral("icons/128.svg"))));
    setSizeGripEnabled(true);
    tree_ = new CFolderTree(this);
    pane_ = new CThumbnailPane(this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    ok_->setEnabled(false);
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    pane_->onSelected = [this](bool open) {
        ok_->setEnabled(true);
        if (open)
            OnOK();
    };
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { OnTreeSelection(item); });

    // The last chosen file is not in the tree, which holds folders: its
    // folder is opened instead.
    QString start = startPath;
    // /home/pics/a.png opens /home/pics; a path ending in a slash is taken as a folder, and an
    // empty one selects Drives.
    if (!start.isEmpty() && !start.endsWith('/'))
        start = QFileInfo(start).absolutePath();
    // The tree reports this selection at once, but OnTreeSelection ignores it until initialised_
    // is set; the call below then loads the folder a single time.
    tree_->SelectPath(start);
    const QSize button = ok_->sizeHint().expandedTo(cancel_->sizeHint());
    setMinimumSize(kTreeWidth + 2 * button.width() + 50, 200);
    resize(640, 440);
    initialised_ = true;
    OnTreeSelection(tree_->currentItem());
    Arrange();
}

// Without an item, or on Drives, the path is empty and the pane is cleared. OK goes off because
// SetFolder drops the selection.
void CImageBrowserDlg::OnTreeSelection(QTreeWidgetItem* item) {
    if (!initialised_)
        return;
    const QString path = item && !item->text(0).isEmpty() ? tree_->GetItemPath(item) : QString();
    setWindowTitle(path);
    pane_->SetFolder(path);
    ok_->setEnabled(false);
}

void CImageBrowserDlg::OnOK() {
    QString path;
    if (pane_->GetSelectedPath(&path) != 0) {
        // The picture went away since the folder was listed: show the
        // folder as it is now instead of returning another file.
        host::Ui().beep(kBeepDefault);
        pane_->SetFolder(pane_->Folder());
        ok_->setEnabled(false);
        return;
    }
    // Set on success alone; otherwise chosen_ keeps the start path.
    chosen_ = path;
    accept();
}

void CImageBrowserDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (initialised_)
        Arrange();
}

// At 640 by 440 with buttons 30 high, the pane runs from 220 to 630 across and ends at 390, and
// the buttons start at 400, centred under the pane.
void CImageBrowserDlg::Arrange() {
    const int w = width();
    const int h = height();
    const QSize button = ok_->sizeHint().expandedTo(cancel_->sizeHint());
    tree_->setGeometry(kMargin, kMargin, kTreeWidth, std::max(0, h - 2 * kMargin));
    const int paneLeft = kMargin + kTreeWidth + kMargin;
    const int paneRight = w - kMargin;
    const int paneBottom = h - 20 - button.height();
    pane_->setGeometry(paneLeft, kMargin, std::max(0, paneRight - paneLeft),
                       std::max(0, paneBottom - kMargin));
    const int buttonsWidth = 2 * button.width() + kMargin;
    const int x = paneLeft + (paneRight - paneLeft - buttonsWidth) / 2;
    const int y = h - kMargin - button.height();
    cancel_->setGeometry(x, y, button.width(), button.height());
    ok_->setGeometry(x + button.width() + kMargin, y, button.width(), button.height());
}

int CImageBrowserDlg::DoModal() {
    if (!ActiveScript())
        return RunModalDialog(*this);
    // With a script set, the dialog is shown without a modal loop and the script drives it. If the
    // script leaves it open it is rejected, so result() has a definite answer.
    show();
    ActiveScript()(*this);
    if (isVisible())
        reject();
    return result();
}

// Opens at the last chosen picture. out is written and the path remembered only when every step
// succeeds; on false both stay as they were.
bool BrowseImageFile(PathRecord* out) {
    CImageBrowserDlg dialog(QFile::decodeName(LastPath().c_str()));
    if (dialog.DoModal() != QDialog::Accepted)
        return false;
    const std::string chosen = QFile::encodeName(dialog.ChosenPath()).toStdString();
    // Counted in encoded bytes, so letters outside ASCII may take more than one each.
    if (chosen.empty() || chosen.size() > kLastPathMax)
        return false;
    PathRecord path;
    if (PathFromString(chosen.c_str(), &path) != 0)
        return false;
    *out = path;
    LastPath() = chosen;
    return true;
}
