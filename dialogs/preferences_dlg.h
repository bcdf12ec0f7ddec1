#pragma once
// The Preferences dialog: a copy of the document's label preferences,
// edited through the controls; "Make Default" stores them as the defaults
// of new documents while the dialog stays open.
#include "editor/label_prefs.h"

#include <QDialog>

#include <cstdint>

class CBitmapStripCombo;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

class CDlgPreferences : public QDialog {
public:
    explicit CDlgPreferences(QWidget* parent = nullptr);

    int DoModal();
    void accept() override;

    LabelPrefs prefs;

    QSlider* SpeedSlider() const { return speed_; }
    QCheckBox* Check(int id) const;
    QLineEdit* NumberEdit(int id) const;
    QRadioButton* Radio(int id) const;
    QComboBox* HorizontalUnitCombo() const { return horizontalUnit_; }
    QComboBox* VerticalUnitCombo() const { return verticalUnit_; }
    CBitmapStripCombo* QuoteCombo() const { return quotes_; }
    QPushButton* GuideColorButton() const { return colorButton_; }
    QPushButton* MakeDefaultButton() const { return makeDefault_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    void InitDialog();
    void UpdateEnabling();
    void ShowGuideColor();
    void OnGuideColor();
    void OnMakeDefault();
    // The controls into the record; false, after the message, when a number
    // is refused.
    bool TakeControls(LabelPrefs* into);

    QSlider* speed_;
    QCheckBox* autosave_;
    QLineEdit* minutes_;
    QPushButton* colorButton_;
    QCheckBox* smartQuotes_;
    CBitmapStripCombo* quotes_;
    QRadioButton* forceJustify_;
    QRadioButton* justify_;
    QRadioButton* textWrap_;
    QRadioButton* hyphenation_;
    QCheckBox* guidesInBack_;
    QCheckBox* savePageScale_;
    QCheckBox* pictureIntoDocument_;
    QLineEdit* numbers_[6];  // 1225-1230
    QComboBox* horizontalUnit_;
    QComboBox* verticalUnit_;
    QPushButton* makeDefault_;
    QPushButton* ok_;
    QPushButton* cancel_;
};
