// The page both office formats set up: US Letter with side margins that leave the line width the
// paragraph model measures right indents against (7.5 inches), and a fixed-pitch font at ten
// characters to the inch, so that a column of the document is a column on the page.
#pragma once

#include <cstdint>

#include "model/paragraph.h"

namespace samna::convert {

inline constexpr int32_t kPageWidthTwips = 12240;
inline constexpr int32_t kPageHeightTwips = 15840;
inline constexpr int32_t kPageSideMarginTwips = (kPageWidthTwips - kLineWidth) / 2;
inline constexpr int32_t kPageTopMarginTwips = 1440;
inline constexpr int32_t kPageBottomMarginTwips = 1440;
// Between the stops a paragraph sets, a tab goes to the next half inch, as WordprocessingML
// readers take it when a document names no distance.
inline constexpr int32_t kDefaultTabDistanceTwips = 720;
inline constexpr const char *kFontName = "DejaVu Sans Mono";
inline constexpr int32_t kFontHalfPoints = 24;

}  // namespace samna::convert
