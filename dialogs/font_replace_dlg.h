#pragma once
// The fonts of an opened document that are not installed, each with the
// installed face drawn in its place: another face can be chosen, or the
// substitute made the font itself. Works on a copy of the document's font
// table, written back on OK.
#include "docmodel/doc_font_table.h"
#include "docmodel/font_catalog.h"

#include <QDialog>
#include <vector>

class CFontComboBox;
class CLabelsDoc;
class QPushButton;

class CDlgFontReplace : public QDialog {
    Q_OBJECT
public:
    explicit CDlgFontReplace(QWidget* parent = nullptr);

    void SetDocument(CLabelsDoc* doc);
    // True after OK when a substitute became a font of the document.
    bool MadePermanent() const { return madePermanent_ && result() == Accepted; }

    CFontComboBox* ReplacedCombo() const { return replaced_; }
    CFontComboBox* ReplacingCombo() const { return replacing_; }
    QPushButton* MakePermanentButton() const { return makePermanent_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    const CDocFontTable& TableCopy() const { return copy_; }
    const std::vector<int32_t>& Ids() const { return ids_; }

    void OnReplacedSelected();
    void OnReplacingSelected();
    void OnMakePermanent();
    void accept() override;

private:
    void RefreshLists();

    CLabelsDoc* doc_ = nullptr;
    CFontCatalog missing_;
    std::vector<int32_t> ids_;
    CDocFontTable copy_;
    CFontComboBox* replaced_ = nullptr;
    CFontComboBox* replacing_ = nullptr;
    QPushButton* makePermanent_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool madePermanent_ = false;
};
