// startup.cpp: the program's entry. Start-up runs once in a fixed order that later steps rely on,
// then the main loop only moves messages until the quit message.
#include "app/startup.h"

#include "app/app_state.h"
#include "app/menu.h"
#include "app/random.h"
#include "app/settings.h"
#include "app/window.h"
#include "content/content.h"
#include "engine/engine.h"

namespace {

constexpr int BASE_SIZE_DIVISOR = 50;
constexpr const char* DEFAULT_PICTURE = "\x89\x9c\x8ds\x82\xab";  // 奥行き

const Colour start_colours[8] = {
    make_colour(0, 0, 0),     make_colour(255, 0, 0), make_colour(255, 255, 0), make_colour(0, 255, 0),
    make_colour(0, 255, 255), make_colour(0, 0, 255), make_colour(255, 0, 255), make_colour(255, 255, 255),
};

void measure_client_area() {
    plat_client_size(app.main_window, &app.client_width, &app.client_height);
    app.centre_x = app.client_width / 2;
    app.centre_y = app.client_height / 2;
    app.base_size = app.client_width / BASE_SIZE_DIVISOR;
    app.item_size = app.mozidai == 2 ? 2 * app.base_size : app.base_size;
}

// The back buffer must start black: it is what erasing shows when no picture is loaded.
void create_back_buffer() {
    PlatSurface* window_surface = plat_get_window_surface(app.main_window);
    app.back_dc = plat_create_surface(window_surface, app.client_width, app.client_height);
    plat_release_window_surface(app.main_window, window_surface);
}

}  // namespace

void load_start_background() {
    // The default picture is kept whole (a long program folder must not cut it).
    char default_path[PATH_SIZE];
    path_beside_program(default_path, "", DEFAULT_PICTURE, ".bmp");
    char path[PATH_SIZE];
    plat_profile_read(SETTINGS_SECTION, "file", "", path, sizeof path, SETTINGS_FILE);
    if (!path[0]) copy_text(path, sizeof path, default_path);
    app.background_bitmap = plat_load_picture(path);
    if (!app.background_bitmap) app.background_bitmap = plat_load_picture(default_path);
    if (app.background_bitmap) paint_background();
}

bool app_start(void* previous_instance, const char* command_line, int show) {
    app.client_width = plat_system_metric(METRIC_CXMAXIMIZED) - 2 * plat_system_metric(METRIC_CXFRAME);
    app.client_height = plat_system_metric(METRIC_CYMAXIMIZED) - 2 * plat_system_metric(METRIC_CYFRAME);
    seed_random(plat_time_seconds());
    load_word_list();
    load_default_grammar();
    app.item_rect = ItemRect{0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) app.colour_table[i] = start_colours[i];
    app.maze_cols = app.maze_rows = 10;

    if (!previous_instance && !plat_register_class(WINDOW_CLASS, window_procedure)) return false;
    app.main_window =
        plat_create_window(WINDOW_CLASS, command_line, 0, 0, app.client_width, app.client_height);
    if (!app.main_window) return false;
    plat_set_timer(app.main_window, TIMER_ID, TIMER_PERIOD_MS);
    build_menus();
    plat_show_window(app.main_window, show);
    plat_update_window(app.main_window);
    read_settings();
    sync_menu_checks();
    measure_client_area();
    create_back_buffer();
    load_start_background();
    sync_menu_checks();
    // The first tick only raises item_age past timeend; the first item comes with the first timer tick.
    expire_item();
    return true;
}

int app_run_loop() {
    for (;;) {
        PlatMessage message;
        if (plat_peek_message(&message)) {
            if (message.msg == MSG_QUIT) return 1;
            plat_translate_message(&message);
            plat_dispatch_message(&message);
        } else {
            plat_wait_message();
        }
    }
}

int app_main(void* /*instance*/, void* previous_instance, const char* command_line, int show) {
    if (!app_start(previous_instance, command_line ? command_line : "", show)) return 0;
    return app_run_loop();
}
