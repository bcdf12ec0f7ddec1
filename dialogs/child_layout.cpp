/*
 * Repositions the children of a resizable parent from rectangles recorded at a reference size. The
 * calls go in order: Attach, AddChild for the children, Capture, then Relayout after a size
 * change. Relayout starts from the captured rectangles and not from its last result, so rounding
 * does not build up over many resizes. Entries are handled in the order added, so a window that
 * others follow has to be added before them.
 */
#include "dialogs/child_layout.h"

namespace {

// Windows rectangles: right and bottom lie one past the last pixel.
int32_t Right(const QRect& r) { return r.x() + r.width(); }
int32_t Bottom(const QRect& r) { return r.y() + r.height(); }

}  // namespace

// Attaching again drops the entries and the captured state, so children must be added and captured
// anew; a null parent changes nothing.
int32_t CChildLayout::Attach(QWidget* parent) {
    if (!parent)
        return 1;
    parent_ = parent;
    entries_.clear();
    ready_ = false;
    return 0;
}

int32_t CChildLayout::FindChild(QWidget* child) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].child == child)
            return int32_t(i);
    }
    return -1;
}

int32_t CChildLayout::AddChild(QWidget* child, int32_t flags, QWidget* relative) {
    if (!parent_ || !child || child->parentWidget() != parent_)
        return 1;
    Entry entry{child, flags, relative, QRect()};
    // Adding a child twice replaces its entry in place and keeps its turn in the order. The new
    // entry has an empty rectangle until Capture runs.
    if (int32_t i = FindChild(child); i >= 0)
        entries_[size_t(i)] = entry;
    else
        entries_.push_back(entry);
    return 0;
}

int32_t CChildLayout::Capture(const QRect* reference) {
    if (entries_.empty() || !parent_)
        return 1;
    reference_ = reference ? *reference : parent_->rect();
    for (Entry& e : entries_) {
        if (e.child)
            e.captured = e.child->geometry();
    }
    ready_ = true;
    return 0;
}

int32_t CChildLayout::Relayout() {
    if (!parent_ || !ready_)
        return 1;
    const QRect now = parent_->rect();
    // A zero reference size gives a scale of 1 instead of a division by zero.
    const double hs = reference_.width() ? double(now.width()) / reference_.width() : 1.0;
    const double vs = reference_.height() ? double(now.height()) / reference_.height() : 1.0;
    for (const Entry& e : entries_) {
        if (!e.child || e.child->parentWidget() != parent_)
            continue;
        const QRect c = e.captured;
        const int32_t f = e.flags;
        QRect relNow;
        QRect relCaptured;
        if (f & (anchor::LeftFollowRight | anchor::LeftFollowLeft | anchor::LeftCentre |
                 anchor::TopFollowBottom | anchor::TopFollowTop | anchor::TopCentre)) {
            // A null relative is refused as well, since it would match an entry whose child has
            // been destroyed. Children handled before this return stay moved.
            const int32_t r = FindChild(e.relative);
            if (!e.relative || r < 0)
                return 1;
            relNow = e.relative->geometry();
            relCaptured = entries_[size_t(r)].captured;
        }
        // The follow flags add the relative's shift: its right edge going from 100 to 130 moves a
        // child from 110 to 140.
        int32_t left = c.x();
        if (f & anchor::LeftKeep)
            left = c.x();
        else if (f & anchor::LeftScale)
            left = int32_t(c.x() * hs);
        else if (f & anchor::LeftFollowRight)
            left = c.x() + Right(relNow) - Right(relCaptured);
        else if (f & anchor::LeftFollowLeft)
            left = c.x() + relNow.x() - relCaptured.x();
        else if (f & anchor::LeftCentre)
            left = (relNow.x() + Right(relNow) - c.width()) / 2;
        int32_t top = c.y();
        if (f & anchor::TopKeep)
            top = c.y();
        else if (f & anchor::TopScale)
            top = int32_t(c.y() * vs);
        else if (f & anchor::TopFollowBottom)
            top = c.y() + Bottom(relNow) - Bottom(relCaptured);
        else if (f & anchor::TopFollowTop)
            top = c.y() + relNow.y() - relCaptured.y();
        else if (f & anchor::TopCentre)
            top = (relNow.y() + Bottom(relNow) - c.height()) / 2;
        // With no right flag the edge stays at its captured place, so a shifted left edge changes
        // the width.
        int32_t right = Right(c);
        if (f & anchor::RightWidth)
            right = left + c.width();
        else if (f & anchor::RightScaledWidth)
            right = left + int32_t(c.width() * hs);
        else if (f & anchor::RightFollowParent)
            right = Right(c) + Right(now) - Right(reference_);
        int32_t bottom = Bottom(c);
        if (f & anchor::BottomHeight)
            bottom = top + c.height();
        else if (f & anchor::BottomScaledHeight)
            bottom = top + int32_t(c.height() * vs);
        else if (f & anchor::BottomFollowParent)
            bottom = Bottom(c) + Bottom(now) - Bottom(reference_);
        e.child->setGeometry(left, top, right - left, bottom - top);
        e.child->update();
    }
    return 0;
}
