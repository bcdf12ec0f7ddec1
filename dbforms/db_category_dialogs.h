#pragma once
// The category and name dialogs of a database window: which categories
// are viewed, the categories to set, reset or invert, and the names of the
// categories and of the user fields.
#include <QDialog>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;

// "Select Categories to View" and "Set Category": 14 boxes named after the
// categories; the first also has "View All Categories", which disables
// the boxes while it is checked.
class CDlgCategories : public QDialog {
    Q_OBJECT
public:
    // Texts in Windows-1252. withViewAll: the viewing dialog.
    CDlgCategories(const QString& caption, const char (*names)[32], bool withViewAll,
                   QWidget* parent = nullptr);
    void SetChecks(const int32_t* checks, int32_t viewAll);
    void accept() override;
    const std::array<int32_t, 14>& Checks() const { return checks_; }
    int32_t ViewAll() const { return viewAll_; }
    QCheckBox* Box(int index) const { return boxes_[size_t(index)]; }
    QCheckBox* ViewAllBox() const { return viewAllBox_; }

private:
    void OnViewAll();

    std::array<QCheckBox*, 14> boxes_{};
    QCheckBox* viewAllBox_ = nullptr;
    std::array<int32_t, 14> checks_{};
    int32_t viewAll_ = 0;
};

// "Name User Categories" and "Name User Fields": one edit per name, each
// given back cut to 31 characters.
class CDlgNames : public QDialog {
    Q_OBJECT
public:
    // Edits named by firstId + n; names in Windows-1252.
    CDlgNames(const QString& caption, const std::vector<std::string>& names, int firstId, bool numbered,
              QWidget* parent = nullptr);
    void accept() override;
    const std::vector<std::string>& Names() const { return names_; }
    QLineEdit* Edit(int n) const { return edits_[size_t(n)]; }

private:
    std::vector<QLineEdit*> edits_;
    std::vector<std::string> names_;
};
