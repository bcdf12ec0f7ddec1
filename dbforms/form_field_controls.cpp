/*
 * Builds, fills and reads the edit of one record field. The field number picks the control class,
 * while the field's descriptor, when there is one, supplies the control id and length limit.
 * Signals are wired to the document only if an owner is given.
 */
#include "dbforms/form_field_controls.h"

#include "dbengine/field_table.h"
#include "dbforms/db_document.h"
#include "dbforms/record_edits.h"

namespace {
constexpr int kMaxFieldText = 255;

FieldEdit* NewEditOfField(int32_t field, QWidget* parent) {
    switch (field) {
    case FieldDate: return new CDateEdit(parent);
    case FieldState: return new CStateEdit(parent);
    case FieldZipCode: return new CZipEdit(parent);
    default: return new CTextEdit(parent);
    }
}
}  // namespace

FieldEdit* CreateFieldControl(int32_t field, CDBDocument* owner, QWidget* parent) {
    const FieldDescriptor* d = FieldDescriptorOf(field);
    FieldEdit* edit = NewEditOfField(field, parent);
    // A field without a descriptor, or with a limit of 0 or less, gets 255, the same cap that
    // FieldControlText applies on reading.
    const int32_t maxLength = d && d->maxLength > 0 ? d->maxLength : kMaxFieldText;
    if (d) {
        edit->setObjectName(QString::number(d->controlId));
        edit->SetControlId(d->controlId);
    }
    edit->SetupEdit(std::string(), maxLength, std::string(), owner);
    if (owner) {
        edit->SetFormNavigation(true);
        // The lambdas hold the raw owner pointer, so the document must outlive the edit's signals.
        // OnFieldTab takes forward first, hence the negated flag.
        QObject::connect(edit, &CFilteredEdit::formTab, edit,
                         [owner](int controlId, bool backward) { owner->OnFieldTab(!backward, controlId); });
        QObject::connect(edit, &CFilteredEdit::formKey, edit, [owner](int key) { owner->OnFieldKey(key); });
    }
    return edit;
}

void SetFieldControlText(FieldEdit* edit, const char* text) {
    const std::string value(text ? text : "");
    edit->SetTextAndCompletion(&value, &value, ShowCompletion::kNo, RepaintNow::kYes);
}

std::string FieldControlText(const FieldEdit* edit) {
    std::string text = edit->Text1252();
    if (text.size() > size_t(kMaxFieldText))
        text.resize(kMaxFieldText);
    return text;
}
