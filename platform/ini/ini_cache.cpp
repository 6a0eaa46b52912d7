// ini_cache.cpp: settings files' keys in memory, checked against the file's stamp at every read.
#include "platform/ini/ini_cache.h"

#include <unordered_map>
#include <utility>

namespace {

struct CachedFile {
    IniStamp stamp;
    bool trusted = false;  // false: read the file again at the next read, whatever its stamp
    IniKept kept;
};

// A program reads one settings file; tests and odd paths may use more, but never many at once.
constexpr size_t FILES_KEPT = 8;
std::unordered_map<std::string, CachedFile> files;

CachedFile& file_at(const std::string& path) {
    if (files.size() >= FILES_KEPT && !files.count(path)) files.clear();
    return files[path];
}

}  // namespace

bool ini_cached_value(const std::string& path, const std::string& section, const std::string& key,
                      std::string* value) {
    IniStamp now = ini_stamp(path);
    CachedFile& file = file_at(path);
    if (!file.trusted || !same_state(file.stamp, now)) {
        std::string content;
        IniLoad loaded = ini_load(path, &content);
        // A file that cannot be read is tried again at every read, as it may become readable.
        file.trusted = loaded != INI_FAILED && !now.recent;
        file.stamp = now;
        file.kept = ini_kept_of(content);
    }
    if (!file.kept.indexed) return ini_find_value(file.kept.text, section, key, value);
    auto found = file.kept.keys.find(ini_key_name(section, key));
    if (found == file.kept.keys.end()) return false;
    *value = found->second;
    return true;
}

IniKept ini_kept_of(const std::string& content) {
    IniKept kept;
    kept.indexed = ini_keys_of(content, &kept.keys, INI_INDEXED_KEYS);
    if (!kept.indexed) {
        kept.keys.clear();
        kept.text = content;
    }
    return kept;
}

void ini_cache_written(const std::string& path, IniKept kept, const IniStamp& stamp) {
    CachedFile& file = file_at(path);
    file.stamp = stamp;
    file.trusted = stamp.exists;
    file.kept = std::move(kept);
}
