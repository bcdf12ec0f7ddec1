#pragma once
// The small dialogs of the page and view commands: go to a page, insert
// and delete pages, the guide grid, the ruler units and the zoom. Each
// edits a plain record; whole numbers are refused on OK with the standard
// messages and the dialog stays open.
#include <QDialog>

#include <cstdint>

class CFloatEdit;
class CIntEdit;
class CSpinArrows;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// OK and Cancel of every dialog here.
class CSmallDialog : public QDialog {
public:
    explicit CSmallDialog(QWidget* parent = nullptr);
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

protected:
    // The dialog's grid with OK and Cancel in the given column; made after
    // the dialog's fields, so the buttons follow them in the tab order.
    QGridLayout* MakeGrid(int buttonColumn);

    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

class CDlgGotoPage : public CSmallDialog {
public:
    explicit CDlgGotoPage(QWidget* parent = nullptr);
    int DoModal();
    void accept() override;

    int32_t page = 0;
    int32_t pageCount = 0;

    CIntEdit* PageEdit() const { return edit_; }
    QLabel* CountText() const { return count_; }

private:
    CIntEdit* edit_;
    CSpinArrows* arrows_;
    QLabel* count_;
};

// Position choices of Insert Page.
constexpr int32_t kInsertAtBeginning = 0;
constexpr int32_t kInsertBeforePage = 1;
constexpr int32_t kInsertAfterPage = 2;
constexpr int32_t kInsertAtEnd = 3;

class CDlgInsertPage : public CSmallDialog {
public:
    explicit CDlgInsertPage(QWidget* parent = nullptr);
    int DoModal();
    void accept() override;

    int32_t count = 1;
    int32_t page = 0;
    int32_t limit = 1000;
    int32_t position = kInsertAfterPage;
    // The pages the document has: a page number the position uses is
    // checked against it.
    int32_t pageCount = 0;

    QLineEdit* CountEdit() const { return count_; }
    QComboBox* PositionCombo() const { return positions_; }
    QLineEdit* PageEdit() const { return page_; }

private:
    void OnPositionChosen(int index);

    QLineEdit* count_;
    CSpinArrows* arrows_;
    QComboBox* positions_;
    QLineEdit* page_;
};

class CDlgDeletePages : public CSmallDialog {
public:
    explicit CDlgDeletePages(QWidget* parent = nullptr);
    int DoModal();
    void accept() override;

    int32_t first = 0;
    int32_t last = 0;
    int32_t pageCount = 0;

    QLineEdit* FirstEdit() const { return first_; }
    QLineEdit* LastEdit() const { return last_; }

private:
    QLineEdit* first_;
    QLineEdit* last_;
};

struct GuideSettingsData {
    double horizontal = 0;  // points
    double vertical = 0;
    int32_t showGuide = 0;
    int32_t snapToGuide = 0;
    int16_t unit = 1;
    uint8_t changed = 0;
};

class CDlgGuides : public CSmallDialog {
public:
    explicit CDlgGuides(QWidget* parent = nullptr);
    int DoModal();
    void accept() override;

    GuideSettingsData data;

    CFloatEdit* HorizontalEdit() const { return horizontal_; }
    CFloatEdit* VerticalEdit() const { return vertical_; }
    QCheckBox* ShowBox() const { return show_; }
    QCheckBox* SnapBox() const { return snap_; }
    QComboBox* UnitsCombo() const { return units_; }

private:
    void OnEditChanged();
    void OnUnitChanged(int index);

    CFloatEdit* horizontal_;
    CFloatEdit* vertical_;
    QCheckBox* show_;
    QCheckBox* snap_;
    QComboBox* units_;
    bool ready_ = false;
};

class CDlgRulerSettings : public CSmallDialog {
public:
    explicit CDlgRulerSettings(QWidget* parent = nullptr);
    int DoModal();
    void accept() override;

    int32_t verticalUnit = 0;
    int32_t horizontalUnit = 0;

    QComboBox* HorizontalCombo() const { return horizontal_; }
    QComboBox* VerticalCombo() const { return vertical_; }

private:
    QComboBox* horizontal_;
    QComboBox* vertical_;
};

constexpr int32_t kZoomDialogMinimum = 10;
constexpr int32_t kZoomDialogMaximum = 400;

class CDlgZoom : public CSmallDialog {
public:
    explicit CDlgZoom(QWidget* parent = nullptr);
    int DoModal();
    void accept() override;

    int32_t percent = 100;

    QLineEdit* PercentEdit() const { return edit_; }
    CSpinArrows* Arrows() const { return arrows_; }

private:
    QLineEdit* edit_;
    CSpinArrows* arrows_;
};

// View Size "Other...": the Zoom dialog on the percentage.
bool RunZoomDialogBox(int32_t* percent);
