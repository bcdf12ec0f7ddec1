// Return typed where the focus starts presses the default button of every
// dialog the menus open, and that button is the dialog's OK.
#include "support/app_fixture.h"

#include "dialogs/modal_dialog.h"
#include "docmodel/frame.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/select_tool.h"
#include "host/command_target.h"
#include "host/doc_manager.h"
#include "host/print_device.h"
#include "support/test_environment.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

struct Pressed {
    QString command;
    QString dialog;
    QString defaultButton;  // empty: none
    bool isOk = false;      // the default is the button the dialog accepts with
    bool clicked = false;
};

class DialogReturnKeyTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
        host::SetPrintDeviceFactory([this](QPrinter&) -> std::unique_ptr<host::PrintDevice> {
            return std::make_unique<host::RecordingPrintDevice>(
                host::PrinterCaps(72, 612, 792, 0, 0, 612, 792));
        });
    }
    void TearDown() override {
        SetModalScript({});
        host::SetPrintDeviceFactory({});
        AppFixture::TearDown();
    }

    // The menu items that open a dialog ("..."), with their commands.
    static void Collect(const QList<QAction*>& actions, std::vector<std::pair<int, QString>>* out) {
        for (QAction* a : actions) {
            if (a->menu())
                Collect(a->menu()->actions(), out);
            else if (host::CommandId(a) != 0 && a->text().contains(QStringLiteral("...")))
                out->push_back({host::CommandId(a), a->text().section('\t', 0, 0)});
        }
    }

    // Runs each enabled dialog command of the menu bar not run yet (ran)
    // with Return typed where each dialog it opens starts its focus;
    // prepare runs before each.
    std::vector<Pressed> PressReturnInEach(std::set<int>* ran, const std::function<void()>& prepare = {}) {
        std::vector<std::pair<int, QString>> commands;
        Collect(app->MainFrame()->menuBar()->actions(), &commands);
        std::vector<Pressed> pressed;
        const QString pdf = zendrel::test::MakeTempFolder() + "/printed.pdf";
        for (const auto& [id, text] : commands) {
            if (prepare)
                prepare();
            // These make windows of their own; About shows the splash.
            if (id == cmd::NewLabel || id == cmd::NewDatabase || id == cmd::OpenLabel ||
                id == cmd::OpenDatabase || id == cmd::About || ran->count(id) != 0 ||
                !host::QueryCommand(id).enabled)
                continue;
            ran->insert(id);
            SetModalScript([&, text = text](QDialog& d) {
                // The focus lands where the dialog starts it.
                QApplication::processEvents();
                Pressed p{text, d.windowTitle(), {}, false, false};
                QPushButton* button = nullptr;
                for (QPushButton* b : d.findChildren<QPushButton*>())
                    if (b->isDefault() && b->isVisible())
                        button = b;
                if (button) {
                    p.defaultButton = button->text().remove('&');
                    // OK by its number, or by its name in the toolkit's own dialogs.
                    const QString name = button->objectName();
                    p.isOk = name == QLatin1String("1") || name == QLatin1String("id1") ||
                             p.defaultButton == QLatin1String("OK");
                    // A default that waits for a choice cannot be pressed yet.
                    p.clicked = !button->isEnabled();
                    QObject::connect(button, &QPushButton::clicked, &d, [&p] { p.clicked = true; });
                }
                // A print to a file asks where.
                ui->fileAnswers.assign({pdf});
                QWidget* focus = d.focusWidget() ? d.focusWidget() : &d;
                QTest::keyClick(focus, Qt::Key_Return);
                pressed.push_back(p);
                if (d.isVisible())
                    d.reject();
            });
            host::SendCommand(id);
            Flush();
            SetModalScript({});
        }
        return pressed;
    }

    static void ExpectOkPressed(const std::vector<Pressed>& pressed) {
        for (const Pressed& p : pressed) {
            SCOPED_TRACE((p.command + " / " + p.dialog + " / " + p.defaultButton).toStdString());
            EXPECT_TRUE(p.isOk);
            EXPECT_TRUE(p.clicked);
        }
    }

    CLabelsDoc* NewLabelDocument() {
        ExtensionPoints().chooseLabelType = [](CLabelType& type) { return FirstBuiltInLabelType(&type); };
        host::SendCommand(cmd::NewLabel);
        Flush();
        for (host::Document* d : host::TheDocManager().Documents())
            if (auto* doc = dynamic_cast<CLabelsDoc*>(d))
                return doc;
        return nullptr;
    }
};

TEST_F(DialogReturnKeyTest, ALabelWindowsDialogs) {
    CLabelsDoc* doc = NewLabelDocument();
    ASSERT_NE(doc, nullptr);
    std::set<int> ran;
    std::vector<Pressed> pressed = PressReturnInEach(&ran);
    // With frames selected the frame dialogs open too.
    const int32_t x = doc->viewBlock.pageLeft;
    const int32_t y = doc->viewBlock.pageTop;
    CFrame* box = doc->CreateFrame(kFrameRect);
    box->SetBounds(Rect{x + 2, y + 2, x + 40, y + 20});
    CFrame* text = doc->CreateFrame(kFrameText);
    text->SetBounds(Rect{x + 50, y + 2, x + 140, y + 40});
    const std::vector<Pressed> withFrames = PressReturnInEach(&ran, [&] {
        doc->SelectTool(0, 0);
        auto* pointer = dynamic_cast<CSelectTool*>(doc->Tool(0));
        pointer->DeselectAll(false);
        pointer->ToggleFrame(box, false);
        pointer->ToggleFrame(text, false);
    });
    pressed.insert(pressed.end(), withFrames.begin(), withFrames.end());
    EXPECT_GE(pressed.size(), 20u);
    ExpectOkPressed(pressed);
    doc->SetModifiedFlag(false);
}

TEST_F(DialogReturnKeyTest, ADatabaseWindowsDialogs) {
    ui->fileAnswers.push_back(Data("return.dbl"));
    host::SendCommand(cmd::NewDatabase);
    Flush();
    std::set<int> ran;
    const std::vector<Pressed> pressed = PressReturnInEach(&ran);
    EXPECT_GE(pressed.size(), 15u);
    ExpectOkPressed(pressed);
}

}  // namespace
