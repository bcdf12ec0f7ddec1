#pragma once
// The process-wide fill-pattern bitmaps: 8 x 8 pictures loaded once from
// consecutive bitmap resources. The screen draws with them as they are;
// for a printer, copies enlarged by its resolution keep a pattern's size
// on paper. While loaded, the cache is the source the brush code takes its
// pattern bitmaps from.
#include <QImage>
#include <cstdint>

constexpr int32_t kFirstFillPatternResource = 26022;
constexpr int16_t kFillPatternCount = 20;

// Frees what was loaded, then loads n patterns from the resources first,
// first + 1, ...; a resource that cannot be read leaves a null pattern.
// False, with no patterns, when n is not positive.
bool LoadFillPatterns(int32_t firstResource, int16_t n);
// The pattern to draw with: the base bitmap while the scale is 1, else
// the enlarged copy; null past the last pattern or when none are loaded.
const QImage* GetFillPattern(int16_t index);
int16_t FillPatternCount();
// Printing sets the printer's dots per point (at least 1); odd scales use
// the next lower even size. Copies of the same size are kept.
void ScaleFillPatterns(int16_t scale);
// The size factor of the enlarged copies, 0 while there are none.
int16_t ScaledFillPatternFactor();
void FreeScaledFillPatterns(bool freeArray);
void FreeFillPatterns();
