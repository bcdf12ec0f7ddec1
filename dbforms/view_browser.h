#pragma once
// The record list of a database window, the left pane of its splitter,
// with the three counters under it: the current record's number, the
// records in the view and the records in the database.
#include "host/view.h"

#include <QLabel>
#include <cstdint>

class CBrsListBox;
class CDBDocument;

// A counter: it shows its tooltip wherever the mouse rests on it.
class CCounterStatic : public QLabel {
    Q_OBJECT
public:
    CCounterStatic(int id, QWidget* parent);
};

class CViewBrowser : public host::View {
    Q_OBJECT
public:
    static constexpr int kCurrentCounter = 1372;
    static constexpr int kBrowserCounter = 1373;
    static constexpr int kDatabaseCounter = 1374;
    // The list's place in the view.
    static constexpr int kListX = 4;
    static constexpr int kListY = 4;

    explicit CViewBrowser(QWidget* parent = nullptr);
    ~CViewBrowser() override;

    CDBDocument* GetDocument() const;
    void OnInitialUpdate() override;
    QSize sizeHint() const override;

    void AddRows(int32_t n);
    void ClearRows();
    void RemoveRow();
    void SelectRow(int32_t row);
    void EnsureRowVisible(int32_t row);
    void RedrawRow(int32_t row);
    void RedrawList();
    void SetRowCount(int32_t count);
    int32_t GetSelectedRow() const;
    int32_t GetVisibleRows() const;
    int32_t GetRowCount() const;
    void SetCounters(int32_t current, int32_t inBrowser, int32_t inDatabase, bool repaintNow);

    CBrsListBox* List() const { return list_; }
    QLabel* Counter(int id) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();

    CBrsListBox* list_ = nullptr;
    CCounterStatic* counters_[3] = {};
    int counterHeight_ = 0;
    bool ready_ = false;
};
