#pragma once
// The two dialogs of the text import and export: which column of the text
// file goes into which field, and which fields the export writes in which
// order, each with the separator.
#include "dbforms/field_order_lists.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QSpinBox;

// Space, comma, tab, colon, semicolon and the quoted comma.
constexpr int32_t kDelimiterChoices = 6;
// The separator combo box of both dialogs, bound to the choice by index.
void FillDelimiterCombo(QComboBox* combo, int32_t choice);

class CDlgExportDB : public QDialog {
    Q_OBJECT
public:
    explicit CDlgExportDB(QWidget* parent = nullptr);
    // order: count field ids in display order, negative for a skipped field.
    void SetFieldList(const int32_t* order, int32_t count, int32_t choice);
    void GetChoices(int32_t* order, int32_t* choice) const;
    CFieldOrderList* List() const { return list_; }
    QComboBox* Delimiter() const { return combo_; }

private:
    CFieldOrderList* list_ = nullptr;
    QComboBox* combo_ = nullptr;
    std::vector<int32_t> order_;
};

// The report's fields and their order, its kind (0 tabular, 1 roster) and
// the roster's line length.
class CDlgReportDB : public QDialog {
    Q_OBJECT
public:
    static constexpr int32_t kLongestLine = 32000;
    explicit CDlgReportDB(QWidget* parent = nullptr);
    void SetFieldList(const int32_t* order, int32_t count, int32_t kind, int32_t maxLength);
    void GetChoices(int32_t* order, int32_t* kind, int32_t* maxLength) const;
    CFieldOrderList* List() const { return list_; }
    QComboBox* Kind() const { return kind_; }
    QSpinBox* MaxLength() const { return length_; }

private:
    CFieldOrderList* list_ = nullptr;
    QComboBox* kind_ = nullptr;
    QSpinBox* length_ = nullptr;
    std::vector<int32_t> order_;
};

class CDlgImportDB : public QDialog {
    Q_OBJECT
public:
    explicit CDlgImportDB(QWidget* parent = nullptr);
    // Positions the reader (attached by the caller) on the first line.
    void SetSource(const QString& fileName, const QString& databaseName, const int32_t* order, int32_t count,
                   int32_t choice);
    // mapping: 28 entries by field id, the 1-based column or 0.
    void GetFieldMapping(int32_t* mapping, int32_t* choice) const;

    CImportFieldList* List() const { return list_; }
    QComboBox* Delimiter() const { return combo_; }
    QSpinBox* ShownLine() const { return line_; }
    int32_t RowCount() const { return int32_t(columns_.size()); }
    const ImportMapRow& ColumnRow(int32_t i) const { return columns_[size_t(i)]; }
    const ImportMapRow& FieldRow(int32_t i) const { return fields_[size_t(i)]; }

private:
    void BuildRows(bool afresh);
    void OnSourceChanged();

    CImportFieldList* list_ = nullptr;
    QComboBox* combo_ = nullptr;
    QSpinBox* line_ = nullptr;
    QLabel* fileLabel_ = nullptr;
    QLabel* databaseLabel_ = nullptr;
    std::vector<ImportMapRow> columns_;
    std::vector<ImportMapRow> fields_;
    std::vector<int32_t> order_;
    int32_t fieldCount_ = 0;
    int32_t shownLine_ = 1;
    bool ready_ = false;
};
