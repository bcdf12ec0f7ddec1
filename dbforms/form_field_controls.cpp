#include "dbforms/form_field_controls.h"

#include "dbengine/field_table.h"
#include "dbforms/db_document.h"
#include "host/cp1252.h"

namespace {
constexpr int kMaxFieldText = 255;
}

FieldEdit* CreateFieldControl(int32_t field, CDBDocument* owner, QWidget* parent) {
    const FieldDescriptor* d = FieldDescriptorOf(field);
    auto* edit = new FieldEdit(parent);
    if (d) {
        edit->setObjectName(QString::number(d->controlId));
        edit->setMaxLength(d->maxLength > 0 ? d->maxLength : kMaxFieldText);
    }
    if (owner && d) {
        const int controlId = d->controlId;
        QObject::connect(edit, &QLineEdit::textEdited, edit, [owner, controlId] { owner->OnFieldEdited(controlId); });
        QObject::connect(edit, &QLineEdit::returnPressed, edit, [owner] { owner->RefreshRecordView(true); });
    }
    return edit;
}

void SetFieldControlText(FieldEdit* edit, const char* text) {
    edit->setText(host::FromCp1252(text ? text : ""));
    edit->setCursorPosition(int(edit->text().size()));
}

std::string FieldControlText(const FieldEdit* edit) {
    std::string text = host::ToCp1252(edit->text());
    if (text.size() > size_t(kMaxFieldText))
        text.resize(kMaxFieldText);
    return text;
}
