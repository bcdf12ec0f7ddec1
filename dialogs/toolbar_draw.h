#pragma once
// The text toolbar: font face and size, the style, alignment and spacing
// buttons, the edit, grouping and stacking buttons and the three object
// info buttons. The face and size lists start disabled. A face or size
// chosen here goes to the main frame as a font choice, then as the
// command of the list it came from.
#include "editor/command_ids.h"
#include <QToolBar>
#include <cstdint>

class CFontCatalog;
class CFontComboBox;
class QAction;
class QComboBox;

class CToolBarDraw : public QToolBar {
    Q_OBJECT
public:
    static constexpr int kFaceCommand = cmd::FaceBox;
    static constexpr int kSizeCommand = cmd::SizeBox;
    // What ShowTextAttributes is asked to show.
    enum ShowFlags : int32_t {
        ShowFace = 2,
        ShowSize = 4,
        ShowBold = 8,
        ShowItalic = 16,
        ShowUnderline = 32
    };
    static constexpr int32_t kUnset = -1111;

    explicit CToolBarDraw(QWidget* parent = nullptr);

    bool Create(CFontCatalog* catalog);
    // Fills the face list, selects the first face and sends it.
    void InitFontList();
    void EnableFontControls(bool enable);

    // A face was chosen: its sizes fill the size list, keeping the size
    // shown when the face has it, and the choice is sent.
    void OnFontSelected();
    void SendFontCommand(int command, bool sizeTyped);
    void ShowTextAttributes(int32_t flags, int32_t catalogIndex, int32_t size, uint8_t bold, uint8_t italic,
                            uint8_t underline);
    void SetAlignment(int32_t code);
    void SetLineSpacing(int32_t code);
    // Around a rebuild of the catalogue: the shown face and size are kept
    // by name and shown again in the new list.
    void SaveFontSelection();
    void RestoreFontSelection();

    CFontComboBox* FaceCombo() const { return face_; }
    QComboBox* SizeCombo() const { return size_; }
    CFontCatalog* Catalog() const { return catalog_; }
    QAction* Button(int command) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillSizes(int32_t face);

    CFontComboBox* face_ = nullptr;
    QComboBox* size_ = nullptr;
    CFontCatalog* catalog_ = nullptr;
    struct KeptSelection {
        int32_t face = -1;
        int32_t size = -1;
        char faceName[32] = {};
        int32_t typeFlags = 0;
        int32_t sizeValue = 0;
    } kept_;
};
