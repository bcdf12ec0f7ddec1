#pragma once
// A drop-down list of the faces of a font catalogue, each drawn with the
// mark of its kind and its name; item i stands for catalogue entry i. Used
// by the text toolbar and the font dialogs.
#include <QComboBox>

class CFontCatalog;
class QPainter;

class CFontComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CFontComboBox(QWidget* parent = nullptr);

    bool SetCatalog(CFontCatalog* catalog);
    CFontCatalog* Catalog() const { return catalog_; }
    // One placeholder item per catalogue entry; the drop-down list is made
    // wide enough for the widest name.
    bool Fill();
    // Draws entry `index` into `rect` (nothing when it is not in the list).
    void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CFontCatalog* catalog_ = nullptr;
};
