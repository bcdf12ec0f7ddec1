#pragma once
// A label document shown in a 900 x 330 view with all its tools, driven
// by scripted mouse and keyboard input; boxes and beeps are recorded.
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/command_ids.h"
#include "editor/labels_view.h"
#include "editor/select_tool.h"
#include "host/input.h"
#include "host/ui_sink.h"
#include "support/label_doc_fixture.h"

#include <QImage>
#include <QPoint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <algorithm>

// Modifier keys held through a press.
struct Keys {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

class ToolSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = zendrel::test::MakeLabelDocument(pages);
        view = std::make_unique<CLabelsView>();
        view->AttachDocument(doc.get());
        view->resize(900, 330);
        view->OnInitialUpdate();
        view->show();
        doc->SelectTool(0, 1);
        Settle();
    }
    void TearDown() override { view.reset(); }

    void Settle() {
        doc->CurrPage()->ResetChangeState();
        doc->RefreshLabelView();
        view->UpdateNow();
    }
    QImage Image() const { return view->Surface().image().copy(); }
    CSelectTool* Pointer() const { return dynamic_cast<CSelectTool*>(doc->Tool(0)); }
    CDrawTool* Current() const { return doc->Tool(doc->currentTool); }
    Point Global(const Point& p) const {
        const QPoint g = view->mapToGlobal(QPoint(p.x, p.y));
        return Point{g.x(), g.y()};
    }
    CFrame* Place(int16_t kind, const Rect& box) {
        CFrame* frame = zendrel::test::PlaceFrame(*doc, kind, box);
        frame->Recalc(true);
        return frame;
    }

    // A press at the first point through the others to the release, with
    // the keys held; holdMs waits with the button down before moving.
    bool Drag(const Point& from, std::initializer_list<Point> path, Keys keys = {}, int holdMs = 0) {
        host::ScriptedInput script;
        script.setKey(host::vk::LButton, true);
        script.setKey(host::vk::Shift, keys.shift);
        script.setKey(host::vk::Control, keys.ctrl);
        script.setKey(host::vk::Menu, keys.alt);
        script.setPointer(Global(from));
        if (holdMs > 0)
            script.wait(holdMs);
        for (const Point& p : path)
            script.move(Global(p));
        script.release(host::vk::LButton);
        ToolMouseEvent press;
        press.x = from.x;
        press.y = from.y;
        press.shift = keys.shift;
        press.ctrl = keys.ctrl;
        press.alt = keys.alt;
        const bool handled = Current()->OnMouseDown(press);
        view->UpdateNow();
        return handled;
    }
    bool Click(const Point& at, Keys keys = {}) { return Drag(at, {}, keys); }
    void Key(int virtualKey, bool shift = false) {
        ToolKeyEvent event;
        event.key = virtualKey;
        event.navigationKey = virtualKey;
        event.shift = shift;
        doc->DispatchKey(event);
    }
    std::string UndoText() const {
        char text[255] = {};
        if (CDrawTool* holder = doc->UndoTool())
            holder->GetUndoText(text);
        else
            Current()->GetUndoText(text);
        return text;
    }
    void UndoCommand() { doc->OnCommand(cmd::Undo); }

    int16_t pages = 1;
    host::RecordingUiSink ui;
    std::unique_ptr<CLabelsDoc> doc;
    std::unique_ptr<CLabelsView> view;
};

// The box of the pixels where two images differ, for failure messages.
inline std::string DiffBox(const QImage& a, const QImage& b) {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, n = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
                ++n;
            }
    return n == 0 ? std::string("same")
                  : std::to_string(n) + " px in (" + std::to_string(left) + "," + std::to_string(top) +
                        ")-(" + std::to_string(right) + "," + std::to_string(bottom) + ")";
}
