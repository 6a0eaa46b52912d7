// sjis.h: Shift-JIS (code page 932) character stepping, shared by every scan of text and paths.
#pragma once

// A lead byte forms one character with the byte after it; every other byte is a character by itself.
inline bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
