// Keys typed into a text box of a label window in the running program, as
// a user types them: Tab stays in the text instead of moving the focus, and
// a menu key runs its command instead of reaching the text as a control
// character.
#include "support/app_fixture.h"
#include "support/view_input.h"

#include "dialogs/find_replace_dlg.h"
#include "dialogs/modal_dialog.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/text_tool.h"
#include "host/command_target.h"
#include "text/paragraph_block.h"
#include "text/text_manager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

constexpr int16_t kTextFrameTool = 2;
constexpr int32_t kFaceSlot = 4;

class LabelViewKeysTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
        CChildFrame* frame = NewLabelWindow();
        ASSERT_NE(frame, nullptr);
        doc = frame->LabelDocument();
        ASSERT_NE(doc, nullptr);
        view = doc->View();
        ASSERT_NE(view, nullptr);
        app->MainFrame()->activateWindow();
        view->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), view);
        // A box drawn with the text frame tool, which hands over to the text tool.
        doc->SelectTool(kTextFrameTool, 0);
        UserDrag(Point{330, 130}, {Point{400, 160}, Point{480, 200}});
        ASSERT_EQ(doc->currentTool, kTextToolId);
        tool = dynamic_cast<CTextTool*>(doc->Tool(kTextToolId));
        ASSERT_NE(tool, nullptr);
        box = tool->Frame();
        ASSERT_NE(box, nullptr);
    }
    void TearDown() override {
        SetModalScript(nullptr);
        if (doc)
            doc->SetModifiedFlag(false);
        AppFixture::TearDown();
    }

    void UserDrag(const Point& from, std::initializer_list<Point> path) {
        zendrel::test::UserDragOnView(*view, from, path);
    }

    // Each key goes where the keyboard focus is, as a user's keys do.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QString typed = text;
        if (typed.isEmpty() && (modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
            typed = QChar(char16_t(key - Qt::Key_A + 1));  // what the keyboard sends along
        QTest::sendKeyEvent(QTest::Press, focus, key, typed, modifiers);
        QTest::sendKeyEvent(QTest::Release, focus, key, typed, modifiers);
    }
    static void Type(const QString& text) {
        for (QChar c : text) {
            if (c == '\t')
                Press(Qt::Key_Tab, {}, QStringLiteral("\t"));
            else if (c == ' ')
                Press(Qt::Key_Space, {}, QStringLiteral(" "));
            else
                Press(Qt::Key(Qt::Key_A + (c.toUpper().unicode() - 'A')),
                      c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
        }
    }

    CTextManager* Engine() const { return doc->StoryTable()->TextManager(); }

    Texts Story() {
        tool->AttachEngineToFrame();
        Texts out;
        CTextManager* engine = Engine();
        for (int32_t i = 0; i < engine->Count(); ++i) {
            if (engine->LoadParagraph(i))
                return {"?"};
            const auto* text = reinterpret_cast<const char*>(engine->Text());
            out.emplace_back(text, engine->TextLength() > 0 ? engine->TextLength() - 1 : 0);
        }
        tool->AttachEngineToFrame();
        return out;
    }

    // "Qty Item" with "Item" selected by Shift+Left, typed afresh.
    void TypeAndSelectItem() {
        // A window a command opened had the keyboard; the user clicks back.
        app->MainFrame()->activateWindow();
        view->setFocus();
        QApplication::processEvents();
        if (doc->currentTool != kTextToolId || tool->Frame() != box) {
            doc->SelectTool(kTextToolId, 0);
            const Rect& b = box->Bounds();
            UserDrag(Point{(b.left + b.right) / 2, (b.top + b.bottom) / 2}, {});
        }
        ASSERT_EQ(tool->Frame(), box);
        tool->SelectWholeStory(box, SelectStory::kYes, RelayoutStory::kYes);
        Type(QStringLiteral("Qty Item"));
        for (int i = 0; i < 4; ++i)
            Press(Qt::Key_Left, Qt::ShiftModifier);
        ASSERT_EQ(Story(), (Texts{"Qty Item"}));
        ASSERT_TRUE(doc->FrameTable()->IsHighlightShown(box));
    }

    CLabelsDoc* doc = nullptr;
    CLabelsView* view = nullptr;
    CTextTool* tool = nullptr;
    CFrame* box = nullptr;
};

TEST_F(LabelViewKeysTest, TabIsTypedIntoTheTextAndTheFocusStaysInTheView) {
    Type(QStringLiteral("Qty\tItem\tPrice"));
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(Story(), (Texts{"Qty\tItem\tPrice"}));
    // Shift+Tab is a tab as well, not a step back through the window.
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(Story(), (Texts{"Qty\tItem\tPrice\t"}));
}

// The text a key sends along with Ctrl, as a keyboard does: a control
// character for a letter or bracket, the digit itself for a digit.
QString TextWithControl(Qt::Key key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(char16_t(key - Qt::Key_A + 1));
    switch (key) {
    case Qt::Key_BracketLeft: return QChar(char16_t(0x1B));
    case Qt::Key_Backslash: return QChar(char16_t(0x1C));
    case Qt::Key_BracketRight: return QChar(char16_t(0x1D));
    default: return key >= Qt::Key_0 && key <= Qt::Key_9 ? QString(QChar(char16_t(key))) : QString();
    }
}

TEST_F(LabelViewKeysTest, MenuKeysRunTheirCommandsAndNeverReachTheText) {
    QStringList dialogs;
    SetModalScript([&](QDialog& d) {
        dialogs << d.windowTitle();
        d.reject();
    });
    // The faces of the selected word, 0 when no run sets them.
    auto face = [this] {
        Engine()->LoadParagraph(0);
        uint16_t bits = 0;
        if (Engine()->FindRunAt(5) && (Engine()->Run().flags & RunAttributeBit(kFaceSlot)))
            bits = uint16_t(Engine()->Run().values[size_t(kFaceSlot)] & 7);
        tool->AttachEngineToFrame();
        return bits;
    };
    uint16_t faceBefore = 0;
    auto clipboard = [] { return QApplication::clipboard()->text(); };
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Texts text;
        std::function<bool()> ran;
    } cases[] = {
        {"copy", Qt::Key_C, Qt::ControlModifier, {"Qty Item"}, [&] { return clipboard() == "Item"; }},
        {"cut", Qt::Key_X, Qt::ControlModifier, {"Qty "}, [&] { return clipboard() == "Item"; }},
        {"paste", Qt::Key_V, Qt::ControlModifier, {"Qty Item"}, [&] { return clipboard() == "Item"; }},
        {"select all",
         Qt::Key_A,
         Qt::ControlModifier,
         {"Qty Item"},
         [&] { return doc->StoryTable()->IsStorySelected(); }},
        {"undo", Qt::Key_Z, Qt::ControlModifier, {"Qty Item"}, [&] { return true; }},
        {"find and replace",
         Qt::Key_F,
         Qt::ControlModifier,
         {"Qty Item"},
         [&] { return doc->FindReplaceDialog() && doc->FindReplaceDialog()->isVisible(); }},
        {"bold",
         Qt::Key_B,
         Qt::ControlModifier | Qt::ShiftModifier,
         {"Qty Item"},
         [&] { return face() == (faceBefore ^ 1); }},
        {"italic",
         Qt::Key_I,
         Qt::ControlModifier | Qt::ShiftModifier,
         {"Qty Item"},
         [&] { return face() == (faceBefore ^ 2); }},
        {"underline",
         Qt::Key_U,
         Qt::ControlModifier | Qt::ShiftModifier,
         {"Qty Item"},
         [&] { return face() == (faceBefore ^ 4); }},
        // No command has Ctrl+B; Object Info and UnGroup are off under the text tool.
        {"no command", Qt::Key_B, Qt::ControlModifier, {"Qty Item"}, [&] { return face() == faceBefore; }},
        {"object info", Qt::Key_I, Qt::ControlModifier, {"Qty Item"}, [&] { return dialogs.isEmpty(); }},
        {"ungroup", Qt::Key_U, Qt::ControlModifier, {"Qty Item"}, [&] { return dialogs.isEmpty(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TypeAndSelectItem();
        dialogs.clear();
        faceBefore = face();
        Press(c.key, c.modifiers, TextWithControl(c.key));
        EXPECT_EQ(Story(), c.text);
        EXPECT_TRUE(c.ran());
        // Select All selected the story; the next case types over it anew.
        tool->SelectWholeStory(box, SelectStory::kNo, RelayoutStory::kYes);
    }
}

// New, Open and Save of the File menu open other windows; the label
// editor's own commands are what the text tool shares its keys with.
bool OpensAWindow(int id) {
    return id == cmd::NewLabel || id == cmd::NewDatabase || id == cmd::OpenLabel || id == cmd::OpenDatabase ||
           id == cmd::FileSave;
}

// Every key of the label menus, pressed while a word is selected in a text
// box: its command runs when it is enabled, and no key ever puts a
// character into the text.
TEST_F(LabelViewKeysTest, EveryMenuKeyIsTheMenusWhileTheTextToolEdits) {
    SetModalScript([](QDialog& d) { d.reject(); });
    // Dialogs that run their own loop are cancelled as they come up.
    QTimer cancelling;
    QObject::connect(&cancelling, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    cancelling.start(10);
    std::vector<QAction*> keyed;
    std::function<void(QMenu*)> collect = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu())
                collect(a->menu());
            else if (!a->shortcut().isEmpty() && !OpensAWindow(host::CommandId(a)))
                keyed.push_back(a);
        }
    };
    for (QMenu* popup : app->MainFrame()->MenuPopups())
        collect(popup);
    for (QAction* a : app->MainFrame()->actions())
        if (!a->shortcut().isEmpty() && host::CommandId(a) != cmd::Credits)
            keyed.push_back(a);
    ASSERT_GT(keyed.size(), 35u);
    // Text only these change: cut, paste and undo are tried above.
    const int changesText[] = {cmd::Cut, cmd::Paste, cmd::Undo};
    for (QAction* action : keyed) {
        const int id = host::CommandId(action);
        const QKeyCombination keys = action->shortcut()[0];
        SCOPED_TRACE(action->shortcut().toString().toStdString());
        TypeAndSelectItem();
        const bool enabled = host::QueryCommand(id).enabled;
        int triggered = 0;
        const QMetaObject::Connection counting =
            QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
        Press(keys.key(), keys.keyboardModifiers(), TextWithControl(keys.key()));
        QObject::disconnect(counting);
        EXPECT_EQ(triggered, enabled ? 1 : 0);
        if (std::find(std::begin(changesText), std::end(changesText), id) == std::end(changesText)) {
            tool->AttachEngineToFrame();
            if (doc->currentTool == kTextToolId && tool->Frame() == box) {
                EXPECT_EQ(Story(), (Texts{"Qty Item"}));
            }
        }
        if (CDlgFindReplace* find = doc->FindReplaceDialog())
            find->hide();
        doc->SelectTool(kTextToolId, 0);
        if (tool->Frame() == box)
            tool->SelectWholeStory(box, SelectStory::kNo, RelayoutStory::kYes);
    }
}

}  // namespace
