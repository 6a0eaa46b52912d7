// win32_draw.h: what the Windows drawing shows of its choices, for the Wine test's report.
#pragma once
#include <windows.h>

// The font text is drawn in, with cells `cell_height` high and glyphs `width` wide: "ＭＳ ゴシック",
// or the first other Gothic face that draws Japanese full width where the system lacks it. The
// caller deletes it.
HFONT win32_text_font(int cell_height, int width);
