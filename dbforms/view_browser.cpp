/*
 * Stacks a document's record list over three counters and passes requests about rows on to the
 * list. A selection goes the other way: the list's signal reaches the document through the view.
 * The view registers with the document in its initial update and takes itself out again when
 * destroyed. Layout waits for that update too, because the counter height is measured there.
 */
#include "dbforms/view_browser.h"

#include "dbforms/brs_list_box.h"
#include "dbforms/db_document.h"
#include "host/cp1252.h"
#include "host/resources.h"

#include <QResizeEvent>

namespace {
// The tooltip of a counter is the string of its id + 32128.
constexpr int kTooltipOffset = 32128;
constexpr int kCounterGap = 5;
}  // namespace

// The id serves twice: as the object name by which Counter() finds the label and, with the offset,
// as the tooltip's string. Id 1372 thus takes string 33500.
CCounterStatic::CCounterStatic(int id, QWidget* parent) : QLabel(parent) {
    setObjectName(QString::number(id));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    setToolTip(host::FromCp1252(host::ResString(id + kTooltipOffset)));
}

CViewBrowser::CViewBrowser(QWidget* parent) : host::View(parent) {
    // The record form keeps the keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    list_ = new CBrsListBox(this);
    const int ids[3] = {kCurrentCounter, kBrowserCounter, kDatabaseCounter};
    for (int i = 0; i < 3; ++i)
        counters_[i] = new CCounterStatic(ids[i], this);
    counters_[0]->setText(QStringLiteral("00000"));
    counters_[1]->setText(QStringLiteral("99999"));
    counters_[2]->setText(QStringLiteral("00000"));
    connect(list_, &CBrsListBox::rowSelected, this, [this] {
        if (CDBDocument* doc = GetDocument())
            doc->OnListSelChange();
    });
}

CViewBrowser::~CViewBrowser() {
    // The registration is cleared only if it still points here, so that of another view survives.
    if (CDBDocument* doc = GetDocument(); doc && doc->BrowserViewOf() == this)
        doc->SetBrowserView(nullptr);
}

CDBDocument* CViewBrowser::GetDocument() const {
    // Null both without a document and with one of another class, hence the tests at the callers.
    return dynamic_cast<CDBDocument*>(host::View::GetDocument());
}

QLabel* CViewBrowser::Counter(int id) const {
    for (CCounterStatic* c : counters_) {
        if (c->objectName() == QString::number(id))
            return c;
    }
    return nullptr;
}

void CViewBrowser::OnInitialUpdate() {
    host::View::OnInitialUpdate();
    CDBDocument* doc = GetDocument();
    list_->SetDocument(doc);
    if (doc)
        doc->SetBrowserView(this);
    list_->Setup(0, false);
    // The height has to be known before ready_ lets Layout run; resize events that come earlier
    // are skipped.
    counterHeight_ = counters_[0]->sizeHint().height();
    for (CCounterStatic* c : counters_)
        c->setText(QStringLiteral("0"));
    ready_ = true;
    Layout();
    if (doc)
        doc->OnViewsReady(CDBDocument::BrowserView);
}

QSize CViewBrowser::sizeHint() const { return {220, 360}; }

void CViewBrowser::resizeEvent(QResizeEvent* event) {
    host::View::resizeEvent(event);
    if (ready_)
        Layout();
}

// The list fills the view above one line of three counters.
void CViewBrowser::Layout() {
    const int w = width();
    const int h = height();
    list_->move(kListX, kListY);
    list_->Resize(std::max(1, w - 2 * kListX), std::max(1, h - counterHeight_ - 4 - 2 * kListY));
    const int y = h - counterHeight_ - 2;
    // The 10 is the two gaps between three counters. A width of 220 gives 67 each, at x 4, 76 and
    // 148.
    const int each = std::max(1, (w - 2 * kListX - 10) / 3);
    for (int i = 0; i < 3; ++i) {
        counters_[i]->setGeometry(kListX + i * (each + kCounterGap), y, each, counterHeight_);
        counters_[i]->repaint();
    }
}

void CViewBrowser::AddRows(int32_t n) { list_->SetRowCount(list_->RowCount() + n, true); }
void CViewBrowser::ClearRows() { list_->SetRowCount(0, true); }
// Removing from an empty list leaves the count at 0 instead of passing on a negative one.
void CViewBrowser::RemoveRow() { list_->SetRowCount(std::max(0, list_->RowCount() - 1), true); }
void CViewBrowser::SetRowCount(int32_t count) { list_->SetRowCount(count, true); }
void CViewBrowser::SelectRow(int32_t row) { list_->SelectRow(row); }
void CViewBrowser::EnsureRowVisible(int32_t row) { list_->EnsureRowVisible(row); }
void CViewBrowser::RedrawRow(int32_t row) { list_->RedrawRow(row); }
void CViewBrowser::RedrawList() { list_->RedrawAll(); }
int32_t CViewBrowser::GetSelectedRow() const { return list_->SelectedRow(); }
int32_t CViewBrowser::GetVisibleRows() const { return list_->VisibleRows(); }
int32_t CViewBrowser::GetRowCount() const { return list_->RowCount(); }

void CViewBrowser::SetCounters(int32_t current, int32_t inBrowser, int32_t inDatabase, bool repaintNow) {
    const int32_t values[3] = {current, inBrowser, inDatabase};
    for (int i = 0; i < 3; ++i) {
        counters_[i]->setText(QString::number(values[i]));
        // repaint() draws at once, so the numbers move even while the caller keeps the event loop
        // waiting.
        if (repaintNow)
            counters_[i]->repaint();
    }
}
