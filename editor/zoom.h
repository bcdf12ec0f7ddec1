#pragma once
// The zoom arithmetic of the label editor: document points to the view's
// logical pixels and back at a ratio of two 16-bit numbers, the ratios of
// the View Size menu, the Fit in Window percentage and the zoom text of
// the page bar. The view, the rulers, the trackers, the frames and the
// print loop all convert through these, so they agree to the pixel.
#include "editor/command_ids.h"
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

// The codes of the View Size menu (commands cmd::ViewSizes in this order).
enum ViewSizeCode : int16_t {
    kViewSizeFit = 0,
    kViewSize25 = 1,
    kViewSize50 = 2,
    kViewSize75 = 3,
    kViewSize100 = 4,
    kViewSize200 = 5,
    kViewSizeOther = 6,
};

constexpr int kFirstViewSizeCommand = cmd::ViewSizes.first;
constexpr int kLastViewSizeCommand = cmd::ViewSizes.last;

// Fit in Window never goes below this many percent: every inverse
// conversion divides by the numerator, and the rulers by the percentage.
constexpr int32_t kSmallestZoomPercent = 1;

struct ZoomRatio {
    int16_t numerator = 1;
    int16_t denominator = 1;
    friend bool operator==(const ZoomRatio&, const ZoomRatio&) = default;
};

// value x numerator / denominator: the product wraps at 32 bits, the
// quotient truncates toward zero; a denominator of 0 counts as 1.
int32_t ZoomScale(int32_t value, int16_t numerator, int16_t denominator);
// The same in floating point, unrounded.
double ZoomScaleF(double value, int16_t numerator, int16_t denominator);
// numerator x 100 / denominator.
int32_t ZoomPercent(int16_t numerator, int16_t denominator);
// The ratio made smaller by a factor (0 to 1), rounded down so that nothing
// drawn at it comes out larger than the factor makes it; its terms stay
// small enough that ZoomScale of any 16-bit coordinate does not wrap.
ZoomRatio ReducedZoom(int16_t numerator, int16_t denominator, double factor);
// From `zoom`, the zoom at which a picture fills the off-screen bitmap made
// for it whole: smaller only when the bitmap would pass its size limit and
// be made smaller. `sizeAt` gives the picture's width and height in pixels
// at a zoom; it is asked of each zoom tried, last of the one returned.
ZoomRatio FitZoomToBitmap(ZoomRatio zoom,
                          const std::function<std::pair<int64_t, int64_t>(ZoomRatio)>& sizeAt);
// The zoom at which a picture of the document rectangle (right and bottom
// exclusive) fills the off-screen bitmap made for it whole: 1:1, or less
// when the bitmap would pass its size limit and is made smaller.
ZoomRatio WholeBitmapZoom(int32_t left, int32_t top, int32_t right, int32_t bottom);

// The fixed ratio of a View Size code 1-5; none for Fit, Other and codes
// outside the menu.
std::optional<ZoomRatio> FixedViewSizeRatio(int16_t code);
// The percentage at which a label of labelWidth x labelHeight points fits
// a client area of width x height pixels: the smaller of the two axes'
// percentages, truncated, at least kSmallestZoomPercent. 100 when the
// label has no size.
int32_t FitInWindowPercent(int32_t width, int32_t height, int32_t labelWidth, int32_t labelHeight);

// The page bar's zoom text: "Fit" for a fitted ratio (denominator 100)
// unless it comes from Other, else the percentage and "%".
std::string ZoomText(int16_t numerator, int16_t denominator, bool fromOther);

// The Zoom dialog of View Size "Other...": it opens with the percentage
// and answers true with the user's choice on OK, false on Cancel. The
// dialogs put theirs in; until then the command is cancelled.
using ZoomDialogRunner = std::function<bool(int32_t* percent)>;
void SetZoomDialogRunner(ZoomDialogRunner runner);
bool RunZoomDialog(int32_t* percent);
