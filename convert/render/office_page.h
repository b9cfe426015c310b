// SPDX-License-Identifier: BSD-2-Clause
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
// The font's advance, the same for every glyph, in its units per em (its hmtx and head tables).
inline constexpr int32_t kFontAdvanceUnits = 1233;
inline constexpr int32_t kFontUnitsPerEm = 2048;
// At 12 pt a character would be 7.2246 pt wide, and a line of 75 columns (7.5 in) would not fit.
// OpenDocument sets the font in twips, LibreOffice's own unit for font heights: the largest size
// whose advance is at most a column, 239 twips (11.95 pt), whose advance is 143.9 twips.
inline constexpr int32_t kFontTwips = kTwipsPerColumn * kFontUnitsPerEm / kFontAdvanceUnits;
// WordprocessingML sets fonts in whole half points only: the font stays at 12 pt, and every
// character is set closer by the whole twips that bring its advance to a column at most (1:
// 144.5 twips become 143.5).
inline constexpr int32_t kFontHalfPoints = 24;
inline constexpr int32_t kCharacterSpacingTwips =
    -((kFontHalfPoints * 10 * kFontAdvanceUnits - kTwipsPerColumn * kFontUnitsPerEm + kFontUnitsPerEm - 1) /
      kFontUnitsPerEm);
static_assert(kFontTwips * kFontAdvanceUnits <= kTwipsPerColumn * kFontUnitsPerEm);
static_assert(kFontHalfPoints * 10 * kFontAdvanceUnits + kCharacterSpacingTwips * kFontUnitsPerEm <=
              kTwipsPerColumn * kFontUnitsPerEm);

}  // namespace samna::convert
