#pragma once
// The record form of a database window, the right pane of its splitter.
#include "host/view.h"

class CDBDocument;

class CViewDataEntry : public host::View {
    Q_OBJECT
public:
    explicit CViewDataEntry(QWidget* parent = nullptr);

    CDBDocument* GetDocument() const;
    void OnInitialUpdate() override;
    QSize sizeHint() const override;
};
