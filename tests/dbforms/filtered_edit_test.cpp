// The filtered edits: what typing and pasting let in for each kind of field,
// the reformatting after a change, the checks on leaving and the numeric
// fields' steps and range.
#include "dbforms/db_document.h"
#include "dbforms/filtered_edit.h"
#include "dbforms/numeric_edits.h"
#include "dbforms/record_edits.h"
#include "dialogs/picture_open_dialog.h"
#include "host/resources.h"
#include "host/ui_sink.h"
#include "platform/dates.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

enum class Kind { Plain, Text, Date, State, Zip, Picture, Float, Int };

// Types each character as the keyboard delivers it: a key press with its text.
void Type(QWidget* edit, const QString& text) {
    for (QChar ch : text) {
        // Qt's codes for the plain letters are those of the capitals, so "a" is sent as 65, while
        // "1" is sent as its own 49. A character from 128 up, such as é, gets key 0 and is known
        // only by the event's text.
        const int key = ch.isLetter() && ch.unicode() < 128 ? ch.toUpper().unicode()
                                                            : (ch.unicode() < 128 ? ch.unicode() : 0);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        // sendEvent delivers straight to the widget before it returns, so the edit needs no focus,
        // and the event may live on the stack.
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &release);
    }
}

class FilteredEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner = std::make_unique<CDBDocument>();
        // The unique_ptr owns the document, so the document must not delete itself as well.
        owner->autoDelete = false;
        form = std::make_unique<QWidget>();
        form->resize(400, 100);
    }
    // Runs after every test, even one that an assertion ended early, so a fixed date cannot leak
    // into the next test.
    void TearDown() override { ResetTodayForTesting(); }

    // An edit of the kind on the form; owned by the form. Record-form kinds
    // get the owner unless told otherwise.
    CFilteredEdit* Make(Kind kind, bool withOwner = true, int32_t maxLength = 255) {
        CFilteredEdit* edit = nullptr;
        switch (kind) {
        case Kind::Plain: edit = new CFilteredEdit(form.get()); break;
        case Kind::Text: edit = new CTextEdit(form.get()); break;
        case Kind::Date: edit = new CDateEdit(form.get()); break;
        case Kind::State: edit = new CStateEdit(form.get()); break;
        case Kind::Zip: edit = new CZipEdit(form.get()); break;
        case Kind::Picture: edit = new CPictureEdit(form.get()); break;
        case Kind::Float: edit = new CFloatEdit(form.get()); break;
        case Kind::Int: edit = new CIntEdit(form.get()); break;
        }
        // Numeric edits get no owner whatever withOwner says. The other kinds take the date
        // format, the readiness of the form and the dirty mark from the document they are given.
        const bool numeric = kind == Kind::Float || kind == Kind::Int;
        edit->SetupEdit("", maxLength, "", withOwner && !numeric ? owner.get() : nullptr);
        return edit;
    }

    // Members are destroyed in reverse order: first the form with the edits it owns, then the
    // document those edits point to, and last the sink that records boxes and beeps. Changing the
    // order could leave an edit with an owner that is already gone.
    host::RecordingUiSink ui;
    std::unique_ptr<CDBDocument> owner;
    std::unique_ptr<QWidget> form;
};

// One row for typing or pasting: the field starts with before, the caret goes to its end, input
// arrives and after must remain. International selects date format 1 of the owner, and beeps
// counts the refused characters.
struct InputCase {
    const char* what;
    Kind kind;
    bool international;
    int32_t maxLength;
    const char* before;
    const char* input;  // UTF-8
    const char* after;  // UTF-8
    size_t beeps;
};

// A refused character beeps, while one that is merely dropped does not: "abcd" in a field of three
// gives "abc" without a beep. Dates regroup after each key: 12, then 12/3, 12/34 and 12/34/5,
// after which a further "/" and an "a" cost one beep each. A zip gets its hyphen after the fifth
// digit once there are enough digits, so 123456789 becomes 12345-6789.
const InputCase kTypingCases[] = {
    {"plain edit refuses printable characters", Kind::Plain, false, 255, "", "ab", "", 2},
    {"tilde and high codes bypass the filter", Kind::Plain, false, 255, "", "~\xc3\xa9\xe2\x82\xac",
     "~\xc3\xa9\xe2\x82\xac", 0},
    {"a character without a code is refused", Kind::Text, false, 255, "", "a\xce\xa9", "a", 1},
    {"full field swallows silently", Kind::Text, false, 3, "", "abcd", "abc", 0},
    {"text takes letters, digits and its punctuation", Kind::Text, false, 255, "", "Ab1 -+{}<>", "Ab1 -+{}<>",
     0},
    {"date groups 1 2 3 as 12/3", Kind::Date, false, 255, "", "123", "12/3", 0},
    {"date goes on to 12/34/5", Kind::Date, false, 255, "", "12345", "12/34/5", 0},
    {"date refuses a third separator and letters", Kind::Date, false, 255, "", "12345/a", "12/34/5", 2},
    {"state upper-cases in a domestic database", Kind::State, false, 255, "", "ar", "AR", 0},
    {"state refuses digits", Kind::State, false, 255, "", "a1", "A", 1},
    {"state keeps case in an international database", Kind::State, true, 255, "", "ar", "ar", 0},
    {"zip refuses letters in a domestic database", Kind::Zip, false, 255, "", "12a", "12", 1},
    {"zip drops a hyphen after five digits", Kind::Zip, false, 255, "", "12345-", "12345", 0},
    {"zip regroups nine digits", Kind::Zip, false, 255, "", "123456789", "12345-6789", 0},
    {"zip regroups eleven digits", Kind::Zip, false, 255, "", "12345678901", "12345-678901", 0},
    {"zip takes anything in an international database", Kind::Zip, true, 255, "", "SW1A 1AA", "SW1A 1AA", 0},
    {"picture path refuses wildcards", Kind::Picture, false, 255, "", "/tmp/a*b?", "/tmp/ab", 2},
    {"float refuses the tilde", Kind::Float, false, 255, "", "12~", "12", 1},
    {"float refuses high codes", Kind::Float, false, 255, "", "1\xc3\xa9", "1", 1},
    {"float takes one point and a leading sign", Kind::Float, false, 255, "", "-1.5.", "-1.5", 1},
    {"float refuses a second point", Kind::Float, false, 255, "1.5", ".", "1.5", 1},
    {"float refuses a sign after the start", Kind::Float, false, 255, "", "1-", "1", 1},
    {"int refuses the point", Kind::Int, false, 255, "", "1.2", "12", 1},
    {"int refuses a sign at position 1", Kind::Int, false, 255, "", "+-5", "+5", 1},
};

TEST_F(FilteredEditTest, TypingPassesTheFilterOfEachKind) {
    for (const InputCase& c : kTypingCases) {
        SCOPED_TRACE(c.what);
        // The format is set on the shared document for every case, since the one before may have
        // left it international.
        owner->SetDateFormat(c.international ? 1 : 0);
        CFilteredEdit* edit = Make(c.kind, true, c.maxLength);
        edit->SetText1252(c.before);
        // The caret position matters to the filters: a sign is accepted only at the start, and a
        // second point is tried after the text "1.5".
        edit->setCursorPosition(int(edit->text().size()));
        ui.beeps.clear();
        Type(edit, QString::fromUtf8(c.input));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.after));
        EXPECT_EQ(ui.beeps.size(), c.beeps);
        // Whatever the field, a refusal gives the same kind of beep, 1.
        for (int kind : ui.beeps)
            EXPECT_EQ(kind, 1);
        delete edit;
    }
}

// A paste is judged as a whole: "12a" leaves a zip empty, where typing it would keep "12". With a
// maximum of 4 and "ab" present, "cd" fits exactly and "cde" is turned away entirely. In the last
// row Ł and ź become L and z, while ó is kept. Its literals are split because a "d" right after a
// \x escape would be read as another hex digit.
const InputCase kPasteCases[] = {
    {"zip paste with a letter pastes nothing", Kind::Zip, false, 255, "", "12a", "", 0},
    {"zip paste of three digits is kept as it is", Kind::Zip, false, 255, "", "123", "123", 0},
    {"a paste that overfills pastes nothing", Kind::Text, false, 4, "ab", "cde", "ab", 0},
    {"a paste that just fits", Kind::Text, false, 4, "ab", "cd", "abcd", 0},
    {"text paste with a tab pastes nothing", Kind::Text, false, 255, "", "a\tb", "", 0},
    {"picture paste with a high code pastes nothing", Kind::Picture, false, 255, "", "\xc3\xa9.png", "", 0},
    {"float paste with a tilde pastes nothing", Kind::Float, false, 255, "", "12~", "", 0},
    {"float paste of a number", Kind::Float, false, 255, "", "-2.5", "-2.5", 0},
    {"international zip takes any paste", Kind::Zip, true, 255, "", "AB 12", "AB 12", 0},
    {"letters the code page lacks come as their closest", Kind::Text, false, 255, "",
     "\xc5\x81\xc3\xb3"
     "d\xc5\xba",
     "L\xc3\xb3"
     "dz",
     0},
};

TEST_F(FilteredEditTest, PastingIsAllOrNothingAndSilent) {
    for (const InputCase& c : kPasteCases) {
        SCOPED_TRACE(c.what);
        owner->SetDateFormat(c.international ? 1 : 0);
        CFilteredEdit* edit = Make(c.kind, true, c.maxLength);
        edit->SetText1252(c.before);
        edit->setCursorPosition(int(edit->text().size()));
        QApplication::clipboard()->setText(QString::fromUtf8(c.input));
        ui.beeps.clear();
        // The paste goes through the clipboard and the real key command, so the edit's own
        // handling of Ctrl+V is what gets tested.
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.after));
        // Refused pastes are silent too, unlike refused keys, so this holds for every row of the
        // table.
        EXPECT_TRUE(ui.beeps.empty());
        delete edit;
    }
}

TEST_F(FilteredEditTest, ChangesReachTheOwnerAndTheParent) {
    auto* edit = Make(Kind::Text);
    edit->SetControlId(1234);
    QSignalSpy changed(edit, &CFilteredEdit::yubEditChanged);
    EXPECT_FALSE(owner->IsFormDirty());
    Type(edit, "Ab");
    EXPECT_TRUE(owner->IsFormDirty());
    // One signal for each of the two typed characters, carrying the control id by which a parent
    // tells its fields apart.
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0][0].toInt(), 1234);
    // Text set by the program is no user change.
    edit->SetText1252("xyz");
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(FilteredEditTest, FormNavigationHandsKeysToTheForm) {
    auto* edit = Make(Kind::Text);
    edit->SetControlId(7);
    edit->SetFormNavigation(true);
    edit->SetText1252("ab");
    QSignalSpy tabs(edit, &CFilteredEdit::formTab);
    QSignalSpy keys(edit, &CFilteredEdit::formKey);
    QTest::keyClick(edit, Qt::Key_Tab);
    // Shift+Tab reaches a Qt widget as Key_Backtab, so this is the backward step. The flag in the
    // second argument of formTab tells it from the plain Tab before it.
    QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_PageDown);
    QTest::keyClick(edit, Qt::Key_BracketLeft, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_BracketRight, Qt::ControlModifier | Qt::ShiftModifier);
    // With navigation on, none of the six keys may change the text; they come out as two tab
    // signals and four key signals.
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_EQ(tabs[0][0].toInt(), 7);
    EXPECT_FALSE(tabs[0][1].toBool());
    EXPECT_TRUE(tabs[1][1].toBool());
    ASSERT_EQ(keys.size(), 4);
    // Return is reported as 13 and Page Down as 34, but the brackets as characters. With Shift
    // held, the right bracket arrives as the brace that the shifted key stands for.
    EXPECT_EQ(keys[0][0].toInt(), 13);
    EXPECT_EQ(keys[1][0].toInt(), 34);
    EXPECT_EQ(keys[2][0].toInt(), '[');
    EXPECT_EQ(keys[3][0].toInt(), '}');
}

TEST_F(FilteredEditTest, CompletionTailIsPaintedInRedOnlyWhenShown) {
    auto* edit = Make(Kind::Text);
    form->show();
    // Counts only pixels of exactly pure red, so the blended edges of smoothed letters are left
    // out. The test therefore asks for none or for some, not for a certain number.
    auto redPixels = [edit] {
        const QImage image = edit->grab().toImage();
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += image.pixelColor(x, y) == QColor(255, 0, 0) ? 1 : 0;
        return red;
    };
    const std::string typed = "Sm";
    const std::string hint = "Smithers";
    edit->SetTextAndCompletion(&typed, &hint, ShowCompletion::kNo, RepaintNow::kYes);
    EXPECT_EQ(redPixels(), 0);
    // Null for both strings keeps the text and the hint of the call before; only the showing
    // changes. The red part is what "Smithers" adds to "Sm".
    edit->SetTextAndCompletion(nullptr, nullptr, ShowCompletion::kYes, RepaintNow::kYes);
    EXPECT_GT(redPixels(), 0);
    // The painted tail is no part of the content: the caret stays behind the two typed letters,
    // and the text before it is still "Sm".
    EXPECT_EQ(edit->cursorPosition(), 2);
    EXPECT_EQ(edit->GetTextBeforeCaret(), "Sm");
}

// ---- leaving ----

struct LeaveCase {
    const char* what;
    Kind kind;
    bool international;
    bool formReady;
    const char* text;
    bool accepted;
    const char* after;
    int message;  // string id, 0 for none
};

// The dates are worked out for a today of 17 December 2026. "7/4/" lacks its year and becomes
// 07/04/2026; "25/12/" is valid only because the international order puts the day first. "2/30/"
// fails as a day that February does not have. A state is matched without regard to case or
// trailing blanks, and its text stays as typed.
const LeaveCase kLeaveCases[] = {
    {"date completes with today's year", Kind::Date, false, true, "7/4/", true, "07/04/2026", 0},
    {"date in the international order", Kind::Date, true, true, "25/12/", true, "25/12/2026", 0},
    {"impossible month", Kind::Date, false, true, "13/45/26", false, "13/45/26", 204},
    {"no February 30", Kind::Date, false, true, "2/30/", false, "2/30/", 204},
    {"empty date", Kind::Date, false, true, "", true, "", 0},
    {"no check while the form is filled", Kind::Date, false, false, "13/45", true, "13/45", 0},
    {"known state", Kind::State, false, true, "AR", true, "AR", 0},
    {"state with trailing blanks", Kind::State, false, true, "ny ", true, "ny ", 0},
    {"unknown state", Kind::State, false, true, "XX", false, "XX", 206},
    {"any state abroad", Kind::State, true, true, "xx", true, "xx", 0},
    {"zip of four digits", Kind::Zip, false, true, "1234", false, "1234", 205},
    {"zip of nine digits", Kind::Zip, false, true, "12345-6789", true, "12345-6789", 0},
    {"any zip abroad", Kind::Zip, true, true, "1234", true, "1234", 0},
    {"missing picture informs only", Kind::Picture, false, true, "/no/such/picture.png", true,
     "/no/such/picture.png", 234},
};

TEST_F(FilteredEditTest, LeavingChecksTheField) {
    // Fixes the year that completes a short date; with the real clock, the expected 2026 would
    // hold for one year only.
    SetTodayForTesting(2026, 12, 17);
    for (const LeaveCase& c : kLeaveCases) {
        SCOPED_TRACE(c.what);
        owner->SetDateFormat(c.international ? 1 : 0);
        owner->SetFormReady(c.formReady);
        CFilteredEdit* edit = Make(c.kind);
        {
            // The text as the form shows it, not reformatted.
            const QSignalBlocker quiet(edit);
            edit->SetText1252(c.text);
        }
        ui.boxes.clear();
        EXPECT_EQ(edit->ValidateOnExit(), c.accepted);
        EXPECT_EQ(edit->Text1252(), c.after);
        if (c.message == 0) {
            EXPECT_TRUE(ui.boxes.empty());
        } else {
            // An assertion, because the next line reads the first box. If it ends the test early,
            // the form still deletes the edit.
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_EQ(ui.boxes[0].request.text, host::ResString(c.message));
        }
        delete edit;
    }
}

TEST_F(FilteredEditTest, AnExistingPictureOrOneWithoutOwnerPassesQuietly) {
    // The file holds a single "x" and is no real image, so passing here shows that the check on
    // leaving asks for an existing file and not for a readable picture.
    const QString picture = zendrel::test::WriteFile(zendrel::test::MakeTempFolder() + "/logo.png", "x");
    auto* edit = Make(Kind::Picture);
    edit->SetText1252(picture.toStdString());
    EXPECT_TRUE(edit->ValidateOnExit());
    // Without an owner, the edit lets even a missing path pass and shows no box, in contrast to
    // the "missing picture" case above.
    auto* loose = Make(Kind::Picture, false);
    loose->SetText1252("/no/such/file.png");
    EXPECT_TRUE(loose->ValidateOnExit());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(FilteredEditTest, ImportGraphicsPutsTheChosenPathInThePictureField) {
    const QString picture = zendrel::test::WriteFile(zendrel::test::MakeTempFolder() + "/logo.png", "x");
    auto* edit = static_cast<CPictureEdit*>(Make(Kind::Picture));
    edit->SetText1252("old.png");
    // The script holds this flag by reference. In the first run it returns without choosing, which
    // must leave "old.png" alone; in the second it enters the path and presses Open.
    bool choose = false;
    CPictureOpenDialog::SetScript([&](CPictureOpenDialog& d) {
        if (!choose)
            return;
        d.findChild<QLineEdit*>("fileNameEdit")->setText(picture);
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
    });
    edit->OnImportGraphics();
    EXPECT_EQ(edit->text(), QStringLiteral("old.png"));
    choose = true;
    edit->OnImportGraphics();
    // The script refers to local variables of this test, so it is removed before they go out of
    // scope.
    CPictureOpenDialog::SetScript(nullptr);
    EXPECT_EQ(edit->text(), picture);
}

TEST_F(FilteredEditTest, AFailedDateHoldsTheFocusAgainstTabButNotAgainstAClick) {
    auto* date = Make(Kind::Date);
    auto* next = Make(Kind::Text);
    form->show();
    form->activateWindow();
    // Qt gives keyboard focus only inside an active window, so without this wait the focus checks
    // below would depend on timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    date->setFocus(Qt::OtherFocusReason);
    // The digits are grouped into 13/45/26 as they are typed. No month 13 exists, so every attempt
    // to leave the field fails its check.
    Type(date, "134526");
    EXPECT_EQ(date->text(), QStringLiteral("13/45/26"));

    QTest::keyClick(date, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), date);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "Invalid Date.");

    // The click runs the same check, hence the second box, but the focus moves on all the same.
    // Only the Tab key is held back.
    next->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(ui.boxes.size(), 2u);
}

// ---- numeric edits ----

TEST_F(FilteredEditTest, StepsStayInsideTheRange) {
    auto* f = static_cast<CFloatEdit*>(Make(Kind::Float));
    f->SetFloatValueRange(100, 1, 100, 1, 20, 0);
    // The value already stands at the maximum of 100, so the step up is refused: the call returns
    // false and the text does not change.
    EXPECT_FALSE(f->StepFloatValue(1));
    EXPECT_EQ(f->text(), QStringLiteral("100.000"));
    EXPECT_TRUE(f->StepFloatValue(-1));
    EXPECT_EQ(f->text(), QStringLiteral("99.000"));
    // A step counts as a change by the user, so the edit is marked as modified although nothing
    // was typed.
    EXPECT_TRUE(f->isModified());
    f->SetFloatValue(1);
    EXPECT_FALSE(f->StepFloatValue(-1));
    EXPECT_EQ(f->Value(), 1.0);

    auto* i = static_cast<CIntEdit*>(Make(Kind::Int));
    i->SetIntValueRange(1, 1, 100, 1, 20, 0);
    EXPECT_FALSE(i->StepIntValue(-1));
    // The limits belong to the range: 1 + 99 lands exactly on 100 and is accepted, while one more
    // step is refused.
    EXPECT_TRUE(i->StepIntValue(99));
    EXPECT_EQ(i->text(), QStringLiteral("100"));
    EXPECT_FALSE(i->StepIntValue(1));
}

TEST_F(FilteredEditTest, LeavingForcesTheNumberIntoTheRange) {
    struct Case {
        const char* text;
        double minimum, maximum;
        const char* after;
    };
    // Only a correction rewrites the text. "250" is brought down to the maximum and formatted as
    // 100.000, but "5" is in range and stays as typed. An empty field counts as 0: below a minimum
    // of 1 it becomes 1.000, while between -10 and 10 it may stay empty.
    for (const Case& c : {Case{"250", 1, 100, "100.000"}, Case{"", 1, 100, "1.000"}, Case{"5", 1, 100, "5"},
                          Case{"", -10, 10, ""}, Case{"-20", -10, 10, "-10.000"}}) {
        SCOPED_TRACE(c.text);
        auto* f = static_cast<CFloatEdit*>(Make(Kind::Float));
        f->SetFloatValueRange(1, c.minimum, c.maximum, 1, 20, 0);
        f->SetText1252(c.text);
        EXPECT_TRUE(f->ValidateOnExit());
        EXPECT_EQ(f->Text1252(), c.after);
        delete f;
    }
    auto* i = static_cast<CIntEdit*>(Make(Kind::Int));
    i->SetIntValueRange(5, 1, 100, 1, 20, 0);
    i->SetText1252("0");
    EXPECT_TRUE(i->ValidateOnExit());
    EXPECT_EQ(i->text(), QStringLiteral("1"));
    // Leaving the field also brings the stored value up to date, not just the text.
    EXPECT_EQ(i->Value(), 1);
}

TEST_F(FilteredEditTest, ASelectedPointOrSignMayBeRetyped) {
    auto* f = static_cast<CFloatEdit*>(Make(Kind::Float));
    f->SetText1252("1.5");
    // With everything selected, the key replaces the old text, so the point or sign already there
    // must not count against the new one. Without the selection, a second point after "1.5" is
    // refused with a beep.
    f->selectAll();
    Type(f, ".");
    EXPECT_EQ(f->text(), QStringLiteral("."));
    f->SetText1252("-3");
    f->selectAll();
    Type(f, "-");
    EXPECT_EQ(f->text(), QStringLiteral("-"));
    EXPECT_TRUE(ui.beeps.empty());
}

TEST_F(FilteredEditTest, TypingRefreshesTheValueAfterTellingTheParent) {
    auto* f = static_cast<CFloatEdit*>(Make(Kind::Float));
    f->SetControlId(1002);
    f->SetFloatValueRange(1, 0, 10, 1, 20, 0);
    f->selectAll();
    double seen = -1;
    QObject::connect(f, &CFilteredEdit::yubEditChanged, f, [&](int id) {
        EXPECT_EQ(id, 1002);
        // Reads the value from inside the signal, before the edit has refreshed it. The handler
        // therefore still sees the 1 set above, and 7 is there only once the key has been handled.
        seen = f->Value();
    });
    Type(f, "7");
    EXPECT_EQ(seen, 1.0);
    EXPECT_EQ(f->Value(), 7.0);
    EXPECT_EQ(f->GetFloatValue(), 7.0);
}

// A locale whose decimal separator is a comma: an installed one, else one
// compiled into the run's folder when the system has the sources.
bool SetCommaLocale() {
    // setlocale returns null for a locale that is not installed and then leaves the current one in
    // force, so the names can be tried one after another.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name))
            return true;
    const QString folder = zendrel::test::MakeTempFolder();
    // Warnings still leave a usable locale (-c), so only its loading counts.
    QProcess::execute(
        QStringLiteral("localedef"),
        {QStringLiteral("-c"), QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
         QStringLiteral("UTF-8"), folder + QStringLiteral("/de_DE.UTF-8")});
    // LOCPATH tells the C library where to look for compiled locales. It is needed only while the
    // locale is loaded and is removed again at once, so later lookups use the system's own folder.
    qputenv("LOCPATH", folder.toLocal8Bit());
    const bool set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    qunsetenv("LOCPATH");
    return set;
}

TEST(NumericText, NumbersAreReadAndFormattedInTheCLocale) {
    EXPECT_EQ(ReadLeadingDouble("2.5"), 2.5);
    // Reading skips leading blanks, takes a sign and stops at the first character that does not
    // fit. Text without a number gives 0, and an integer that is too large stops at 2147483647
    // instead of wrapping.
    EXPECT_EQ(ReadLeadingDouble("  -1.25x"), -1.25);
    EXPECT_EQ(ReadLeadingDouble("+.5"), 0.5);
    EXPECT_EQ(ReadLeadingDouble("abc"), 0.0);
    EXPECT_EQ(ReadLeadingInt("-12.7"), -12);
    EXPECT_EQ(ReadLeadingInt("99999999999"), 2147483647);
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the text behind the pointer may be overwritten by the next call of
    // setlocale.
    const std::string kept = old ? old : "C";
    if (!SetCommaLocale())
        GTEST_SKIP() << "no comma-decimal locale available";
    char check[16];
    // Proves that the comma is really in force. Under a locale with a point, the checks that
    // follow would pass without testing anything.
    std::snprintf(check, sizeof check, "%.1f", 2.5);
    EXPECT_STREQ(check, "2,5");
    // A reader that followed the locale would stop at the point here and return 2.
    EXPECT_EQ(ReadLeadingDouble("2.5"), 2.5);
    auto form = std::make_unique<QWidget>();
    auto* f = new CFloatEdit(form.get());
    f->SetFloatValueRange(2.5, 1, 100, 1, 20, 0);
    EXPECT_EQ(f->text(), QStringLiteral("2.500"));
    EXPECT_EQ(f->GetFloatValue(), 2.5);
    // The locale belongs to the whole process, so the old one is put back for the tests that run
    // after this one.
    std::setlocale(LC_NUMERIC, kept.c_str());
}

}  // namespace
