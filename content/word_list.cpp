// word_list.cpp: the word list beside the program, read once at start-up into word_text and word_note.
// LIMITATIONS: only the first WORD_BYTES bytes of a line are parsed; a text part is cut to 255 bytes.
#include <cstdlib>
#include <cstring>

#include "app/app_state.h"
#include "content/content.h"
#include "platform/paths.h"

namespace {

char line_buffer[LINE_BYTES];

// Splits a line at its first '{' byte into text and note. The word-list format splits byte by byte, not
// by character: the second byte of ボ (0x83 0x7B) splits a line too, so list files avoid such text.
void store_entry(int row, const char* line) {
    char* text = app.word_text[row];
    char* note = app.word_note[row];
    int brace = -1;
    for (int i = 0; i < WORD_BYTES; ++i) {
        if (line[i] == '{') {
            text[i] = 0;
            brace = i;
            break;
        }
        text[i] = line[i];
        if (!line[i]) break;
    }
    text[WORD_BYTES - 1] = 0;  // a text of 256 bytes or more has no room for its NUL otherwise
    note[0] = 0;
    if (brace < 0) return;
    int length = 0;
    for (int i = brace + 1; i < WORD_BYTES && line[i]; ++i) note[length++] = line[i];
    note[length] = 0;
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
    const char* cursor = image;
    int count = 0;
    // An empty line ends the list; so does the end of the data, which leaves the line empty too.
    while (count < WORD_MAX) {
        read_line(&cursor, line_buffer);
        if (!line_buffer[0]) break;
        store_entry(count++, line_buffer);
    }
    app.word_count = count;
    std::free(image);
}
