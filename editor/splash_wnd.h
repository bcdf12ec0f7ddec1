#pragma once
// One borderless window serves as the start-up splash and as the About
// window: the program's picture with its version and the company's web
// address, closed by its timer, a click or a key. A credits mode shows the
// credits over the picture. Only the start-up splash offers "New Label"
// when it closes with no document open, once per run.
#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

class CHyperLink;

enum class SplashKind { Startup, About };

struct SplashState {
    bool enabled = false;
    int durationMs = 0;
    bool creditsMode = false;
    bool creditsShown = false;
    bool redrawPending = false;
    bool newLabelOffered = false;
};
SplashState& Splash();

class CSplashWnd : public QFrame {
    Q_OBJECT
public:
    // The window is shown at once; null (nothing shown) when the picture
    // is missing.
    static CSplashWnd* Create(QWidget* owner, SplashKind kind);
    ~CSplashWnd() override;

    // Destroys the window; the start-up splash then offers "New Label".
    void Close();
    // Called first for the events the program receives while a splash is
    // up: a key closes the splash and is eaten; Alt, Ctrl and Shift held
    // together switch to the credits.
    bool PreTranslateKey(QEvent* event);

    SplashKind Kind() const { return kind_; }
    CHyperLink* Link() const { return link_; }
    int RemainingMs() const { return timer_.remainingTime(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CSplashWnd(QWidget* owner, SplashKind kind, const QPixmap& picture);

    SplashKind kind_;
    QPixmap picture_;
    CHyperLink* link_ = nullptr;
    QTimer timer_;
    bool closing_ = false;
};

// Shows the splash over the owner for the time, unless the splash is not
// enabled or one is showing already.
void ShowSplash(QWidget* owner, int milliseconds, SplashKind kind);
// The splash on the screen, or null.
CSplashWnd* CurrentSplash();

// The company's web address: a profile setting, written with its default
// the first time it is read.
QString CompanyWebAddress();
