#pragma once
// Paragraph Info: the indents, leading and spacing of the current
// paragraph in a unit of the user's choice, its keep flags and alignment.
#include <QDialog>

#include <cstdint>

class CFloatEdit;
class QCheckBox;
class QComboBox;
class QPushButton;

// Alignment items: "None", "Left", "Center", "Right", "Justified".
constexpr int32_t kParagraphAlignmentItems = 5;

struct ParagraphInfoData {
    double leftIndent = 0;  // points
    double rightIndent = 0;
    double firstIndent = 0;
    double leading = 0;
    double spaceBefore = 0;
    double spaceAfter = 0;
    int32_t keepWithNext = 0;
    int32_t keepTogether = 0;
    int32_t unit = 0;
    int32_t alignment = 0;  // 0-4
};

class CDlgParagraphInfo : public QDialog {
public:
    explicit CDlgParagraphInfo(QWidget* parent = nullptr);

    int DoModal();
    void accept() override;

    ParagraphInfoData data;

    // Edits by control id (1259-1264).
    CFloatEdit* Edit(int id) const;
    QCheckBox* KeepWithNextBox() const { return keepWithNext_; }
    QCheckBox* KeepTogetherBox() const { return keepTogether_; }
    QComboBox* UnitsCombo() const { return units_; }
    QComboBox* AlignmentCombo() const { return alignment_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    double* Field(int index);
    void OnEditChanged();
    void OnUnitChanged(int index);

    CFloatEdit* edits_[6];
    bool typed_[6] = {};
    QCheckBox* keepWithNext_;
    QCheckBox* keepTogether_;
    QComboBox* units_;
    QComboBox* alignment_;
    QPushButton* ok_;
    QPushButton* cancel_;
    double pointsPerUnit_ = 1;
    bool ready_ = false;
};
