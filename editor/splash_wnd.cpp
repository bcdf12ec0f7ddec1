#include "editor/splash_wnd.h"

#include "editor/command_ids.h"
#include "editor/hyper_link.h"
#include "host/command_target.h"
#include "host/company_web_address.h"
#include "host/data_folder.h"
#include "host/doc_manager.h"
#include "host/input.h"
#include "host/profile.h"
#include "host/resources.h"
#include "platform/web_address.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace {

constexpr int kSplashPicture = 548;
constexpr int kLinkWidth = 160;
constexpr int kLinkTop = 220;
constexpr int kLinkBottom = 246;

QPointer<CSplashWnd> gSplash;

const char* const kCredits[] = {
    "Zendrel",  "", "Design and programming",
    "Corvenna", "", "Label stock catalogue",
    "Corvenna", "", "Thanks to everyone who tried it first.",
};

QPixmap LoadPicture() {
    const QString path = host::ResourcePath(QStringLiteral("bitmaps/%1.svg").arg(kSplashPicture));
    return QFile::exists(path) ? QPixmap(path) : QPixmap();
}

}  // namespace

SplashState& Splash() {
    static SplashState state;
    return state;
}

QString CompanyWebAddress() {
    bool fromDefault = false;
    const QString address = host::ReadCompanyWebAddress(&fromDefault);
    if (fromDefault)
        host::WriteProfileString(host::kCompanyWebSection, host::kCompanyWebEntry, address);
    return address;
}

CSplashWnd* CurrentSplash() { return gSplash; }

void ShowSplash(QWidget* owner, int milliseconds, SplashKind kind) {
    if (!Splash().enabled || gSplash)
        return;
    Splash().durationMs = milliseconds;
    Splash().redrawPending = true;
    if (CSplashWnd* splash = CSplashWnd::Create(owner, kind))
        splash->repaint();
}

CSplashWnd* CSplashWnd::Create(QWidget* owner, SplashKind kind) {
    const QPixmap picture = LoadPicture();
    if (picture.isNull())
        return nullptr;
    return new CSplashWnd(owner, kind, picture);
}

CSplashWnd::CSplashWnd(QWidget* owner, SplashKind kind, const QPixmap& picture)
    : QFrame(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      kind_(kind),
      picture_(picture) {
    gSplash = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setCursor(Qt::ArrowCursor);
    const int edge = frameWidth();
    setFixedSize(picture_.width() + 2 * edge, picture_.height() + 2 * edge);

    // Centred over the owner, or on the screen while the owner is hidden.
    QRect area = owner && owner->isVisible() ? owner->frameGeometry() : QRect();
    if (area.isEmpty() && QGuiApplication::primaryScreen())
        area = QGuiApplication::primaryScreen()->availableGeometry();
    move(area.center() - rect().center());

    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CSplashWnd::Close);
    timer_.start(Splash().durationMs);

    link_ = new CHyperLink(this);
    link_->setAlignment(Qt::AlignCenter);
    link_->setGeometry(edge + (picture_.width() - kLinkWidth) / 2, edge + kLinkTop, kLinkWidth,
                       kLinkBottom - kLinkTop);
    // Fitting is off before the address goes in, so the link keeps its
    // place and width however long the address is.
    link_->SetAutoSize(false);
    link_->SetColours(QColor(255, 255, 255), QColor(0, 0, 255), QColor(0, 0, 255));
    link_->SetURL(CompanyWebAddress());
    link_->Attach();
    // An address wider than its place widens it, still centred.
    const int textWidth = link_->fontMetrics().horizontalAdvance(link_->text()) + 8;
    if (textWidth > link_->width())
        link_->setGeometry(edge + (picture_.width() - textWidth) / 2, link_->y(), textWidth, link_->height());

    qApp->installEventFilter(this);
    show();
}

CSplashWnd::~CSplashWnd() {
    if (qApp)
        qApp->removeEventFilter(this);
}

void CSplashWnd::Close() {
    if (closing_)
        return;
    closing_ = true;
    timer_.stop();
    Splash().creditsMode = false;
    qApp->removeEventFilter(this);
    const SplashKind kind = kind_;
    QWidget* owner = parentWidget();
    close();
    gSplash = nullptr;
    if (owner)
        owner->repaint();
    // The About window never offers it: only the first close of the
    // start-up splash does.
    if (kind == SplashKind::Startup && !Splash().newLabelOffered &&
        host::TheDocManager().GetOpenDocumentCount() == 0) {
        Splash().newLabelOffered = true;
        if (host::CommandTarget* app = host::ApplicationTarget())
            app->OnCommand(cmd::NewLabel);
    }
}

bool CSplashWnd::PreTranslateKey(QEvent* event) {
    const bool allHeld = host::Input().isKeyDown(host::vk::Menu) &&
                         host::Input().isKeyDown(host::vk::Control) &&
                         host::Input().isKeyDown(host::vk::Shift);
    if (allHeld || Splash().creditsMode)
        Splash().creditsMode = true;
    if (isVisible() && Splash().creditsMode && Splash().redrawPending) {
        repaint();
        Splash().redrawPending = false;
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken, so the key arrives as a key press instead of a shortcut.
        event->accept();
        return true;
    case QEvent::KeyPress: Close(); return true;
    default: return false;
    }
}

bool CSplashWnd::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::Timer: return false;
    default: return PreTranslateKey(event);
    }
}

void CSplashWnd::mousePressEvent(QMouseEvent*) { Close(); }

void CSplashWnd::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect client = contentsRect();
    p.drawPixmap(client.topLeft(), picture_);

    char version[512] = {};
    ReadVersionInfo(QFile::encodeName(host::ProgramFilePath()).constData(), version, sizeof version, 0);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    p.setFont(arial);
    p.setPen(QColor(50, 50, 50));
    const int ascent = p.fontMetrics().ascent();
    p.drawText(client.right() + 1 - 140, client.top() + 20 + ascent,
               QStringLiteral("Version ") + QString::fromLatin1(version));

    if (Splash().creditsMode) {
        QFont credits(QStringLiteral("Arial"));
        credits.setPixelSize(13);
        credits.setBold(true);
        p.setFont(credits);
        p.setPen(QColor(255, 255, 255));
        int y = client.top() + 60;
        for (const char* line : kCredits) {
            p.drawText(QRect(client.left(), y, client.width(), 18), Qt::AlignHCenter,
                       QString::fromLatin1(line));
            y += 16;
        }
        Splash().redrawPending = false;
    }
}
