#pragma once
// Picture Information answered as a user answers it, for tests.
#include "dbforms/numeric_edits.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/picture_info_dlg.h"

#include <QPushButton>
#include <QString>
#include <QTest>
#include <functional>

namespace zendrel::test {

// Runs the command that opens Picture Information; the dialog gets the
// degrees typed over its Box Angle and is confirmed.
inline void TypeBoxAngle(const std::function<void()>& command, const char* degrees) {
    SetModalScript([&](QDialog& shown) {
        auto& d = dynamic_cast<CDlgPictureInfo&>(shown);
        CFloatEdit* angle = d.Edit(1203);
        angle->setFocus();
        angle->selectAll();
        QTest::keyClicks(angle, QString::fromLatin1(degrees));
        d.OkButton()->click();
    });
    command();
    SetModalScript(nullptr);
}

}  // namespace zendrel::test
