// content.h: the word list, the grammar file and the sentence generator.
#pragma once
#include <cstdint>

// [SECTION] word list
void load_word_list();
// Reads a whole file followed by at least 65,520 zero bytes into a new block (free with std::free).
// Returns the size, -1 when the file cannot be opened, -2 when no block can be had.
int32_t read_file_image(const char* path, char** block);
// Copies the line at the cursor into line (65,536 bytes); returns its length, -1 at the end of the data.
int read_line(const char** cursor, char* line);

// [SECTION] grammar file
void load_default_grammar();
void load_grammar(const char* path);
void index_grammar();

// [SECTION] sentence generator
void generate_sentence();
void split_sentence();
// Returns one alternative line of the rule whose header equals name, or null when there is none.
const char* pick_alternative(const char* name);
// Returns the text that replaces one placeholder (before its leading '_' is dropped).
const char* resolve_placeholder(const char* placeholder);
// Resolves the placeholder and expands everything in the result into expansion_buffer.
void expand_rule(const char* placeholder);
