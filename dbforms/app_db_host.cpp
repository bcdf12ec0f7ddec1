/*
 * Supplies progress windows and error boxes, and passes questions about a document on to that
 * document. The document calls accept null and then return a fixed or default answer, so a caller
 * needs no test of its own.
 */
#include "dbforms/app_db_host.h"

#include "dbengine/db_engine.h"
#include "dbforms/db_document.h"
#include "dbforms/db_progress_dlg.h"
#include "host/resources.h"
#include "host/ui_sink.h"

namespace {

// Both error calls end here; a null text shows an empty message.
void ShowStopBox(const char* text) {
    host::BoxRequest box;
    box.text = text ? text : "";
    box.caption = host::ResString(57344);
    box.icon = host::BoxIcon::Error;
    box.buttons = host::BoxButtons::Ok;
    host::Ui().showBox(box);
}

}  // namespace

std::unique_ptr<DBProgress> CAppDBHost::OpenRecordProgress(const char* databaseName, const char* operation,
                                                           int32_t recordsTotal, int32_t showThreshold,
                                                           int32_t startCount) {
    return std::make_unique<CDlgDBProgress>(databaseName, operation, recordsTotal, showThreshold, startCount);
}

std::unique_ptr<DBProgress> CAppDBHost::OpenWorking(const char* caption, int32_t range) {
    // A range of zero or less sets the dialog's first argument to true; the range itself is passed
    // on unchanged.
    return std::make_unique<CDlgWorking>(range <= 0, caption, nullptr, range);
}

void CAppDBHost::ShowEngineErrorBox(const char* text) { ShowStopBox(text); }

void CAppDBHost::ShowIndexErrorBox(const char* text) { ShowStopBox(text); }

CDBEngine* CAppDBHost::DocumentEngine(CDBDocument* document) {
    return document ? document->Engine() : nullptr;
}

// A null document and one without an engine both count as 0 rows.
int32_t CAppDBHost::DocumentRowCount(CDBDocument* document) {
    CDBEngine* engine = DocumentEngine(document);
    return engine ? engine->LiveRecordCount() : 0;
}

int32_t CAppDBHost::DocumentSetSortOrder(CDBDocument* document, int32_t mode, int32_t value) {
    return document ? document->SetSortOrder(mode, value) : 1;
}

// Without a document there is no edit to commit, which counts as success.
bool CAppDBHost::DocumentCommitForm(CDBDocument* document) { return !document || document->CommitFormEdit(); }

int32_t CAppDBHost::FastFillFieldPos(CDBDocument* document, int32_t rank) {
    return document ? document->FastFillFieldPos(rank) : DefaultFastFillFieldPos(rank);
}
