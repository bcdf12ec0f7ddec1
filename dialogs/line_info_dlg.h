#pragma once
// Style, pattern, colour, shade, width, end caps and end points of the
// selected lines, with a pane that shows the line and picks its caps.
#include <QDialog>
#include <QWidget>

#include "dialogs/value_record.h"
#include "docmodel/color_table.h"
#include "editor/command_ids.h"

#include <cstdint>
#include <functional>

class CFloatEdit;
class QCheckBox;
class QComboBox;
class QImage;
class QListWidget;
class QMenu;
class QPushButton;

struct LineInfoData {
    int32_t style;  // 1-9
    int32_t pattern;
    int32_t leftCap;  // 0-6
    int32_t rightCap;
    int32_t color;
    int32_t shade;
    int32_t width;
    int32_t printable;  // check states
    int32_t locked;
    int32_t visible;
    double leftAcross;  // points from the ruler origin
    double leftDown;
    double rightAcross;
    double rightDown;
    int32_t unit;
    int32_t frameCount;  // more than one: the right end stays where each line has it
    uint32_t mask;
};

// Shows the line with its caps; a press in its left or right half asks for
// that side's cap.
class CLineCapsPane : public QWidget {
public:
    CLineCapsPane(const CColorTable* colors, QWidget* parent);

    void SetData(const LineInfoData& data) { data_ = data; }
    void Render(QImage& image) const;
    // Screen point of the press and true for the left half.
    std::function<void(const QPoint&, bool)> capsClicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    LineInfoData data_{};
    const CColorTable* colors_;
};

class CDlgLineInfo : public QDialog {
public:
    static constexpr int kFirstCapCommand = cmd::LineCaps.first;

    explicit CDlgLineInfo(QWidget* parent = nullptr);
    ~CDlgLineInfo() override;

    // The dialog's own copy of the document's colours.
    CColorTable& Colors() { return colors_; }
    int DoModal();

    LineInfoData data{};

    QListWidget* StyleList() const { return styles_; }
    QListWidget* PatternList() const { return patterns_; }
    QComboBox* ColorCombo() const { return color_; }
    QComboBox* ShadeBox() const { return shade_; }
    QComboBox* WidthBox() const { return width_; }
    QComboBox* Units() const { return units_; }
    QCheckBox* Printable() const { return printable_; }
    QCheckBox* Locked() const { return locked_; }
    QCheckBox* Visible() const { return visible_; }
    // 1241-1244: left across, left down, right across, right down.
    CFloatEdit* Edit(int id) const;
    CLineCapsPane* CapsPane() const { return caps_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    // A press of the caps pane: the side's popup at the point + 5.
    void OnCapsClicked(const QPoint& screenPoint, bool left);

    void accept() override;

private:
    void InitDialog();
    void Changed(uint32_t bit, bool redraw);
    void OnUnitChanged(int index);
    void OnCheckClicked(QCheckBox* box, uint32_t bit);
    void OnCapCommand(int id);

    CColorTable colors_;
    QListWidget* styles_;
    QListWidget* patterns_;
    QComboBox* color_;
    QComboBox* shade_;
    QComboBox* width_;
    QComboBox* units_;
    QCheckBox* printable_;
    QCheckBox* locked_;
    QCheckBox* visible_;
    CFloatEdit* ends_[4];
    CLineCapsPane* caps_ = nullptr;
    QWidget* capsPlace_;
    QMenu* capMenus_[2] = {};
    QPushButton* ok_;
    QPushButton* cancel_;
    CRecordEdits edits_;
    uint32_t entryMask_ = 0;
    double pointsPerUnit_ = 1.0;
    int pendingSide_ = -1;  // 0 left, 1 right while a popup is open
    bool ready_ = false;
};

// A cap drawn as an item of the cap popups: side 0 the start, 1 the end.
QImage CapPicture(int side, int cap);
