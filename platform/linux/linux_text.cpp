// linux_text.cpp: CP932 <-> UTF-8 through iconv, tolerant of bad bytes.
// LIMITATIONS: one iconv descriptor per direction and thread, opened on first use and kept until the
// thread ends.
#include "platform/linux/linux_text.h"

#include <errno.h>
#include <iconv.h>

#include <mutex>

#include "platform/paths.h"
#include "platform/sjis.h"

namespace {

// Converts with cd, replacing each character that cannot be converted (and a cut-off one at the end)
// by replacement, so a broken name still gives a usable, if different, text.
std::string convert(iconv_t cd, const char* text, size_t length, const char* replacement, bool from_utf8) {
    std::string result;
    if (cd == (iconv_t)-1) return result;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text);
    size_t in_left = length;
    char chunk[1024];
    while (in_left > 0) {
        char* out = chunk;
        size_t out_left = sizeof chunk;
        size_t done = iconv(cd, &in, &in_left, &out, &out_left);
        int error = errno;
        result.append(chunk, out - chunk);
        if (done != (size_t)-1) break;
        if (error == E2BIG) continue;
        // EILSEQ or EINVAL: skip the character (one byte, or one whole UTF-8 sequence) and go on.
        result += replacement;
        ++in, --in_left;
        while (from_utf8 && in_left > 0 && (*in & 0xC0) == 0x80) ++in, --in_left;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return result;
}

// Closed when its thread ends: a thread that converts a path once must not leave its descriptors behind.
struct Descriptor {
    iconv_t cd;
    Descriptor(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Descriptor() {
        if (cd != (iconv_t)-1) iconv_close(cd);
    }
};

iconv_t descriptor(bool to_utf8) {
    thread_local Descriptor from_cp932("UTF-8", "CP932");
    thread_local Descriptor to_cp932("CP932", "UTF-8");
    return to_utf8 ? from_cp932.cd : to_cp932.cd;
}

}  // namespace

std::string cp932_to_utf8(const char* text, size_t length) {
    return convert(descriptor(true), text, length, "\xEF\xBF\xBD", false);
}

std::string cp932_to_utf8(const char* text) {
    size_t length = 0;
    while (text[length]) ++length;
    return cp932_to_utf8(text, length);
}

std::string utf8_to_cp932(const std::string& text) {
    return convert(descriptor(false), text.data(), text.size(), "?", true);
}

namespace {

std::string plain_native_path(const char* core_path) {
    std::string slashed;
    for (const char* p = core_path; *p;) {
        if (is_lead_byte((unsigned char)*p) && p[1]) {
            slashed.append(p, 2);
            p += 2;
        } else {
            slashed += *p == '\\' ? '/' : *p;
            ++p;
        }
    }
    return cp932_to_utf8(slashed.data(), slashed.size());
}

std::string plain_core_path(const std::string& native) {
    // In UTF-8 every '/' byte is a character of its own, so replacing before converting is safe.
    std::string slashed = native;
    for (char& c : slashed)
        if (c == '/') c = '\\';
    return utf8_to_cp932(slashed);
}

// The program's folder, kept from the last time the core asked for the executable's path. Read by
// the sound and settings threads too.
struct ProgramFolder {
    std::mutex lock;
    bool known = false;
    bool stood_in = false;  // the core holds it as PROGRAM_FOLDER_STAND_IN
    std::string native;     // without its trailing '/'
};

ProgramFolder& program_folder() {
    static ProgramFolder folder;
    return folder;
}

}  // namespace

std::string native_path(const char* core_path) {
    const char* inside = inside_program_folder_stand_in(core_path);
    if (!inside) return plain_native_path(core_path);
    ProgramFolder& folder = program_folder();
    std::lock_guard<std::mutex> hold(folder.lock);
    // Before the core has asked for the executable's path there is no folder to put back; naming
    // nothing is better than naming a file somewhere else.
    if (!folder.known) return std::string();
    return folder.native + "/" + plain_native_path(inside);
}

std::string core_path(const std::string& native) {
    ProgramFolder& folder = program_folder();
    {
        std::lock_guard<std::mutex> hold(folder.lock);
        const size_t length = folder.native.size();
        if (folder.known && folder.stood_in && native.size() > length + 1 && native[length] == '/' &&
            native.compare(0, length, folder.native) == 0)
            return PROGRAM_FOLDER_STAND_IN + plain_core_path(native.substr(length + 1));
    }
    return plain_core_path(native);
}

int core_program_path(const std::string& native, char* out, int size) {
    const size_t slash = native.rfind('/');
    const std::string folder_native = slash == std::string::npos ? std::string() : native.substr(0, slash);
    const std::string core = plain_core_path(native);
    const bool exact = plain_native_path(core.c_str()) == native;
    {
        ProgramFolder& folder = program_folder();
        std::lock_guard<std::mutex> hold(folder.lock);
        folder.known = slash != std::string::npos;
        folder.stood_in = program_folder_needs_stand_in(core.c_str(), exact);
        folder.native = folder_native;
    }
    const std::string name = plain_core_path(native.substr(slash + 1));
    return program_path_for_core(out, size, core.c_str(), exact, name.c_str());
}
