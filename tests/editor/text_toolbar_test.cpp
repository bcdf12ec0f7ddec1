// The text toolbar and the font list on a running main frame: the font
// choice each sends, what the toolbar shows of the selected text, and the
// shown face across a rebuild of the font catalogue. Then the database
// toolbar's boxes, and the bars and popups acting on a label document.
#include "support/app_fixture.h"

#include "dialogs/command_objects.h"
#include "dialogs/font_combo_box.h"
#include "dialogs/font_menu.h"
#include "dialogs/toolbar_db.h"
#include "dialogs/toolbar_draw.h"
#include "docmodel/font_catalog.h"
#include "editor/draw_tool.h"
#include "docmodel/doc_font_table.h"
#include "docmodel/frame.h"
#include "editor/app_extension_points.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/main_frame.h"
#include "editor/menu_resources.h"
#include "editor/select_tool.h"
#include "editor/text_tool.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "support/label_doc_fixture.h"
#include "editor/splash_wnd.h"
#include "host/command_target.h"
#include "host/cp1252.h"
#include "host/doc_manager.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace {

// The last link of the chain: notes each command with the font choice
// held while it ran.
class CommandRecorder : public host::CommandTarget {
public:
    // Other ids return false, so they count as not handled here and leave no entry in either list.
    bool OnCommand(int id) override {
        if (id != cmd::FaceBox && id != cmd::SizeBox)
            return false;
        ids.push_back(id);
        // The held object is looked at while the command still runs and is copied, so a test can
        // read it afterwards. The cast gives null when nothing, or another kind of object, is
        // held. A nullopt is then stored, which keeps fonts the same length as ids.
        auto* chosen = dynamic_cast<CFontChoosen*>(TheMainFrame()->CommandObject());
        fonts.push_back(chosen ? std::optional<CFontChoosen>(*chosen) : std::nullopt);
        return true;
    }
    std::vector<int> ids;
    std::vector<std::optional<CFontChoosen>> fonts;
};

// Starts the application with no document open and makes a CommandRecorder the application's
// command target, so a font command sent by the toolbar ends up in the recorder's lists. The tests
// drive the toolbar's widgets or its methods and then compare those lists with what they expect.
class TextToolbarTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // No label window: its document would take the font commands first.
        ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
        if (CSplashWnd* splash = CurrentSplash())
            splash->Close();
        Flush();
        bar = app->MainFrame()->TextToolBar();
        // The old target is read before it is replaced, because TearDown has to put it back. The
        // recorder is a member of the fixture, so the application must not keep pointing at it
        // after the test.
        previous = host::ApplicationTarget();
        host::SetApplicationTarget(&recorder);
        // The tests use catalogue places up to 2, so three faces are the least they can run with.
        ASSERT_GE(GlobalFontCatalog().GetCount(), 3);
    }
    void TearDown() override {
        host::SetApplicationTarget(previous);
        // The catalogue is global and one test replaces its faces with made-up ones. It is filled
        // again here so that the next test finds the installed fonts.
        FillFontCatalog();
        AppFixture::TearDown();
    }
    std::string Face(int32_t i) {
        std::string face;
        GlobalFontCatalog().GetFaceName(i, face);
        return face;
    }

    CToolBarDraw* bar = nullptr;
    host::CommandTarget* previous = nullptr;
    CommandRecorder recorder;
};

TEST_F(TextToolbarTest, TheFontChoiceCarriesFaceTypedSizeAndStyles) {
    struct Case {
        int face;
        const char* typed;
        bool bold;
        int32_t size;
    };
    // Of "1234" the first three digits count, giving 123. Text without a number gives 0. Face -1
    // means that no face is chosen, and the choice must then carry an empty name.
    const Case cases[] = {{1, "1234", false, 123}, {0, "abc", true, 0}, {-1, "12", false, 12}};
    for (const Case& c : cases) {
        // Both lists are emptied for each case, so that entry 0 below belongs to this case.
        recorder.ids.clear();
        recorder.fonts.clear();
        bar->FaceCombo()->setCurrentIndex(c.face);
        bar->Button(cmd::BoldButton)->setChecked(c.bold);
        bar->SizeCombo()->lineEdit()->setText(c.typed);
        bar->SendFontCommand(CToolBarDraw::kSizeCommand, true);
        // Comparing the whole list also shows that setting the two boxes and the bold button above
        // sent nothing by itself. It has to hold before the first font choice is read.
        ASSERT_EQ(recorder.ids, std::vector<int>{cmd::SizeBox}) << c.typed;
        const CFontChoosen& f = *recorder.fonts.at(0);
        EXPECT_EQ(f.size, c.size) << c.typed;
        EXPECT_EQ(f.catalogIndex, c.face) << c.typed;
        EXPECT_EQ(f.bold, c.bold ? 1 : 0) << c.typed;
        EXPECT_EQ(std::string(f.faceName), c.face >= 0 ? Face(c.face) : std::string()) << c.typed;
    }
}

TEST_F(TextToolbarTest, ReturnInTheSizeEditSendsTheTypedSizeOnce) {
    // Qt drops key events for a disabled widget, so without this the Return key below would do
    // nothing.
    bar->EnableFontControls(true);
    bar->FaceCombo()->setCurrentIndex(0);
    bar->SizeCombo()->lineEdit()->setText("1234");
    QTest::keyClick(bar->SizeCombo()->lineEdit(), Qt::Key_Return);
    // The line edit and the combo box around it can both react to Return. A second command for the
    // same key press would make this list longer and fail the test.
    ASSERT_EQ(recorder.ids, std::vector<int>{cmd::SizeBox});
    EXPECT_EQ(recorder.fonts[0]->size, 123);
}

TEST_F(TextToolbarTest, ShowTextAttributesShowsOnlyAKnownFace) {
    struct Case {
        int32_t flags, index, size;
        int shownFace;
        const char* shownSize;
    };
    // Flag 2 goes with the face and flag 4 with the size, so 6 gives both. The last case has flag
    // 4 alone: its index 0 is ignored and the face stays at -1 from the case before. The cases
    // therefore depend on their order.
    const Case cases[] = {
        {6, 2, 12, 2, "12"},       {6, 2, -1, -1, ""},      // sizes of face 2, but nothing shown
        {6, -1, 12, -1, "12"},                              // no face: none, not the last one shown
        {6, -1111, -1111, -1, ""}, {4, 0, 999, -1, "999"},  // a size not listed is written in the edit
    };
    // Face 2 is shown first, so a case that expects -1 has to clear a face that was really there.
    bar->ShowTextAttributes(6, 2, 12, 0, 0, 0);
    for (const Case& c : cases) {
        bar->ShowTextAttributes(c.flags, c.index, c.size, 0, 0, 0);
        EXPECT_EQ(bar->FaceCombo()->currentIndex(), c.shownFace)
            << c.flags << " " << c.index << " " << c.size;
        EXPECT_EQ(bar->SizeCombo()->lineEdit()->text().toStdString(), c.shownSize)
            << c.index << " " << c.size;
    }
    std::vector<int32_t> sizes;
    GlobalFontCatalog().GetSizes(2, sizes);
    // The size list still holds the sizes of face 2, the last face that was known, although later
    // cases showed no face. The unlisted 999 went into the edit and added no entry to the list.
    EXPECT_EQ(bar->SizeCombo()->count(), int(sizes.size()));
    // Showing attributes must not send a font command, or merely selecting text would change its
    // font.
    EXPECT_TRUE(recorder.ids.empty());

    // With flags 8, 16 and 32 the last three arguments are applied to the bold, italic and
    // underline buttons: 1, 0, 1 presses the first and the third.
    bar->ShowTextAttributes(8 | 16 | 32, 0, 0, 1, 0, 1);
    EXPECT_TRUE(bar->Button(cmd::BoldButton)->isChecked());
    EXPECT_FALSE(bar->Button(cmd::ItalicButton)->isChecked());
    EXPECT_TRUE(bar->Button(cmd::UnderlineButton)->isChecked());
}

TEST_F(TextToolbarTest, TheMainFrameShowsAReportedRecord) {
    TextAttributes a;
    a.fontId = 1;
    a.size = 14;
    // Style is a set of bits: 1 is bold and 4 is underline. The italic button is expected to stay
    // up, since its bit is left out. Below, alignment 2 has to press the centre button and line
    // spacing 4 the double spacing button.
    a.style = 1 | 4;
    a.alignment = 2;
    a.lineSpacing = 4;
    app->MainFrame()->ApplyTextAttributes(a);
    EXPECT_EQ(bar->FaceCombo()->currentIndex(), 1);
    EXPECT_EQ(bar->SizeCombo()->lineEdit()->text().toStdString(), "14");
    EXPECT_TRUE(bar->Button(cmd::BoldButton)->isChecked());
    EXPECT_FALSE(bar->Button(cmd::ItalicButton)->isChecked());
    EXPECT_TRUE(bar->Button(cmd::UnderlineButton)->isChecked());
    EXPECT_TRUE(bar->Button(cmd::AlignCenterButton)->isChecked());
    EXPECT_TRUE(bar->Button(cmd::DoubleSpacingButton)->isChecked());
    EXPECT_FALSE(bar->Button(cmd::SingleSpacingButton)->isChecked());

    // The same record is sent again with no face and no known style. The face and the buttons
    // pressed by the first call must be cleared, not left standing.
    a.fontId = -1;
    a.style = kUnsetValue;
    app->MainFrame()->ApplyTextAttributes(a);
    EXPECT_EQ(bar->FaceCombo()->currentIndex(), -1);
    EXPECT_FALSE(bar->Button(cmd::BoldButton)->isChecked());
    EXPECT_FALSE(bar->Button(cmd::UnderlineButton)->isChecked());
    EXPECT_TRUE(recorder.ids.empty());
}

// The codes run one after another on the same bar, so each case also checks that the button
// pressed by the case before comes up again. Code 2, centred, is covered by the test of the
// reported record.
TEST_F(TextToolbarTest, AlignmentChecksOneButtonAndJustifiedIsFourOrFive) {
    const std::pair<int32_t, int> cases[] = {{0, cmd::AlignLeftButton},  {1, cmd::AlignLeftButton},
                                             {3, cmd::AlignRightButton}, {4, cmd::JustifyButton},
                                             {5, cmd::JustifyButton},    {6, 0}};
    for (auto [code, checked] : cases) {
        bar->SetAlignment(code);
        // The loop relies on the alignment buttons having consecutive ids from left to justified.
        // The 0 paired with code 6 matches none of them, so that case expects every one of these
        // buttons to be up.
        for (int id = cmd::AlignLeftButton; id <= cmd::JustifyButton; ++id) {
            EXPECT_EQ(bar->Button(id)->isChecked(), id == checked) << code << " " << id;
        }
    }
}

TEST_F(TextToolbarTest, ChoosingAFaceKeepsTheShownSizeWhenListed) {
    bar->EnableFontControls(true);
    const int32_t tt = GlobalFontCatalog().FindFont("Liberation Sans", 4);
    const int32_t other = GlobalFontCatalog().FindFont("Liberation Serif", 4);
    ASSERT_GE(tt, 0);
    ASSERT_GE(other, 0);
    bar->ShowTextAttributes(6, tt, 12, 0, 0, 0);
    // Setting the index from code sends nothing, so OnFontSelected is called by hand to do what a
    // choice in the list would do. It refills the sizes for the new face and sends the face
    // command.
    bar->FaceCombo()->setCurrentIndex(other);
    bar->OnFontSelected();
    EXPECT_EQ(bar->SizeCombo()->currentText().toStdString(), "12");
    // The test counts on 13 not being among the face's sizes. The second call cannot keep it and
    // falls back to the first entry of the size list.
    bar->SizeCombo()->lineEdit()->setText("13");
    bar->OnFontSelected();
    EXPECT_EQ(bar->SizeCombo()->currentIndex(), 0);
    // Two calls give exactly two face commands, so neither the new index nor the typed text sent
    // one of its own.
    ASSERT_EQ(recorder.ids, (std::vector<int>{cmd::FaceBox, cmd::FaceBox}));
    EXPECT_EQ(recorder.fonts[0]->catalogIndex, other);
}

TEST_F(TextToolbarTest, ARebuildRestoresTheShownFaceAndSendsNothing) {
    CFontCatalog& catalog = GlobalFontCatalog();
    const int32_t serif = catalog.FindFont("Liberation Serif", 4);
    ASSERT_GE(serif, 0);
    bar->ShowTextAttributes(6, serif, 12, 0, 0, 0);

    // Found again at another place in the new list.
    bar->SaveFontSelection();
    // After clearing, a catalogue index no longer means the same face, which is why the selection
    // is saved before this call and restored after the new faces are in.
    catalog.Clear();
    catalog.AddFont("Aaa Face", 0, 2048, 4, true);
    catalog.AddFont("Liberation Serif", 0, 2048, 4, true);
    bar->RestoreFontSelection();
    // Liberation Serif was added second, so it is now at place 1, whatever place it had before.
    // The count of 2 shows that the box was refilled from the new catalogue.
    EXPECT_EQ(bar->FaceCombo()->currentIndex(), 1);
    EXPECT_EQ(bar->FaceCombo()->count(), 2);

    // The kept face is gone: the first face is shown, the text keeps its font.
    bar->SaveFontSelection();
    catalog.Clear();
    catalog.AddFont("Other Face", 0, 2048, 4, true);
    bar->RestoreFontSelection();
    EXPECT_EQ(bar->FaceCombo()->currentIndex(), 0);

    // A mixed selection showed no face and still shows none.
    bar->ShowTextAttributes(2, -1111, 12, 0, 0, 0);
    bar->SaveFontSelection();
    // The catalogue is left as it is this time. What matters is that a saved "no face" is told
    // apart from a lost face, which would come back as entry 0.
    bar->RestoreFontSelection();
    EXPECT_EQ(bar->FaceCombo()->currentIndex(), -1);
    EXPECT_TRUE(recorder.ids.empty());
}

TEST_F(TextToolbarTest, TheFontListSendsTheHighlightedFaceAndBackingOutSendsNothing) {
    QMenu text;
    QAction* item = text.addAction("Font");
    // Create is given this id and the menu, and it hangs the font list on the item that carries
    // the id. Without the id there would be no item for it to find.
    host::SetCommandId(item, cmd::FontMenu);
    CFontMenu menu;
    ASSERT_TRUE(menu.Create(cmd::Fonts.first, &text, cmd::FontMenu, &GlobalFontCatalog()));
    EXPECT_EQ(item->menu(), &menu);
    CFontListWidget* list = menu.List();
    list->show();
    // Escape and Left both back out of the list. Down comes between them so that a face is
    // highlighted when Left is pressed, and even then nothing may be sent.
    QTest::keyClick(list, Qt::Key_Escape);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_TRUE(recorder.ids.empty());
    // The highlight survives the Left above, so this is the second step down and Return takes the
    // second face row. With top at 0 that is face 1.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(recorder.ids, std::vector<int>{cmd::FaceBox});
    // The second face row, whether or not the list scrolls.
    const int32_t face = list->State().top + 1;
    EXPECT_EQ(recorder.fonts[0]->catalogIndex, face);
    EXPECT_EQ(std::string(recorder.fonts[0]->faceName), Face(face));
    // The list chooses a face alone. Size 0 stands for no size given, so the text keeps the size
    // it has.
    EXPECT_EQ(recorder.fonts[0]->size, 0);
}

// Stands in for the database window: notes the find and insert-field
// commands with the object held, and shows the search text again as a
// searching database does, which puts the caret at the end.
class DatabaseRecorder : public host::CommandTarget {
public:
    bool OnCommand(int id) override {
        // The range of insert-field commands includes both its ends. Other ids are refused and
        // leave no trace in the lists.
        if (id != cmd::FindBox && (id < cmd::GraphicFields.first || id > cmd::GraphicFields.last))
            return false;
        ids.push_back(id);
        CCommandObject* held = TheMainFrame()->CommandObject();
        // One entry is added for each accepted command, in step with ids. The finds list grows
        // only when a find object is held, so it can be shorter than the other two.
        heldNothing.push_back(held == nullptr);
        if (auto* find = dynamic_cast<CChoosenFind*>(held)) {
            finds.push_back(*find);
            TheMainFrame()->DatabaseToolBar()->FindCombo()->lineEdit()->setText(
                QString::fromStdString(find->text));
        }
        return true;
    }
    std::vector<int> ids;
    std::vector<bool> heldNothing;
    std::vector<CChoosenFind> finds;
};

// Builds on the text toolbar's fixture but replaces its recorder with one for the database
// commands. The base class has already saved the original target by then, and its TearDown puts
// that one back.
class DatabaseToolbarTest : public TextToolbarTest {
protected:
    void SetUp() override {
        TextToolbarTest::SetUp();
        host::SetApplicationTarget(&database);
        db = app->MainFrame()->DatabaseToolBar();
        // No database is open in this test, so the boxes are enabled by hand to let them take
        // keys.
        db->EnableControls(true);
    }
    CToolBarDB* db = nullptr;
    DatabaseRecorder database;
};

TEST_F(DatabaseToolbarTest, EachTypedChangeSendsOneFindWithTheCaretKept) {
    QLineEdit* edit = db->FindCombo()->lineEdit();
    edit->setText("Smth");
    // With the caret after "Sm", typing i gives "Smith" with the caret at 3, Backspace gives
    // "Smth" with the caret at 2, and the next i gives "Smith" again. The recorder rewrites the
    // text during each command, so each key lands in the right place only if the toolbar puts the
    // caret back afterwards.
    edit->setCursorPosition(2);
    QTest::keyClick(edit, Qt::Key_I);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_I);
    // Exactly three commands, one for each key: neither the setText above nor the one in the
    // recorder may count as typing and send a find.
    ASSERT_EQ(database.ids, (std::vector<int>{cmd::FindBox, cmd::FindBox, cmd::FindBox}));
    ASSERT_EQ(database.finds.size(), 3u);
    const char* const texts[] = {"Smith", "Smth", "Smith"};
    for (size_t i = 0; i < 3; ++i) {
        // Index -1 marks text that was typed, as opposed to an entry chosen from the list.
        EXPECT_EQ(database.finds[i].index, -1) << i;
        EXPECT_EQ(database.finds[i].text, texts[i]) << i;
    }
    EXPECT_EQ(edit->text(), "Smith");
    EXPECT_EQ(edit->cursorPosition(), 3);
}

TEST_F(DatabaseToolbarTest, ChoosingAFindModeOrAFieldToInsertSendsItsCommand) {
    QComboBox* find = db->FindCombo();
    // Emitting the signal does not move the box's current index, so the handler has to use the
    // index it is passed.
    find->activated(4);
    ASSERT_EQ(database.finds.size(), 1u);
    EXPECT_EQ(database.finds[0].index, 4);
    EXPECT_EQ(database.finds[0].text, "Show All Records");

    // The insert item sends its field's command with the find object dropped.
    QComboBox* insert = db->InsertFieldCombo();
    ASSERT_GE(insert->count(), 3);
    // The find command above was recorded too, so its entries are removed before the insert box is
    // tried.
    database.ids.clear();
    database.heldNothing.clear();
    insert->setCurrentIndex(2);
    insert->activated(2);
    // The place in the box is the offset into the command range, so entry 2 sends the first id
    // plus 2.
    EXPECT_EQ(database.ids, std::vector<int>{cmd::GraphicFields.first + 2});
    EXPECT_EQ(database.heldNothing, std::vector<bool>{true});
}

// The bars and the label menu's popups on a label document with a
// selected frame: what they send must change that frame.
class BarsOnDocumentTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
        if (CSplashWnd* splash = CurrentSplash())
            splash->Close();
        Flush();
        // This hook supplies the label type in place of a question to the user. It has to be set
        // before the new label command, which would otherwise have nobody to answer it.
        ExtensionPoints().chooseLabelType = [](CLabelType& type) { return FirstBuiltInLabelType(&type); };
        host::SendCommand(cmd::NewLabel);
        for (host::Document* d : host::TheDocManager().Documents())
            if (auto* labels = dynamic_cast<CLabelsDoc*>(d))
                doc = labels;
        ASSERT_NE(doc, nullptr);
        notes = zendrel::test::PlaceFrame(*doc, kFrameNotes, Rect{300, 170, 400, 190});
        box = zendrel::test::PlaceFrame(*doc, kFrameRect, Rect{300, 120, 360, 160});
        text = zendrel::test::PlaceFrame(*doc, kFrameText, Rect{420, 130, 500, 190});
        ASSERT_TRUE(notes && box && text);
        // The text box needs a story of its own to be edited. The id returned here is used to load
        // the entry, and the frame is reflowed after that, when its story is in place.
        const uint16_t story = doc->FrameTable()->NewStoryForFrame(text, true);
        doc->StoryTable()->LoadEntry(story, kEntryHeld);
        doc->FrameTable()->ReflowFrame(text->ident.frameId);
        bar = app->MainFrame()->TextToolBar();
    }
    // Tool 0 is the select tool. It is made current first, then the old selection is dropped, so
    // that the given frame is not added to frames selected earlier.
    void Select(CFrame* frame) {
        doc->SelectTool(0, 0);
        auto* pointer = dynamic_cast<CSelectTool*>(doc->Tool(0));
        pointer->DeselectAll(false);
        pointer->SelectFrameOrGroup(frame, false);
    }
    // The catalogue place of the selected text's face.
    int32_t TextFace() const {
        // The published font id is a number in the document's own font table, not a place in the
        // catalogue, so it has to be translated before it can be compared with the toolbar's
        // index. The result is -1 when the font is not in the catalogue.
        int32_t index = -1;
        if (!doc->FontTable()->FindInCatalog(doc->PublishedTextAttributes().fontId, &index))
            return -1;
        return index;
    }
    // Searches the label menu's popups and their submenus with a list of menus still to visit. An
    // item that opens a submenu is followed and its own id is not compared. The result is null
    // when no item has the id.
    QAction* MenuItem(int id) const {
        std::vector<QMenu*> pending = app->MainFrame()->MenuBarPopups(menus::kLabelMenu);
        while (!pending.empty()) {
            QMenu* m = pending.back();
            pending.pop_back();
            for (QAction* a : m->actions()) {
                if (a->menu())
                    pending.push_back(a->menu());
                else if (host::CommandId(a) == id)
                    return a;
            }
        }
        return nullptr;
    }

    CLabelsDoc* doc = nullptr;
    CFrame* notes = nullptr;
    CFrame* box = nullptr;
    CFrame* text = nullptr;
    CToolBarDraw* bar = nullptr;
};

TEST_F(BarsOnDocumentTest, TheTextToolbarAndTheFontListChangeTheSelectedText) {
    const int32_t serif = GlobalFontCatalog().FindFont("Liberation Serif", 4);
    const int32_t sans = GlobalFontCatalog().FindFont("Liberation Sans", 4);
    ASSERT_GE(serif, 0);
    ASSERT_GE(sans, 0);
    // Typing at the caret of an edited box.
    doc->SelectTool(kTextToolId, 0);
    // Editing has to begin before the toolbar is used, as the font commands need text to act on.
    // The check below confirms that this also enabled the face box.
    dynamic_cast<CTextTool*>(doc->Tool(kTextToolId))->BeginEditing(text, true);
    ASSERT_TRUE(bar->FaceCombo()->isEnabled());

    // Two faces are tried, so at least one of them is a real change whatever face the text started
    // with.
    for (int32_t face : {serif, sans}) {
        bar->FaceCombo()->setCurrentIndex(face);
        // setCurrentIndex does not send the command, so the signal that a user's choice would
        // raise is emitted here.
        bar->FaceCombo()->activated(face);
        EXPECT_EQ(TextFace(), face) << face;
        EXPECT_EQ(bar->FaceCombo()->currentIndex(), face);
    }

    bar->SizeCombo()->lineEdit()->setText("27");
    QTest::keyClick(bar->SizeCombo()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(doc->PublishedTextAttributes().size, 27);

    ASSERT_FALSE(bar->Button(cmd::BoldButton)->isChecked());
    app->MainFrame()->UpdateCommandUI();  // as the idle pass does
    // Triggering a disabled action does nothing in Qt, so without this check a button still
    // disabled would look like a bold command that failed.
    ASSERT_TRUE(bar->Button(cmd::BoldButton)->isEnabled());
    bar->Button(cmd::BoldButton)->trigger();
    EXPECT_EQ(doc->PublishedTextAttributes().style & 1, 1);
    EXPECT_TRUE(bar->Button(cmd::BoldButton)->isChecked());

    // The label menu's font list: the second face row.
    auto lists = app->MainFrame()->findChildren<CFontMenu*>();
    ASSERT_FALSE(lists.empty());
    CFontListWidget* list = lists.front()->List();
    list->show();
    // The first Down highlights the first face row and the second Down the next one.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    const int32_t chosen = list->State().top + 1;
    EXPECT_EQ(TextFace(), chosen) << chosen;
    // The font list sent size 0 with its face, and the 27 typed earlier must survive that.
    EXPECT_EQ(doc->PublishedTextAttributes().size, 27);
}

// Opened as the user opens them in a label window, the Text menu's font
// list and the toolbar's face list are each wide enough for every name.
TEST_F(BarsOnDocumentTest, TheFontListsAreAsWideAsTheirLongestName) {
    const CFontCatalog& catalog = GlobalFontCatalog();
    ASSERT_GE(catalog.GetCount(), 3);
    // Catalogue names are stored in code page 1252 and must be converted before Qt can measure or
    // draw them.
    auto name = [&](int32_t i) {
        std::string face;
        catalog.GetFaceName(i, face);
        return host::FromCp1252(face);
    };
    QAction* textItem = nullptr;
    QMenu* textMenu = nullptr;
    QAction* fontItem = nullptr;
    for (QAction* top : app->MainFrame()->menuBar()->actions()) {
        // A menu bar entry without a popup gives an empty list, so the inner loop passes over it.
        for (QAction* a : top->menu() ? top->menu()->actions() : QList<QAction*>{}) {
            if (host::CommandId(a) == cmd::FontMenu) {
                textItem = top;
                textMenu = top->menu();
                fontItem = a;
            }
        }
    }
    ASSERT_TRUE(fontItem && fontItem->menu());
    auto* fonts = qobject_cast<CFontMenu*>(fontItem->menu());
    ASSERT_NE(fonts, nullptr);
    // Typing in a text box, where the Font item is enabled.
    doc->SelectTool(kTextToolId, 0);
    dynamic_cast<CTextTool*>(doc->Tool(kTextToolId))->BeginEditing(text, true);
    app->MainFrame()->menuBar()->setActiveAction(textItem);
    // Menus open through the event loop, so the test waits for each one. The Text menu has to be
    // visible before its Font item can open the list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return textMenu->isVisible(); }));
    textMenu->setActiveAction(fontItem);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fonts->isVisible(); }));
    CFontListWidget* list = fonts->List();
    ASSERT_TRUE(list->isVisible());

    // Below this limit each name is measured in its own face, otherwise in the plain menu font.
    // The measuring has to follow the same rule as the list, or the widths would not be
    // comparable.
    const bool ownFonts = catalog.GetCount() < CFontMenuWnd::kOwnFontFaceLimit;
    for (int32_t i = 0; i < catalog.GetCount(); ++i) {
        QFont font = CFontMenuWnd::MenuFont();
        if (ownFonts)
            font.setFamily(name(i));
        const int32_t need = CFontMenuWnd::NameLeft() + QFontMetrics(font).horizontalAdvance(name(i));
        EXPECT_LE(need, list->width()) << name(i).toStdString();
    }
    EXPECT_GE(fonts->width(), list->width());
    // Each face row shows its name, none of it cut at the right edge.
    const QImage shot = list->grab().toImage();
    const QColor back = list->palette().color(QPalette::Window);
    const int32_t rows = std::min(list->State().visibleRows, catalog.GetCount());
    for (int32_t row = 0; row < rows; ++row) {
        // A row that holds no face has no name to check.
        if (CFontMenuWnd::FaceAtRow(list->State(), row) < 0)
            continue;
        // Finds the rightmost pixel in the name area that differs from the background. It stays at
        // -1 for an empty row, which then fails the first check below.
        int32_t inkRight = -1;
        for (int y = row * CFontMenuWnd::kRowHeight; y < (row + 1) * CFontMenuWnd::kRowHeight; ++y)
            for (int x = CFontMenuWnd::NameLeft(); x < shot.width(); ++x)
                if (shot.pixelColor(x, y) != back)
                    inkRight = std::max(inkRight, x);
        EXPECT_GT(inkRight, CFontMenuWnd::NameLeft() + 5) << row;
        // Ink in the last column would mean that the name runs on past the edge, so that column
        // has to be background.
        EXPECT_LT(inkRight, shot.width() - 1) << row;
    }
    // The list is closed first and then the menu that opened it, so neither popup is in the way
    // when the face box opens its own.
    QTest::keyClick(list, Qt::Key_Escape);
    QTest::keyClick(textMenu, Qt::Key_Escape);

    CFontComboBox* faces = bar->FaceCombo();
    faces->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return faces->view()->isVisible(); }));
    const QFontMetrics metrics(faces->font());  // names start 15 pixels into the item
    // The viewport is measured and not the whole view, because a scroll bar or a border takes room
    // away from the names.
    for (int32_t i = 0; i < catalog.GetCount(); ++i)
        EXPECT_LE(15 + metrics.horizontalAdvance(name(i)), faces->view()->viewport()->width())
            << name(i).toStdString();
    faces->hidePopup();
}

TEST_F(BarsOnDocumentTest, TheButtonsKeepShowingTheEditedTextsStyleAndAlignment) {
    doc->SelectTool(kTextToolId, 0);
    dynamic_cast<CTextTool*>(doc->Tool(kTextToolId))->BeginEditing(text, true);
    // Runs once before the buttons are triggered, since it is this pass that enables them for the
    // text now being edited.
    app->MainFrame()->UpdateCommandUI();
    QAction* bold = bar->Button(cmd::BoldButton);
    QAction* centre = bar->Button(cmd::AlignCenterButton);
    ASSERT_TRUE(bold->isEnabled());
    ASSERT_TRUE(centre->isEnabled());
    bold->trigger();
    centre->trigger();
    ASSERT_EQ(doc->PublishedTextAttributes().style & 1, 1);
    ASSERT_EQ(doc->PublishedTextAttributes().alignment, 2);

    // The idle pass asks every button for its state; each must agree with
    // the text and with the Text menu's items.
    for (int pass = 0; pass < 2; ++pass) {
        // The second round shows that asking for the state does not change it, as a button that
        // flipped on each pass would still be right once.
        app->MainFrame()->UpdateCommandUI();
        EXPECT_TRUE(bold->isChecked()) << pass;
        EXPECT_FALSE(bar->Button(cmd::ItalicButton)->isChecked()) << pass;
        EXPECT_TRUE(centre->isChecked()) << pass;
        EXPECT_FALSE(bar->Button(cmd::AlignLeftButton)->isChecked()) << pass;
        EXPECT_FALSE(bar->Button(cmd::JustifyButton)->isChecked()) << pass;
        // The menu items have command ids of their own, separate from the buttons' ids, and report
        // 1 when checked.
        EXPECT_EQ(host::QueryCommand(cmd::Bold).check, 1) << pass;
        EXPECT_EQ(host::QueryCommand(cmd::AlignCenter).check, 1) << pass;
    }

    // Plain left-aligned text shows neither pressed.
    bold->trigger();
    bar->Button(cmd::AlignLeftButton)->trigger();
    app->MainFrame()->UpdateCommandUI();
    EXPECT_FALSE(bold->isChecked());
    EXPECT_FALSE(centre->isChecked());
    EXPECT_TRUE(bar->Button(cmd::AlignLeftButton)->isChecked());
}

TEST_F(BarsOnDocumentTest, TheFaceListNamesEachFamilyOnceAndNewTextTakesArialOrItsTwin) {
    std::set<std::string> faces;
    for (int i = 0; i < bar->FaceCombo()->count(); ++i) {
        std::string face;
        GlobalFontCatalog().GetFaceName(i, face);
        // Qt adds a maker's name in square brackets when several makers offer the same family.
        // Such names must not reach the list.
        EXPECT_EQ(face.find('['), std::string::npos) << face;
        // Inserting into the set reports false for a name already there, which reveals a
        // duplicate.
        EXPECT_TRUE(faces.insert(face).second) << face;
    }
    doc->SelectTool(kTextToolId, 0);
    dynamic_cast<CTextTool*>(doc->Tool(kTextToolId))->BeginEditing(text, true);
    const int32_t face = TextFace();
    ASSERT_GE(face, 0);
    ASSERT_EQ(bar->FaceCombo()->currentIndex(), face);
    std::string name;
    GlobalFontCatalog().GetFaceName(face, name);
    // Liberation Sans is expected only where the catalogue has no Arial, so the test holds on
    // machines with and without that font.
    EXPECT_EQ(name, GlobalFontCatalog().FindFont("Arial", 4) >= 0 ? "Arial" : "Liberation Sans");
}

TEST_F(BarsOnDocumentTest, PopupItemsChangeTheSelectedFrame) {
    Select(box);
    struct Case {
        int id;
        std::function<int(const CFrame&)> read;
        int expected;
    };
    // Line colours and patterns store the item's offset in its range, so first + 4 gives 4. Line
    // styles are stored counting from 1, so first + 2 gives 3.
    const Case cases[] = {
        {cmd::LineColors.first + 4, [](const CFrame& f) { return int(f.attr.lineColor); }, 4},
        {cmd::Patterns.first + 7, [](const CFrame& f) { return int(f.attr.fillPattern); }, 7},
        {cmd::LineStyles.first + 2, [](const CFrame& f) { return int(f.attr.geometry.style); }, 3},
    };
    for (const Case& c : cases) {
        QAction* item = MenuItem(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        item->trigger();
        EXPECT_EQ(c.read(*box), c.expected) << c.id;
        // After the change the same command must report itself checked, so that the popup marks
        // the value the frame now has.
        EXPECT_EQ(host::QueryCommand(c.id).check, 1) << c.id;
    }
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(BarsOnDocumentTest, InstalledFontsChangingLeaveTheSelectedTextAlone) {
    const int32_t serif = GlobalFontCatalog().FindFont("Liberation Serif", 4);
    ASSERT_GE(serif, 0);
    Select(notes);
    bar->EnableFontControls(true);
    bar->FaceCombo()->setCurrentIndex(serif);
    bar->FaceCombo()->activated(serif);
    ASSERT_EQ(TextFace(), serif);
    // The document's font id is kept as well as the catalogue place, so the loop can tell that the
    // text itself was not given another font.
    const int32_t font = doc->PublishedTextAttributes().fontId;

    // Shown face and a mixed selection showing none: the rebuild keeps
    // what is shown and sends no Font command.
    for (bool mixed : {false, true}) {
        // This changes what the toolbar shows and not the text, so the text's own face is still
        // expected to be the serif one. The mixed round comes last because it removes the shown
        // face that the first round needs.
        if (mixed)
            bar->ShowTextAttributes(2, -1111, 12, 0, 0, 0);
        // Raises the signal Qt sends when the installed fonts change, without installing any. The
        // checks follow at once, so the rebuild has to be finished when the signal returns.
        emit qApp->fontDatabaseChanged();
        EXPECT_EQ(bar->FaceCombo()->currentIndex(), mixed ? -1 : serif) << mixed;
        EXPECT_EQ(doc->PublishedTextAttributes().fontId, font) << mixed;
        EXPECT_EQ(TextFace(), serif) << mixed;
    }
}

}  // namespace
