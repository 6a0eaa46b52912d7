// word_list.cpp: the word list beside the program, read once at start-up into the word pool.
// LIMITATIONS: only the first WORD_BYTES bytes of a line are parsed; a text part is cut to 255 bytes.
#include <cstdlib>
#include <cstring>

#include "app/app_state.h"
#include "content/content.h"
#include "platform/paths.h"

namespace {

char line_buffer[LINE_BYTES];

// Adds one NUL-ended field of `length` bytes to the pool; its offset there.
int32_t pool_field(int32_t* used, const char* bytes, int length) {
    int32_t at = *used;
    std::memcpy(app.word_pool + at, bytes, size_t(length));
    app.word_pool[at + length] = 0;
    *used = at + length + 1;
    return at;
}

// Splits a line at its first '{' byte into text and note, each at most WORD_BYTES - 1 bytes, so an
// entry never takes more than 2 * WORD_BYTES of the pool. The word-list format splits byte by byte,
// not by character: the second byte of ボ (0x83 0x7B) splits a line too, so list files avoid such text.
void store_entry(int row, const char* line, int32_t* used) {
    int brace = -1, text_length = 0;
    while (text_length < WORD_BYTES && line[text_length]) {
        if (line[text_length] == '{') {
            brace = text_length;
            break;
        }
        ++text_length;
    }
    if (text_length > WORD_BYTES - 1) text_length = WORD_BYTES - 1;
    app.word_text_at[row] = pool_field(used, line, text_length);
    int note_length = 0;
    if (brace >= 0)
        while (brace + 1 + note_length < WORD_BYTES && line[brace + 1 + note_length]) ++note_length;
    app.word_note_at[row] = pool_field(used, line + brace + 1, note_length);
}

}  // namespace

int32_t read_file_image(const char* path, char** block) {
    int64_t size = plat_file_size(path);
    if (size < 0) return -1;
    // A huge file must not ask for a huge block: what lies past the cap is never parsed anyway.
    if (size > FILE_IMAGE_MAX_BYTES) size = FILE_IMAGE_MAX_BYTES;
    char* image = static_cast<char*>(std::calloc(size_t(size) + IMAGE_PADDING, 1));
    if (!image) return -2;
    int64_t read = plat_read_file(path, image, size);
    if (read < 0) {
        std::free(image);
        return -1;
    }
    *block = image;
    return int32_t(read);
}

int read_line(const char** cursor, char* line) {
    const char* p = *cursor;
    int length = 0;
    for (;; ++p) {
        if (*p == 0) {
            line[length] = line[length + 1] = 0;
            *cursor = p;
            return -1;
        }
        if (*p == '\r' && p[1] == '\n') {
            line[length] = line[length + 1] = 0;
            *cursor = p + 2;
            return length;
        }
        if (length < LINE_MAX_LENGTH) line[length++] = *p;
    }
}

void load_word_list() {
    char path[PATH_SIZE];
    path_beside_program(path, "", "mirabo", ".dat");
    char* image = nullptr;
    if (read_file_image(path, &image) < 0) return;
    parse_word_list(image);
    std::free(image);
}

void parse_word_list(const char* image) {
    const char* cursor = image;
    int count = 0;
    int32_t used = 0;
    // An empty line ends the list; so does the end of the data, which leaves the line empty too.
    while (count < WORD_MAX) {
        read_line(&cursor, line_buffer);
        if (!line_buffer[0]) break;
        store_entry(count++, line_buffer, &used);
    }
    app.word_count = count;
}

namespace {

// The field at `offsets[row]` of the pool; "" for a row the list does not have.
const char* word_field(const int32_t* offsets, int row) {
    return row >= 0 && row < app.word_count ? app.word_pool + offsets[row] : "";
}

}  // namespace

const char* word_text(int row) { return word_field(app.word_text_at, row); }

const char* word_note(int row) { return word_field(app.word_note_at, row); }
