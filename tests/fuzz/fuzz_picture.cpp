// fuzz_picture.cpp: loading a picture file of any content as the Linux backends do (QImage), then
// stretching it onto a surface as the background painting does. Checks: a picture that loads has a
// size within the program's bound, and drawing it touches only the surface's own pixels.
#include <cstring>

#include "platform/platform.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start_backend();
    std::string path = fuzz_folder() + "/picture.bmp";
    fuzz_write_file(path, data, size);
    PlatPicture* picture = plat_load_picture(path.c_str());
    if (!picture) return 0;
    int width = 0, height = 0;
    plat_picture_size(picture, &width, &height);
    FUZZ_CHECK(width > 0 && height > 0 && int64_t(width) * height <= 40000000);
    PlatSurface* surface = plat_create_surface(nullptr, 37, 23);
    plat_stretch_picture(surface, 0, 0, 37, 23, picture, 0, 0, width, height);
    plat_stretch_picture(surface, -5, -5, 50, 50, picture, width / 2, height / 2, width, height);
    plat_delete_surface(surface);
    plat_delete_picture(picture);
    return 0;
}
