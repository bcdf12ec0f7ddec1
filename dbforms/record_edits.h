#pragma once
// The record form's field edits: free text, the date, the state code, the
// zip code and a picture path. Each fixes the filter, the reformatting after
// a change and the check on leaving for its kind of field; the reformatting
// and the checks need the owner database, whose verification setting
// (domestic or international) they follow.
#include "dbforms/filtered_edit.h"

class CTextEdit : public CFilteredEdit {
    Q_OBJECT
public:
    using CFilteredEdit::CFilteredEdit;
    bool IsValidChar(int c, int position) override;
};

class CDateEdit : public CFilteredEdit {
    Q_OBJECT
public:
    using CFilteredEdit::CFilteredEdit;
    bool IsValidChar(int c, int position) override;
    bool ValidateOnExit() override;
    void AfterChange() override;
};

class CStateEdit : public CFilteredEdit {
    Q_OBJECT
public:
    using CFilteredEdit::CFilteredEdit;
    bool IsValidChar(int c, int position) override;
    bool ValidateOnExit() override;
    void AfterChange() override;
};

class CZipEdit : public CFilteredEdit {
    Q_OBJECT
public:
    using CFilteredEdit::CFilteredEdit;
    bool IsValidChar(int c, int position) override;
    bool ValidateOnExit() override;
    void AfterChange() override;
};

class CPictureEdit : public CFilteredEdit {
    Q_OBJECT
public:
    explicit CPictureEdit(QWidget* parent = nullptr);
    bool IsValidChar(int c, int position) override;
    bool ValidateOnExit() override;
    // "Import Graphics...": the chosen picture's path becomes the text.
    void OnImportGraphics();
};
