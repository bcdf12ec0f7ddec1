#pragma once
// The data-entry options of a database header as a tabbed sheet: default
// data, field order, verification, fast fill and, for the defaults of new
// databases, the browse field. It works on a copy of the header; each page
// is built when first shown and only built pages write back on OK.
#include "dbengine/db_header.h"

#include <QDialog>

#include <array>
#include <cstdint>

class CFieldOrderList;
class CFilteredEdit;
class QComboBox;
class QRadioButton;
class QTabWidget;

class CPSDataEntry : public QDialog {
    Q_OBJECT
public:
    enum Page { DefaultDataPage, FieldOrderPage, VerificationPage, FastFillPage, BrowseFieldPage };

    CPSDataEntry(QWidget* parent, bool preferences);
    ~CPSDataEntry() override;

    void LoadHeader(const DBHeader& header);
    void StoreHeader(DBHeader* header) const;
    void OnFastFillModeChosen(bool always);
    void accept() override;

    QTabWidget* Tabs() const { return tabs_; }
    // Shows a page (building it when first shown).
    void ShowPage(Page page);
    bool PageBuilt(Page page) const { return built_[size_t(page)]; }
    CFilteredEdit* DefaultEdit(int32_t field) const { return defaults_[size_t(field - 1)]; }
    CFieldOrderList* OrderList() const { return orderList_; }
    const std::array<int32_t, 28>& DisplayList() const { return displayList_; }
    QRadioButton* DomesticButton() const { return domestic_; }
    QRadioButton* InternationalButton() const { return international_; }
    QRadioButton* OnCommandButton() const { return onCommand_; }
    QRadioButton* AlwaysButton() const { return always_; }
    QComboBox* BrowseCombo() const { return browse_; }

protected:
    bool event(QEvent* e) override;

private:
    void BuildPage(int index);
    QWidget* BuildDefaultData();
    QWidget* BuildFieldOrder();
    QWidget* BuildVerification();
    QWidget* BuildFastFill();
    QWidget* BuildBrowseField();
    void OnDefaultDataShown();
    // Moves a field to a place of the display list by exchange.
    void MoveToPlace(int32_t field, int32_t place);

    bool preferences_;
    DBHeader header_{};
    QTabWidget* tabs_ = nullptr;
    std::array<bool, 5> built_{};
    std::array<QWidget*, 5> pages_{};
    std::array<CFilteredEdit*, 28> defaults_{};
    int32_t pageDateFormat_ = 0;
    CFieldOrderList* orderList_ = nullptr;
    std::array<int32_t, 28> displayList_{};
    // The fast-fill choice may reorder the fields without the order page.
    bool orderChanged_ = false;
    int32_t verification_ = -1;
    int32_t fastFill_ = -1;
    int32_t browseIndex_ = 0;
    QRadioButton* domestic_ = nullptr;
    QRadioButton* international_ = nullptr;
    QRadioButton* onCommand_ = nullptr;
    QRadioButton* always_ = nullptr;
    QComboBox* browse_ = nullptr;
};
