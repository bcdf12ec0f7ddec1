#pragma once
// The record form of a database window, the right pane of its splitter:
// one control per field, the 14 category boxes, and buttons that open the
// record's web address and write to its e-mail address. The view makes the
// controls and lends them to the document, which fills and reads them.
#include "host/view.h"

#include <QCheckBox>
#include <QTimer>
#include <cstdint>
#include <string>

class CDBDocument;
class CMemoPict;
class QPushButton;

// A category box: a click toggles it and marks the record changed without
// taking the focus from the field being typed into.
class CFVButton : public QCheckBox {
    Q_OBJECT
public:
    CFVButton(CDBDocument* owner, int id, QWidget* parent);
};

// What the two buttons open; empty when nothing is to be opened. A web
// address needs an http or https scheme ("www." gets "http://"); the mail
// address is taken as an address alone, its special characters encoded.
std::string WebAddressToOpen(const std::string& text);
std::string MailAddressToOpen(const std::string& text);

class CViewDataEntry : public host::View {
    Q_OBJECT
public:
    static constexpr int kWebButton = 1463;
    static constexpr int kMailButton = 1464;
    static constexpr int kFirstCategoryBox = 1337;
    static constexpr int kButtonTimerMs = 1000;
    // Dialog units of the form.
    static constexpr int kWidthUnits = 346;
    static constexpr int kHeightUnits = 268;

    explicit CViewDataEntry(QWidget* parent = nullptr);
    ~CViewDataEntry() override;

    CDBDocument* GetDocument() const;
    void OnInitialUpdate() override;
    void OnActivateView(bool activate, host::View* activated, host::View* deactivated) override;
    QSize sizeHint() const override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, host::CommandState& state) override;
    CMemoPict* PictureWindow() const { return picture_; }

    // Buttons enabled exactly while their field holds a text.
    void RefreshButtons();
    void OpenWebAddress();
    void OpenMailAddress();
    QPushButton* WebButton() const { return webButton_; }
    QPushButton* MailButton() const { return mailButton_; }

private:
    QRect Units(int x, int y, int w, int h) const;
    void BuildControls();

    QPushButton* webButton_ = nullptr;
    QPushButton* mailButton_ = nullptr;
    CMemoPict* picture_ = nullptr;
    QTimer buttonTimer_;
    bool firstActivation_ = true;
    bool built_ = false;
};
