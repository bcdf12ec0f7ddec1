// Text boxes edited in a label document: the document's own text tool, its
// caret and its find and replace, through the real view with scripted input.
#include "dialogs/find_replace_dlg.h"
#include "dialogs/spell_dlg.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "docmodel/text_frame.h"
#include "editor/command_ids.h"
#include "editor/labels_view.h"
#include "editor/text_caret.h"
#include "editor/text_tool.h"
#include "host/input.h"
#include "host/ui_sink.h"
#include "support/dictionary_word.h"
#include "support/test_environment.h"
#include "text/spell_check.h"
#include "text/text_line.h"
#include "support/text_test_support.h"
#include "text/user_dictionary.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zendrel::test::TextEngineTest;
using Texts = std::vector<std::string>;
namespace vk = host::vk;

constexpr uint16_t kBold = 1;
constexpr int32_t kFaceSlot = 4;

// A text box of the document on the shown spread with the story given.
CTextFrame* AddTextBox(CLabelsDoc& doc, const Rect& box, uint16_t story) {
    // The frame is freed here when the table refuses it. Once it has an entry this function no
    // longer deletes it, and callers hold a plain pointer they must not delete.
    auto* frame = new CTextFrame();
    frame->SetDocument(&doc);
    zendrel::test::SetFrameBox(*frame, box);
    CFrameTable* table = doc.FrameTable();
    if (!table->AddEntryFor(frame)) {
        delete frame;
        return nullptr;
    }
    table->SetPinned(frame, true);
    doc.CurrPage()->AddFrame(frame);
    table->SetStoryId(frame->ident.frameId, story);
    return frame;
}

class TextBoxEditingTest : public TextEngineTest {
protected:
    void SetUp() override {
        TextEngineTest::SetUp();
        UseFixedWidth();
        // The cast gives null if the document has another kind of tool in this slot, and the check
        // stops the setup before it is used.
        tool = dynamic_cast<CTextTool*>(doc->Tool(kTextToolId));
        ASSERT_NE(tool, nullptr);
        box = AddTextBox(*doc, Rect{300, 120, 420, 220}, story);
        ASSERT_NE(box, nullptr);
        view = std::make_unique<CLabelsView>();
        view->AttachDocument(doc.get());
        // The size is fixed because the tests press and read pixels at points that must lie inside
        // the view.
        view->resize(900, 330);
        view->OnInitialUpdate();
        view->show();
        view->activateWindow();
        view->setFocus();
        // Delivers the show and activation events now, so that they do not arrive in the middle of
        // a test.
        QApplication::processEvents();
    }
    void TearDown() override {
        // Editing ends while the view still exists, and the view goes before the document it is
        // attached to.
        tool->EndEditing(false);
        view.reset();
    }

    // Puts the paragraphs into the story, lays out the box and starts editing with a click in its
    // centre. The layout comes before the click, which has to find its place in the new text.
    // Afterwards the tool's frame is the box.
    void Show(const Texts& texts) {
        SetStory(texts);
        doc->FrameTable()->ReflowFrame(box->ident.frameId);
        doc->SelectTool(kTextToolId, 0);
        Redraw();
        Drag(Center(), {});
    }

    Point Center() const {
        const Rect& r = box->Bounds();
        return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // Refreshes the document's picture and paints it at once, so that Image sees the result
    // without waiting for the event loop.
    void Redraw() {
        doc->RefreshLabelView();
        view->UpdateNow();
    }

    // A deep copy, so a picture kept for comparison does not change with later painting.
    QImage Image() const { return view->Surface().image().copy(); }

    // The scripted pointer works in screen coordinates, while the tool's mouse events use those of
    // the view.
    Point Global(const Point& p) const {
        const QPoint g = view->mapToGlobal(QPoint(p.x, p.y));
        return Point{g.x(), g.y()};
    }

    // The view point of a position's boundary, in the middle of its line.
    Point At(int32_t paragraph, uint16_t offset) {
        // The engine has to be on this tool's box first, or the position would be measured against
        // whatever it was last used for.
        tool->AttachEngineToFrame();
        Point p;
        int16_t height = 0;
        engine->PointOfPosition(&p, offset, paragraph, &height);
        // Half the line height is taken off to move up into the line, so that a press there is not
        // on the border between two lines.
        return Point{p.x, p.y - height / 2};
    }

    // A press through the view at the first point, dragged along the path.
    void Drag(const Point& from, std::initializer_list<Point> path) {
        // The moves and the release are scripted before the press because OnMouseDown carries the
        // whole drag through to its end in one call. An empty path makes it a plain click.
        host::ScriptedInput script;
        script.setKey(vk::LButton, true);
        script.setPointer(Global(from));
        for (const Point& p : path)
            script.move(Global(p));
        script.release(vk::LButton);
        ToolMouseEvent press;
        press.x = from.x;
        press.y = from.y;
        tool->OnMouseDown(press);
    }

    void Key(int qtKey, const QString& text) {
        // Press and release are sent straight to the view, so they arrive whichever widget has the
        // focus.
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(view.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(view.get(), &release);
    }

    // For letters from A to Z alone: the key code is counted from Key_A, so c gives 'C' - 'A' = 2
    // and Key_C. Other characters would get a wrong code and have to go through Key.
    void Type(const QString& text) {
        for (QChar c : text)
            Key(Qt::Key_A + (c.toUpper().unicode() - 'A'), QString(c));
    }

    // The face bits at a position; text outside every run is plain.
    uint16_t FaceAt(int32_t paragraph, uint16_t offset) {
        // LoadParagraph returns false when it succeeds. The paragraph must be loaded before
        // FindRunAt, which looks in the loaded one, and Run then gives the run it found.
        EXPECT_FALSE(engine->LoadParagraph(paragraph));
        if (!engine->FindRunAt(offset))
            return 0;
        return engine->Run().values[size_t(kFaceSlot)];
    }

    // Reads the selection kept in the frame table, with index 0 for its start and 1 for its end.
    // The table gives offsets as 32 bits, and they are narrowed to the 16 of TextSelection.
    TextSelection StoredSelection() const {
        int32_t so = 0, eo = 0;
        uint16_t sp = 0, ep = 0;
        doc->FrameTable()->GetSelection(box->ident.frameId, 0, &so, &sp);
        doc->FrameTable()->GetSelection(box->ident.frameId, 1, &eo, &ep);
        return TextSelection{sp, uint16_t(so), ep, uint16_t(eo)};
    }

    // The document owns the tool through its tool slot, so this pointer goes stale when a test
    // installs another one.
    CTextTool* tool = nullptr;
    CTextFrame* box = nullptr;
    std::unique_ptr<CLabelsView> view;
};

// The engine's editing hooks must follow whatever sits in the text tool's slot, and be null when
// that tool cannot serve the engine.
TEST_F(TextBoxEditingTest, TheDocumentMakesItsTextToolWhichServesTheEngine) {
    EXPECT_EQ(engine->EditingHooks(), tool);
    EXPECT_EQ(&tool->Caret(), &doc->TextCaret());

    // A tool put in its place takes its part; a plain one leaves nothing behind.
    doc->InstallTool(kTextToolId, std::make_unique<CTextTool>(doc.get()));
    auto* replacement = dynamic_cast<CTextTool*>(doc->Tool(kTextToolId));
    EXPECT_EQ(engine->EditingHooks(), replacement);
    doc->InstallTool(kTextToolId, std::make_unique<CDrawTool>(doc.get()));
    EXPECT_EQ(engine->EditingHooks(), nullptr);
    doc->InstallTool(kTextToolId, std::make_unique<CTextTool>(doc.get()));
    // The pointer from SetUp belongs to a tool replaced above, and TearDown calls through it, so
    // it is set to the one now installed.
    tool = dynamic_cast<CTextTool*>(doc->Tool(kTextToolId));
}

TEST_F(TextBoxEditingTest, ALetterTheLabelTextCannotHoldIsRefusedWithABeep) {
    Show({"hello"});
    Drag(At(0, 5), {});
    ASSERT_EQ(tool->Frame(), box);
    host::RecordingUiSink ui;
    // Typed key by key on a Polish keyboard; the accents the code page holds
    // go in, as does a composed one.
    for (const char* typed : {" ", "\xc5\x81", "\xc3\xb3", "d", "\xc5\xba", "e\xcc\x81"})
        Key(Qt::Key_unknown, QString::fromUtf8(typed));
    // The space, ó, d and the composed é go in, while Ł and ź are refused, which makes the two
    // beeps below. The literal is split because a d straight after \xf3 would be read as a further
    // hex digit.
    EXPECT_EQ(Paragraphs(), (Texts{"hello \xf3"
                                   "d\xe9"}));
    EXPECT_EQ(ui.beeps, (std::vector<int>{1, 1}));
}

TEST_F(TextBoxEditingTest, TheQuotePreferencesReachTheTextEngine) {
    struct Case {
        int32_t smart;
        int32_t style;
    };
    // The two cases differ in both values, so a fixed default in the engine could not satisfy them
    // both.
    for (const Case c : {Case{1, 3}, Case{0, 1}}) {
        LabelPrefs prefs = doc->GetLabelPrefs();
        prefs.smartQuotes = c.smart;
        prefs.quoteStyle = c.style;
        doc->SetLabelPrefs(prefs);
        // SetLabelPrefs stores the values and ApplyLabelPrefs passes them on to the text
        // preferences checked below.
        doc->ApplyLabelPrefs(false);
        EXPECT_EQ(doc->textPreferences.smartQuotes, c.smart);
        EXPECT_EQ(doc->textPreferences.quoteStyle, c.style);
    }
}

TEST_F(TextBoxEditingTest, ASessionTypesSelectsMakesBoldAndUndoes) {
    Show({"hello world"});
    // A click at offset 5 puts the caret between "hello" and the space, which is where the typed
    // letters go in.
    Drag(At(0, 5), {});
    ASSERT_EQ(tool->Frame(), box);
    EXPECT_TRUE(doc->TextCaret().IsActive());
    Type(QStringLiteral("abc"));
    EXPECT_EQ(Paragraphs(), (Texts{"helloabc world"}));

    Drag(At(0, 0), {At(0, 2), At(0, 5)});
    EXPECT_TRUE(box->HighlightEnabled());
    const TextSelection s = StoredSelection();
    EXPECT_EQ(s.startOffset, 0);
    EXPECT_EQ(s.endOffset, 5);
    tool->FreeUndo();
    // The state is saved just before the style change. Undo therefore takes back the bold and
    // leaves the letters typed earlier in place.
    tool->SaveUndo(kUndoText);
    tool->SetTextStyle(kBold, 0, kBold);
    EXPECT_EQ(FaceAt(0, 1) & kBold, kBold);
    // Offset 7 is the typed c, beyond the selection that ends at 5, and must have stayed plain.
    EXPECT_EQ(FaceAt(0, 7) & kBold, 0);

    tool->Undo();
    EXPECT_EQ(FaceAt(0, 1) & kBold, 0);
    EXPECT_EQ(Paragraphs(), (Texts{"helloabc world"}));
}

TEST_F(TextBoxEditingTest, ARedrawPaintsTheStoredSelection) {
    Show({"hello world", "second line"});
    // The drag goes on into the second paragraph, so the highlight to be painted covers parts of
    // two lines.
    Drag(At(0, 1), {At(0, 4), At(1, 3)});
    ASSERT_TRUE(doc->FrameTable()->IsHighlightShown(box));
    // With the caret down, the pictures compared below can differ in the highlight alone and not
    // in a caret that happens to be showing.
    tool->HideCaret();

    // While a drag runs the box leaves its stored selection to the drag.
    box->SetHighlightEnabled(false);
    Redraw();
    const QImage plain = Image();
    box->SetHighlightEnabled(true);
    Redraw();
    EXPECT_NE(Image(), plain);

    // What the redraw painted is exactly the selection: taking it down
    // leaves the plain picture.
    tool->RemoveHighlight();
    // A highlight taken down anywhere else than where the redraw painted it would leave marks and
    // make the pictures differ.
    EXPECT_EQ(Image(), plain);
}

TEST_F(TextBoxEditingTest, ARotatedBoxIsEditedUprightAndTurnedBackAfter) {
    box->attr.geometry.angle = 30.0f;
    box->ident.runaroundMode = 1;
    // The angle was changed directly in the frame's data, so the frame has to work out its shape
    // again before it is used.
    box->Recalc(true);
    Show({"turned text"});
    ASSERT_EQ(tool->Frame(), box);
    EXPECT_EQ(box->attr.geometry.angle, 0.0f);
    // While the text is edited the frame's angle is 0 and the true one waits in SavedAngle. Typing
    // must not bring it back early.
    EXPECT_EQ(box->SavedAngle(), 30.0f);
    Type(QStringLiteral("x"));
    EXPECT_EQ(box->attr.geometry.angle, 0.0f);

    tool->EndEditing(false);
    EXPECT_EQ(box->attr.geometry.angle, 30.0f);
    EXPECT_EQ(box->ident.runaroundMode, 1);
    // Ending the editing moves the angle back and clears the saved copy, with the runaround mode
    // as it was.
    EXPECT_EQ(box->SavedAngle(), 0.0f);
}

// For each box the pixel under the mark is read before typing, after typing and after a full
// redraw. It must be light at first and dark from then on.
TEST_F(TextBoxEditingTest, TypingTextTheBoxCannotHoldShowsTheOverflowMarkAtOnce) {
    const struct {
        const char* what;
        Rect bounds;
        // A point inside the mark, from the box's bottom-right corner.
        Point inMark;
        Texts typed;
        int32_t linesAtMost;
    } cases[] = {
        // 5 units of text height: not one line fits; the mark is squeezed in.
        {"too low for a line", Rect{300, 120, 420, 131}, Point{-11, -6}, {"abc"}, 0},
        {"typed past the bottom",
         Rect{300, 120, 420, 160},
         Point{-11, -11},
         {"ab", "cd", "ef", "gh", "ij"},
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the editing left from the case before, so the box is not resized while the tool is
        // working in it.
        tool->EndEditing(false);
        box->SetBounds(c.bounds);
        box->Recalc(true);
        Show({""});
        // For the first case this is (420 - 11, 131 - 6) = (409, 125), which is then turned from
        // document to device coordinates for reading the image.
        Point mark{c.bounds.right + c.inMark.x, c.bounds.bottom + c.inMark.y};
        view->PointToDevice(&mark);
        // Without this check, something dark already lying at that point would pass for the mark.
        ASSERT_GT(qGray(Image().pixel(mark.x, mark.y)), 128);
        for (size_t i = 0; i < c.typed.size(); ++i) {
            // Return is pressed between the texts and not after the last, so the paragraphs match
            // the typed list exactly.
            if (i > 0)
                Key(Qt::Key_Return, QStringLiteral("\r"));
            Type(QString::fromLatin1(c.typed[i].c_str()));
        }
        ASSERT_EQ(Paragraphs(), c.typed);
        // Fewer lines than paragraphs proves that some text really did not fit.
        ASSERT_LE(LineTableOf(box)->LineCount(), c.linesAtMost);
        // Shown once the window has painted, as a user sees it.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_LT(qGray(Image().pixel(mark.x, mark.y)), 128);
        // Painting everything afresh has to show the mark too, and not just the update that
        // follows a key.
        Redraw();
        EXPECT_LT(qGray(Image().pixel(mark.x, mark.y)), 128);
    }
}

TEST_F(TextBoxEditingTest, AFilledBoxTurnsWhiteAsSoonAsItIsEdited) {
    constexpr uint8_t kRed = 3;
    box->attr.fillPattern = 0;
    box->attr.fillColor = kRed;
    box->attr.fillShade = 100;
    SetStory({"a"});
    doc->FrameTable()->ReflowFrame(box->ident.frameId);
    Redraw();
    // A point of the text area below the one line.
    Point p{(box->Bounds().left + box->Bounds().right) / 2, box->Bounds().bottom - 8};
    view->PointToDevice(&p);
    // The box must be seen red first, or the white below would not show a change.
    ASSERT_EQ(Image().pixelColor(p.x, p.y), QColor(Qt::red));

    doc->SelectTool(kTextToolId, 0);
    // No Redraw follows on purpose: starting to edit has to paint the box white by itself.
    tool->BeginEditing(box, true);
    EXPECT_EQ(Image().pixelColor(p.x, p.y), QColor(Qt::white));
}

TEST_F(TextBoxEditingTest, APostponedRelayoutRunsWithTheNextKey) {
    Show({"abc"});
    Drag(At(0, 3), {});
    box->SetRefreshPending(true);
    // The arrow key changes no text, so a cleared flag shows that the key alone set off the
    // postponed layout.
    Key(Qt::Key_Right, QString());
    EXPECT_FALSE(box->RefreshPending());
}

TEST_F(TextBoxEditingTest, FindAndReplaceRunThroughTheDocumentsCommand) {
    host::RecordingUiSink ui;
    Show({"one cat, two cats", "a Cat"});
    Drag(At(0, 0), {});
    EXPECT_EQ(doc->FindReplaceDialog(), nullptr);
    EXPECT_EQ(doc->FindReplaceSettings().wholeWord, 0);
    // Case is ignored from the start, which is why "Cat" is replaced further down although the
    // search is for "cat".
    EXPECT_EQ(doc->FindReplaceSettings().ignoreCase, 1);

    ASSERT_TRUE(doc->OnCommand(cmd::FindReplace));
    CDlgFindReplace* dialog = doc->FindReplaceDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Giving the command again while the window is open keeps the same window.
    ASSERT_TRUE(doc->OnCommand(cmd::FindReplace));
    EXPECT_EQ(doc->FindReplaceDialog(), dialog);

    dialog->FindEdit()->setText(QStringLiteral("cat"));
    dialog->ChangeToEdit()->setText(QStringLiteral("dog"));
    dialog->WholeWordBox()->setChecked(true);
    dialog->ReplaceAllButton()->click();
    // Whole words alone are taken, so "cats" stays. That leaves "cat" in the first paragraph and
    // "Cat" in the second, the two in the message.
    EXPECT_EQ(Paragraphs(), (Texts{"one dog, two cats", "a dog"}));
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().request.text, "2 instances changed !");

    // Closing forgets the window; the next one starts afresh.
    dialog->CloseButton()->click();
    QApplication::processEvents();
    // processEvents leaves delayed deletions waiting, so they are delivered explicitly before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(doc->FindReplaceDialog(), nullptr);
    ASSERT_TRUE(doc->OnCommand(cmd::FindReplace));
    ASSERT_NE(doc->FindReplaceDialog(), nullptr);
    EXPECT_EQ(doc->FindReplaceDialog()->Record().findText[0], 0);
    EXPECT_EQ(doc->FindReplaceDialog()->Record().wholeWord, 0);
    doc->FindReplaceDialog()->close();
}

TEST_F(TextBoxEditingTest, TheTextCommandsAreEnabledWhileATextIsEdited) {
    Show({"abc"});
    for (int id : {cmd::FindReplace, cmd::SpellWord, cmd::SpellParagraph, cmd::SpellStory}) {
        SCOPED_TRACE(id);
        host::CommandState state;
        // The document answers for the command in both states: it returns true and reports the
        // difference in state.enabled.
        ASSERT_TRUE(doc->OnUpdateCommand(id, state));
        EXPECT_TRUE(state.enabled);
        tool->EndEditing(false);
        ASSERT_TRUE(doc->OnUpdateCommand(id, state));
        EXPECT_FALSE(state.enabled);
        // Editing starts again so that the next command finds a text being edited.
        tool->BeginEditing(box, true);
    }
}

TEST_F(TextBoxEditingTest, FindingTextInTheNextBoxOfTheChainMovesEditingThere) {
    host::RecordingUiSink ui;
    // Fourteen paragraphs are more than the first box holds, so the last one, at index 13, falls
    // into the second.
    Texts texts(14, "line");
    texts.back() = "target";
    CTextFrame* next = AddTextBox(*doc, Rect{300, 230, 420, 320}, story);
    ASSERT_NE(next, nullptr);
    // Both boxes show the same story, and the link makes its text run on from the first to the
    // second.
    doc->FrameTable()->LinkAfter(box->ident.frameId, next);
    Show(texts);
    // Show lays out the first box alone, so the second needs its own layout before its lines can
    // be searched.
    doc->FrameTable()->ReflowFrame(next->ident.frameId);
    Drag(At(0, 0), {});
    ASSERT_EQ(tool->Frame(), box);

    ASSERT_TRUE(doc->OnCommand(cmd::FindReplace));
    CDlgFindReplace* dialog = doc->FindReplaceDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->FindEdit()->setText(QStringLiteral("target"));
    dialog->FindNextButton()->click();
    EXPECT_EQ(tool->Frame(), next);
    // Tool and engine have to move together; keys typed after the search would otherwise be worked
    // out against the old box.
    EXPECT_EQ(engine->Frame(), next);
    EXPECT_TRUE(doc->FrameTable()->IsHighlightShown(next));
    int32_t start = 0, end = 0;
    uint16_t startParagraph = 0, endParagraph = 0;
    doc->FrameTable()->GetSelection(next->ident.frameId, 0, &start, &startParagraph);
    doc->FrameTable()->GetSelection(next->ident.frameId, 1, &end, &endParagraph);
    EXPECT_EQ(startParagraph, 13);
    EXPECT_EQ(endParagraph, 13);
    EXPECT_EQ(start, 0);
    // "target" is six letters long and fills its paragraph, so the selection runs from 0 to 6.
    EXPECT_EQ(end, 6);
    dialog->close();
}

class TextBoxSpellingTest : public TextBoxEditingTest {
protected:
    void SetUp() override {
        TextBoxEditingTest::SetUp();
        // A file of kEmptyDictionarySize zero bytes opens as a dictionary without words, so the
        // tests decide for themselves which words are known.
        const QString file = zendrel::test::WriteFile(zendrel::test::MakeTempFolder() + "/words.dic",
                                                      std::string(size_t(kEmptyDictionarySize), '\0'));
        PathRecord path;
        ASSERT_EQ(PathFromString(file.toUtf8().constData(), &path), 0);
        UserDictionary().RememberPath(path);
        ASSERT_TRUE(OpenUserDictionary());
        PString known{};
        // The word is stored with its length in the first byte, followed by the letters.
        known[0] = 3;
        std::copy_n("abc", 3, known + 1);
        ASSERT_EQ(AddUserWord(known), 0);
        // Closed again, so that the spelling command has to open the dictionary itself through the
        // remembered path.
        CloseUserDictionary();
        // Every suspect word is passed over until the dialog closes.
        CSpellDlg::SetScript([this](CSpellDlg& d) {
            // Skip moves on to the next suspect word in the same dialog, which closes itself after
            // the last one and so ends the loop.
            while (d.isVisible()) {
                shown.push_back(d.SuspectWordLabel()->text().toStdString());
                highlighted.push_back(doc->FrameTable()->IsHighlightShown(box));
                d.SkipButton()->click();
            }
        });
    }
    void TearDown() override {
        // The script refers to this fixture, so it goes first. The dictionary is shared by the
        // process and is closed and forgotten, or later tests would find this one.
        CSpellDlg::SetScript(nullptr);
        CloseUserDictionary();
        UserDictionary().ForgetPath();
        TextBoxEditingTest::TearDown();
    }

    std::vector<std::string> shown;
    std::vector<bool> highlighted;
};

// From a caret at the very start, the three commands take in the word, its paragraph and the whole
// story. "abc" is in the dictionary and is passed over each time.
TEST_F(TextBoxSpellingTest, TheSpellingCommandsCheckTheirPartOfTheStory) {
    struct Case {
        int command;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {cmd::SpellWord, {"zzq"}},
        {cmd::SpellParagraph, {"zzq", "xyw"}},
        {cmd::SpellStory, {"zzq", "xyw", "qqx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        host::RecordingUiSink ui;
        shown.clear();
        highlighted.clear();
        Show({"zzq abc xyw", "qqx"});
        Drag(At(0, 0), {});
        ASSERT_EQ(tool->Frame(), box);
        EXPECT_TRUE(doc->OnCommand(c.command));
        EXPECT_EQ(shown, c.shown);
        // One true for each word shown: the highlight was there at each stop of the dialog.
        EXPECT_EQ(highlighted, std::vector<bool>(c.shown.size(), true));
    }
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // The event is passed on, so the widget still paints as usual.
        return false;
    }
    int paints = 0;
};

// A first check on a fresh installation: nothing chosen, nothing in the
// data folder; the dictionary the program ships serves.
class FirstSpellCheckTest : public TextBoxEditingTest {
protected:
    void SetUp() override {
        TextBoxEditingTest::SetUp();
        // No remembered path makes the program look for a dictionary as on its first run.
        UserDictionary().ForgetPath();
    }
    void TearDown() override {
        CSpellDlg::SetScript(nullptr);
        CloseUserDictionary();
        UserDictionary().ForgetPath();
        TextBoxEditingTest::TearDown();
    }

    // Records each suspect word with its suggestions and whether the view
    // showed its highlight, then acts on it.
    void Script(std::function<void(CSpellDlg&)> act) {
        view->installEventFilter(&counter);
        // act is copied into the script, since the script runs long after this function has
        // returned. It has to skip, add or close at each word, or the loop would not end.
        CSpellDlg::SetScript([this, act](CSpellDlg& d) {
            titles.push_back(d.windowTitle().toStdString());
            while (d.isVisible()) {
                // Gives waiting paints the chance to run while the dialog is up. The count is then
                // set back to zero, so each word needs a paint of its own.
                QApplication::processEvents();
                painted.push_back(counter.paints > 0);
                counter.paints = 0;
                shown.push_back(d.SuspectWordLabel()->text().toStdString());
                std::vector<std::string> offered;
                for (int i = 0; i < d.SuggestionList()->count(); ++i)
                    offered.push_back(d.SuggestionList()->item(i)->text().toStdString());
                suggestions.push_back(offered);
                act(d);
            }
        });
    }

    // Being a member, the temporary data folder is made before SetUp runs and is in place when the
    // dictionary is first looked for.
    zendrel::test::FreshDataFolder data;
    host::RecordingUiSink ui;
    std::vector<std::string> titles;
    std::vector<std::string> shown;
    std::vector<std::vector<std::string>> suggestions;
    PaintCounter counter;
    std::vector<bool> painted;
};

TEST_F(FirstSpellCheckTest, TheShippedWordsFlagTheMisspeltOnesWithSuggestionsAndNoFileIsAskedFor) {
    Show({"Plese recieve the pakage; please receive the package"});
    ASSERT_EQ(tool->Frame(), box);
    Script([](CSpellDlg& d) { d.SkipButton()->click(); });
    EXPECT_TRUE(doc->OnCommand(cmd::SpellStory));
    EXPECT_TRUE(ui.fileDialogs.empty());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(titles, Texts{"Spelling"});
    // The misspelt words come in the order of the text, and the correct spellings after the
    // semicolon are not stopped at.
    EXPECT_EQ(shown, (Texts{"Plese", "recieve", "pakage"}));
    ASSERT_EQ(suggestions.size(), 3u);
    for (const Texts& offered : suggestions)
        EXPECT_FALSE(offered.empty());
    // Each word's highlight reached the screen while the dialog waited.
    EXPECT_EQ(painted, std::vector<bool>(3, true));
    // The dictionary in use is then the user's own file in the data folder, which did not exist
    // before.
    EXPECT_EQ(TextOfPath(UserDictionary().Path()), data.Path() + "/" + kOwnDictionaryName);
}

TEST_F(FirstSpellCheckTest, AnAddedWordIsInTheUsersOwnCopyAfterARestart) {
    Show({"Zendrel prints labels"});
    ASSERT_EQ(tool->Frame(), box);
    Script([](CSpellDlg& d) {
        d.AddButton()->click();
        // Closing after the first word ends the check, so just one suspect word is recorded.
        d.CloseButton()->click();
    });
    EXPECT_TRUE(doc->OnCommand(cmd::SpellStory));
    EXPECT_EQ(shown, Texts{"Zendrel"});

    // A second dictionary object knows nothing of the first and has to read the word from the
    // file. It is asked for in lower case and still found, though it was added with a capital.
    CUserDictionary restarted;
    ASSERT_TRUE(restarted.Open());
    EXPECT_EQ(TextOfPath(restarted.Path()), data.Path() + "/" + kOwnDictionaryName);
    EXPECT_EQ(restarted.CheckWord(zendrel::test::Word("zendrel"), kCheckOnly), kWordFound);
    EXPECT_TRUE(ui.fileDialogs.empty());
}

TEST_F(FirstSpellCheckTest, AChosenFileThatIsNoDictionaryIsNamedAndNothingIsChecked) {
    // Another program's dictionary: a word count, then words with flags.
    const QString other = zendrel::test::WriteFile(zendrel::test::MakeTempFolder() + "/en_US.dic",
                                                   "3\nhello\npackage/MS\nreceive/DRSZG\n");
    // The remembered file does not exist, so the user is asked for one and the scripted answer
    // gives the unsuitable file.
    UserDictionary().RememberPath(PathOfText(zendrel::test::MakeTempFolder() + "/gone.dic"));
    ui.fileAnswers.push_back(other);
    Show({"Plese"});
    Script([](CSpellDlg& d) { d.CloseButton()->click(); });
    EXPECT_TRUE(doc->OnCommand(cmd::SpellStory));
    EXPECT_EQ(ui.fileDialogs.size(), 1u);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].request.text.find("en_US.dic"), std::string::npos) << ui.boxes[0].request.text;
    EXPECT_EQ(ui.beeps, std::vector<int>{kBeepNoDictionary});
    // The script notes each word it is shown, so an empty list means that no word was checked.
    EXPECT_TRUE(shown.empty());
    // The refused file has to keep its content, since it belongs to another program.
    EXPECT_EQ(zendrel::test::ReadFile(other), "3\nhello\npackage/MS\nreceive/DRSZG\n");
}

TEST_F(TextBoxSpellingTest, WithoutATextBeingEditedTheSpellingCommandsDoNothing) {
    host::RecordingUiSink ui;
    // The story holds a word the check would stop at, but no click has started any editing. The
    // command still counts as handled and returns true.
    SetStory({"zzq"});
    EXPECT_TRUE(doc->OnCommand(cmd::SpellStory));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
