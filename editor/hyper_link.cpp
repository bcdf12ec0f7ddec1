#include "editor/hyper_link.h"

#include "host/cp1252.h"
#include "platform/alerts.h"
#include "platform/web_address.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPalette>

namespace {
constexpr int kHoverTick = 100;
constexpr int kShowCommand = 5;  // show the browser normally
}  // namespace

CHyperLink::CHyperLink(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    setAutoFillBackground(false);
    hoverTimer_.setInterval(kHoverTick);
    connect(&hoverTimer_, &QTimer::timeout, this, &CHyperLink::OnHoverTick);
    ApplyColour();
}

QString CHyperLink::TipText(const QString& address) {
    if (address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return QStringLiteral("Go to ") + address.mid(7);
    if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return QStringLiteral("E-mail ") + address.mid(7);
    return address;
}

void CHyperLink::Attach() {
    if (address_.isEmpty())
        address_ = text();
    if (address_.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        address_ = QStringLiteral("http://") + address_;
    bold_ = font();
    bold_.setPointSize(8);
    bold_.setBold(true);
    boldUnderlined_ = bold_;
    boldUnderlined_.setUnderline(true);
    setFont(underlineMode_ == 1 ? boldUnderlined_ : bold_);
    if (text().isEmpty())
        setText(address_);
    FitToText();
    setToolTip(TipText(address_));
}

void CHyperLink::SetURL(const QString& address) {
    address_ = address;
    FitToText();
    setToolTip(TipText(address_));
}

void CHyperLink::SetColours(const QColor& link, const QColor& visited, const QColor& hover) {
    link_ = link;
    visitedColour_ = visited;
    hover_ = hover.isValid() ? hover : QApplication::palette().color(QPalette::Highlight);
    ApplyColour();
}

void CHyperLink::SetAutoSize(bool fit) {
    fitToText_ = fit;
    FitToText();
}

void CHyperLink::SetVisited(bool visited) {
    visited_ = visited;
    ApplyColour();
}

QColor CHyperLink::TextColour() const {
    if (hovering_)
        return hover_;
    return visited_ ? visitedColour_ : link_;
}

void CHyperLink::ApplyColour() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, TextColour());
    setPalette(p);
    update();
}

void CHyperLink::FitToText() {
    if (!fitToText_)
        return;
    const QRect old = geometry();
    const QSize size = fontMetrics().size(Qt::TextSingleLine, text()) + (old.size() - contentsRect().size());
    QRect r(old.topLeft(), size);
    if (alignment() & Qt::AlignVCenter)
        r.moveTop(old.center().y() - size.height() / 2);
    if (alignment() & Qt::AlignHCenter)
        r.moveLeft(old.center().x() - size.width() / 2);
    else if (alignment() & Qt::AlignRight)
        r.moveRight(old.right());
    setGeometry(r);
}

void CHyperLink::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    if (hovering_)
        return;
    hovering_ = true;
    if (underlineMode_ == -1)
        setFont(boldUnderlined_);
    ApplyColour();
    hoverTimer_.start();
}

void CHyperLink::OnHoverTick() {
    if (rect().contains(mapFromGlobal(QCursor::pos())))
        return;
    hovering_ = false;
    hoverTimer_.stop();
    if (underlineMode_ != 1)
        setFont(bold_);
    ApplyColour();
}

// The press is the link's own, so its window does not take it as well.
void CHyperLink::mousePressEvent(QMouseEvent* event) { event->accept(); }

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (rect().contains(event->position().toPoint()))
        Open();
}

void CHyperLink::Open() {
    hovering_ = false;
    const int32_t result = OpenUrl(host::ToCp1252(address_).c_str(), kShowCommand);
    if (result > 32) {
        SetVisited(true);
        return;
    }
    ApplyColour();
    PlayBeep(BeepExclamation);
    ShowHyperlinkError(result);
}
