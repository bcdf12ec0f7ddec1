#pragma once
// Keeps child windows anchored while their resizable parent changes size:
// each child's edges follow the flags it was added with, computed from the
// rectangles captured at the parent's reference size.
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace anchor {
// One choice per edge; the first listed wins when several are set.
enum : int32_t {
    LeftKeep = 1,
    LeftScale = 2,
    LeftFollowRight = 0x10,
    LeftFollowLeft = 4,
    LeftCentre = 8,
    TopKeep = 0x1000,
    TopScale = 0x2000,
    TopFollowBottom = 0x10000,
    TopFollowTop = 0x4000,
    TopCentre = 0x8000,
    RightWidth = 0x100,
    RightScaledWidth = 0x200,
    RightFollowParent = 0x400,
    BottomHeight = 0x100000,
    BottomScaledHeight = 0x200000,
    BottomFollowParent = 0x400000,
};
}  // namespace anchor

class CChildLayout {
public:
    struct Entry {
        QPointer<QWidget> child;
        int32_t flags = 0;
        QPointer<QWidget> relative;
        QRect captured;
    };

    // 0, or 1 when there is no parent.
    int32_t Attach(QWidget* parent);
    // 0, or 1 when the child is not a child of the parent.
    int32_t AddChild(QWidget* child, int32_t flags, QWidget* relative);
    int32_t FindChild(QWidget* child) const;
    // Takes the reference size (the given one, else the parent's) and every
    // child's rectangle; 1 when there is nothing to capture.
    int32_t Capture(const QRect* reference = nullptr);
    // Moves every child for the parent's present size, in the order they
    // were added; 1 when not captured or a relative window is not known.
    int32_t Relayout();

private:
    QPointer<QWidget> parent_;
    QRect reference_;
    bool ready_ = false;
    std::vector<Entry> entries_;
};
