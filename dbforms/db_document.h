#pragma once
// The database document: one open record file (".dbl") with its index and
// memo file, through the storage engine it owns. Records are stored as the
// form commits them, never by a Save command; the header goes back into
// the file when the document closes. The label side reaches it through the
// open-database table, which it joins once its file is open.
#include "dbengine/db_header.h"
#include "host/document.h"
#include "platform/path_record.h"

#include <array>
#include <cstdint>
#include <memory>

class CDBEngine;

class CDBDocument : public host::Document {
public:
    CDBDocument();
    // Writes the header back and closes the files (nothing is written for
    // a document whose file never opened); leaves the open-database table.
    ~CDBDocument() override;

    // Asks for the new file's name, then creates the files.
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    // Records are stored when committed, so there is nothing to save.
    bool OnSaveDocument(const QString& path) override;

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, host::CommandState& state) override;

    // Each of the two views reports its first update; once both have, the
    // engine is put on the view and the record the header remembers.
    enum ReadyView { BrowserView, FormView };
    void OnViewsReady(ReadyView view);

    // LastName 1, FirstName 2, Title 3, Company 4; every other field 0.
    void SetFastFillKeys();
    // The field-list-1 position of the field with fast-fill rank k; 0 when
    // no field has it.
    int32_t FastFillFieldPos(int32_t rank) const;

    CDBEngine* Engine() const { return engine_.get(); }
    const DBHeader& Header() const { return header_; }
    // 0 before New or Open, 1 made by New, 2 opened from a file.
    int32_t OpenState() const { return openState_; }
    bool IsFormDirty() const { return formDirty_; }
    // Every field edit reports its changes here.
    void OnFieldEdited(int32_t controlId);
    // False while the record form is filled after opening: the field edits
    // then skip their checks.
    bool FormReady() const { return formFilled_; }
    void SetFormReady(bool ready) { formFilled_ = ready; }
    // The verification word: 0 domestic, 1 international (also the date
    // order).
    void SetDateFormat(int32_t format) { header_.dateFormat = format; }

    // While 0, a merged ZipCode shows only its digits.
    int32_t zipFormat = 0;

private:
    bool Fail(const char* text, int32_t code);

    DBHeader header_;
    std::array<int32_t, 28> fastFillKeys_{};
    std::unique_ptr<CDBEngine> engine_;
    PathRecord path_;
    bool formDirty_ = false;
    bool notOpened_ = true;
    bool browserReady_ = false;
    bool formReady_ = false;
    bool formFilled_ = true;
    int32_t openState_ = 0;
};
