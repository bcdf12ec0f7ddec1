#pragma once
// Lets any drawing code paint into a fresh 24-bit DIB: Begin makes a
// bitmap for a rectangle of the caller's coordinates and a context that
// draws there, End hands the pixels over as a DIB handle.
#include "host/draw_context.h"
#include "platform/dib_handle.h"

#include <QImage>
#include <cstdint>
#include <memory>

class COffscreenDib {
public:
    // The reference context gives the text alignment and colours.
    explicit COffscreenDib(host::DrawContext& reference);
    virtual ~COffscreenDib();
    COffscreenDib(const COffscreenDib&) = delete;
    COffscreenDib& operator=(const COffscreenDib&) = delete;

    // A bitmap of the inclusive rectangle, filled with the colour, drawn on
    // in the caller's coordinates. With `shrink`, a bitmap of more than
    // 5,000,000 bytes of pixels is reduced to about that, and one that
    // cannot be made is halved until it can. `covered` receives the area
    // actually covered (left, top, left + width - 1, top + height - 1).
    // 0, or 1 when nothing could be made.
    int32_t Begin(int32_t left, int32_t top, int32_t right, int32_t bottom, ColorRef fill, Rect* covered,
                  bool shrink);
    // The size of the bitmap Begin makes for an inclusive rectangle of the
    // width and height when memory does not run short; empty when it makes
    // none.
    static QSize CoveredSize(int64_t width, int64_t height, bool shrink);
    // How many rows of the width a bitmap may have that the shrink leaves
    // as it is; at least 1.
    static int64_t RowsWithinBudget(int64_t width);
    // With a handle, its DIB is replaced by the rendered pixels; without,
    // they are dropped. Returns 0.
    int32_t End(DibHandle out);

    // The context drawing into the bitmap; null unless between Begin and End.
    host::DrawContext* dc() { return dc_.get(); }
    bool busy() const { return busy_; }

private:
    void release();

    host::DrawContext& reference_;
    QImage image_;
    std::unique_ptr<host::DrawContext> dc_;
    DibHandle result_ = nullptr;
    bool busy_ = false;
};
