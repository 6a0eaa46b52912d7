// content_stubs.cpp: placeholders until the content loaders land. TODO: replaced by the content code.
#include "content/content.h"

void load_word_list() {}
int32_t read_file_image(const char*, char**) { return -1; }
int read_line(const char**, char*) { return -1; }
void load_default_grammar() {}
void load_grammar(const char*) {}
void index_grammar() {}
void generate_sentence() {}
void split_sentence() {}
const char* pick_alternative(const char*) { return nullptr; }
const char* resolve_placeholder(const char*) { return ""; }
void expand_rule(const char*) {}
