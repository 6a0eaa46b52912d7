// win32_draw.h: what the Windows drawing shows of its choices, for the Wine test's report.
#pragma once

// The face text is drawn in: "ＭＳ ゴシック", or the first other Gothic face that draws Japanese full
// width where the system lacks it.
const wchar_t* win32_text_font_face();
