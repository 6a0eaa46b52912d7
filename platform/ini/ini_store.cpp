// ini_store.cpp: the one way a settings file is changed, the same on every system.
#include "platform/ini/ini_file.h"

// Writers of one settings file take turns: each reads, changes and replaces the file in its turn, so a
// change another program makes in between is never undone by a write based on the file as it was.
// A writer waits for its turn however long it takes (a copy paused in a debugger or by Ctrl+Z holds it
// for as long as it is paused): going ahead without it would let the slower writer put back an older
// file.
bool ini_store(const std::string& given_path, const IniWrite* writes, size_t count, std::string* written,
               IniStamp* stamp) {
    std::string path = ini_target(given_path);
    IniTurn* turn = ini_take_turn(path);
    if (!turn) return false;
    std::string content;
    IniLoad loaded = ini_load(path, &content);
    std::string old_content = content;
    for (size_t i = 0; i < count; ++i) ini_apply(content, writes[i]);
    // An unreadable file is never replaced (its other sections would be lost); nothing to change
    // spares the disk.
    bool ok = loaded != INI_FAILED &&
              ((loaded == INI_LOADED && content == old_content) || ini_replace(path, content));
    if (ok && stamp) *stamp = ini_stamp(path);
    ini_end_turn(turn);
    if (ok && written) *written = std::move(content);
    return ok;
}
