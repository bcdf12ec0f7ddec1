#pragma once
// A label window of the running program, driven as a user drives it: frames
// placed at boxes of points from the page's corner, clicks through the view,
// keys where the keyboard focus is, items of the menus and the tool palette.
#include "host/types.h"
#include "support/app_fixture.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <string>

class CFrame;
class CPictureFrame;
class CChildFrame;
class CLabelsDoc;
class CLabelsView;

class LabelWindowFixture : public AppFixture {
protected:
    // The program started as for a new label.
    void SetUp() override;
    // Modified documents are let go without a prompt.
    void TearDown() override;

    // "New Label" in the started program: window, doc and view.
    void OpenLabelWindow();

public:
    using AppFixture::Flush;

    // Every label window the same size, so that their views compare whole.
    static void SameSize(CChildFrame* frame);

    // A point in points from the page's corner, in the document.
    Point OnPage(const Point& p) const;
    // The same point in the view.
    Point InView(const Point& onPage) const;
    // A frame at a box of points from the page's corner, laid out.
    CFrame* Place(int16_t kind, const Rect& onPage);
    // A picture frame placed so, showing the image.
    void PlacePictureOf(const QImage& image, const Rect& onPage, CPictureFrame** placed);
    // A frame of the shown spread by its id.
    CFrame* Frame(uint16_t id) const;
    Point Centre(uint16_t id) const;

    // A click on the frame's centre, the posted events left waiting.
    void Click(uint16_t id, Qt::KeyboardModifiers modifiers = {});
    // A click at a point of the view, and what it posted run.
    void ClickAt(const Point& inView, Qt::KeyboardModifiers modifiers = {});
    // The key, where the keyboard focus is in the label window; with Ctrl
    // and a letter it sends what the keyboard sends, unless given a text.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {});

    // The menu item or tool button as it shows.
    QAction* Item(int id);
    void Choose(int id);
    // Edit > Undo as the menu reads, without its key.
    std::string UndoItem();

    // The document saved under the name and a copy of it opened in a second
    // label window of the same size, which `reopened` holds; null when it
    // did not open.
    CChildFrame* OpenCopy(const QString& name);

    CChildFrame* window = nullptr;
    CLabelsDoc* doc = nullptr;
    CLabelsView* view = nullptr;
    CLabelsDoc* reopened = nullptr;
};
