#pragma once
// The database toolbar: the find mode and search text, the sort field, the
// record buttons and the field to insert. Its lists start disabled; the
// main frame enables them while a database or label window is active.
#include <QToolBar>

class QComboBox;

class CToolBarDB : public QToolBar {
    Q_OBJECT
public:
    explicit CToolBarDB(QWidget* parent = nullptr);

    // Builds the bar's items; false when it could not be made.
    bool Create();
    // The sort list: "None", "Bulk Mail", then the sort fields; the insert
    // list: the fields that can be placed.
    void FillFieldLists();
    void EnableControls(bool enable);
    void EnableInsertField(bool enable);

    QComboBox* FindCombo() const { return find_; }
    QComboBox* SortCombo() const { return sort_; }
    QComboBox* InsertFieldCombo() const { return insertField_; }

private:
    // Hands the find choice (or, with index -1, the typed text) to the main
    // frame and sends the find command.
    void SendFind(int index, const QString& text);

    QComboBox* find_ = nullptr;
    QComboBox* sort_ = nullptr;
    QComboBox* insertField_ = nullptr;
};
