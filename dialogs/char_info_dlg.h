#pragma once
// Character Info: font, size, colour, shade and style of the selected text
// or of the selected text frames, with a sample drawn as they would look.
#include "host/draw_types.h"
#include "host/surface_widget.h"

#include <QDialog>

#include <cstdint>

class CColorComboBox;
class CFontComboBox;
class CLabelsDoc;
class QCheckBox;
class QComboBox;
class QPushButton;

// Mixed values of the record's numbers.
constexpr int16_t kCharMixed = -1;
constexpr int16_t kCharMixedAlt = -1111;
constexpr int16_t kSmallestTextSize = 6;
constexpr int16_t kLargestTextSize = 400;

namespace charmask {
constexpr int32_t Font = 0x80;
constexpr int32_t Size = 0x40;
constexpr int32_t Style = 0x20;
constexpr int32_t Color = 0x10;
constexpr int32_t Shade = 0x8;
constexpr int32_t SmallCaps = 0x100;
constexpr int32_t Position = 0x200;
}  // namespace charmask

// The style boxes in record order.
enum CharStyleBox : int {
    kBoxPlain,
    kBoxBold,
    kBoxItalic,
    kBoxUnderlined,
    kBoxOutlined,
    kBoxShadowed,
    kBoxCondensed,
    kBoxExtended,
    kBoxSmallCaps,
    kBoxSubscript,
    kBoxSuperscript,
    kCharStyleBoxes
};

struct CharInfoData {
    int16_t carried[2] = {};
    int16_t font = kCharMixed;  // document font id; while running the combo index
    int16_t color = kCharMixed;
    int16_t size = kCharMixed;
    int16_t shade = kCharMixed;
    uint8_t boxes[kCharStyleBoxes] = {};
    uint8_t highlightShown = 0;
    uint8_t editingText = 0;
    CLabelsDoc* document = nullptr;
    int32_t mask = 0;
};

bool IsMixedCharValue(int32_t value);

class CDlgCharInfo;

// The sample pane: "Example" in the record's font, size, colour and style.
class CCharSample : public host::SurfaceWidget {
public:
    explicit CCharSample(QWidget* parent = nullptr);
    void Setup(CLabelsDoc* document, const CharInfoData* data, const char* text);
    // The font of the last drawing (tests).
    const host::FontSpec& LastFont() const { return lastFont_; }

protected:
    void drawSurface(host::DrawContext& dc, const host::Region& dirty) override;

private:
    CLabelsDoc* document_ = nullptr;
    const CharInfoData* data_ = nullptr;
    const char* text_ = "";
    host::FontSpec lastFont_;
};

class CDlgCharInfo : public QDialog {
public:
    explicit CDlgCharInfo(QWidget* parent = nullptr);

    int DoModal();
    void accept() override;

    CharInfoData data;

    QCheckBox* StyleBox(int box) const { return boxes_[box]; }
    CFontComboBox* FontCombo() const { return font_; }
    CColorComboBox* ColorCombo() const { return color_; }
    QComboBox* SizeCombo() const { return size_; }
    QComboBox* ShadeCombo() const { return shade_; }
    CCharSample* Sample() const { return sample_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    // Choosing a font as the user does (the combo's selection ended).
    void OnFontChosen();

private:
    void InitDialog();
    void ReadControls();
    void Redraw();
    void OnStyleBox(int box);
    void FillSizes();

    QCheckBox* boxes_[kCharStyleBoxes];
    CFontComboBox* font_;
    CColorComboBox* color_;
    QComboBox* size_;
    QComboBox* shade_;
    CCharSample* sample_;
    QPushButton* ok_;
    QPushButton* cancel_;
    int16_t entryFont_ = kCharMixed;
    bool ready_ = false;
};
