#include "dbforms/view_browser.h"

#include "dbforms/db_document.h"

CViewBrowser::CViewBrowser(QWidget* parent) : host::View(parent) { setFocusPolicy(Qt::StrongFocus); }

CDBDocument* CViewBrowser::GetDocument() const { return dynamic_cast<CDBDocument*>(host::View::GetDocument()); }

void CViewBrowser::OnInitialUpdate() {
    host::View::OnInitialUpdate();
    if (CDBDocument* doc = GetDocument())
        doc->OnViewsReady(CDBDocument::BrowserView);
}

QSize CViewBrowser::sizeHint() const { return {220, 360}; }
