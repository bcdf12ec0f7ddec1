#include "dbforms/view_data_entry.h"

#include "dbforms/db_document.h"

CViewDataEntry::CViewDataEntry(QWidget* parent) : host::View(parent) { setFocusPolicy(Qt::StrongFocus); }

CDBDocument* CViewDataEntry::GetDocument() const { return dynamic_cast<CDBDocument*>(host::View::GetDocument()); }

void CViewDataEntry::OnInitialUpdate() {
    host::View::OnInitialUpdate();
    if (CDBDocument* doc = GetDocument())
        doc->OnViewsReady(CDBDocument::FormView);
}

QSize CViewDataEntry::sizeHint() const { return {420, 360}; }
