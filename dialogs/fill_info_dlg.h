#pragma once
// Fill pattern, colour, shade and background of the selected frames, with a
// sample over a grey object that shows through a clear fill.
#include <QDialog>
#include <QWidget>

#include <cstdint>

class CColorTable;
class CLabelsDoc;
class QComboBox;
class QImage;
class QListWidget;
class QPushButton;
class QRadioButton;

struct FillInfoData {
    int32_t pattern;
    int32_t color;
    int32_t background;
    int32_t shade;
    CLabelsDoc* document;  // set by the caller, not read
    int32_t opaque;        // 1 opaque, 0 clear
    uint32_t mask;
};

// The sample: paints from the dialog's record.
class CFillSample : public QWidget {
public:
    CFillSample(FillInfoData* data, const CColorTable* colors, QWidget* parent);
    // Draws the sample into an image of the pane's size.
    void Render(QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FillInfoData* data_;
    const CColorTable* colors_;
};

class CDlgFillInfo : public QDialog {
public:
    explicit CDlgFillInfo(QWidget* parent = nullptr);

    void SetColorTable(const CColorTable* colors) { colors_ = colors; }
    int DoModal();

    FillInfoData data{};

    QListWidget* PatternList() const { return patterns_; }
    QComboBox* ColorCombo() const { return color_; }
    QComboBox* BackgroundCombo() const { return background_; }
    QComboBox* ShadeBox() const { return shade_; }
    QRadioButton* OpaqueButton() const { return opaque_; }
    QRadioButton* ClearButton() const { return clear_; }
    CFillSample* Sample() const { return sample_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    void InitDialog();
    void Changed(uint32_t bit);
    void OnShade(const QString& text);
    void OnVisibility(bool opaque);

    const CColorTable* colors_ = nullptr;
    QListWidget* patterns_;
    QComboBox* color_;
    QComboBox* background_;
    QComboBox* shade_;
    QRadioButton* opaque_;
    QRadioButton* clear_;
    CFillSample* sample_ = nullptr;
    QWidget* samplePlace_;
    QPushButton* ok_;
    QPushButton* cancel_;
    uint32_t entryMask_ = 0;
    bool ready_ = false;
};

// A shade or width typed or chosen: a whole number held to 0-100.
int32_t ClampedPercent(const QString& text);
