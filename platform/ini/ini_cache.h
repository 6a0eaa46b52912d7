// ini_cache.h: the keys of settings files kept in memory, so that reading a setting costs a lookup
// (a grammar reads and writes its variables many times a second). Every read first compares the
// file's stamp (which file, size, time of writing) with the one its keys were taken at, so a change
// another program made shows at the next read. A file whose stamp could still hide a change (written
// within the file system clock's tick) is read again at the next read.
// LIMITATIONS: not thread-safe: a program that writes on another thread holds one lock around these
// calls. A file of more than INI_INDEXED_KEYS keys is kept as text and searched at each read.
#pragma once
#include <string>

#include "platform/ini/ini_file.h"

constexpr size_t INI_INDEXED_KEYS = 200000;

// The value of the key (as a read returns it) when the file at path has it; false when the file has
// no such key, is missing or cannot be read.
bool ini_cached_value(const std::string& path, const std::string& section, const std::string& key,
                      std::string* value);
// The keys of a file's text as they are kept. Made apart from keeping them, so that a writer on
// another thread makes them before it takes the lock that readers wait for.
struct IniKept {
    bool indexed = false;  // keys holds every key; else text is searched
    IniKeys keys;
    std::string text;
};
IniKept ini_kept_of(const std::string& content);
// What a write of this program left in the file, with the file's stamp just after the write.
void ini_cache_written(const std::string& path, IniKept kept, const IniStamp& stamp);
