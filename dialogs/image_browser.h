#pragma once
// The image browser: a folder tree on the left and, on the right, a
// scrolling pane of thumbnails of the picture files of the folder selected.
// BrowseImageFile runs it and keeps the path chosen last for the next run.
#include "host/surface_widget.h"
#include "host/types.h"
#include "platform/path_record.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QScrollBar;

// The folders to pick from: "Drives" with the root and the mounted volumes,
// and the desktop folder. Items are filled only when expanded; until then
// each carries one empty child so that it shows an expand button.
class CFolderTree : public QTreeWidget {
public:
    explicit CFolderTree(QWidget* parent = nullptr);

    void Rebuild();
    // Expands the tree along the path and selects its last folder; false,
    // with nothing selected, when a component is not found.
    bool SelectPath(const QString& path);
    // The item's folder with a closing '/' while it has children; empty
    // for "Drives".
    QString GetItemPath(QTreeWidgetItem* item) const;
    QTreeWidgetItem* FindChild(QTreeWidgetItem* parent, const QString& name) const;

    QTreeWidgetItem* DrivesItem() const { return drives_; }
    QTreeWidgetItem* DesktopItem() const { return desktop_; }
    const QString& DesktopPath() const { return desktopPath_; }

    // The root and the mount points of real file systems, each ending in '/'.
    static std::vector<QString> DriveStrings();

private:
    void FillItem(QTreeWidgetItem* item);
    void CollapseItem(QTreeWidgetItem* item);
    QTreeWidgetItem* InsertItem(QTreeWidgetItem* parent, const QString& text, const QIcon& icon,
                                bool withDummy);
    bool IsDrive(const QTreeWidgetItem* item) const;

    QString desktopPath_;
    QTreeWidgetItem* drives_ = nullptr;
    QTreeWidgetItem* desktop_ = nullptr;
};

// The thumbnails of one folder's picture files in cells of 112 x 100
// pixels on a 122 x 115 pitch; the bottom 12 pixels of a cell hold the
// file name.
class CThumbnailPane : public host::SurfaceWidget {
public:
    static constexpr int32_t kCellPitchX = 122;
    static constexpr int32_t kCellPitchY = 115;
    static constexpr int32_t kLeft = 10;
    static constexpr int32_t kTop = 15;
    static constexpr int32_t kNameHeight = 12;

    explicit CThumbnailPane(QWidget* parent = nullptr);

    // Lists the folder once; that listing serves counting, drawing and
    // choosing until the folder is set again.
    void SetFolder(const QString& folder);
    // 0 with the selected picture's full path when it is still a regular
    // file; 1 otherwise.
    int32_t GetSelectedPath(QString* path) const;
    void Select(int32_t index);

    static bool IsPictureFile(const char* name);
    // The picture's size fitted into the target keeping its proportions,
    // centred in it.
    static Rect FitRect(int32_t width, int32_t height, const Rect& target);
    static Rect CellRect(int32_t index, int32_t columns);

    const QString& Folder() const { return folder_; }
    int32_t PictureCount() const { return int32_t(files_.size()); }
    const std::vector<QString>& Files() const { return files_; }
    int32_t Columns() const { return columns_; }
    int32_t Rows() const { return rows_; }
    int32_t ContentHeight() const { return rows_ * kCellPitchY + kTop; }
    int32_t ClientWidth() const;
    int32_t ClientHeight() const { return height(); }
    int32_t Selection() const { return selection_; }
    int32_t ScrollPosition() const { return scrollPos_; }
    QScrollBar* ScrollBar() const { return bar_; }
    // The index of the cell under a client point, or -1.
    int32_t CellAt(int32_t x, int32_t y) const;

    // A thumbnail was selected (false) or double-clicked (true).
    std::function<void(bool)> onSelected;

protected:
    void drawSurface(host::DrawContext& dc, const host::Region& dirty) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void UpdateScrollRange();
    void OnScroll(int value);
    void DrawSelectionFrame(host::DrawContext& dc, int32_t index) const;
    const QImage& Thumbnail(int32_t index, const Rect& area);

    QScrollBar* bar_ = nullptr;
    QString folder_;
    std::vector<QString> files_;
    // Decoded once per listing; a null image for a file that cannot be read.
    std::vector<std::optional<QImage>> thumbnails_;
    int32_t columns_ = 1;
    int32_t rows_ = 0;
    int32_t scrollPos_ = 0;
    int32_t selection_ = -1;
};

class CImageBrowserDlg : public QDialog {
public:
    // Runs instead of the modal loop while the dialog is shown: tests drive
    // it through its controls. None restores the modal loop.
    using Script = std::function<void(CImageBrowserDlg&)>;
    static void SetScript(Script script);

    explicit CImageBrowserDlg(const QString& startPath, QWidget* parent = nullptr);
    int DoModal();

    const QString& ChosenPath() const { return chosen_; }
    CFolderTree* Tree() const { return tree_; }
    CThumbnailPane* Pane() const { return pane_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    void OnOK();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnTreeSelection(QTreeWidgetItem* item);
    void Arrange();

    CFolderTree* tree_ = nullptr;
    CThumbnailPane* pane_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QString chosen_;
    bool initialised_ = false;
};

// True when a picture was chosen; the record then names it. The next run
// opens in the folder of the picture chosen last.
bool BrowseImageFile(PathRecord* out);
