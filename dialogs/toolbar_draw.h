#pragma once
// The text toolbar: font face and size, the style, alignment and spacing
// buttons, the edit, grouping and stacking buttons and the three object
// info buttons. The face and size lists start disabled.
#include <QToolBar>

class CFontCatalog;
class QComboBox;

class CToolBarDraw : public QToolBar {
    Q_OBJECT
public:
    explicit CToolBarDraw(QWidget* parent = nullptr);

    bool Create(CFontCatalog* catalog);
    void EnableFontControls(bool enable);

    QComboBox* FaceCombo() const { return face_; }
    QComboBox* SizeCombo() const { return size_; }
    CFontCatalog* Catalog() const { return catalog_; }

private:
    QComboBox* face_ = nullptr;
    QComboBox* size_ = nullptr;
    CFontCatalog* catalog_ = nullptr;
};
