// A user's edits of a label in the running program, in sequences drawn from
// a seeded generator: clicks, drags, keys, menu commands and dialogs on the
// real label window. After every step the document is written to a second
// file as a copy is, that file is opened in a second view at the same page,
// zoom and scroll, and both views must show the same pixels (the window's
// selection marks left out) and hold the same frames. Undo and Redo must name what
// they do and bring back the document of before (or after) the step they
// name; pasted and duplicated frames must be the frames copied. A failing
// sequence is shortened to the fewest steps that still fail and printed in
// the form the table of kept cases takes.
//
// ZENDREL_EDIT_SECONDS=n runs sequences of new seeds for n seconds, from the
// seed ZENDREL_EDIT_SEED (a seed of the clock when unset); `make fuzz-edits`
// runs them.
#include "print_fixture.h"
#include "support/app_fixture.h"
#include "support/document_copy.h"
#include "support/frame_records.h"
#include "support/label_doc_fixture.h"
#include "support/picture_fixtures.h"
#include "support/shortening.h"
#include "support/tool_session_fixture.h"
#include "support/view_input.h"

#include "dbforms/numeric_edits.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/page_dialogs.h"
#include "dialogs/toolbar_draw_tools.h"
#include "docmodel/barcode_frame.h"
#include "docmodel/counter_frame.h"
#include "docmodel/curr_page.h"
#include "docmodel/data_field_frame.h"
#include "docmodel/merge_field_texts.h"
#include "docmodel/picture_frame.h"
#include "editor/command_ids.h"
#include "editor/labels_view.h"
#include "editor/page_bar.h"
#include "editor/print_dialog.h"
#include "editor/select_tool.h"
#include "host/command_target.h"
#include "host/input.h"
#include "host/mdi_frame.h"
#include "host/window_surface.h"
#include "platform/dib_drawing.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace edit_sequences {

using zendrel::test::DocumentRecords;
using zendrel::test::FrameRecord;
using zendrel::test::PageRecords;

// One thing a user does. The two numbers pick what it is done to and how,
// among what the label holds when it is done.
enum class Do : uint8_t {
    // A press lands on a frame or, for one value of a in six, on a free spot of the label. With
    // Shift it changes the selection and leaves the rest of it standing, so later steps meet
    // selections of several frames.
    kClick,
    kDrag,
    kArrow,
    kResize,
    kTurn,
    kDelete,
    kCut,
    kCopy,
    kPaste,
    kDuplicate,
    // Undo and Redo are one command in the program, whose menu text says which of the two it will
    // do. Each of these kinds acts when the text begins with its own word and otherwise does
    // nothing.
    kUndo,
    kRedo,
    kGroup,
    kUngroup,
    kFront,
    kBack,
    kType,
    kInsertPage,
    kDeletePage,
    kGoToPage,
    kZoom,
    kPrint,
    // Writes the run's own copy of the start label, so a save in one run cannot change what the
    // next run opens.
    kSave,
};

// Both numbers are raw 32-bit draws that mean nothing alone: each step takes them modulo what the
// label offers at that moment. So a step can still be carried out after earlier ones are dropped,
// which is what makes shortening possible.
struct Step {
    Do what;
    // Mostly says which frame is meant, by its place among the frames a click can reach. A step
    // that finds frames already selected often leaves it unread and acts on the selection.
    uint32_t a;
    // Mostly says how: the key or the menu item by its parity, the distance, the handle, the
    // angle, the zoom or the snippets typed.
    uint32_t b;
};

// One row for each kind of step: its spelling in the table of kept cases and its share of the
// draws.
struct Kind {
    Do what;
    const char* name;
    int weight;  // how often a sequence does it
};

// The weights add up to 72, so a click comes up in 8 draws of 72. StepsOfSeed walks the rows in
// order, so a row added, moved or weighted anew gives every seed other steps; the kept cases hold
// their steps written out and stay as they are. A new kind also needs its case in Apply and, if it
// touches the undo step, in CheckUndoItem.
constexpr Kind kKinds[] = {
    {Do::kClick, "kClick", 8},
    {Do::kDrag, "kDrag", 7},
    {Do::kArrow, "kArrow", 4},
    {Do::kResize, "kResize", 4},
    {Do::kTurn, "kTurn", 4},
    {Do::kDelete, "kDelete", 4},
    {Do::kCut, "kCut", 3},
    {Do::kCopy, "kCopy", 3},
    {Do::kPaste, "kPaste", 4},
    {Do::kDuplicate, "kDuplicate", 3},
    {Do::kUndo, "kUndo", 6},
    {Do::kRedo, "kRedo", 3},
    {Do::kGroup, "kGroup", 2},
    {Do::kUngroup, "kUngroup", 2},
    {Do::kFront, "kFront", 2},
    {Do::kBack, "kBack", 2},
    {Do::kType, "kType", 3},
    {Do::kInsertPage, "kInsertPage", 1},
    {Do::kDeletePage, "kDeletePage", 1},
    {Do::kGoToPage, "kGoToPage", 2},
    {Do::kZoom, "kZoom", 2},
    {Do::kPrint, "kPrint", 1},
    {Do::kSave, "kSave", 1},
};

// The names are spelled like the enumerators, as Source puts them behind "Do::" and its output is
// meant to be pasted back as code.
const char* NameOf(Do what) {
    for (const Kind& k : kKinds)
        if (k.what == what)
            return k.name;
    return "?";
}

// The steps of a seed. Only the generator's own numbers are used, never a
// library's distribution, so a seed gives the same steps everywhere.
std::vector<Step> StepsOfSeed(uint32_t seed, int count) {
    // The standard fixes the numbers this generator gives for a seed, so a reported seed can be
    // run again on another machine.
    std::mt19937 random(seed);
    int total = 0;
    for (const Kind& k : kKinds)
        total += k.weight;
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i) {
        // A pick falls from row to row, losing each weight it passes. With 20: less 8 for kClick
        // is 12, less 7 for kDrag is 5, less 4 for kArrow is 1, and 1 is below the 4 of kResize.
        // The pick is below the total, so some row takes it and the first value of `what` does not
        // survive the loop.
        int pick = int(random() % uint32_t(total));
        Do what = kKinds[0].what;
        for (const Kind& k : kKinds) {
            if (pick < k.weight) {
                what = k.what;
                break;
            }
            pick -= k.weight;
        }
        // Three draws go to each step whatever its kind. So a seed's first steps are the same for
        // any count, and a longer run of a seed begins with the shorter one.
        const uint32_t a = random();
        const uint32_t b = random();
        steps.push_back(Step{what, a, b});
    }
    return steps;
}

// The steps as the table of kept cases writes them.
std::string Source(const std::vector<Step>& steps) {
    std::string text = "{";
    for (const Step& s : steps) {
        // The longest name, kInsertPage, gives 41 characters, so the 64 leave room. A much longer
        // name would be cut off here.
        char one[64];
        std::snprintf(one, sizeof one, "{Do::%s, 0x%08x, 0x%08x}", NameOf(s.what), s.a, s.b);
        // The text starts as the lone brace, so a size above 1 means that a step stands before
        // this one and a comma is due.
        text += (text.size() > 1 ? ", " : "") + std::string(one);
    }
    return text + "}";
}

// What went wrong, after which step (-1: before the first), and which of
// the checks found it: a shortened sequence must fail the same check.
struct Failure {
    // RunSeed reads -1 as a failure of the start itself, which it reports without shortening,
    // there being no step to keep.
    int step = -1;
    std::string check;
    std::string detail;
    // The name of the check decides, so a failure made without one counts as a pass. `Failure{}`
    // is what the checks return when all is well.
    bool failed() const { return !check.empty(); }
};

// ---- the label every sequence starts from ----

// 5 by 3 inches, 360 by 216 points.
CLabelType StartLabelType() {
    CLabelType type = zendrel::test::MakeLabelType(5.0, 3.0);
    type.across = 2;
    type.down = 3;
    type.topMargin = 0.5;
    type.leftMargin = 0.5;
    return type;
}

// The undo step the Edit menu should offer: none, or the one a step took,
// with the document before and after that step and the page it was on.
struct HeldUndo {
    // False also after steps that drop the undo. The other members then hold their defaults, since
    // dropping puts a fresh HeldUndo in place.
    bool held = false;
    std::string name;
    // Turned over by CheckUndoItem after each Undo or Redo carried out: one step is held, and the
    // menu goes back and forth between its two directions.
    bool redo = false;
    int step = -1;
    // The id of the first page shown when the step was taken. CheckUndoItem fails the run if the
    // step is still held while another page is shown.
    int32_t pageId = -1;
    // Both are the records of the whole document as read from the written copies, not from the
    // window.
    DocumentRecords before;
    DocumentRecords after;

    std::string MenuText() const {
        return held ? std::string(redo ? "Redo " : "Undo ") + name : std::string("Can't Undo");
    }
};

// Run starts the program, applies the steps one by one and checks after each. The members at the
// end carry what one step did from Apply to the checks: Apply resets them, the Do functions fill
// them, and CheckStep and CheckUndoItem read them.
class EditSequenceTest : public AppFixture {
protected:
    void TearDown() override {
        // A run still open goes first, while the program and its document exist; EndRun does
        // nothing when the run is already closed.
        EndRun();
        AppFixture::TearDown();
    }

public:
    // ---- a run ----

    // The steps from a fresh start of the program on the label file; the
    // first failure.
    Failure Run(const std::vector<Step>& steps, std::vector<std::string>* log = nullptr) {
        // A run starts the program anew, so it depends on nothing but its steps and the start
        // label. When BeginRun fails the loop does not begin, and that failure is returned with
        // step -1.
        log_.clear();
        Failure failure = BeginRun();
        for (size_t i = 0; i < steps.size() && !failure.failed(); ++i) {
            // Set before the step is applied, as the print step names its PDF by it and the checks
            // put it into their failures and into the undo step they hold.
            stepIndex_ = int(i);
            log_.push_back(std::to_string(i) + " " + NameOf(steps[i].what) + ": " + Apply(steps[i]));
            // Fills records_ as well, which the next Apply takes as the document before its step.
            // So no step may be applied without this check between.
            failure = CheckAfter(steps[i]);
            if (failure.failed())
                failure.step = int(i);
        }
        EndRun();
        if (log)
            *log = log_;
        return failure;
    }

    // A sequence that fails, shortened to the fewest steps that still fail
    // the same check at a step of the same kind.
    std::vector<Step> Shorten(const std::vector<Step>& steps, const Failure& failure) {
        // Needs a failure with a step of 0 or more. The failing step itself is kept: a failure
        // after step 4 leaves steps 0 to 4, five of them, to shorten.
        const std::vector<Step> upTo(steps.begin(), steps.begin() + failure.step + 1);
        const Do failing = steps[size_t(failure.step)].what;
        return zendrel::test::Shortened<Step>(upTo, [&](const std::vector<Step>& fewer) {
            // Each attempt is a whole run of the program, so shortening costs many times the run
            // that failed. Asking for the same check and the same kind of step keeps it from
            // drifting to some other fault on the way.
            const Failure again = Run(fewer);
            // The names are compared before the step is used as an index. A run that fails at its
            // start has step -1, but its check is named "start" or begins so, which no check after
            // a step is, and the comparison ends there.
            return again.failed() && again.check == failure.check &&
                   fewer[size_t(again.step)].what == failing;
        });
    }

    // The seed's sequence: empty when it passes, else the report of its
    // shortened failure.
    std::string RunSeed(uint32_t seed, int count) {
        // A passing seed costs one run. A failing one costs that run, the runs of the shortening
        // and one more for the log.
        const std::vector<Step> steps = StepsOfSeed(seed, count);
        const Failure failure = Run(steps);
        if (!failure.failed())
            return "";
        if (failure.step < 0)
            return "seed " + std::to_string(seed) + " fails the " + failure.check +
                   " check before its steps:\n" + failure.detail;
        const std::vector<Step> fewer = Shorten(steps, failure);
        std::vector<std::string> log;
        // The shortened steps are run once more, as Shorten gives back the steps alone; this run
        // supplies the log and the detail. The report names both places: the step at which the
        // full sequence failed and the one at which the short one does.
        const Failure last = Run(fewer, &log);
        // The line in braces is a row for kKept with the name and the fault left blank, to be
        // filled in when the case is kept.
        std::string report = "seed " + std::to_string(seed) + " fails the " + failure.check +
                             " check after step " + std::to_string(failure.step) + " of " +
                             std::to_string(count) + "; shortened to " + std::to_string(fewer.size()) +
                             " steps:\n    {\"\", " + std::to_string(seed) + "u, \"\", " + Source(fewer) +
                             "},\n";
        for (const std::string& line : log)
            report += "  " + line + "\n";
        report +=
            "  the " + last.check + " check after step " + std::to_string(last.step) + ":\n" + last.detail;
        return report;
    }

private:
    // Starts the program on a private copy of the start label and brings the model of the run
    // (held undo, copied frames, records) to the same beginning each time. Whatever carried over
    // from the run before could make a sequence fail or pass for its neighbour's sake.
    Failure BeginRun() {
        EndRun();
        // Set before the program starts, so that it begins with folders of this run's own and
        // finds nothing there from an earlier one.
        SetEnv("ZENDREL_DATA_DIR", zendrel::test::MakeTempFolder());
        SetEnv("ZENDREL_PROFILE_DIR", zendrel::test::MakeTempFolder());
        ui.reset();
        ui = std::make_unique<host::RecordingUiSink>();
        // The clipboard and the input tracker belong to the process and outlive the program
        // object. Frames left on the clipboard would let a Paste step go ahead although clipboard_
        // is empty.
        QGuiApplication::clipboard()->clear();
        host::InputTracker::instance().reset();
        folder_ = zendrel::test::MakeTempFolder();
        const QString file = folder_ + "/label.lbl";
        // The first call of StartFile starts and stops the program to make the label, so it must
        // come before this run's own Start. The steps work on the copy and the file made once
        // stays as it was.
        QFile::copy(StartFile(), file);
        // The save step writes this file, so its owner must be allowed to.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        if (!Start(Command(ShellCommand::FileWait)))
            return Failure{-1, "start", "the program did not start"};
        // Set once the program is up; until then EndRun has nothing to stop.
        running_ = true;
        // Taken before the numbered database is made, so that EndRun can put the program's own
        // host back.
        appDatabaseHost_ = &DatabaseHost();
        database_ = std::make_unique<zendrel::test::NumberedDatabase>(3);
        // The stand-in is no database document, whose ZIP code format the
        // program would read.
        SetZipFormatReader(nullptr);
        // A modal dialog nobody answers would hold the run for good. This script dismisses any
        // that comes up and notes its title; Answering puts its own in place for the time of one
        // command.
        SetModalScript(
            [this](QDialog& shown) { Unexpected("dialog " + shown.windowTitle().toStdString(), shown); });
        // The steps pick points within the view, so its size decides what a step hits. Another
        // size gives the seeds and the kept cases other clicks and drags.
        app->MainFrame()->resize(820, 600);
        // Queued before the command is triggered, as the answer must be waiting when the program
        // asks for the file to open.
        ui->fileAnswers.push_back(file);
        if (QAction* open = CommandItem(cmd::OpenLabel)) {
            host::UpdateAction(open);
            open->trigger();
        }
        Flush();
        QMdiSubWindow* sub = app->MainFrame()->MdiArea()->activeSubWindow();
        // Null when no window came up or when the active one is not a label window; both end the
        // run as a failed start.
        window_ = sub ? qobject_cast<CChildFrame*>(sub->widget()) : nullptr;
        if (!window_ || !window_->LabelDocument() || !window_->LabelView())
            return Failure{-1, "start", "the label file did not open"};
        sub->showMaximized();
        Flush();
        doc_ = window_->LabelDocument();
        view_ = window_->LabelView();
        view_->UpdateNow();
        // Messages shown while the program started and opened the file are not counted against a
        // step.
        boxesSeen_ = ui->boxes.size();
        held_ = HeldUndo{};
        clipboard_.clear();
        // The check below writes this number into its failure, so it must be back at -1 or the
        // start would seem to fail after a step of the last run.
        stepIndex_ = -1;
        records_ = DocumentRecords{};
        // Besides checking the label as opened, this fills records_, without which the first step
        // would seem to have made all the frames.
        Failure first = CheckAgainstCopy();
        if (first.failed())
            first.check = "start " + first.check;
        return first;
    }

    // Takes the run down in the reverse of BeginRun's order. It may be called at any time, as
    // BeginRun, Run and TearDown all do, and returns at once when no run is open.
    void EndRun() {
        if (!running_)
            return;
        running_ = false;
        SetModalScript(nullptr);
        // With the document marked as changed, closing the program would ask whether to save it,
        // and the modal script is already gone.
        if (doc_)
            doc_->SetModifiedFlag(false);
        // These three point into the program's windows and must not be used once it stops.
        doc_ = nullptr;
        view_ = nullptr;
        window_ = nullptr;
        // The numbered database goes before the program's host is set again, so that its own end
        // cannot undo the line after it.
        database_.reset();
        SetDatabaseHost(appDatabaseHost_);
        SetZipFormatReader(nullptr);
        Stop();
        app.reset();
        QDir(folder_).removeRecursively();
    }

    // The label every run opens, made once: one frame of each kind on the
    // first page, overlapping as a user's design does, and a few on the
    // second.
    QString StartFile() {
        // Kept for the life of the process: the runs after the first copy the same file, and a
        // hundred seeds do not make a hundred labels.
        static QString made;
        if (!made.isEmpty())
            return made;
        made = zendrel::test::MakeTempFolder() + "/start.lbl";
        const CLabelType type = StartLabelType();
        // A new label window asks for the label type. The type is captured by value, as the
        // function is held by the extension point beyond this statement.
        ExtensionPoints().chooseLabelType = [type](CLabelType& chosen) {
            chosen.CopyFrom(type);
            return true;
        };
        const bool started = Start(Command(ShellCommand::FileWait));
        EXPECT_TRUE(started);
        CChildFrame* frame = started ? NewLabelWindow() : nullptr;
        EXPECT_NE(frame, nullptr);
        if (frame)
            MakeStartLabel(*frame->LabelDocument(), made);
        Stop();
        app.reset();
        // Put back to the first built-in type, so that a new label made later does not get the
        // type of these tests.
        ExtensionPoints().chooseLabelType = [](CLabelType& chosen) { return FirstBuiltInLabelType(&chosen); };
        return made;
    }

    // The seeds and the kept cases pick frames by their place among those on this label. A frame
    // added, moved or left out here makes the same numbers do other things, and a kept case may go
    // on passing without showing its fault.
    void MakeStartLabel(CLabelsDoc& doc, const QString& file) {
        doc.InsertPages(1, 1, -2, 0);
        doc.GoToPage(1);
        const auto place = [&](int16_t kind, const Rect& onPage) {
            // Read on each call, not once, so the same function places frames on the second page
            // after GoToPage has changed the view block. The rectangles are measured from the
            // corner of the page shown.
            const int32_t x = doc.viewBlock.pageLeft, y = doc.viewBlock.pageTop;
            CFrame* frame = zendrel::test::PlaceFrame(
                doc, kind, Rect{x + onPage.left, y + onPage.top, x + onPage.right, y + onPage.bottom});
            EXPECT_NE(frame, nullptr) << kind;
            return frame;
        };
        CFrame* box = place(kFrameRect, Rect{10, 10, 110, 70});
        box->attr.fillColor = 6;
        box->attr.backColor = 6;
        box->attr.geometry.penWidth = 3;
        // Runs from 20,75 to 250,205, so the ellipse covers it from 170,75 to 250,115 and the
        // picture from 205,120 to 250,175. Text and frames that meet are what the layout checks
        // need.
        CFrame* text = place(kFrameText, Rect{20, 75, 250, 205});
        zendrel::test::FillWithNumberedLines(doc, text, 7);
        CFrame* ellipse = place(kFrameEllipse, Rect{170, 55, 250, 115});
        ellipse->attr.backColor = 4;
        ellipse->attr.geometry.penWidth = 2;
        auto* picture = dynamic_cast<CPictureFrame*>(place(kFramePicture, Rect{205, 120, 295, 175}));
        DibHandle dib = NewDibHandle();
        EXPECT_EQ(ImageToDibHandle(zendrel::test::SamplePicture(90, 60), 24, dib), 0);
        EXPECT_EQ(picture->SetBitmap(dib, true), 0);
        // The picture is 90 by 60 and its box 90 by 55, so it is fitted to a box of another shape,
        // and the angle set next turns it as well.
        picture->SetScaleWithBox(true);
        picture->attr.geometry.angle = 10;
        CFrame* line = place(kFrameLine, Rect{30, 204, 240, 212});
        line->attr.geometry.penWidth = 2;
        // A round start and an arrow at the end (caps in the high and the low
        // four bits).
        line->attr.geometry.flags = 0x12;
        auto* barcode = dynamic_cast<CBarcodeFrame*>(place(kFrameBarcode, Rect{255, 135, 350, 180}));
        BarcodeSpec spec = barcode->Spec();
        BarcodeDataFromText("03600029145", spec.data);
        barcode->SetBarcodeSpec(spec);
        auto* counter = dynamic_cast<CCounterFrame*>(place(kFrameCounter, Rect{120, 15, 215, 40}));
        CounterSpec count = counter->Counter();
        std::strcpy(count.prefix, "No. ");
        counter->SetCounterSpec(count);
        auto* field = dynamic_cast<CDBFieldFrame*>(place(kFrameField, Rect{255, 85, 350, 115}));
        field->SetFieldId(FieldLastName);
        field->SetShowData(true);
        CFrame* member1 = place(kFrameRoundRect, Rect{280, 180, 330, 210});
        CFrame* member2 = place(kFrameEllipse, Rect{310, 170, 350, 200});
        member1->attr.backColor = 2;
        member2->attr.backColor = kNoBackground;
        // The attributes above were written straight into the frames, so each frame works out anew
        // what follows from them before the two members are grouped.
        for (int32_t i = 0; i < doc.CurrPage()->FrameCount(); ++i)
            doc.CurrPage()->FrameAt(i)->Recalc(true);
        doc.SelectTool(0, 1);
        auto* pointer = dynamic_cast<CSelectTool*>(doc.Tool(0));
        // Both members must be selected before Group is called, and the selection is dropped
        // afterwards, so the label is saved with none.
        pointer->SelectFrameOrGroup(member1, false);
        pointer->SelectFrameOrGroup(member2, false);
        doc.Group();
        pointer->DeselectAll(false);
        // Comes last on this page, when all the frames the text may have to run around lie in
        // their places.
        doc.CurrPage()->ReflowTextFrames();

        doc.GoToPage(2);
        CFrame* second = place(kFrameRect, Rect{30, 30, 150, 100});
        second->attr.fillColor = 3;
        CFrame* note = place(kFrameText, Rect{60, 60, 300, 160});
        zendrel::test::FillWithNumberedLines(doc, note, 3);
        CFrame* over = place(kFrameEllipse, Rect{200, 40, 280, 120});
        for (CFrame* f : {second, note, over})
            f->Recalc(true);
        doc.CurrPage()->ReflowTextFrames();
        // The file is saved with its first page shown, the page on which the frames of all kinds
        // lie.
        doc.GoToPage(1);
        doc.RefreshLabelView();
        EXPECT_TRUE(doc.OnSaveDocument(file));
        // Lets the program stop without asking about changes.
        doc.SetModifiedFlag(false);
    }

    // ---- the user's hands ----

    CCurrPage* Page() const { return doc_->CurrPage(); }
    // Tool 0 is the selection tool. The pointer to it is asked for afresh at each use and not kept
    // over a step.
    CSelectTool* Pointer() const { return dynamic_cast<CSelectTool*>(doc_->Tool(0)); }

    // In the same logical units as the frames' bounds, so the two can be compared directly.
    // QTest's mouse calls need PointToDevice first.
    Rect Client() const {
        Rect r;
        view_->GetLogicalClientRect(&r);
        return r;
    }

    // A point of the frame, in view units, where a click reaches it: inside
    // the window, on no frame above it and on no handle of the selection,
    // the middle first.
    std::optional<Point> HitPoint(CFrame* frame) const {
        // Tries the 49 points that divide the bounds into eighths. For bounds 80 wide and 40 high
        // from 0,0 they run from 10,5 to 70,35, and the middle 40,20 is tried first. A frame that
        // is covered at all of them counts as out of reach, even if a corner of it shows.
        const Rect& b = frame->Bounds();
        const Rect c = Client();
        std::vector<Point> points;
        for (int i = 1; i < 8; ++i)
            for (int j = 1; j < 8; ++j)
                points.push_back(
                    Point{b.left + (b.right - b.left) * i / 8, b.top + (b.bottom - b.top) * j / 8});
        const Point middle{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
        // Sorted by distance from the middle across plus down. The stable sort keeps points of
        // equal distance in the order they were made, so the same label gives the same click
        // everywhere.
        std::stable_sort(points.begin(), points.end(), [&](const Point& p, const Point& q) {
            const auto d = [&](const Point& r) {
                return std::abs(r.x - middle.x) + std::abs(r.y - middle.y);
            };
            return d(p) < d(q);
        });
        // A press on a handle grabs it, whatever frame lies there.
        int32_t handle = 0;
        for (const Point& p : points)
            if (p.x > c.left + 2 && p.x < c.right - 2 && p.y > c.top + 2 && p.y < c.bottom - 2 &&
                Page()->FrameAtPoint(p, 0) == frame && !Pointer()->HitHandle(p, &handle))
                return p;
        return std::nullopt;
    }

    // The frames a click reaches, bottom first.
    std::vector<CFrame*> Reachable() const {
        // Worked out anew at each call, since a change of the stack, the scroll, the zoom or the
        // selection's handles alters what a click can reach.
        std::vector<CFrame*> frames;
        for (int32_t i = 0; i < Page()->FrameCount(); ++i)
            if (HitPoint(Page()->FrameAt(i)))
                frames.push_back(Page()->FrameAt(i));
        return frames;
    }

    // The number wraps around the list: with 5 frames in reach, 18 gives the one at index 3. Null
    // when none is in reach.
    CFrame* Pick(uint32_t n) const {
        const std::vector<CFrame*> frames = Reachable();
        return frames.empty() ? nullptr : frames[n % frames.size()];
    }

    std::string Named(const CFrame* frame) const {
        return frame ? "frame " + std::to_string(frame->ident.frameId) + " (kind " +
                           std::to_string(frame->GetType()) + ")"
                     : std::string("no frame");
    }

    // An empty path makes the drag a plain click. The points are in view units.
    void UserDrag(const Point& from, std::initializer_list<Point> path, Qt::KeyboardModifiers keys = {}) {
        zendrel::test::UserDragOnView(*view_, from, path, keys);
        Flush();
    }

    // A click on the frame; with Shift it joins or leaves the selection.
    std::string ClickOn(CFrame* frame, bool shift) {
        // The point is looked for at the moment of the click, since an earlier click in the same
        // step may have put handles over the one found before. A null frame is allowed and clicks
        // nothing.
        const std::optional<Point> at = frame ? HitPoint(frame) : std::nullopt;
        if (!at)
            return "nothing to click";
        UserDrag(*at, {}, shift ? Qt::ShiftModifier : Qt::NoModifier);
        return std::string(shift ? "shift-click on " : "click on ") + Named(frame);
    }

    // A click on the frame the number picks, unless something is selected.
    std::string SelectSome(uint32_t n) {
        // A selection already there is left alone, so commands also act on what clicks, pastes and
        // groupings left selected. When nothing is in reach the selection stays empty, and the
        // command that follows has to cope with that or be off.
        if (Pointer()->SelectionCount() > 0)
            return "";
        return ClickOn(Pick(n), false) + ", ";
    }

    // The key where the keyboard focus is in the label window.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // The key goes to the widget that has the focus, as it would from a keyboard. With no
        // focus widget at all it goes to the view, so the step does not vanish.
        app->MainFrame()->activateWindow();
        view_->setFocus();
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            focus = view_;
        // What the keyboard sends along with Ctrl and a letter.
        const QString typed = (modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z
                                  ? QString(QChar(char16_t(key - Qt::Key_A + 1)))
                                  : QString();
        // The text is passed along with the key: Ctrl+V sends character 22, V being the 22nd
        // letter. Keys other than letters with Ctrl, such as Delete, the arrows and the brackets,
        // send no text.
        QTest::sendKeyEvent(QTest::Press, focus, key, typed, modifiers);
        QTest::sendKeyEvent(QTest::Release, focus, key, typed, modifiers);
        Flush();
    }

    // The menu item or tool button as it shows.
    QAction* Item(int id) {
        // The menus are searched first and the tool palette only for what they lack; the first
        // match stays. The action is then updated, as its text and whether it is enabled may date
        // from an earlier state of the label.
        QAction* item = CommandItem(id);
        for (QAction* a : app->MainFrame()->ToolPalette()->actions())
            if (!item && host::CommandId(a) == id)
                item = a;
        if (item)
            host::UpdateAction(item);
        return item;
    }
    // False also for an id that neither the menus nor the palette hold.
    bool Enabled(int id) {
        QAction* item = Item(id);
        return item && item->isEnabled();
    }
    // The item chosen when it is enabled; whether it was.
    bool Choose(int id) {
        QAction* item = Item(id);
        if (!item || !item->isEnabled())
            return false;
        item->trigger();
        Flush();
        return true;
    }
    // The item, or else its key.
    bool ChooseOrPress(int id, bool byKey, Qt::Key key,
                       Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        // Asked for the key as well, so that a key is not pressed for a command that is off. True
        // means that the command was sent, not that it changed anything.
        if (!Enabled(id))
            return false;
        if (byKey)
            Press(key, modifiers);
        else
            Choose(id);
        return true;
    }
    // Edit > Undo as the menu reads, without its key.
    std::string UndoItem() {
        // "Undo Move Frame" followed by a tab and its key gives "Undo Move Frame", which can be
        // compared with HeldUndo::MenuText.
        QAction* item = Item(cmd::Undo);
        return item ? item->text().section('\t', 0, 0).toStdString() : std::string();
    }

    // A dialog the step did not ask for is cancelled; the check reports it.
    void Unexpected(const std::string& what, QDialog& shown) {
        // Kept until CheckAgainstCopy reads it; that check fails the step and clears the list.
        unexpected_.push_back(what);
        shown.reject();
    }

    // Runs the command whose dialog the answer fills in.
    template <typename Dialog>
    void Answering(const std::function<void(Dialog&)>& answer, const std::function<void()>& command) {
        // The script holds references to the two arguments and is replaced before this function
        // returns, so it must not outlive the command. A dialog of another class is noted as
        // unexpected; with Dialog as plain QDialog every dialog matches, and the answer itself
        // must tell whether it is the right one.
        SetModalScript([&](QDialog& shown) {
            if (auto* d = dynamic_cast<Dialog*>(&shown))
                answer(*d);
            else
                Unexpected("dialog " + shown.windowTitle().toStdString(), shown);
        });
        command();
        SetModalScript(
            [this](QDialog& shown) { Unexpected("dialog " + shown.windowTitle().toStdString(), shown); });
    }

    // ---- the steps ----

    // The step as the user does it, and what was done.
    std::string Apply(const Step& s) {
        // Everything the checks ask about the step is cleared first, so that nothing the last step
        // did is taken for this one's.
        std::string done;
        textToolUsed_ = false;
        performed_ = false;
        printed_ = false;
        pasted_.clear();
        duplicated_.clear();
        deleted_ = 0;
        arrowMoved_ = false;
        pointerMoved_ = false;
        dialogAnswered_ = false;
        // The state before the step is taken here, all of it: the records of the last check, the
        // menu's text and the page. Taken after the switch it would show the step's own result.
        before_ = records_;
        undoItemBefore_ = UndoItem();
        pageBefore_ = Page()->PageIdAt(0);
        switch (s.what) {
        case Do::kClick: done = DoClick(s); break;
        case Do::kDrag: done = DoDrag(s); break;
        case Do::kArrow: done = DoArrow(s); break;
        case Do::kResize: done = DoResize(s); break;
        case Do::kTurn: done = DoTurn(s); break;
        case Do::kDelete:
            done = SelectSome(s.a);
            done += "delete " + std::to_string(Pointer()->SelectionCount());
            // Counted before the command, as nothing is left selected to count afterwards. One
            // frame can be brought back and several cannot, which is what CheckUndoItem makes of
            // the number.
            deleted_ = Pointer()->SelectionCount();
            if (!ChooseOrPress(cmd::Delete, s.b % 2 == 0, Qt::Key_Delete, Qt::NoModifier))
                done += ", refused";
            break;
        case Do::kCut:
        case Do::kCopy: {
            const bool cut = s.what == Do::kCut;
            done = SelectSome(s.a);
            done += (cut ? "cut " : "copy ") + std::to_string(Pointer()->SelectionCount());
            deleted_ = cut ? Pointer()->SelectionCount() : 0;
            // Recorded before the command, since a cut takes the frames away. The records become
            // the expected clipboard only if the command was sent; a refused one leaves the frames
            // copied earlier in force.
            std::vector<FrameRecord> copied;
            for (int32_t i = 0; i < Pointer()->SelectionCount(); ++i)
                copied.push_back(zendrel::test::RecordOf(*doc_, Pointer()->SelectedAt(i)));
            if (ChooseOrPress(cut ? cmd::Cut : cmd::Copy, s.b % 2 == 0, cut ? Qt::Key_X : Qt::Key_C))
                clipboard_ = copied;
            else
                done += ", refused";
            break;
        }
        case Do::kPaste: done = DoPaste(s); break;
        case Do::kDuplicate: {
            done = SelectSome(s.a);
            done += "duplicate " + std::to_string(Pointer()->SelectionCount());
            duplicated_.clear();
            // The copies go 10 across and down, as far as the document's
            // area lets the selection go.
            duplicateMove_ = Point{10, 10};
            Rect area;
            Pointer()->GetDocumentRect(&area);
            for (int32_t i = 0; i < Pointer()->SelectionCount(); ++i) {
                duplicated_.push_back(zendrel::test::RecordOf(*doc_, Pointer()->SelectedAt(i)));
                // The one offset goes through every selected frame in turn and may be cut down by
                // each, so it ends as a move that all of them can make. CheckCopies demands just
                // this move of the copies.
                Pointer()->SelectedAt(i)->GetOffsetInto(&duplicateMove_, area, 0, true);
            }
            performed_ = ChooseOrPress(cmd::Duplicate, s.b % 2 == 0, Qt::Key_D);
            if (!performed_)
                duplicated_.clear();
            break;
        }
        case Do::kUndo:
        case Do::kRedo: {
            const std::string wanted = s.what == Do::kUndo ? "Undo " : "Redo ";
            // Tests whether the text begins with the word. CheckUndone and CheckUndoItem repeat
            // the test on the same saved text, so all three agree on whether the step did
            // anything.
            if (undoItemBefore_.rfind(wanted, 0) != 0) {
                done = "the menu reads \"" + undoItemBefore_ + "\": nothing";
                break;
            }
            done = "\"" + undoItemBefore_ + "\"";
            // Redo goes by the same command and the same key as Undo.
            ChooseOrPress(cmd::Undo, s.b % 2 == 0, Qt::Key_Z);
            break;
        }
        case Do::kGroup: done = DoGroup(s); break;
        case Do::kUngroup: done = DoUngroup(s); break;
        case Do::kFront:
        case Do::kBack: {
            const bool front = s.what == Do::kFront;
            done = SelectSome(s.a);
            done +=
                (front ? "bring to front " : "send to back ") + std::to_string(Pointer()->SelectionCount());
            performed_ = ChooseOrPress(front ? cmd::BringToFront : cmd::SendToBack, s.b % 2 == 0,
                                       front ? Qt::Key_BracketRight : Qt::Key_BracketLeft);
            break;
        }
        case Do::kType: done = DoType(s); break;
        case Do::kInsertPage: done = DoInsertPage(s); break;
        case Do::kDeletePage: done = DoDeletePage(); break;
        case Do::kGoToPage: done = DoGoToPage(s); break;
        case Do::kZoom: done = DoZoom(s); break;
        case Do::kPrint: done = DoPrint(); break;
        case Do::kSave: done = DoSave(); break;
        }
        Flush();
        // Painting put off by the step is done now, so the check sees the finished view.
        view_->UpdateNow();
        return done;
    }

    // A click on the label where no frame lies, which the number picks.
    std::string ClickWhereNoFrameLies(uint32_t n) {
        // Makes up to 40 tries, each shifted by 977 across and 131 down and wrapped into the view
        // less a margin of 5. In a view 800 wide a number of 1000 starts at 5 + 210 and goes on to
        // 5 + 397. The sums may overflow, which in unsigned numbers merely wraps; the lower bound
        // of 1 keeps the remainder defined in a tiny view.
        const Rect c = Client();
        for (uint32_t k = 0; k < 40; ++k) {
            const Point p{
                c.left + 5 + int32_t((n + k * 977) % uint32_t(std::max(1, c.right - c.left - 10))),
                c.top + 5 + int32_t((n / 7 + k * 131) % uint32_t(std::max(1, c.bottom - c.top - 10)))};
            if (!Page()->FrameAtPoint(p, 0)) {
                UserDrag(p, {});
                return "click where no frame lies";
            }
        }
        return "no free spot";
    }

    std::string DoClick(const Step& s) {
        // The remainder by 6 is used up here and the quotient picks the frame, so the two choices
        // do not hang together: 7 clicks the frame at index 1, while 6 goes to a free spot.
        if (s.a % 6 == 0)
            return ClickWhereNoFrameLies(s.b);
        // Shift needs something selected already, as there must be a selection to join or to
        // leave.
        const bool shift = s.b % 4 == 0 && Pointer()->SelectionCount() > 0;
        return ClickOn(Pick(s.a / 6), shift);
    }

    // A distance in view units for a number, so that the point stays on
    // the label page.
    Point Move(uint32_t n, const Point& from, int32_t reach) const {
        // Across comes from the number and down from its quotient by 7919. With a span of 40 there
        // are 81 distances each way: 100 gives 19 - 40 = -21 across and 0 - 40 = -40 down, before
        // the limits below.
        Rect page = doc_->viewBlock.pageRects[0];
        doc_->DocToScreenRect(&page);
        // The reach is given in the document's measure and scaled by the zoom, so a drag covers
        // about the same part of the label at 25% as at 200%. It is at least 1, so that a tiny
        // zoom still leaves a choice.
        const int32_t span = std::max<int32_t>(1, doc_->DocToScreen(reach));
        int32_t dx = int32_t(n % uint32_t(2 * span + 1)) - span;
        int32_t dy = int32_t((n / 7919) % uint32_t(2 * span + 1)) - span;
        // Limits the end point, not the distance. A start beside the page is therefore drawn back
        // onto it, by more than the span if need be.
        dx = std::clamp(from.x + dx, page.left + 4, page.right - 4) - from.x;
        dy = std::clamp(from.y + dy, page.top + 4, page.bottom - 4) - from.y;
        const Rect c = Client();
        // The window's limits come second and win where the two disagree, so the pointer ends
        // within the view even if that is off the page.
        dx = std::clamp(from.x + dx, c.left + 2, c.right - 3) - from.x;
        dy = std::clamp(from.y + dy, c.top + 2, c.bottom - 3) - from.y;
        return Point{dx, dy};
    }

    std::string DoDrag(const Step& s) {
        CFrame* frame = Pick(s.a);
        const std::optional<Point> at = frame ? HitPoint(frame) : std::nullopt;
        if (!at)
            return "nothing to drag";
        const Point d = Move(s.b, *at, 40);
        // The pointer stops a third of the way along, so the program sees a move in progress and
        // not merely a jump to the end.
        UserDrag(*at, {Point{at->x + d.x / 3, at->y + d.y / 3}, Point{at->x + d.x, at->y + d.y}});
        // The limits in Move can leave no distance at all. Then the drag is a click, and no undo
        // step is expected of it.
        pointerMoved_ = d.x != 0 || d.y != 0;
        return "drag " + Named(frame) + " by " + std::to_string(d.x) + "," + std::to_string(d.y);
    }

    std::string DoArrow(const Step& s) {
        const std::string first = SelectSome(s.a);
        static const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
        // Direction and Shift come from the same number by different divisors: 6 gives up (6 % 4 =
        // 2) with Shift (6 % 3 = 0).
        const bool shift = s.b % 3 == 0;
        Press(keys[s.b % 4], shift ? Qt::ShiftModifier : Qt::NoModifier);
        // An arrow key takes an undo step whenever frames are selected, whether or not they could
        // move. Without a selection it takes none.
        arrowMoved_ = Pointer()->SelectionCount() > 0;
        static const char* const names[] = {"left", "right", "up", "down"};
        return first + (shift ? "shift+" : "") + names[s.b % 4] + " on " +
               std::to_string(Pointer()->SelectionCount());
    }

    std::string DoResize(const Step& s) {
        std::string done = SelectSome(s.a);
        CFrame* frame = nullptr;
        for (int32_t i = 0; i < Pointer()->SelectionCount() && !frame; ++i) {
            CFrame* f = Pointer()->SelectedAt(i);
            // The first selected frame that stands outside any group, can be resized and has
            // handles. Members of a group are passed over.
            if (f->GroupDepth() == 0 && f->ident.resizable && f->ident.handleCount > 0)
                frame = f;
        }
        if (!frame)
            return done + "no handles";
        // Handles count from 1. With 8 of them a number of 10 gives handle 3, and the quotient by
        // 8, here 1, is left for the distance.
        const int32_t handle = int32_t(s.b % uint32_t(frame->ident.handleCount)) + 1;
        Point at;
        frame->GetHandlePoint(&at, handle);
        const Rect c = Client();
        // A press outside the view would not reach the handle, so the step ends with the selection
        // alone.
        if (at.x <= c.left + 1 || at.x >= c.right - 1 || at.y <= c.top + 1 || at.y >= c.bottom - 1)
            return done + "its handle is out of sight";
        const Point d = Move(s.b / 8, at, 25);
        UserDrag(at, {Point{at.x + d.x / 2, at.y + d.y / 2}, Point{at.x + d.x, at.y + d.y}});
        pointerMoved_ = d.x != 0 || d.y != 0;
        return done + "handle " + std::to_string(handle) + " of " + Named(frame) + " by " +
               std::to_string(d.x) + "," + std::to_string(d.y);
    }

    std::string DoTurn(const Step& s) {
        std::string done = SelectSome(s.a);
        // The remainder by 8 chooses: 1 types 5 and 6 types 350. The angle may be the one the
        // frame has already; the step then changes nothing and is still expected to be offered for
        // undoing.
        static const char* const angles[] = {"0", "5", "10", "30", "45", "90", "350", "15"};
        const char* angle = angles[s.b % 8];
        dialogAnswered_ = false;
        if (!Enabled(cmd::ObjectInfo))
            return done + "Object Info is off";
        Answering<QDialog>(
            [&](QDialog& d) {
                // The dialog's class is left open, so the field is looked for by its name. Where
                // it is missing the dialog is left by its other button, and dialogAnswered_ stays
                // false, which tells CheckUndoItem that no step was taken.
                auto* edit = d.findChild<CFloatEdit*>(QStringLiteral("id1203"));
                if (!edit) {
                    d.findChild<QPushButton*>(QStringLiteral("id2"))->click();
                    return;
                }
                edit->setFocus();
                // The typed angle replaces the one shown instead of being added to it.
                edit->selectAll();
                QTest::keyClicks(edit, QString::fromLatin1(angle));
                dialogAnswered_ = true;
                d.findChild<QPushButton*>(QStringLiteral("id1"))->click();
            },
            [&] { Choose(cmd::ObjectInfo); });
        return done + (dialogAnswered_ ? std::string("turned to ") + angle : std::string("no angle to type"));
    }

    std::string DoPaste(const Step& s) {
        if (!Enabled(cmd::Paste))
            return "Paste is off";
        // Where the pointer is tells where the frames go: over the view for
        // the key, on the menu (outside the view) for the item.
        const bool byKey = s.a % 3 != 0;
        Point at{-20, -20};
        if (byKey) {
            Rect page = doc_->viewBlock.pageRects[0];
            doc_->DocToScreenRect(&page);
            Rect c = Client();
            // The part of the page that can be seen. If it is under 20 units either way, the whole
            // view is used instead.
            Rect area{std::max(page.left, c.left), std::max(page.top, c.top), std::min(page.right, c.right),
                      std::min(page.bottom, c.bottom)};
            if (area.right - area.left < 20 || area.bottom - area.top < 20)
                area = c;
            // Stays in the left and upper two thirds of the area. For 360 by 216 that is 240 by
            // 144, so 1234 gives 34 across and 1 down.
            at = Point{
                area.left + int32_t(s.b % uint32_t(std::max(1, (area.right - area.left) * 2 / 3))),
                area.top + int32_t((s.b / 1000) % uint32_t(std::max(1, (area.bottom - area.top) * 2 / 3)))};
            view_->PointToDevice(&at);
        }
        // Tells the program where the pointer is for as long as it lives, so it must stand until
        // the paste below is done. The position it takes is one on the screen.
        host::ScriptedInput pointer;
        const QPoint global = view_->mapToGlobal(QPoint(at.x, at.y));
        pointer.setPointer(Point{global.x(), global.y()});
        if (byKey)
            Press(Qt::Key_V, Qt::ControlModifier);
        else
            Choose(cmd::Paste);
        // What CheckCopies will look for. It stays empty when Paste was off, as the function
        // returned before.
        pasted_ = clipboard_;
        return std::string(byKey ? "Ctrl+V with the pointer at " + std::to_string(at.x) + "," +
                                       std::to_string(at.y)
                                 : "Edit > Paste") +
               ", " + std::to_string(clipboard_.size()) + " copied";
    }

    std::string DoGroup(const Step& s) {
        std::string done;
        // A selection that can be grouped as it stands is used. Otherwise one frame is clicked and
        // another added with Shift.
        if (!Enabled(cmd::Group)) {
            done = ClickOn(Pick(s.a), false) + ", ";
            CFrame* other = Pick(s.b);
            // A Shift click on a frame that is selected already would take it out again, as
            // happens when both numbers pick the same frame or two members of one group. The next
            // frame in reach is tried instead.
            if (other && Pointer()->SelectionCount() > 0 && Pointer()->IsSelected(other))
                other = Pick(s.b + 1);
            done += ClickOn(other, true) + ", ";
        }
        performed_ = ChooseOrPress(cmd::Group, s.b % 2 == 0, Qt::Key_G);
        return done + (performed_ ? "group" : "Group is off");
    }

    std::string DoUngroup(const Step& s) {
        std::string done;
        if (!Enabled(cmd::Ungroup)) {
            // Without a group selected, a frame that belongs to one is clicked, which selects its
            // whole group.
            std::vector<CFrame*> members;
            for (CFrame* f : Reachable())
                if (f->GroupDepth() > 0)
                    members.push_back(f);
            if (members.empty())
                return "no group";
            done = ClickOn(members[s.a % members.size()], false) + ", ";
        }
        performed_ = ChooseOrPress(cmd::Ungroup, s.b % 2 == 0, Qt::Key_U);
        return done + (performed_ ? "ungroup" : "Ungroup is off");
    }

    std::string DoType(const Step& s) {
        std::vector<CFrame*> boxes;
        // A box in a group is selected with its group, and a double click
        // then opens the first frame's dialog instead.
        for (CFrame* f : Reachable())
            if (f->GetType() == kFrameText && f->GroupDepth() == 0)
                boxes.push_back(f);
        if (boxes.empty())
            return "no text box";
        CFrame* box = boxes[s.a % boxes.size()];
        // Leaving the text tool may load the box afresh: the name is taken
        // while the pointer holds.
        const std::string name = Named(box);
        // A click selects the box alone, a double click on it starts the
        // text tool; with other frames selected the box is clicked alone
        // first, as they would stay selected with it.
        Point device = *HitPoint(box);
        if (Pointer()->SelectionCount() > 1 ||
            (Pointer()->SelectionCount() == 1 && Pointer()->SelectedAt(0) != box))
            ClickWhereNoFrameLies(s.b);
        ClickOn(box, false);
        view_->PointToDevice(&device);
        {
            // Lives for the double click alone; the typing below goes on without it.
            host::ScriptedInput script;
            QTest::mouseDClick(view_, Qt::LeftButton, Qt::NoModifier, QPoint(device.x, device.y));
        }
        Flush();
        // Goes into the log but is not a failure by itself. textToolUsed_ stays false, so the undo
        // step offered before is still expected.
        if (doc_->currentTool != kTextToolId)
            return "a double click on " + name + " did not start the text tool";
        textToolUsed_ = true;
        static const char* const snippets[] = {"Abc", " and more words", "\r", "\b\b", "x y z", "Label "};
        std::string typed;
        // One to three snippets, chosen by the number's digits to the base 6, the lowest first. A
        // b of 8 types three: 8 % 6 = 2 is Return, then 1 is " and more words", then 0 is "Abc".
        for (uint32_t n = s.b, k = 0; k < 1 + s.b % 3; ++k, n /= 6) {
            const char* snippet = snippets[n % 6];
            typed += snippet;
            for (const char* c = snippet; *c; ++c) {
                if (*c == '\r')
                    QTest::keyClick(view_, Qt::Key_Return);
                else if (*c == '\b')
                    QTest::keyClick(view_, Qt::Key_Backspace);
                else
                    QTest::keyClick(view_, *c);
            }
            Flush();
        }
        // Back to the pointer, which ends the typing. Every check demands tool 0, so the step may
        // not end within the text tool.
        Choose(cmd::ToolButtons.first);
        std::string shown;
        for (char c : typed)
            shown += c == '\r'   ? std::string("<Return>")
                     : c == '\b' ? std::string("<Backspace>")
                                 : std::string(1, c);
        return "typed \"" + shown + "\" into " + name + ", then the Pointer";
    }

    std::string DoInsertPage(const Step& s) {
        static const char* const places[] = {"at the beginning", "before the page", "after the page",
                                             "at the end"};
        // The index of the entry in the dialog's list, in the order of the names above.
        const int place = int(s.b % 4);
        Answering<CDlgInsertPage>(
            [&](CDlgInsertPage& d) {
                d.PositionCombo()->setCurrentIndex(place);
                d.OkButton()->click();
            },
            [&] { Choose(cmd::InsertPage); });
        return std::string("a page inserted ") + places[place];
    }

    std::string DoDeletePage() {
        if (!Enabled(cmd::DeletePage))
            return "Delete Page is off";
        // Read before the command for the log, as the page shown afterwards may have another
        // number.
        const int16_t page = doc_->GetCurrentPage();
        Answering<CDlgDeletePages>([](CDlgDeletePages& d) { d.OkButton()->click(); },
                                   [&] { Choose(cmd::DeletePage); });
        return "page " + std::to_string(page) + " deleted";
    }

    std::string DoGoToPage(const Step& s) {
        CPageBar* bar = window_->PageBar();
        QToolButton* next = bar->NextButton();
        QToolButton* previous = bar->PreviousButton();
        // An even number goes forward where there is a next page, an odd one back where there is a
        // previous one; at either end the other button is taken. If that one is off too, the label
        // has a single page.
        QToolButton* button = (s.b % 2 == 0 && next->isEnabled()) || !previous->isEnabled() ? next : previous;
        if (!button->isEnabled())
            return "only one page";
        button->click();
        Flush();
        return std::string(button == next ? "the next page, " : "the previous page, ") +
               std::to_string(doc_->GetCurrentPage());
    }

    std::string DoZoom(const Step& s) {
        // Fit in Window, 25%, 50%, 75%, Actual Size 100%, 200%.
        static const int sizes[] = {0, 2, 3, 4, 4, 5, 5, 1};
        const int size = sizes[s.b % 8];
        // Gives null when the menu has no entry there, which is noted in the log.
        QAction* item = window_->PageBar()->ZoomMenu()->actions().value(size);
        if (!item)
            return "no zoom item";
        item->trigger();
        Flush();
        return "zoom \"" + item->text().toStdString() + "\"";
    }

    std::string DoPrint() {
        const QString pdf = folder_ + "/sheet" + QString::number(stepIndex_) + ".pdf";
        // Waits for the file question that follows the choice of printing to a file. What was not
        // used is cleared afterwards, so that a later question does not get this name.
        ui->fileAnswers.push_back(pdf);
        Answering<CPrintDialog>(
            [](CPrintDialog& d) {
                d.PrintToFile()->setChecked(true);
                d.findChild<QPushButton*>("1")->click();
            },
            [&] { Choose(cmd::SheetOfActiveLabels); });
        ui->fileAnswers.clear();
        // Only the file's being there counts, not what it shows. Apart from that, the step matters
        // for what printing does to the label, which the next checks see.
        printed_ = QFile::exists(pdf);
        QFile::remove(pdf);
        return printed_ ? "printed to a PDF" : "no PDF came of Sheet of Active Labels";
    }

    std::string DoSave() {
        // The document has its file name from being opened, so no answer should be needed here.
        ui->fileAnswers.clear();
        Choose(cmd::FileSave);
        return "saved";
    }

    // ---- the checks ----

    // The views' and the records' check against a copy, then the Edit menu
    // and what the step did against what it should have done.
    Failure CheckAfter(const Step& s) {
        // The order is needed. The first check fills records_, which the other two compare with
        // before_. CheckStep reads held_ as it stood when the command was chosen, so
        // CheckUndoItem, which moves it on, comes last.
        if (Failure f = CheckAgainstCopy(); f.failed())
            return f;
        if (Failure f = CheckStep(s); f.failed())
            return f;
        return CheckUndoItem(s);
    }

    // Writes the document to a file, opens that in a second view and compares pixels first, then
    // the records of the shown page, then those of frames off it. The first difference is
    // returned. Dialogs, messages and a tool left current are looked at before, since they explain
    // a difference better than its pixels would.
    Failure CheckAgainstCopy() {
        if (!unexpected_.empty()) {
            std::string what;
            for (const std::string& u : unexpected_)
                what += u + "\n";
            unexpected_.clear();
            return Failure{stepIndex_, "unexpected dialog", what};
        }
        // Goes through the messages shown since the last check; those looked at before are passed
        // over.
        for (size_t i = boxesSeen_; i < ui->boxes.size(); ++i) {
            const std::string text = ui->boxes[i].request.text;
            // Deleting several frames is confirmed, as it cannot be undone.
            if (text.find("cannot be undone") == std::string::npos)
                return Failure{stepIndex_, "message", "\"" + text + "\" was shown\n"};
        }
        boxesSeen_ = ui->boxes.size();
        if (doc_->currentTool != 0)
            return Failure{stepIndex_, "tool",
                           "the tool " + std::to_string(doc_->currentTool) + " is current\n"};

        const QString copy = folder_ + "/copy.lbl";
        if (int32_t result = zendrel::test::WriteDocumentCopy(*doc_, copy); result != 0)
            return Failure{stepIndex_, "copy", "the copy was not written: " + std::to_string(result) + "\n"};
        view_->UpdateNow();
        // Copied, so that it keeps the window as it is now while the second view is made and
        // drawn.
        const QImage shown = view_->Surface().image().copy();
        const QImage marks = SelectionMarks();
        std::vector<FrameRecord> offPage;
        // Read before the second document is opened, so that what is compared is the window's
        // state and not something opening another file might have done to it.
        const PageRecords here = zendrel::test::ShownPageRecords(*doc_, &offPage);

        Failure failure;
        {
            auto other = std::make_unique<CLabelsDoc>();
            // The pointer here owns the document, which must not delete itself when its view goes.
            other->autoDelete = false;
            if (!other->OnOpenDocument(copy))
                return Failure{stepIndex_, "copy", "the copy does not open\n"};
            auto otherView = std::make_unique<CLabelsView>();
            otherView->AttachDocument(other.get());
            // The same size as the window's view, without which the pictures could not be compared
            // pixel by pixel.
            otherView->resize(view_->size());
            otherView->OnInitialUpdate();
            // Page, zoom and scroll come before the stacking order, since the order is put right
            // on the page shown.
            ShowAsTheWindowDoes(*other, *otherView);
            StackAsTheWindowDoes(*other);
            // Opened, the text runs around the frames its saved contour
            // names; laid out anew, around those that lie over it now.
            other->CurrPage()->ReflowTextFrames();
            other->CurrPage()->RedrawPage(PageRedraw::kPlain);
            other->RefreshLabelView();
            otherView->UpdateNow();
            if (std::string diff = DiffOutside(shown, otherView->Surface().image(), marks); diff != "same")
                failure = Failure{stepIndex_, "pixels", "the view and its copy differ in " + diff + "\n"};
            std::vector<FrameRecord> otherOffPage;
            const PageRecords there = zendrel::test::ShownPageRecords(*other, &otherOffPage);
            if (!failure.failed())
                if (std::string d = zendrel::test::Differences(there, here); !d.empty())
                    failure = Failure{stepIndex_, "records", "the shown page against its copy:\n" + d};
            if (!failure.failed())
                if (std::string d = zendrel::test::Differences(otherOffPage, offPage); !d.empty())
                    failure = Failure{stepIndex_, "records", "off the page, against the copy:\n" + d};
            if (failure.failed())
                KeepPictures(shown, otherView->Surface().image());
            // The state the next step starts from, read from the copy on all its pages without
            // turning a page in the window.
            records_ = zendrel::test::AllPageRecords(*other);
            // The view goes while its document still stands.
            otherView.reset();
        }
        QFile::remove(copy);
        return failure;
    }

    // The second view at the page, zoom and scroll of the window's.
    void ShowAsTheWindowDoes(CLabelsDoc& other, CLabelsView& otherView) {
        other.GoToPage(doc_->GetCurrentPage());
        const ZoomState& zoom = Page()->Zoom();
        // The numbered modes are set as the zoom menu sets them. Any other state is carried over
        // by its fraction.
        if (zoom.mode >= 0 && zoom.mode <= 5)
            other.SetViewSize(zoom.mode, false);
        else
            other.CurrPage()->SetZoom(zoom.numerator, zoom.denominator, zoom.mode, true);
        // The zoom alters how far the view can scroll, so the extent is worked out before the
        // position is set.
        other.UpdateScrollExtent();
        otherView.ScrollTo(view_->ScrollPosition().x, view_->ScrollPosition().y);
    }

    // The window keeps a frame that went off the pages where it lay in the
    // stack until the spread is left; opened, the copy puts the frames beside
    // the pages beneath the pages' own, as every spread entered does. Each is
    // put back over the frame the window has below it, the frames on the
    // pages left in the order the copy read them.
    void StackAsTheWindowDoes(CLabelsDoc& other) const {
        CCurrPage* page = other.CurrPage();
        // Goes from the bottom up, so the frame below is already in its place when the next one is
        // put over it. Say the window has A, X, B with X beside the page and the copy has X, A, B:
        // X is taken out, A is found at index 0, and X goes in at 1.
        for (int32_t i = 0; i < Page()->FrameCount(); ++i) {
            CFrame* frame = page->FindFrameById(Page()->FrameAt(i)->ident.frameId);
            if (!frame || frame->ident.placement != kPlacementPasteboard)
                continue;
            // Taken out before the index of the one below is looked up, as its going can shift
            // that index.
            page->RemoveFrame(frame);
            const int32_t below = i == 0 ? -1 : page->IndexOfFrameId(Page()->FrameAt(i - 1)->ident.frameId);
            page->InsertFrameAt(frame, below + 1);
        }
    }

    // Where the selection's marks lie in the window: its frames' and groups'
    // edges drawn as selected, and their handles, each on white (a group's
    // dashed outline is drawn in exclusive-or over its edge). The copy opens
    // with nothing selected; these pixels are left out of the comparison, so
    // that neither view's selection is touched and a mark left behind
    // anywhere else still shows.
    QImage SelectionMarks() const {
        CSelectTool* pointer = Pointer();
        std::vector<CFrame*> marked;
        for (int32_t i = 0; i < pointer->SelectionCount(); ++i)
            marked.push_back(pointer->SelectedAt(i));
        // A group is drawn with marks of its own, besides those of the frames in it.
        for (int32_t i = 0; i < pointer->GroupCount(); ++i)
            marked.push_back(pointer->GroupAt(i));
        QImage all(view_->size(), QImage::Format_RGB32);
        // White stands for no mark. With nothing selected the picture stays white and nothing is
        // left out of the comparison.
        all.fill(Qt::white);
        if (marked.empty())
            return all;
        // Two passes on two surfaces, so that a handle drawn over an edge cannot wipe out the
        // edge's pixels from the mask.
        for (const bool handles : {false, true}) {
            host::WindowSurface marks;
            marks.resize(view_->width(), view_->height());
            host::DrawContext& dc = marks.drawContext();
            // The same origins as in the window, so that the marks fall on the same pixels and
            // dotted patterns start at the same place.
            dc.setViewportOrigin(view_->Surface().drawContext().viewportOrigin());
            dc.setBrushOrigin(view_->Surface().drawContext().brushOrigin());
            for (CFrame* frame : marked)
                if (handles)
                    frame->DrawHandles(dc, false);
                else
                    frame->DrawEdge(dc, true, false, false);
            const QImage& drawn = marks.image();
            const int width = std::min(all.width(), drawn.width());
            const int height = std::min(all.height(), drawn.height());
            for (int y = 0; y < height; ++y) {
                const auto* from = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
                auto* to = reinterpret_cast<QRgb*>(all.scanLine(y));
                // The top byte is not colour and is ignored. Whatever is not white was drawn by a
                // mark and turns black in the mask.
                for (int x = 0; x < width; ++x)
                    if ((from[x] & 0xFFFFFF) != 0xFFFFFF)
                        to[x] = 0;
            }
        }
        return all;
    }

    // The box of the pixels where the views differ, those under a mark
    // left out.
    static std::string DiffOutside(const QImage& a, const QImage& b, const QImage& marks) {
        // Counted as a difference: any text but "same" makes the check fail.
        if (a.size() != b.size() || a.format() != b.format())
            return "a picture of another size";
        const int width = a.width(), height = a.height();
        int left = width, top = height, right = -1, bottom = -1, n = 0;
        const size_t row = size_t(width) * sizeof(QRgb);
        // A mask of another size is not used, and then every pixel counts.
        const bool masked = marks.size() == a.size();
        for (int y = 0; y < height; ++y) {
            const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            // Most rows are alike and are passed over whole. Only a row that differs is looked at
            // pixel by pixel.
            if (std::memcmp(p, q, row) == 0)
                continue;
            const QRgb* m = masked ? reinterpret_cast<const QRgb*>(marks.constScanLine(y)) : nullptr;
            for (int x = 0; x < width; ++x) {
                if (p[x] == q[x] || (m && (m[x] & 0xFFFFFF) != 0xFFFFFF))
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                ++n;
            }
        }
        // Two pixels that differ at 3,5 and 7,9 give "2 px in (3,5)-(7,9)". Differences that all
        // lie under marks leave the count at 0 and are the same.
        return n == 0 ? std::string("same")
                      : std::to_string(n) + " px in (" + std::to_string(left) + "," + std::to_string(top) +
                            ")-(" + std::to_string(right) + "," + std::to_string(bottom) + ")";
    }

    // What failed to show the same, for a look: ZENDREL_EDIT_PICTURES names
    // a folder for both views' pictures and, side by side and enlarged, the
    // part where they differ with the differing pixels marked.
    void KeepPictures(const QImage& shown, const QImage& copy) {
        const QString folder = qEnvironmentVariable("ZENDREL_EDIT_PICTURES");
        if (folder.isEmpty())
            return;
        // The names are fixed, so each failing run writes over the pictures of the last. After
        // RunSeed they show the shortened sequence.
        shown.save(folder + "/view.png");
        copy.save(folder + "/copy.png");
        SelectionMarks().save(folder + "/marks.png");
        QRect differ;
        // Compares the raw pictures, so pixels under a mark are included here although the check
        // left them out; marks.png tells them apart.
        for (int y = 0; y < std::min(shown.height(), copy.height()); ++y)
            for (int x = 0; x < std::min(shown.width(), copy.width()); ++x)
                if (shown.pixel(x, y) != copy.pixel(x, y))
                    differ |= QRect(x, y, 1, 1);
        if (differ.isEmpty())
            return;
        // A border of 12 pixels shows what lies around the difference, cut off at the view's edge.
        const QRect part = differ.adjusted(-12, -12, 12, 12).intersected(shown.rect());
        QImage marks(part.size(), QImage::Format_RGB32);
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                marks.setPixel(
                    x, y,
                    shown.pixel(part.x() + x, part.y() + y) == copy.pixel(part.x() + x, part.y() + y)
                        ? qRgb(255, 255, 255)
                        : qRgb(255, 0, 0));
        // Three pictures with gaps of 4 between them: for a part 30 wide the strip is 98, and they
        // start at 0, 34 and 68.
        QImage strip(part.width() * 3 + 8, part.height(), QImage::Format_RGB32);
        strip.fill(qRgb(128, 128, 128));
        QPainter painter(&strip);
        painter.drawImage(0, 0, shown.copy(part));
        painter.drawImage(part.width() + 4, 0, copy.copy(part));
        painter.drawImage(2 * part.width() + 8, 0, marks);
        painter.end();
        strip.scaled(strip.size() * 3).save(folder + "/differ.png");
    }

    // Pasted and duplicated frames are the frames copied, all moved alike;
    // Undo and Redo bring back the document of before or after the step the
    // menu named.
    Failure CheckStep(const Step& s) {
        switch (s.what) {
        case Do::kPaste:
            // Nothing to check when Paste was off or the run has copied nothing yet.
            if (undoItemBefore_.empty() || pasted_.empty())
                return {};
            return CheckCopies("paste", pasted_, false);
        case Do::kDuplicate:
            return duplicated_.empty() ? Failure{} : CheckCopies("duplicate", duplicated_, true);
        case Do::kUndo:
        case Do::kRedo: return CheckUndone(s);
        case Do::kSave: return CheckSaved();
        case Do::kPrint:
            return printed_ ? Failure{}
                            : Failure{stepIndex_, "print", "Sheet of Active Labels wrote no PDF\n"};
        default: return {};
        }
    }

    // The frames that are new since the step, by id.
    std::vector<FrameRecord> NewFrames() const {
        // Frames beside the pages count as old too; otherwise one that a step moved onto a page
        // would pass for a new one.
        std::set<uint16_t> old;
        for (const PageRecords& p : before_.pages)
            for (const FrameRecord& r : p.frames)
                old.insert(r.id);
        for (const FrameRecord& r : before_.pasteboard)
            old.insert(r.id);
        std::vector<FrameRecord> added;
        // The copies' new group frames are not among the frames copied.
        auto take = [&](const std::vector<FrameRecord>& frames) {
            for (const FrameRecord& r : frames)
                if (!old.count(r.id) && r.kind != kFrameGroup)
                    added.push_back(r);
        };
        for (const PageRecords& p : records_.pages)
            take(p.frames);
        take(records_.pasteboard);
        // CheckCopies pairs these with the sources by position. That rests on the copies getting
        // rising ids in the order of the selection; sorting also puts those beside the pages back
        // among the others.
        std::sort(added.begin(), added.end(),
                  [](const FrameRecord& a, const FrameRecord& b) { return a.id < b.id; });
        return added;
    }

    Failure CheckCopies(const char* what, const std::vector<FrameRecord>& sources, bool duplicated) {
        const std::vector<FrameRecord> added = NewFrames();
        std::string out;
        // A wrong number is reported, and the pairs there are get compared all the same. With no
        // new frame the loop below does not run, so its use of the first one holds.
        if (added.size() != sources.size())
            out += std::to_string(sources.size()) + " frames expected, " + std::to_string(added.size()) +
                   " made\n";
        std::map<int32_t, int32_t> groupOf;
        for (size_t i = 0; i < std::min(added.size(), sources.size()); ++i) {
            const FrameRecord& from = sources[i];
            const FrameRecord& made = added[i];
            const int32_t dx = made.x - from.x, dy = made.y - from.y;
            // The first pair sets the move and all the others must match it, since where a paste
            // goes depends on the pointer. For duplicates the move is known beforehand and is
            // checked as well.
            const int32_t firstDx = added[0].x - sources[0].x, firstDy = added[0].y - sources[0].y;
            bool same = made.kind == from.kind && made.width == from.width && made.height == from.height &&
                        made.angle == from.angle && made.content == from.content && dx == firstDx &&
                        dy == firstDy && made.groups.size() == from.groups.size();
            if (duplicated && (dx != duplicateMove_.x || dy != duplicateMove_.y))
                same = false;
            for (size_t g = 0; same && g < from.groups.size(); ++g) {
                // Each group of the sources must become one new group. If two frames of group 7
                // were copied and the first copy is in group 12, the second must be in 12 too, and
                // neither may still be in 7.
                auto [at, fresh] = groupOf.emplace(from.groups[g], made.groups[g]);
                same = at->second == made.groups[g] && made.groups[g] != from.groups[g];
            }
            if (!same)
                out += "copy of " + Describe(from) + "\n  is " + Describe(made) + "\n";
        }
        if (out.empty())
            return {};
        return Failure{stepIndex_, what, out};
    }

    // Where each frame is (a page's id, or kOffPages) and its record.
    static constexpr int32_t kOffPages = -2;
    using Placed = std::map<uint16_t, std::pair<int32_t, FrameRecord>>;
    static Placed PlacedFrames(const DocumentRecords& d) {
        // Keyed by id, so a frame can be followed from one page to another or off the pages.
        Placed placed;
        for (const PageRecords& p : d.pages)
            for (const FrameRecord& r : p.frames)
                placed[r.id] = {p.pageId, r};
        for (const FrameRecord& r : d.pasteboard)
            placed[r.id] = {kOffPages, r};
        return placed;
    }

    // The frames as the step the undo names left them, the other changes
    // since kept: each frame it changed gets back what it changed (its
    // place, size, angle, groups, what it shows, the page it lies on), a
    // frame it deleted comes back and one it made goes.
    static Placed Reverted(const Placed& now, const Placed& from, const Placed& to) {
        // Compares the step's two ends and applies only what differs between them to the present
        // frames. If the step took x from 10 to 30, undoing sets x to 10 and leaves the frame's
        // other values as they are now. A frame in neither end, pasted since, stays as it is.
        Placed out;
        for (const auto& [id, at] : now) {
            auto fa = from.find(id), fb = to.find(id);
            // Made by the step, going by the direction: in the state being left but not in the one
            // being restored. Passing over it here also means that a frame found in `from` is in
            // `to` below.
            if (fa != from.end() && fb == to.end())
                continue;
            auto [where, r] = at;
            if (fa != from.end()) {
                const FrameRecord& x = fa->second.second;
                const FrameRecord& y = fb->second.second;
                if (x.x != y.x)
                    r.x = y.x;
                if (x.y != y.y)
                    r.y = y.y;
                if (x.width != y.width)
                    r.width = y.width;
                if (x.height != y.height)
                    r.height = y.height;
                if (x.angle != y.angle)
                    r.angle = y.angle;
                if (x.groups != y.groups)
                    r.groups = y.groups;
                if (x.content != y.content)
                    r.content = y.content;
                if (fa->second.first != fb->second.first)
                    where = fb->second.first;
            }
            out[id] = {where, r};
        }
        // Frames the step took away come back whole, with the page they lay on.
        for (const auto& [id, at] : to)
            if (!from.count(id))
                out[id] = at;
        return out;
    }

    // The frames of the page, bottom first, that both lists hold.
    static std::vector<uint16_t> CommonOrder(const DocumentRecords& d, int32_t pageId, const Placed& both) {
        // Reduced to the frames of `both`, so that two states with different frames can still be
        // compared in their order. An unknown page gives an empty list.
        std::vector<uint16_t> ids;
        for (const PageRecords& p : d.pages)
            if (p.pageId == pageId)
                for (const FrameRecord& r : p.frames)
                    if (both.count(r.id))
                        ids.push_back(r.id);
        return ids;
    }

    Failure CheckUndone(const Step& s) {
        const std::string wanted = s.what == Do::kUndo ? "Undo " : "Redo ";
        // Nothing was undone if the menu offered the other direction or no step is held; a wrong
        // menu text is CheckUndoItem's to report.
        if (undoItemBefore_.rfind(wanted, 0) != 0 || !held_.held)
            return {};
        // held_ still has the direction from before the command, as CheckUndoItem turns it over
        // only after this check.
        const bool undoing = !held_.redo;
        const DocumentRecords& toward = undoing ? held_.before : held_.after;
        const DocumentRecords& away = undoing ? held_.after : held_.before;
        // Starts from the document just before the command, not from the step's far end, so that
        // changes made in between, such as a paste or a new page, are expected to last.
        const Placed expected = Reverted(PlacedFrames(before_), PlacedFrames(away), PlacedFrames(toward));
        const Placed actual = PlacedFrames(records_);
        std::string d;
        for (const auto& [id, at] : expected) {
            auto it = actual.find(id);
            if (it == actual.end())
                d += "missing on page " + std::to_string(at.first) + ": " + Describe(at.second) + "\n";
            else if (!(it->second == at))
                d += "expected on page " + std::to_string(at.first) + ": " + Describe(at.second) +
                     "\n  but on page " + std::to_string(it->second.first) + ": " +
                     Describe(it->second.second) + "\n";
        }
        for (const auto& [id, at] : actual)
            if (!expected.count(id))
                d += "not expected on page " + std::to_string(at.first) + ": " + Describe(at.second) + "\n";
        // Undo puts nothing in another place in the stacking order than the
        // step found it, but for a frame it brings back, which goes back at
        // the index it had, and a frame it moves between the pages and
        // their side: a print or another page in between puts frames beside
        // the pages below the pages' own, so the index each had may now lie
        // elsewhere among them.
        Placed common;
        const Placed wasThere = PlacedFrames(before_);
        const Placed off = PlacedFrames(away);
        for (const auto& [id, at] : PlacedFrames(toward)) {
            const auto other = off.find(id);
            const bool crossed =
                other != off.end() && (other->second.first == kOffPages) != (at.first == kOffPages);
            // Kept are the frames present now, just before the command and in the restored state,
            // and on the same side of the page's edge at both ends of the step.
            if (actual.count(id) && wasThere.count(id) && !crossed)
                common[id] = at;
        }
        for (const PageRecords& p : records_.pages)
            if (d.empty() && CommonOrder(records_, p.pageId, common) != CommonOrder(toward, p.pageId, common))
                d += "the stacking order of page " + std::to_string(p.pageId) +
                     " is not the one of the step\n";
        if (!d.empty())
            return Failure{stepIndex_, "undo",
                           "\"" + undoItemBefore_ + "\" of step " + std::to_string(held_.step) +
                               " left the document not as " + (undoing ? "before" : "after") +
                               " that step:\n" + d};
        return {};
    }

    // The file Save wrote reads back as the copy made before it.
    Failure CheckSaved() {
        if (doc_->IsModified())
            return Failure{stepIndex_, "save", "the document is still modified after the save\n"};
        // The window holds its file locked; what it wrote is read from a copy.
        const QString read = folder_ + "/saved.lbl";
        // QFile::copy does not write over a file, so one left from before must go first.
        QFile::remove(read);
        QFile::copy(doc_->GetPathName(), read);
        auto saved = std::make_unique<CLabelsDoc>();
        saved->autoDelete = false;
        if (!saved->OnOpenDocument(read))
            return Failure{stepIndex_, "save", "the saved file does not open\n"};
        auto savedView = std::make_unique<CLabelsView>();
        // Given a view of the window's size and laid out like the copy in CheckAgainstCopy, so
        // that its records are made under the same conditions as those in before_.
        savedView->AttachDocument(saved.get());
        savedView->resize(view_->size());
        savedView->OnInitialUpdate();
        const DocumentRecords records = zendrel::test::AllPageRecords(*saved);
        savedView.reset();
        saved.reset();
        QFile::remove(read);
        // before_ was read from the copy written at the last check, and nothing has touched the
        // label between that and the save.
        if (std::string d = zendrel::test::Differences(before_, records); !d.empty())
            return Failure{stepIndex_, "save", "the saved file against the copy before the save:\n" + d};
        return {};
    }

    // What the Edit menu offers after the step: the step's own undo when it
    // took one, none after one that drops it, else what it offered before.
    Failure CheckUndoItem(const Step& s) {
        // Keeps held_ in step with what the program should offer, then compares the two. Kinds
        // that take or drop a step according to what they did read the flags set in Apply.
        const bool changed = !(records_ == before_);
        const int32_t page = Page()->PageIdAt(0);
        auto take = [&](const char* name) {
            // The new step replaces the one held, as there is only one. It belongs to the page
            // shown before the step, the one its frames were on.
            held_ = HeldUndo{true, name, false, stepIndex_, pageBefore_, before_, records_};
        };
        switch (s.what) {
        case Do::kDrag:
            // As with a handle: a pointer moved less than the frame can
            // follow at this zoom still takes the step.
            if (changed || (pointerMoved_ && UndoItem() == "Undo Move Frame"))
                take("Move Frame");
            break;
        case Do::kArrow:
            // Each press is a step of its own: two presses leave the second one to undo.
            if (arrowMoved_)
                take("Move Frame");
            break;
        case Do::kResize:
            // A handle dragged along its own side, or snapped back, moves
            // the pointer and changes nothing: the tracker still counts the
            // move, and its step is taken all the same.
            if (changed || (pointerMoved_ && UndoItem() == "Undo Resize Frame"))
                take("Resize Frame");
            break;
        case Do::kTurn:
            if (dialogAnswered_)
                take("Change Frame");
            break;
        case Do::kDelete:
        case Do::kCut:
            // Several frames are deleted for good, as the confirmation says.
            if (deleted_ == 1)
                take("Delete Frame");
            else if (deleted_ > 1)
                held_ = HeldUndo{};
            break;
        case Do::kUndo:
        case Do::kRedo:
            // The step stays held and merely changes direction, so "Undo Move Frame" becomes "Redo
            // Move Frame" with the same two states.
            if (held_.held && undoItemBefore_.rfind(s.what == Do::kUndo ? "Undo " : "Redo ", 0) == 0)
                held_.redo = !held_.redo;
            break;
        case Do::kDuplicate:
        case Do::kGroup:
        case Do::kUngroup:
        case Do::kFront:
        case Do::kBack:
            // The order, group and duplicate commands drop the step, changed
            // or not.
            if (performed_)
                held_ = HeldUndo{};
            break;
        case Do::kType:
            // Another tool made current drops the step.
            if (textToolUsed_)
                held_ = HeldUndo{};
            break;
        case Do::kGoToPage:
            // Turning the page drops the step; on a label with one page nothing was turned and it
            // stays.
            if (page != pageBefore_)
                held_ = HeldUndo{};
            break;
        case Do::kDeletePage:
            // The deleted pages' frames go for good and the page shown
            // afterwards may be another, so the step goes with them.
            if (!(records_ == before_))
                held_ = HeldUndo{};
            break;
        // Clicks, copies, pastes, inserted pages, zooms, prints and saves leave the step on offer
        // as it was.
        default: break;
        }
        // An undo step acts on the frames of the page it was taken on, which
        // must be the one shown while it is offered.
        if (held_.held && held_.pageId != page)
            return Failure{stepIndex_, "undo item",
                           "the Edit menu reads \"" + UndoItem() + "\" for step " +
                               std::to_string(held_.step) + " of page " + std::to_string(held_.pageId) +
                               " while page " + std::to_string(page) + " is shown\n"};
        if (const std::string item = UndoItem(); item != held_.MenuText())
            return Failure{stepIndex_, "undo item",
                           "the Edit menu reads \"" + item + "\", \"" + held_.MenuText() + "\" expected\n"};
        return {};
    }

    std::unique_ptr<zendrel::test::NumberedDatabase> database_;
    // The host that stood before the run, set again by EndRun.
    DBHost* appDatabaseHost_ = nullptr;
    bool running_ = false;
    // This run's own folder, which holds the label, the copies and the PDFs and is removed with
    // all it contains when the run ends.
    QString folder_;
    CChildFrame* window_ = nullptr;
    CLabelsDoc* doc_ = nullptr;
    CLabelsView* view_ = nullptr;
    // How many of the recorded messages earlier checks have looked at.
    size_t boxesSeen_ = 0;
    // Titles of dialogs no step asked for, gathered since the last check.
    std::vector<std::string> unexpected_;
    std::vector<std::string> log_;
    int stepIndex_ = -1;
    // The document after the last check, and before the step being checked.
    DocumentRecords records_;
    DocumentRecords before_;
    // The menu's text before the step. It is saved because the step itself changes it, and the
    // checks must know which direction was on offer.
    std::string undoItemBefore_;
    int32_t pageBefore_ = -1;
    // The model the Edit menu is compared with. CheckUndoItem alone changes it during a run.
    HeldUndo held_;
    // The frames last cut or copied, as they were then; later changes to the originals do not
    // touch these records.
    std::vector<FrameRecord> clipboard_;
    std::vector<FrameRecord> pasted_;
    std::vector<FrameRecord> duplicated_;
    int deleted_ = 0;
    bool arrowMoved_ = false;
    bool pointerMoved_ = false;
    // How far the copies of a duplicate must lie from their sources.
    Point duplicateMove_{10, 10};
    bool dialogAnswered_ = false;
    bool textToolUsed_ = false;
    // Whether the order, group or duplicate command was sent. Those drop the undo step; a command
    // that was off does not.
    bool performed_ = false;
    bool printed_ = false;
};

// ---- the runs ----

constexpr int kStepsPerSequence = 25;
// The fixed set is seeds 1 to 100, the same in every run of the tests, so that a failure there
// comes of a change in the code.
constexpr uint32_t kFirstFixedSeed = 1;
constexpr int kFixedSequences = 100;

// A shortened sequence a run found, kept with the fault it shows. While the
// fault waits for its mend the case is skipped, naming the fault;
// ZENDREL_EDIT_WAITING=1 runs it all the same.
struct KeptCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // Kept for reference. The test runs the steps below and does not draw anything from the seed.
    uint32_t seed;
    // Text here makes the test skip itself, with this text as the reason.
    const char* waitsFor;
    // Written out in full, so the case outlasts changes to kKinds that give its seed other steps.
    std::vector<Step> steps;
};

// Each number means something only against the start label, the window's size and the way the Do
// functions divide it; a change to any of these gives the cases other things to do. As an example,
// ZoomedBackTo100PercentAsOpenedThere has b ending in fd and then 94, remainders 5 and 4 by 8,
// which are 200% and then Actual Size.
const std::vector<KeptCase> kKept = {
    {"TextTypedAt200PercentIsLaidOutAsAfresh",
     36u,
     "",
     {{Do::kGroup, 0x166f8262, 0x9a03639e},
      {Do::kZoom, 0x5cfba1b7, 0xebe6b786},
      {Do::kDrag, 0x7d076b40, 0x4257bc5b},
      {Do::kType, 0xa1381ac6, 0xce2a54c6}}},
    // Faults known before these runs.
    {"TextIsLaidOutAgainWhenAFrameAboveItGoes",
     10154u,
     "",
     {{Do::kGoToPage, 0xbc56d9ce, 0x502b2942},
      {Do::kFront, 0xff0dadbd, 0x0fe48e76},
      {Do::kDelete, 0xb9861606, 0x87eee677},
      {Do::kClick, 0x78859000, 0xc9b30efa}}},
    {"ADuplicatedTurnedPictureShowsAllBelowIt", 60u, "", {{Do::kDuplicate, 0x0ec79f65, 0xfce8f6e8}}},
    {"ATurnedPictureDraggedAndDuplicatedShowsAllBelowIt",
     2u,
     "",
     {{Do::kDrag, 0x8775db25, 0xaedacaa7}, {Do::kDuplicate, 0x7e864e3a, 0x6845537c}}},
    {"APastedPictureFrameHasItsPicture",
     55u,
     "",
     {{Do::kCut, 0x7bde3f7d, 0x3f79fa1d}, {Do::kPaste, 0x4fc89570, 0x0a858a23}}},
    {"UndoIsNotOfferedForADeletedPage",
     3u,
     "",
     {{Do::kTurn, 0x91be6315, 0xe4982bfd}, {Do::kDeletePage, 0x0a66c6a9, 0x350dde8a}}},
    {"UndoIsNotOfferedForTheDeletedSecondPage",
     58u,
     "",
     {{Do::kGoToPage, 0x61745d2e, 0xee6f6de3},
      {Do::kDrag, 0xdd992634, 0x8c219948},
      {Do::kDeletePage, 0x77d53831, 0x5e0d15e6}}},
    // Faults these runs found.
    {"GroupEdgeGoesWithTheSelection",
     0u,
     "",
     {{Do::kClick, 0x0000006d, 0x00000001}, {Do::kClick, 0x00000000, 0x00000005}}},
    {"GroupEdgeGoesWithTheGroup", 32u, "", {{Do::kUngroup, 0x0f45a62b, 0x5f69ff85}}},
    {"ABoxBroughtToTheFrontIsLaidOutWithoutTheFramesNowBelow",
     10078u,
     "",
     {{Do::kType, 0xb4688151, 0x0112aca4},
      {Do::kFront, 0x9d956867, 0x376b7361},
      {Do::kClick, 0x22d25bda, 0x5f586999}}},
    {"ABoxBroughtToTheFrontThenGroupedKeepsItsLayout",
     59u,
     "",
     {{Do::kGoToPage, 0x332829f7, 0x9061052d},
      {Do::kType, 0x384657d9, 0xd7aaa1b0},
      {Do::kFront, 0x3be25732, 0x24e71a44},
      {Do::kGroup, 0xd6950a9d, 0x6f579a79}}},
    {"ATurnedTextBoxTypedIntoIsLaidOutAsOpened",
     0u,
     "",
     {{Do::kTurn, 0x00000001, 0x00000001}, {Do::kType, 0x00000000, 0x00000000}}},
    {"UndoOfAResizeLeavesTheOtherSelectedFramesAlone",
     0u,
     "",
     {{Do::kClick, 0x00000001, 0x00000001},
      {Do::kClick, 0x0000000d, 0x00000000},
      {Do::kResize, 0x0, 0x00000002},
      {Do::kUndo, 0x0, 0x1}}},
    {"FramesOffThePagesStayAfterDeletePage",
     63u,
     "",
     {{Do::kCut, 0x0c520952, 0x12590120},
      {Do::kPaste, 0xf1fa8878, 0xcd89369e},
      {Do::kDeletePage, 0xe3ee09bc, 0x0567d7d2}}},
    {"ALineWithAnArrowLeavesNothingWhenDeleted", 27u, "", {{Do::kDelete, 0x7b15ceb8, 0xd0888f48}}},
    {"ALineWithAnArrowLeavesNothingWhenMoved", 131u, "", {{Do::kDrag, 0xc7056cde, 0xf2b7484c}}},
    {"AMovedBarcodeLeavesNoEdgeBehind",
     90u,
     "",
     {{Do::kDuplicate, 0xd1ba8a9d, 0x285e1672},
      {Do::kArrow, 0xfc492543, 0x4f526aa7},
      {Do::kDrag, 0x68eb6a3a, 0x2fa2d325}}},
    {"UndoOfAMoveKeepsAGroupWithinAGroup",
     6u,
     "",
     {{Do::kGroup, 0x98555519, 0x1976fa01},
      {Do::kArrow, 0xa535fdc2, 0xb96d9b85},
      {Do::kUndo, 0xea08b59a, 0xd1e23a0f}}},
    {"RedoOfADeletionLeavesNoHandlesBehind",
     2887237084u,
     "",
     {{Do::kDelete, 0xf39696cf, 0x76d0f21b},
      {Do::kUndo, 0x796d7c66, 0x712a3f88},
      {Do::kClick, 0x65102926, 0x787e3f11},
      {Do::kRedo, 0x3c5e5771, 0x461c7312},
      {Do::kDuplicate, 0x2568c833, 0xf167f2ff}}},
    {"UndoOfAMoveKeepsTheBoundsOfAGroupTurnedBefore",
     7000336u,
     "",
     {{Do::kCut, 0x01af2dcb, 0xfc35cea2},
      {Do::kPaste, 0x36f31350, 0xa31ba229},
      {Do::kDeletePage, 0xcce610f8, 0x11da4cc9},
      {Do::kGroup, 0xf229efa2, 0x2f3a1450},
      {Do::kTurn, 0x430f1595, 0xb7f1742e},
      {Do::kDrag, 0x4842e27b, 0x475cfdcf},
      {Do::kUndo, 0xeb1ac005, 0xda14597f}}},
    {"ZoomedTo25PercentAsOpenedThere", 17u, "", {{Do::kZoom, 0x383137ac, 0x935ab607}}},
    {"ZoomedBackTo100PercentAsOpenedThere",
     21u,
     "",
     {{Do::kZoom, 0x2cb7e0e9, 0x11cf66fd}, {Do::kZoom, 0x7ef53d3b, 0x6cfc9a94}}},
    {"ATextBoxBroughtBackAfterAPrintCanBeTypedInto",
     320349u,
     "",
     {{Do::kDeletePage, 0xb7daf420, 0xb661d1fd},
      {Do::kClick, 0x55968595, 0xe4f69762},
      {Do::kDelete, 0x21d236ed, 0x5115f8a6},
      {Do::kPrint, 0x36206bdb, 0x519ae548},
      {Do::kUndo, 0xd983cdbd, 0x934afdfc},
      {Do::kType, 0x3526998f, 0x86488993}}},
    {"ALineDuplicatedBelowTheLabelLiesOverTheBarcodeTillThePageIsLeft",
     460033u,
     "",
     {{Do::kDrag, 0x6bd37d4c, 0x02c01904}, {Do::kDuplicate, 0x26b20176, 0x89268df2}}},
    {"ALineDuplicatedTwiceOffTheLabelStaysOnTopWhileOthersAreGrouped",
     300139u,
     "",
     {{Do::kDuplicate, 0x68e7a310, 0x4a160877},
      {Do::kDuplicate, 0xeb6def51, 0x969a70ea},
      {Do::kGroup, 0x149b5804, 0xb8992db6}}},
    {"ALineStretchedByItsHandleThenDuplicatedOffTheLabelStaysOnTop",
     520006u,
     "",
     {{Do::kDelete, 0x1a8ec370, 0x9471dd74},
      {Do::kResize, 0x54e292d2, 0x0be2aa04},
      {Do::kDuplicate, 0x5b6e7a24, 0xfd2aeb6a},
      {Do::kClick, 0xd71a9c02, 0x83f3da7f}}},
    {"FramesPastedBesideTheLabelStayOverTheTurnedGroup",
     340068u,
     "",
     {{Do::kArrow, 0x72ce4c84, 0x42a1aa4d},
      {Do::kCut, 0x67750ec8, 0xbf96be0b},
      {Do::kDrag, 0x8956c87e, 0x18a57ccf},
      {Do::kDelete, 0x9757150b, 0x9ec98de5},
      {Do::kGroup, 0x50b70527, 0x8ba81709},
      {Do::kTurn, 0x8b737667, 0x9783f1ff},
      {Do::kClick, 0x7f6984ef, 0x4ca67344},
      {Do::kCut, 0x8749842c, 0x20eca069},
      {Do::kPaste, 0x5d10f59e, 0xba16c733}}},
    {"ATextBoxDeletedAndBroughtBackAfterAPrintIsLaidOutAsOpened",
     340024u,
     "",
     {{Do::kCut, 0xedec4398, 0xe3f9e5f1},
      {Do::kClick, 0x047b5ae8, 0x7714287f},
      {Do::kDelete, 0xd7654079, 0x5c5a12ae},
      {Do::kPaste, 0x9e051ee1, 0x37cbffc8},
      {Do::kPrint, 0x8793a874, 0xd81294a9},
      {Do::kUndo, 0x6626ae4f, 0xa9d6e7c0}}},
    {"ATextBoxCutSavedAndBroughtBackIsLaidOutAsOpened",
     7000122u,
     "",
     {{Do::kDeletePage, 0xb1042ae2, 0x9459d101},
      {Do::kType, 0x31083249, 0x1f8f5c7c},
      {Do::kCut, 0x408408a7, 0x1bc1f2f3},
      {Do::kSave, 0xd7fe8049, 0x67d99919},
      {Do::kUndo, 0x2b0d560d, 0x81fc1cb2},
      {Do::kBack, 0x18745987, 0xed0f6baf}}},
    {"ATextBoxAndBarcodePastedBesideThePageAndDuplicatedKeepTheirPlaceInTheStack",
     300010u,
     "",
     {{Do::kDrag, 0x5021ea81, 0x0cbe127c},
      {Do::kClick, 0x4b505f72, 0x4efd9e64},
      {Do::kCopy, 0x2e69b042, 0x6d1f8d5b},
      {Do::kPaste, 0xb5c4cd0b, 0xe7461f45},
      {Do::kDuplicate, 0xf42b4b5d, 0xf473dd00}}},
    {"ATextBoxAndEllipsePastedHalfOffThePageKeepTheirPlaceInTheStack",
     300117u,
     "",
     {{Do::kDeletePage, 0x51863b02, 0x35d327bc},
      {Do::kGroup, 0xd546c712, 0xbc0db797},
      {Do::kUngroup, 0x72dd1dfd, 0x66d8a5e3},
      {Do::kCopy, 0xbc178187, 0xcca659b8},
      {Do::kPaste, 0xb126e566, 0x69f73505}}},
    {"AGroupPastedHalfOffThePageAndUngroupedKeepsItsPlaceInTheStack",
     300129u,
     "",
     {{Do::kGoToPage, 0x435d3f3a, 0x05db5688},
      {Do::kDelete, 0x26c98bc9, 0xbf963d5c},
      {Do::kGroup, 0xf7e8cdd7, 0x4ee7de20},
      {Do::kCut, 0xf05a820f, 0x37fbe80e},
      {Do::kPaste, 0x32083763, 0xf79c50b6},
      {Do::kUngroup, 0x78ebc380, 0x4352b8cc}}},
    {"ATextBoxPastedBesideThePageTurnedAndDuplicatedKeepsItsPlaceInTheStack",
     300136u,
     "",
     {{Do::kDuplicate, 0x39529bcf, 0x57f23d3c},
      {Do::kCut, 0xf373351a, 0x1134f033},
      {Do::kPaste, 0x155f44c2, 0x092a27d1},
      {Do::kPaste, 0x94907d5d, 0x2a8245f8},
      {Do::kTurn, 0xec114efc, 0x306b1a2d},
      {Do::kDuplicate, 0xeec093eb, 0xaa667a07}}},
    {"ATextBoxPastedBesideThePageUnderWhichTheTurnedOneRunsKeepsItsPlaceInTheStack",
     500011u,
     "",
     {{Do::kGoToPage, 0xb258f62a, 0x9c2b77f1},
      {Do::kCopy, 0x8d51fe2c, 0x8a360c8d},
      {Do::kTurn, 0xc5bedd23, 0xd937b9bd},
      {Do::kPaste, 0x4cd01b3d, 0x27e71888}}},
    {"AGroupPastedBesideThePageDuplicatedAndUngroupedKeepsItsPlaceInTheStack",
     500065u,
     "",
     {{Do::kDeletePage, 0x0907c9de, 0xa97860fe},
      {Do::kGroup, 0x009d2310, 0xd41bbbd8},
      {Do::kCopy, 0x1c44f5c6, 0x7122f8da},
      {Do::kPaste, 0x335199a8, 0xf04dae41},
      {Do::kClick, 0x50ec45cc, 0x66cd07d6},
      {Do::kDelete, 0xbebae87e, 0x29648aad},
      {Do::kDuplicate, 0x3b07a5c4, 0xead8984e},
      {Do::kUngroup, 0x11f2cd34, 0x4c1e2c8b}}},
    {"ATurnedTextBoxAndLinePastedHalfOffThePageKeepTheirPlaceInTheStack",
     440095u,
     "",
     {{Do::kType, 0xeabba5a2, 0xd3f8cfc7},
      {Do::kClick, 0x7315998f, 0x2fb23d90},
      {Do::kTurn, 0x06989632, 0x5a6641d4},
      {Do::kCopy, 0x50c0664d, 0x66b85755},
      {Do::kPaste, 0x5a01d01b, 0xd6f5fd8a}}},
    {"ATextBoxDuplicatedBesideThePageAndTurnedKeepsItsPlaceInTheStack",
     480047u,
     "",
     {{Do::kArrow, 0x50b516fd, 0x7cf64df5},
      {Do::kCut, 0x75a39c09, 0x9c94251a},
      {Do::kPaste, 0x677b3395, 0xd976e3eb},
      {Do::kDuplicate, 0x49310c9d, 0x4cb3ad44},
      {Do::kTurn, 0xc6b2ed0f, 0x10bedf85}}},
    {"TextBoxesDuplicatedBesideThePageAndSentBackKeepTheirPlaceInTheStack",
     7000445u,
     "",
     {{Do::kDeletePage, 0xc5f4d612, 0x43eaf962},
      {Do::kCut, 0x5edcbb7f, 0xfa47a1b9},
      {Do::kPaste, 0x4b18fe46, 0x9800d6f0},
      {Do::kDuplicate, 0xcf06c7c0, 0x22895486},
      {Do::kDuplicate, 0x683d6957, 0x25391a12},
      {Do::kBack, 0xdca2f94f, 0x886a0e0b}}},
    {"ACounterPastedAndTurnedBesideThePageKeepsItsPlaceInTheStack",
     7000363u,
     "",
     {{Do::kCut, 0x08f7fc9a, 0x0d8f878d},
      {Do::kPaste, 0x8b767310, 0x01ac78ae},
      {Do::kTurn, 0x04745be0, 0xcbc9e91d},
      {Do::kDrag, 0xc6b60202, 0x115726fb},
      {Do::kDelete, 0x662ebd3e, 0xd1c7937c},
      {Do::kDrag, 0xeadf461f, 0x38d200a0}}},
    {"FramesBesideThePageDuplicatedGroupedAndSentBackKeepTheirPlaceInTheStack",
     400135u,
     "",
     {{Do::kCopy, 0x629c3b34, 0x6c11fbee},
      {Do::kPaste, 0xda4ee227, 0x83bb6031},
      {Do::kClick, 0x63617ff8, 0x35b1aeb8},
      {Do::kDuplicate, 0xd4aaa9c7, 0xc9fd77f1},
      {Do::kGroup, 0x6320085d, 0x470a7709},
      {Do::kBack, 0x2c0d909e, 0xf110edf9}}},
    {"AFrameBesideThePageGroupedWithOneOnItKeepsItsPlaceInTheStack",
     440018u,
     "",
     {{Do::kCut, 0x705349ac, 0x250769ad},
      {Do::kGoToPage, 0xb59b8558, 0xbd790c17},
      {Do::kPaste, 0x8719f47c, 0x123bfa93},
      {Do::kDuplicate, 0x018f9b87, 0x45e1a039},
      {Do::kGroup, 0xc4e354b4, 0x926bad8d}}},
    {"EllipsesPastedBesideThePageAndGroupedKeepTheirPlaceInTheStack",
     360042u,
     "",
     {{Do::kGoToPage, 0x625136ab, 0x8d2c998d},
      {Do::kCopy, 0x6bb9eaf4, 0x4e0cb45a},
      {Do::kPaste, 0x1ef4c875, 0xfc146974},
      {Do::kArrow, 0x2a6114d7, 0x7f018fad},
      {Do::kPaste, 0x7bf0482a, 0xb55d4965},
      {Do::kGroup, 0x4eb6525f, 0x9acaef08}}},
    {"AGroupPastedAgainAt25PercentKeepsItsPlaceInTheStack",
     520023u,
     "",
     {{Do::kGroup, 0xf6934211, 0xbe1d2336},
      {Do::kCopy, 0x012232d0, 0x4cb3771e},
      {Do::kPaste, 0xc0a23708, 0x762ad29d},
      {Do::kZoom, 0x6256c0f0, 0x59948d4f},
      {Do::kPaste, 0xc221aef7, 0x4958892d}}},
    {"FramesPastedAt25PercentBesideThePageKeepTheirPlaceInTheStack",
     7000000u,
     "",
     {{Do::kDeletePage, 0x7aabdc37, 0xdcb04fb1},
      {Do::kType, 0x58fbc4d1, 0xf2b7d6fb},
      {Do::kTurn, 0xbe4de049, 0xc3f2c6d4},
      {Do::kClick, 0xb69086c7, 0x0b9d33a0},
      {Do::kCopy, 0x4bf223e4, 0xd7662371},
      {Do::kZoom, 0xcd29cb91, 0x49f23dbf},
      {Do::kPaste, 0x8d773a8f, 0x0248df6f}}},
    {"ALinePastedAndDuplicatedBesideThePageKeepsItsPlaceInTheStackOnceGrouped",
     400103u,
     "",
     {{Do::kCut, 0xa20e6e6c, 0x8f1b8665},
      {Do::kPaste, 0xbc60163c, 0xd59d71d8},
      {Do::kDuplicate, 0x94c37754, 0xad856e74},
      {Do::kGroup, 0x69d8b55b, 0x1bf63c2b}}},
    {"AGroupCopiedDraggedBesideThePageAndUngroupedKeepsItsPlaceInTheStack",
     480108u,
     "",
     {{Do::kDelete, 0x8db295ce, 0x28819a9d},
      {Do::kDrag, 0x9b893193, 0xa3f7cf58},
      {Do::kCopy, 0x839b5dcf, 0x3a5a6675},
      {Do::kPaste, 0xb7bc0280, 0xd9d19a84},
      {Do::kDrag, 0xee838802, 0xf0139863},
      {Do::kUngroup, 0xa762659e, 0xc5742bb7}}},
    {"APictureBesideThePageMovedWithAnArrowKeepsItsPlaceInTheStack",
     7000135u,
     "",
     {{Do::kCut, 0x1e03ae29, 0xfa42e266},
      {Do::kDelete, 0x76c2bc2c, 0xc27a6b56},
      {Do::kPaste, 0x01033ed8, 0x87babd1a},
      {Do::kGroup, 0x01a02977, 0x2fe09aab},
      {Do::kPaste, 0xb041c57e, 0xeab9fdb0},
      {Do::kArrow, 0xd596cb88, 0x3321ca01}}},
    {"FramesCutPastedAndGroupedOnAnotherPageKeepTheirPlaceInTheStack",
     7000162u,
     "",
     {{Do::kUngroup, 0xd57babf8, 0x4ada8b08},
      {Do::kCut, 0xe099c0bf, 0x2ea40c41},
      {Do::kPaste, 0x7fe7f1be, 0x5259e2ed},
      {Do::kGoToPage, 0xcf57cfa7, 0x0f45a779},
      {Do::kGroup, 0xe3a43ffb, 0xc7b8d858}}},
    {"AMemberReachingOffThePageUngroupedKeepsItsPlaceInTheStack",
     5000091u,
     "",
     {{Do::kTurn, 0x57dcbeaa, 0x95cdaae5},
      {Do::kGroup, 0xe6529230, 0x1609afe9},
      {Do::kClick, 0x0a894482, 0x8e7a1340},
      {Do::kZoom, 0x782a3869, 0xbeb465e5},
      {Do::kDrag, 0x1d5dd166, 0x28956bb2},
      {Do::kGoToPage, 0x159bb9dd, 0xef2f6a7d},
      {Do::kGoToPage, 0x065b0cee, 0x751d7357},
      {Do::kUngroup, 0x00b904b1, 0x4a5ded6a}}},
    {"AGroupWithinAPastedGroupBesideThePageKeepsItsBoundsOnAnotherPage",
     920350u,
     "",
     {{Do::kGroup, 0xff07677d, 0x5bec5c2c},
      {Do::kTurn, 0xde0c9d05, 0xd4f7cdcf},
      {Do::kCut, 0xad1e506f, 0x557f559a},
      {Do::kPaste, 0xc059c562, 0x5c39675c},
      {Do::kGoToPage, 0x8721e936, 0x4bdab114},
      {Do::kDrag, 0x15d888bf, 0xe4c53774},
      {Do::kUndo, 0x1c640169, 0x071ab4ff}}},
    {"UndoOfADeleteAfterAPrintPutsTheLineBackAtTheIndexItHad",
     3020531u,
     "",
     {{Do::kCopy, 0x14b750f6, 0xf0222ade},
      {Do::kDelete, 0x0fb7f59d, 0x3f411838},
      {Do::kPaste, 0xfed541dd, 0x92fab70e},
      {Do::kPrint, 0x0a24101d, 0xa628d984},
      {Do::kUndo, 0x83744aa1, 0x5c0815fb}}},
    {"RedoOfAMoveOntoThePageAfterAPrintPutsTheLineWhereItLies",
     3080202u,
     "",
     {{Do::kGroup, 0x46baff20, 0xb5c82f30},
      {Do::kCopy, 0xd458f282, 0x170eefb6},
      {Do::kDrag, 0xc064b128, 0xacaf05e8},
      {Do::kDuplicate, 0x046da7aa, 0xc0ebeb2e},
      {Do::kPaste, 0x565ac213, 0x4962f28e},
      {Do::kPaste, 0x48877917, 0x3f74e237},
      {Do::kCut, 0x8e40c29d, 0x5c3908cc},
      {Do::kDrag, 0x5724f1a8, 0x0fa89f6c},
      {Do::kUndo, 0x91c3d787, 0x27a1ad69},
      {Do::kPrint, 0x9d05d706, 0x23e43f14},
      {Do::kRedo, 0x243febe8, 0xd09200b6}}},
    {"ATurnedGroupPastedAndDraggedLeavesNothingAtTheViewsEdge",
     440069u,
     "",
     {{Do::kGoToPage, 0x87ac50c1, 0x7845e11d},
      {Do::kDrag, 0xd8a1cb8e, 0x63f05176},
      {Do::kGroup, 0x3590664d, 0xbda81a7d},
      {Do::kCut, 0x5a749e8c, 0x9fabc94d},
      {Do::kPaste, 0x4ddfaabb, 0xda5333f0},
      {Do::kTurn, 0x7dc7774e, 0x46380afb},
      {Do::kDrag, 0x10b0078a, 0x90604d5c}}},
    {"AGroupDuplicatedTwiceBelowTheLabelLiesOverItTillThePageIsLeft",
     620433u,
     "",
     {{Do::kDrag, 0xa2c62787, 0x0ba7ea6a},
      {Do::kDuplicate, 0x009f3a4a, 0x1aa0b873},
      {Do::kDuplicate, 0x4c197f20, 0xbbf6cf7c}}},
    {"AMemberOfADuplicatedGroupUngroupedBelowTheLabelStaysOverIt",
     680055u,
     "",
     {{Do::kDrag, 0xfc5b9fed, 0xf1485346},
      {Do::kDuplicate, 0xfcfc4552, 0x067ba427},
      {Do::kUngroup, 0xaf8c36b5, 0x46c342b8}}},
    {"ALineOfAGroupPastedTwiceThenUngroupedBelowTheLabelStaysOverIt",
     660076u,
     "",
     {{Do::kGroup, 0x75dc8b86, 0x80ea72f8},
      {Do::kCut, 0xcf635bb4, 0x02b5e7f4},
      {Do::kPaste, 0x065fb95e, 0x833da89c},
      {Do::kPaste, 0xc46368ca, 0x0f06b2f9},
      {Do::kUngroup, 0x28a34be2, 0x8d934e1d}}},
    {"ACounterDraggedWithAGroupAboveTheLabelStaysOverIt",
     700154u,
     "",
     {{Do::kDrag, 0x49ec710a, 0x1362fedf},
      {Do::kClick, 0xe733d87b, 0x94aef384},
      {Do::kClick, 0xdfc844a4, 0xf1993e44},
      {Do::kDrag, 0xc69a9cb4, 0x95dfc57d}}},
    {"ABarcodeOfAnUngroupedPairPastedBesideTheLabelStaysOverIt",
     660103u,
     "",
     {{Do::kDuplicate, 0x0b9e8430, 0x735ee10b},
      {Do::kGroup, 0xe3b21305, 0xc19c2a39},
      {Do::kUngroup, 0x4dc07ae4, 0x3fa3c680},
      {Do::kCopy, 0x4aa22652, 0xa9b3971c},
      {Do::kGoToPage, 0x04b0a4b6, 0x502b8341},
      {Do::kGoToPage, 0x1be74f49, 0xe288ea22},
      {Do::kPaste, 0x69268c34, 0xd1ce87d1}}},
    {"DottedEdgesStayWholeWhenTypingScrollsTheView",
     360054u,
     "",
     {{Do::kDrag, 0x355e2af0, 0x7246f3d2},
      {Do::kZoom, 0x4dc8b000, 0x7f4c39e5},
      {Do::kType, 0x9bc48f01, 0x20221a70}}},
    {"DottedEdgesStayWholeWhenAReturnTypedScrollsTheView",
     480030u,
     "",
     {{Do::kDrag, 0xa53bd59c, 0xbb49a49f},
      {Do::kUndo, 0x0de72233, 0x6b239fa1},
      {Do::kZoom, 0x3f545d89, 0x2421b57d},
      {Do::kType, 0x8ac14d8f, 0x84cfbe3d}}},
    {"DottedEdgesOfDuplicatedFramesStayWholeWhenTypingScrolls",
     420058u,
     "",
     {{Do::kGroup, 0x0e6b414f, 0xf8815a61},
      {Do::kCut, 0xab93c356, 0x7fe3d497},
      {Do::kDuplicate, 0x806fbf81, 0xa350eae2},
      {Do::kZoom, 0xed787436, 0xd086814e},
      {Do::kType, 0xb76a64d7, 0xd7b60a1a}}},
    {"APictureResizedThenTurnedBackToAWholeDegreeShowsAsOpened",
     640159u,
     "",
     {{Do::kResize, 0x73184bf9, 0xdd8542d6}, {Do::kTurn, 0x4807c5fe, 0x7847eaea}}},
    {"ADeletedTurnedRoundBoxLeavesNothingOfItsOutline",
     700405u,
     "",
     {{Do::kUngroup, 0x1fd2d460, 0x148e2c80},
      {Do::kArrow, 0x58de2a50, 0x3dee73ee},
      {Do::kTurn, 0x7e179ac2, 0xda166179},
      {Do::kResize, 0xffb98f7c, 0x5ae62120},
      {Do::kCopy, 0x84b5bba1, 0x27244dad},
      {Do::kPaste, 0xb799b651, 0x29f0fb41},
      {Do::kDrag, 0x903ad469, 0xdffbecfc},
      {Do::kClick, 0x619977dc, 0x9c943a0c},
      {Do::kCut, 0x1702da1a, 0x12c44f1b},
      {Do::kDelete, 0x3a657849, 0x1584269a}}},
    {"ADoubleClickOnATextBoxALineCrossesStartsTheTextTool",
     920351u,
     "",
     {{Do::kBack, 0x106bfefa, 0x23a2a644}, {Do::kType, 0x6802a09a, 0xc6880d78}}},
    {"ATextBoxPastedBesideThePageKeepsItsLinesWhenAPageIsDeleted",
     2100316u,
     "",
     {{Do::kCut, 0x1abcfabd, 0xe02684cc},
      {Do::kResize, 0xf547ab51, 0x67ec30af},
      {Do::kDelete, 0x5abd5780, 0xf48ff90d},
      {Do::kDuplicate, 0xa0502e4f, 0x922fdd52},
      {Do::kClick, 0x4faef55d, 0x39c456d0},
      {Do::kDelete, 0x5fd31bda, 0xfb945103},
      {Do::kDrag, 0xb14796fc, 0x925e2666},
      {Do::kClick, 0xb1c73b2c, 0x69a6d1b8},
      {Do::kCopy, 0x29e79c73, 0xe27094d3},
      {Do::kPaste, 0x99322eaf, 0xdae72fdb},
      {Do::kGoToPage, 0x175e29fd, 0x92e99ddd},
      {Do::kDeletePage, 0xc148baab, 0x01f7478c}}},
    {"AGroupedLineSentToTheBackLeavesNoPixelOnceDeselected",
     1240151u,
     "",
     {{Do::kGroup, 0x6b7eb866, 0x798f2a7f},
      {Do::kArrow, 0x0d0716a6, 0x1799a73f},
      {Do::kBack, 0xe92f0a28, 0x5bbd431e},
      {Do::kClick, 0x375a43ac, 0xef910cd7}}},
    {"ALineMovedAndMovedBackLeavesNoPixelOnceAnotherFrameIsClicked",
     920194u,
     "",
     {{Do::kDelete, 0x45669059, 0x8407f40d},
      {Do::kCut, 0xa3376d5e, 0x3cdb1afd},
      {Do::kArrow, 0x847b19ed, 0x664a1796},
      {Do::kFront, 0xe8cba322, 0xaa05ed5d},
      {Do::kDrag, 0xda8e9049, 0x4b27d443},
      {Do::kUndo, 0x4aaa772e, 0xb5881cd0},
      {Do::kClick, 0xf6ce9c5b, 0x23652681}}},
    {"ATurnedRoundBoxBesideTypedTextKeepsItsEdgeWhole",
     1260039u,
     "",
     {{Do::kDrag, 0x15a3a0d6, 0x056a97ac},
      {Do::kTurn, 0xa986ea07, 0x2ba571a1},
      {Do::kType, 0x8355655c, 0x93aa0b06}}},
    {"TextSentBehindABoxItMeetsWrapsTheSameAfterZoomingTo25Percent",
     3000139u,
     "",
     {{Do::kType, 0x273c80b1, 0x99a93cc2},
      {Do::kDrag, 0x6bacfa11, 0xfe2fdff1},
      {Do::kBack, 0x9836f7dd, 0xb9f95956},
      {Do::kZoom, 0x3936cc2e, 0x33258d0f}}},
    {"FramesPastedAt200PercentShowTheSameAfterZoomingTo25Percent",
     4020272u,
     "",
     {{Do::kCopy, 0x63ef4df9, 0x5c1bdb2e},
      {Do::kClick, 0x9bd9f8c2, 0xede324ec},
      {Do::kCut, 0xb44969e3, 0x1a2c8710},
      {Do::kClick, 0xe53e0065, 0xa7ae2012},
      {Do::kDelete, 0xdc75a895, 0x77ffa2dc},
      {Do::kBack, 0x7fd012e6, 0x3b2232bd},
      {Do::kZoom, 0x54ee23c2, 0xb561e726},
      {Do::kPaste, 0xbc093160, 0x2710d995},
      {Do::kZoom, 0xbbc0a428, 0x049a429f}}},
    {"ATextBoxPastedBesideThePageWrapsAroundThisSpreadOnceBack",
     2897571662u,
     "",
     {{Do::kClick, 0x78c9218b, 0x228716c3},
      {Do::kZoom, 0x0d918342, 0xeb33efa4},
      {Do::kType, 0xa4258e11, 0x259407e7},
      {Do::kCopy, 0xe12a2ea2, 0xb5a93412},
      {Do::kPaste, 0x84c78d1d, 0x260b9c16},
      {Do::kDrag, 0x8f7516ea, 0x24186ba7},
      {Do::kGoToPage, 0xf0b8b2d2, 0x80087812},
      {Do::kGoToPage, 0xb4153f1a, 0x9b03ae07}}},
};

// The parameter is an index into kKept, so each case is a test that can be run and fails by its
// own name.
class KeptSequenceTest : public EditSequenceTest, public testing::WithParamInterface<int> {};

TEST_P(KeptSequenceTest, ShowsWhatItsCopyShows) {
    const KeptCase& kept = kKept[GetParam()];
    // The variable's being set is enough, whatever it holds.
    if (*kept.waitsFor && !qEnvironmentVariableIsSet("ZENDREL_EDIT_WAITING"))
        GTEST_SKIP() << "waits for the mend of: " << kept.waitsFor;
    std::vector<std::string> log;
    // Run as kept and not shortened again, since it already has the fewest steps. The log tells
    // what each number came to, which is the quickest way to see whether a case still does what
    // its name says.
    const Failure failure = Run(kept.steps, &log);
    std::string steps;
    for (const std::string& line : log)
        steps += "  " + line + "\n";
    EXPECT_FALSE(failure.failed()) << "the " << failure.check << " check after step " << failure.step << ":\n"
                                   << failure.detail << steps;
}

// The range follows the table's size, so a new row needs nothing here.
INSTANTIATE_TEST_SUITE_P(Found, KeptSequenceTest, testing::Range(0, int(kKept.size())),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(kKept[info.param].name);
                         });

// Seeds of the fixed set that fail for a fault waiting for its mend: the
// check and the step they fail at. Each is run and must fail just so; once
// it passes or fails otherwise, the list is out of date and says so.
struct WaitingSeed {
    // Looked up by FixedSeedsShowWhatTheirCopiesShow, so a seed outside the fixed set has no
    // effect in the list.
    uint32_t seed;
    const char* check;
    // The step in the full sequence, not in a shortened one, as a listed seed is run once and as
    // it is.
    int step;
    const char* fault;
};

// None waits now.
const std::vector<WaitingSeed> kWaiting = {};

TEST_F(EditSequenceTest, FixedSeedsShowWhatTheirCopiesShow) {
    std::string failures;
    int waiting = 0;
    // The seeds all run and their reports are gathered, so one failing seed does not hide the
    // next.
    for (uint32_t seed = kFirstFixedSeed; seed < kFirstFixedSeed + kFixedSequences; ++seed) {
        const auto listed = std::find_if(kWaiting.begin(), kWaiting.end(),
                                         [seed](const WaitingSeed& w) { return w.seed == seed; });
        if (listed == kWaiting.end()) {
            failures += RunSeed(seed, kStepsPerSequence);
            continue;
        }
        ++waiting;
        const Failure failure = Run(StepsOfSeed(seed, kStepsPerSequence));
        // A listed seed that passes is a failure of the test too, so the list cannot go on
        // excusing a seed whose fault is gone.
        if (!failure.failed())
            failures += "seed " + std::to_string(seed) +
                        " passes now: it waited for the mend of: " + listed->fault + "\n";
        else if (failure.check != listed->check || failure.step != listed->step)
            failures += "seed " + std::to_string(seed) + " waits for the mend of: " + listed->fault +
                        ", but fails the " + failure.check + " check after step " +
                        std::to_string(failure.step) + ":\n" + failure.detail;
    }
    // Compared with the empty text so that a failure prints all the reports, each with its row for
    // the table.
    EXPECT_EQ(failures, "");
    std::printf("%d sequences of %d steps; %d wait for a mend\n", kFixedSequences, kStepsPerSequence,
                waiting);
}

// New seeds for as long as ZENDREL_EDIT_SECONDS says, from ZENDREL_EDIT_SEED
// or a seed of the clock; each failure is reported shortened.
TEST_F(EditSequenceTest, NewSeedsForAsLongAsGiven) {
    // Unset, or set to something that is no number, gives 0 and the test is skipped, so an
    // ordinary run of the tests has no part of open length.
    const int seconds = qEnvironmentVariableIntValue("ZENDREL_EDIT_SECONDS");
    if (seconds <= 0)
        GTEST_SKIP() << "ZENDREL_EDIT_SECONDS is not set";
    bool given = false;
    // Not given also when the text is no number that fits. The clock's milliseconds are then cut
    // to their low 32 bits, which are enough to differ from run to run.
    uint32_t seed = qEnvironmentVariable("ZENDREL_EDIT_SEED").toUInt(&given);
    if (!given)
        seed = uint32_t(QDateTime::currentMSecsSinceEpoch());
    QElapsedTimer clock;
    clock.start();
    int runs = 0, failed = 0;
    std::string failures;
    // The time is looked at between seeds only. A seed begun in time is finished along with its
    // shortening, so the run may last longer than asked.
    for (; clock.elapsed() < qint64(seconds) * 1000; ++seed, ++runs) {
        // A seed that stops the program is known by the last line.
        std::fprintf(stderr, "seed %u\n", seed);
        const std::string report = RunSeed(seed, kStepsPerSequence);
        if (!report.empty()) {
            ++failed;
            // Printed as soon as it is found and kept for the end as well, so a long run that is
            // broken off has still shown its failures.
            std::fprintf(stderr, "%s\n", report.c_str());
            failures += report;
        }
    }
    std::printf("%d sequences of %d steps, %d failed\n", runs, kStepsPerSequence, failed);
    EXPECT_EQ(failures, "");
}

}  // namespace edit_sequences
