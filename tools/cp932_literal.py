#!/usr/bin/env python3
# Prints each line of standard input (UTF-8) as a C string literal of its CP932 bytes, with the text
# as a comment, for writing Japanese texts into the sources as the program keeps them.
import sys
def esc(s):
    b = s.encode('cp932')
    out = ''
    prev_hex = False
    for c in b:
        if c < 0x80 and chr(c).isprintable() and chr(c) not in '"\\':
            ch = chr(c)
            if prev_hex and ch in '0123456789abcdefABCDEF':
                out += '\\x%02x' % c  # a hex digit would join the escape before it
                continue
            out += ch; prev_hex = False
        else:
            out += '\\x%02x' % c; prev_hex = True
    return '"' + out + '"'
for line in sys.stdin:
    line = line.rstrip('\n')
    if not line: continue
    print(f'{esc(line)}  // {line}')
