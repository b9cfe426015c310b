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
// LibreOffice measures an advance in whole twips and breaks a line whose text fills it exactly
// when more text follows: a character must advance less than a column by half a twip. OpenDocument
// sets the font in twips, LibreOffice's own unit for font heights: the largest size whose advance
// is that, 238 twips (11.9 pt), whose advance is 143.3 twips.
inline constexpr int32_t kFontTwips = (2 * kTwipsPerColumn - 1) * kFontUnitsPerEm / (2 * kFontAdvanceUnits);
// WordprocessingML sets fonts in whole half points only: the font stays at 12 pt, and every
// character is set closer by the whole twips that bring its advance below a column by half a
// twip (1: 144.49 twips become 143.49).
inline constexpr int32_t kFontHalfPoints = 24;
inline constexpr int32_t kCharacterSpacingTwips =
    -((2 * kFontHalfPoints * 10 * kFontAdvanceUnits - (2 * kTwipsPerColumn - 1) * kFontUnitsPerEm) /
          (2 * kFontUnitsPerEm) +
      1);
static_assert(2 * kFontTwips * kFontAdvanceUnits < (2 * kTwipsPerColumn - 1) * kFontUnitsPerEm);
static_assert(2 * (kFontHalfPoints * 10 * kFontAdvanceUnits + kCharacterSpacingTwips * kFontUnitsPerEm) <
              (2 * kTwipsPerColumn - 1) * kFontUnitsPerEm);
static_assert(kFontTwips == 238 && kCharacterSpacingTwips == -1);

// Raised and lowered characters are set at 58 % of the font, and widened by its inverse, so
// that they advance a column as the others do and what follows keeps to the grid.
inline constexpr int32_t kRaisedPercent = 58;
inline constexpr int32_t kRaisedScalePercent = (100 * 100 + kRaisedPercent / 2) / kRaisedPercent;

}  // namespace samna::convert
