/*
 * Starts the program for a test, opens a label window and turns test input into mouse, key and
 * menu events on it. OpenLabelWindow fills window, doc and view, which the placing and clicking
 * helpers dereference unchecked, so it has to run before them. Positions pass through OnPage,
 * which adds the page's corner, and then InView, which turns document points into view points for
 * ClickAt. Item refreshes an action's state before Choose or UndoItem reads it.
 */
#include "support/label_window_fixture.h"

#include "dialogs/modal_dialog.h"
#include "dialogs/toolbar_draw_tools.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/picture_frame.h"
#include "editor/command_ids.h"
#include "editor/labels_view.h"
#include "host/command_target.h"
#include "host/mdi_frame.h"
#include "platform/dib_drawing.h"
#include "support/label_doc_fixture.h"
#include "support/test_environment.h"
#include "support/view_input.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

void LabelWindowFixture::SetUp() {
    AppFixture::SetUp();
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
}

void LabelWindowFixture::TearDown() {
    SetModalScript(nullptr);
    // Either is still null when the test never opened that window.
    for (CLabelsDoc* d : {doc, reopened})
        if (d)
            d->SetModifiedFlag(false);
    AppFixture::TearDown();
}

void LabelWindowFixture::OpenLabelWindow() {
    window = NewLabelWindow();
    ASSERT_NE(window, nullptr);
    doc = window->LabelDocument();
    view = window->LabelView();
    ASSERT_TRUE(doc && view);
}

void LabelWindowFixture::SameSize(CChildFrame* frame) {
    QMdiSubWindow* sub = frame->SubWindow();
    // A maximised subwindow is sized by its area, so it goes back to normal before the geometry is
    // set.
    sub->showNormal();
    sub->setGeometry(0, 0, 640, 360);
    Flush();
}

Point LabelWindowFixture::OnPage(const Point& p) const {
    return Point{doc->viewBlock.pageLeft + p.x, doc->viewBlock.pageTop + p.y};
}

Point LabelWindowFixture::InView(const Point& onPage) const {
    Point p = OnPage(onPage);
    doc->DocToScreenPoint(&p);
    return p;
}

CFrame* LabelWindowFixture::Place(int16_t kind, const Rect& onPage) {
    const Point a = OnPage(Point{onPage.left, onPage.top});
    const Point b = OnPage(Point{onPage.right, onPage.bottom});
    CFrame* frame = zendrel::test::PlaceFrame(*doc, kind, Rect{a.x, a.y, b.x, b.y});
    frame->Recalc(true);
    return frame;
}

// The picture comes back through placed because ASSERT macros need a void function; on failure
// placed stays untouched.
void LabelWindowFixture::PlacePictureOf(const QImage& image, const Rect& onPage, CPictureFrame** placed) {
    auto* picture = dynamic_cast<CPictureFrame*>(Place(kFramePicture, onPage));
    ASSERT_NE(picture, nullptr);
    DibHandle dib = NewDibHandle();
    ASSERT_EQ(ImageToDibHandle(image, 24, dib), 0);
    ASSERT_EQ(picture->SetBitmap(dib, true), 0);
    *placed = picture;
}

CFrame* LabelWindowFixture::Frame(uint16_t id) const { return doc->CurrPage()->FindFrameById(id); }

// Bounds are view coordinates, as Click hands the centre straight to the view; the id must be on
// the shown page. Left 10 and right 25 give 17.
Point LabelWindowFixture::Centre(uint16_t id) const {
    const Rect& b = Frame(id)->Bounds();
    return Point{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
}

void LabelWindowFixture::Click(uint16_t id, Qt::KeyboardModifiers modifiers) {
    zendrel::test::UserDragOnView(*view, Centre(id), {}, modifiers);
}

void LabelWindowFixture::ClickAt(const Point& inView, Qt::KeyboardModifiers modifiers) {
    zendrel::test::UserDragOnView(*view, inView, {}, modifiers);
    Flush();
}

void LabelWindowFixture::Press(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    // Qt reports no focus widget without an active window, so activation and its events come
    // before the lookup.
    app->MainFrame()->activateWindow();
    view->setFocus();
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QString typed = text;
    // Ctrl+A becomes character 1 and Ctrl+Z character 26.
    if (typed.isEmpty() && (modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        typed = QChar(char16_t(key - Qt::Key_A + 1));
    QTest::sendKeyEvent(QTest::Press, focus, key, typed, modifiers);
    QTest::sendKeyEvent(QTest::Release, focus, key, typed, modifiers);
}

QAction* LabelWindowFixture::Item(int id) {
    QAction* item = CommandItem(id);
    // The palette counts when CommandItem found nothing, and the first match is kept.
    for (QAction* a : app->MainFrame()->ToolPalette()->actions())
        if (!item && host::CommandId(a) == id)
            item = a;
    if (item)
        host::UpdateAction(item);
    return item;
}

void LabelWindowFixture::Choose(int id) {
    QAction* item = Item(id);
    ASSERT_NE(item, nullptr) << id;
    // A disabled action ignores trigger(), so without this check the test would go on as if the
    // command had run.
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
    Flush();
}

std::string LabelWindowFixture::UndoItem() {
    QAction* item = Item(cmd::Undo);
    return item ? item->text().section('\t', 0, 0).toStdString() : std::string();
}

CChildFrame* LabelWindowFixture::OpenCopy(const QString& name) {
    const QString path = zendrel::test::MakeTempFolder() + "/" + name;
    EXPECT_TRUE(doc->OnSaveDocument(path));
    // The edited document keeps its file open.
    const QString copy = zendrel::test::MakeTempFolder() + "/copy.lbl";
    // Each MakeTempFolder call makes a new folder, so copy.lbl meets no existing file, which
    // QFile::copy would refuse to overwrite.
    EXPECT_TRUE(QFile::copy(path, copy));
    if (!app->OpenDocumentFile(copy))
        return nullptr;
    QMdiSubWindow* sub = app->MainFrame()->MdiArea()->activeSubWindow();
    auto* second = sub ? qobject_cast<CChildFrame*>(sub->widget()) : nullptr;
    if (!second || second == window)
        return nullptr;
    SameSize(second);
    reopened = second->LabelDocument();
    return second;
}
