// program_path.cpp: paths of the files beside the program. Apart from paths.cpp, which the backends
// use too: this one calls the backend, so linking it only where the core is linked keeps a backend's
// own tests free of it.
#include "platform/paths.h"
#include "platform/platform.h"

void path_beside_program(char* out, const char* sub_folder, const char* name, const char* extension) {
    char module[PATH_SIZE];
    char drive[PATH_PART_SIZE], folder[PATH_PART_SIZE];
    plat_module_path(module, sizeof module);
    split_path(module, drive, folder, nullptr, nullptr);
    char full_folder[PATH_SIZE];
    join_path(full_folder, sizeof full_folder, "", folder, sub_folder, "");
    join_path(out, PATH_SIZE, drive, full_folder, name, extension);
}
