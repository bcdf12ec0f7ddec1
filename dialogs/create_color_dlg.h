#pragma once
// The document's sixteen named colours: pick a swatch, change its colour,
// rename it, reset it or reset them all. The caller reads the edited table
// after OK.
#include "docmodel/color_table.h"

#include <QDialog>
#include <array>

class CColorPane;
class QFrame;
class QLineEdit;
class QPushButton;

class CDlgCreateColor : public QDialog {
    Q_OBJECT
public:
    explicit CDlgCreateColor(QWidget* parent = nullptr);

    // The colours as the dialog opens, kept for the reset buttons.
    void SetColors(const CColorTable& colors);
    const CColorTable& EditedColors() const { return edited_; }
    int32_t Selected() const { return selected_; }

    CColorPane* Pane(int i) const { return panes_[size_t(i)]; }
    QFrame* SwatchFrame(int i) const { return frames_[size_t(i)]; }
    QLineEdit* NameEdit() const { return name_; }
    QPushButton* SetColorButton() const { return setColor_; }
    QPushButton* ResetColorButton() const { return resetColor_; }
    QPushButton* ResetAllButton() const { return resetAll_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnPaneSelected(CColorPane* pane);
    void OnPaneChangedColor(CColorPane* pane, ColorRef color);
    void OnNameDone();
    void OnSetColor();
    void OnResetColor();
    void OnResetAll();
    void ShowName();
    int IndexOf(const CColorPane* pane) const;

    CColorTable saved_;
    CColorTable edited_;
    std::array<CColorPane*, kColorTableEntries> panes_{};
    std::array<QFrame*, kColorTableEntries> frames_{};
    int32_t selected_ = 0;
    QLineEdit* name_ = nullptr;
    QPushButton* setColor_ = nullptr;
    QPushButton* resetColor_ = nullptr;
    QPushButton* resetAll_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
