#pragma once
// The two sort dialogs of a database window: the sorting criteria (three
// fields and a direction) and the bulk-mail presort level.
#include <QDialog>

#include <array>
#include <cstdint>

class QComboBox;
class QRadioButton;

class CDlgSortCriteria : public QDialog {
    Q_OBJECT
public:
    // The five sort words: three field ids (-1 none), the bulk-mail level
    // and the direction (1 descending).
    explicit CDlgSortCriteria(const int32_t* words, QWidget* parent = nullptr);
    void accept() override;
    const std::array<int32_t, 5>& Words() const { return words_; }
    QComboBox* Combo(int n) const { return combos_[size_t(n)]; }
    QRadioButton* Ascending() const { return ascending_; }
    QRadioButton* Descending() const { return descending_; }

private:
    std::array<int32_t, 5> words_{};
    std::array<QComboBox*, 3> combos_{};
    QRadioButton* ascending_ = nullptr;
    QRadioButton* descending_ = nullptr;
};

class CDlgBulkMailSort : public QDialog {
    Q_OBJECT
public:
    explicit CDlgBulkMailSort(QWidget* parent = nullptr);
    // Level 1 "First Class", 2 "Standart Mail (A)"; below 1 selects the first.
    void SetLevel(int32_t level);
    int32_t GetLevel() const;
    QRadioButton* FirstClass() const { return firstClass_; }
    QRadioButton* Standard() const { return standard_; }

private:
    QRadioButton* firstClass_ = nullptr;
    QRadioButton* standard_ = nullptr;
};
