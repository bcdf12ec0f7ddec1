#include "host/window_surface.h"

#include <QPainter>
#include <algorithm>

namespace host {

WindowSurface::WindowSurface() : image_(1, 1, QImage::Format_RGB32) {
    image_.fill(Qt::white);
    dc_ = std::make_unique<DrawContext>(image_);
}

WindowSurface::~WindowSurface() = default;

void WindowSurface::resize(int32_t width, int32_t height) {
    const QSize size(std::max(1, width), std::max(1, height));
    if (size == image_.size())
        return;
    QImage grown(size, QImage::Format_RGB32);
    grown.fill(Qt::white);
    {
        QPainter painter(&grown);
        painter.drawImage(QPoint(0, 0), image_);
    }
    image_ = grown;
    invalid_ = QRegion(0, 0, size.width(), size.height());
}

void WindowSurface::redrawInvalid(const std::function<void(DrawContext&, const Region&)>& redraw) {
    if (invalid_.isEmpty())
        return;
    const QRect whole(QPoint(0, 0), image_.size());
    const Region dirty = Region::fromPixels(invalid_.intersected(whole));
    invalid_ = QRegion();
    // The picture's edges already bound a redraw of all of it: without an
    // update region no drawing call narrows its clip by one.
    const bool all = dirty.pixels().rectCount() == 1 && dirty.pixels().boundingRect() == whole;
    dc_->setUpdateRegion(all ? nullptr : &dirty);
    redraw(*dc_, dirty);
    dc_->setUpdateRegion(nullptr);
}

QRegion WindowSurface::scroll(int32_t dx, int32_t dy) {
    QImage moved(image_.size(), image_.format());
    moved.fill(Qt::white);
    {
        QPainter painter(&moved);
        painter.drawImage(QPoint(dx, dy), image_);
    }
    image_ = moved;
    const QRegion whole(0, 0, image_.width(), image_.height());
    const QRegion uncovered = whole.subtracted(whole.translated(dx, dy));
    invalid_.translate(dx, dy);
    invalid_ = invalid_.intersected(whole).united(uncovered);
    return uncovered;
}

void WindowSurface::paint(QPainter& painter, const QRegion& area) const {
    for (const QRect& r : area)
        painter.drawImage(r, image_, r);
}

}  // namespace host
