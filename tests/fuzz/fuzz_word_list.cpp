// fuzz_word_list.cpp: the word list loader over any file: every entry stays inside its rows, ended by
// a NUL, and the line reader never hands out more than a line buffer holds.
#include <cstring>
#include <vector>

#include "app/app_state.h"
#include "content/content.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void check_line_reader(const uint8_t* data, size_t size) {
    std::vector<char> image(data, data + size);
    image.push_back(0);  // the loader's image always ends in NULs
    static char line[LINE_BYTES];
    const char* cursor = image.data();
    for (;;) {
        const char* before = cursor;
        int length = read_line(&cursor, line);
        FUZZ_CHECK(length <= LINE_MAX_LENGTH);
        if (length < 0) break;
        FUZZ_CHECK(line[length] == 0 && std::strlen(line) <= size_t(length));
        FUZZ_CHECK(cursor > before && cursor <= image.data() + size);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start_backend();
    check_line_reader(data, size);

    fuzz_write_file(fuzz_folder() + "/mirabo.dat", data, size);
    app.word_count = -1;
    load_word_list();
    FUZZ_CHECK(app.word_count >= 0 && app.word_count <= WORD_MAX);
    for (int row = 0; row < app.word_count; ++row) {
        FUZZ_CHECK(std::strlen(word_text(row)) < size_t(WORD_BYTES));
        FUZZ_CHECK(std::strlen(word_note(row)) < size_t(WORD_BYTES));
    }
    return 0;
}
