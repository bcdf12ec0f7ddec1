#include "dbforms/db_document.h"

#include "dbengine/db_engine.h"
#include "dbengine/db_header_area.h"
#include "dbengine/db_recover.h"
#include "dbengine/field_table.h"
#include "dbengine/open_database_table.h"
#include "editor/command_ids.h"
#include "host/doc_template.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "platform/file_functions.h"

#include <QFile>

namespace {

constexpr const char* kOpenError = "Erorr Open Database.";
constexpr const char* kRecoverError = "Erorr Recover Database.";
constexpr const char* kIndexError = "Erorr Create/Open Database Index file.";

PathRecord PathOf(const QString& path) {
    PathRecord record;
    PathFromString(QFile::encodeName(path).constData(), &record);
    return record;
}

}  // namespace

CDBDocument::CDBDocument() : engine_(std::make_unique<CDBEngine>()) {
    engine_->SetOwner(this);
}

CDBDocument::~CDBDocument() {
    if (notOpened_) {
        // Neither flush nor pack a file that never opened.
        header_.totalRecords = 0;
        engine_->SyncHeaderCounts(true, &header_);
        header_.discardIndex = 1;
    } else {
        engine_->SyncHeaderCounts(false, &header_);
        header_.currentRow = engine_->CurrentRow(true);
        WriteDBHeaderArea(engine_->RecordFile(), header_, true);
        if (header_.damaged != 0 || header_.indexOutOfStep != 0) {
            DBHeader empty = header_;
            empty.totalRecords = 0;
            engine_->SyncHeaderCounts(true, &empty);
            header_.discardIndex = 1;
        }
    }
    engine_->Close(header_.discardIndex != 0, true);
    UnregisterDatabase(this);
    engine_.reset();
}

bool CDBDocument::Fail(const char* text, int32_t code) {
    ShowErrorAlert(text, code);
    return false;
}

void CDBDocument::SetFastFillKeys() {
    fastFillKeys_.fill(0);
    fastFillKeys_[FieldLastName - 1] = 1;
    fastFillKeys_[FieldFirstName - 1] = 2;
    fastFillKeys_[FieldTitle - 1] = 3;
    fastFillKeys_[FieldCompany - 1] = 4;
}

int32_t CDBDocument::FastFillFieldPos(int32_t rank) const {
    if (rank < 1)
        return 0;
    for (size_t i = 0; i < fastFillKeys_.size(); ++i) {
        if (fastFillKeys_[i] == rank)
            return FieldListPos(int32_t(i + 1), FieldListForm);
    }
    return 0;
}

bool CDBDocument::OnNewDocument() {
    if (!Document::OnNewDocument())
        return false;
    std::string filterName;
    std::string extension;
    if (host::DocTemplate* t = GetDocTemplate()) {
        t->GetDocString(filterName, host::DocTemplate::filterName);
        t->GetDocString(extension, host::DocTemplate::filterExt);
    }
    if (extension.empty())
        extension = ".dbl";
    const std::string filter = filterName + "|*" + extension + "|All Files (*.*)|*.*||";
    host::FileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Create New Database As:");
    request.filter = FileFilterForDialog(filter.c_str());
    request.defaultSuffix = QString::fromLatin1(extension.substr(1));
    const QString chosen = host::Ui().chooseFile(request);
    if (chosen.isEmpty())
        return false;
    SetPathName(chosen);
    path_ = PathOf(GetPathName());
    if (engine_->Create(path_) != 0)
        return false;
    SetDBHeaderDefaults(&header_, true);
    SetFastFillKeys();
    const int32_t dataStart = WriteDBHeaderArea(engine_->RecordFile(), header_, true);
    engine_->SetDataStart(dataStart);
    engine_->SetSortKeys(header_.sortFields[0], header_.sortFields[1], header_.sortFields[2], header_.bulkMailLevel,
                         header_.descending);
    if (dataStart < 0 || CheckDBHeader(header_, true) != DBHeaderGood)
        return false;
    header_.damaged = 0;
    notOpened_ = false;
    formDirty_ = false;
    RegisterDatabase(this);
    openState_ = 1;
    return true;
}

bool CDBDocument::OnOpenDocument(const QString& path) {
    path_ = PathOf(path);
    // A memo file opens its database.
    if (std::string(path_.extension) == ".mbl")
        std::strcpy(path_.extension, ".dbl");
    if (CheckFolderWritable(path_, 1) != 0)
        return false;
    SetDBHeaderDefaults(&header_, true);
    SetFastFillKeys();
    SetModifiedFlag(false);

    FileHandle file = kInvalidFileHandle;
    if (const int32_t code = FileOpenExisting(path_, 0, &file); code != 0)
        return Fail(kOpenError, code);
    const int32_t area = ReadDBHeaderArea(file, &header_, false, false);
    FileClose(file);
    if (area < 0)
        return Fail(kOpenError, 0);

    switch (const int32_t check = CheckDBHeader(header_, true)) {
    case DBHeaderGood: break;
    case DBHeaderReset:
        SetDBHeaderDefaults(&header_, false);
        SetFastFillKeys();
        break;
    case DBHeaderConvert:
        SetDBHeaderDefaults(&header_, true);
        SetFastFillKeys();
        break;
    case DBHeaderRecover: {
        const int32_t code = RecoverDatabaseFile(path_, kDBHeaderAreaSize, header_.totalRecords);
        header_.activeFilters = 0;
        header_.showAll = 1;
        if (code != 0)
            return Fail(kRecoverError, code);
        break;
    }
    default: return Fail(kOpenError, check);
    }

    if (engine_->Open(path_, 0, 0) != 0)
        return Fail(kOpenError, 0);
    engine_->SetDataStart(kDBHeaderAreaSize);
    engine_->SyncHeaderCounts(true, &header_);
    header_.discardIndex = 1;
    if (engine_->OpenIndex(path_) != 0)
        return Fail(kIndexError, 0);
    header_.damaged = 0;
    notOpened_ = false;
    formDirty_ = false;
    RegisterDatabase(this);
    engine_->SetSortKeys(header_.sortFields[0], header_.sortFields[1], header_.sortFields[2], header_.bulkMailLevel,
                         header_.descending);
    openState_ = 2;
    return true;
}

bool CDBDocument::OnSaveDocument(const QString&) { return false; }

void CDBDocument::OnFieldEdited(int32_t) { formDirty_ = true; }

void CDBDocument::OnViewsReady(ReadyView view) {
    (view == BrowserView ? browserReady_ : formReady_) = true;
    if (!browserReady_ || !formReady_)
        return;
    formDirty_ = false;
    if (openState_ != 2)
        return;
    engine_->SetDropEmpty(true);
    engine_->RebuildView(CategoryWordsOf(header_), header_);
    if (header_.currentRow >= 0 && header_.currentRow < engine_->LiveRecordCount())
        engine_->GoToRow(header_.currentRow, true, true);
}

bool CDBDocument::OnCommand(int id) {
    switch (id) {
    case cmd::FileSave:
    case cmd::FileSaveAs: return true;
    default: return Document::OnCommand(id);
    }
}

bool CDBDocument::OnUpdateCommand(int id, host::CommandState& state) {
    switch (id) {
    case cmd::FileSave:
    // Save As copies the files through the record form's commit, which
    // comes with the form.
    case cmd::FileSaveAs: state.Enable(false); return true;
    case cmd::PaneLabelType: state.SetText(QString()); return true;
    default: return Document::OnUpdateCommand(id, state);
    }
}
