#pragma once
// The record list of a database window, the left pane of its splitter.
#include "host/view.h"

class CDBDocument;

class CViewBrowser : public host::View {
    Q_OBJECT
public:
    explicit CViewBrowser(QWidget* parent = nullptr);

    CDBDocument* GetDocument() const;
    void OnInitialUpdate() override;
    QSize sizeHint() const override;
};
