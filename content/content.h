// content.h: the word list, the grammar file and the sentence generator.
// LIMITATIONS: every table is fixed; the bounds below say what happens to input that does not fit.
#pragma once
#include <cstdint>

// [SECTION] bounds
constexpr int LINE_BYTES = 65536;                // read_line's buffer: a line and two NULs
constexpr int LINE_MAX_LENGTH = LINE_BYTES - 2;  // longer lines are cut here, their rest skipped
constexpr int IMAGE_PADDING = 65520;             // zero bytes after a file image
constexpr int FILE_IMAGE_MAX_BYTES = 8 << 20;    // a file image holds at most this much of its file
constexpr int PLACEHOLDER_BYTES = 256;           // a placeholder, a key or a rule name, with its NUL
// Bounds of one sentence's expansion, nested assignments included, against grammars that never end.
// A placeholder that would go beyond one is replaced by nothing (an assignment stores nothing); the
// placeholders before and after it are expanded as usual.
constexpr int EXPANSION_MAX_DEPTH = 8;                 // "[main]" plus nested assignments
constexpr int EXPANSION_MAX_REPLACEMENTS = 10000;      // placeholders resolved
constexpr int EXPANSION_MAX_INSERTED_BYTES = 1 << 20;  // bytes brought in by replacements

// [SECTION] word list
void load_word_list();
void parse_word_list(const char* image);  // the list from a NUL-ended file image, as load_word_list reads it
// An entry's first and second column; "" for a row the list does not have.
const char* word_text(int row);
const char* word_note(int row);
// Reads a file followed by at least 65,520 zero bytes into a new block (free with std::free); a file
// larger than FILE_IMAGE_MAX_BYTES is read up to that size. Returns the count of bytes read, -1 when
// the file cannot be opened, -2 when no block can be had.
int32_t read_file_image(const char* path, char** block);
// Copies the line at the cursor into line (65,536 bytes); returns its length, -1 at the end of the data.
// A line longer than LINE_MAX_LENGTH bytes keeps its first LINE_MAX_LENGTH bytes; its rest is skipped.
int read_line(const char** cursor, char* line);

// [SECTION] grammar file
void load_default_grammar();
// A file that cannot be read, or that holds more than GRAMMAR_BYTES - 1 bytes or GRAMMAR_MAX_LINES
// lines, is refused: the grammar loaded before stays in use.
void load_grammar(const char* path);
void index_grammar();

// [SECTION] sentence generator
void generate_sentence();
// More than SEGMENT_MAX - 1 slashes: the text after the last recorded one, slashes included, is the
// last segment.
void split_sentence();
// Returns one alternative line of the rule whose header equals name, or null when there is none.
const char* pick_alternative(const char* name);
// Returns the text that replaces one placeholder (before its leading '_' is dropped).
const char* resolve_placeholder(const char* placeholder);
// Resolves the placeholder and expands everything in the result into expansion_buffer.
void expand_rule(const char* placeholder);
// True when a placeholder of the last sentence or expansion went beyond one of the bounds above.
bool expansion_was_bounded();
