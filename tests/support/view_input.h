#pragma once
// Mouse input on a label view as a user gives it, for tests.
#include "editor/labels_view.h"
#include "host/input.h"

#include <QPoint>
#include <QTest>
#include <initializer_list>

namespace zendrel::test {

// A press on the view at a logical point: the mouse event goes to the view,
// then the pointer moves along the path and the button comes up as the
// scripted input plays it. Shift, Ctrl and Alt are held through the drag
// when given.
inline void UserDragOnView(CLabelsView& view, const Point& from, std::initializer_list<Point> path,
                           Qt::KeyboardModifiers modifiers = {}) {
    auto device = [&view](const Point& logical) {
        Point p = logical;
        view.PointToDevice(&p);
        return QPoint(p.x, p.y);
    };
    auto global = [&](const Point& logical) {
        const QPoint g = view.mapToGlobal(device(logical));
        return Point{g.x(), g.y()};
    };
    host::ScriptedInput script;
    script.setKey(host::vk::LButton, true);
    script.setKey(host::vk::Shift, modifiers.testFlag(Qt::ShiftModifier));
    script.setKey(host::vk::Control, modifiers.testFlag(Qt::ControlModifier));
    script.setKey(host::vk::Menu, modifiers.testFlag(Qt::AltModifier));
    script.setPointer(global(from));
    for (const Point& p : path)
        script.move(global(p));
    script.release(host::vk::LButton);
    QTest::mousePress(&view, Qt::LeftButton, modifiers, device(from));
    QTest::mouseRelease(&view, Qt::LeftButton, modifiers, device(from));
}

}  // namespace zendrel::test
