#pragma once
// A clickable web address: bold, underlined while the pointer is over it,
// with a hand cursor and a tip; a click opens the address in the desktop's
// browser, and an address once opened shows in the visited colour.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QTimer>

class CHyperLink : public QLabel {
    Q_OBJECT
public:
    explicit CHyperLink(QWidget* parent = nullptr);

    // Takes the address (an empty one: the text; "www." gains "http://"),
    // sets the fonts, the text when empty, the size and the tip: what the
    // program does when it takes over a plain text control.
    void Attach();

    void SetURL(const QString& address);
    QString URL() const { return address_; }
    // An invalid hover colour means the desktop's highlight colour.
    void SetColours(const QColor& link, const QColor& visited, const QColor& hover);
    void SetAutoSize(bool fit);
    // -1 underlined only while hovered, 1 always, 0 never.
    void SetUnderline(int mode) { underlineMode_ = mode; }
    void SetVisited(bool visited);

    bool IsVisited() const { return visited_; }
    bool IsHovering() const { return hovering_; }
    QColor TextColour() const;
    // "Go to " and the rest of an http address, "E-mail " and the rest of
    // a mailto address, any other address whole.
    static QString TipText(const QString& address);

protected:
    void enterEvent(QEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void FitToText();
    void ApplyColour();
    void OnHoverTick();
    void Open();

    QColor link_{48, 104, 152};
    QColor visitedColour_{85, 26, 139};
    QColor hover_{255, 0, 0};
    bool hovering_ = false;
    bool visited_ = false;
    int underlineMode_ = -1;
    bool fitToText_ = true;
    QString address_;
    QFont bold_;
    QFont boldUnderlined_;
    QTimer hoverTimer_;
};
