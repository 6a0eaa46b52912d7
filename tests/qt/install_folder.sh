#!/usr/bin/env bash
# The desktop program in a folder whose name Shift-JIS cannot spell, with spaces, quotes and a
# leading '-' besides: it shows its own default picture and opens its own help page, never the
# pictures and page planted in the folder of the name with '?' for each character it cannot spell.
. "$(dirname "$0")/lib.sh"
start_display

MAIN_ITEMS=14
folder="$work/-Zoë's \"mirabo\" 😀"
decoy="$work/-Zo?'s \"mirabo\" ?"
here=$(dirname "$MIRABO_EXE")
for place in "$folder" "$decoy"; do
    mkdir -p "$place"
    cp -r "$MIRABO_EXE" "$here"/*.bmp "$here"/*.dat "$here"/*.html "$here"/*.wav "$here/表示データ" "$place/"
done
for picture in "$decoy"/*.bmp; do convert -size 64x64 xc:red "BMP3:$picture"; done
help_page="$folder/はじめにお読みください.html"

GDK_GL=always start_program "$folder/mirabo"  # a user's own GDK setting, which the program keeps
wait_window 20
sleep 1
screenshot shown
differing=$(differing_from_picture shown "$folder/奥行き.bmp")
[ "$differing" -lt 5000 ] || fail "$differing pixels differ from the program's own default picture"

choose 13  # ヘルプ
expect_help_page_opened "$help_page"
expect_opener_gdk_gl always

choose "$MAIN_ITEMS"  # 終了
wait_exit 10
[ "$exit_code" = 1 ] || fail "終了 ended the program with $exit_code, expected 1"
echo "PASS"
