// platform.h: everything the core needs from the machine, as plain functions over
// opaque handles. One backend (headless, qt or win32) is linked into each program.
// Text and paths are Shift-JIS (code page 932) bytes; paths use '\' as separator.
// LIMITATIONS: one window, one timer period; key presses only (no releases, no characters).
#pragma once
#include <cstdint>

struct PlatWindow;   // the one top-level window
struct PlatSurface;  // a drawing context: the window's, or a memory surface with its own pixels
struct PlatPicture;  // a picture loaded from a bitmap file, at its own size
struct PlatMenu;     // a popup menu or submenu

using Colour = uint32_t;  // packed 0x00BBGGRR: red in the lowest byte
constexpr Colour make_colour(int red, int green, int blue) {
    return uint32_t(red & 255) | uint32_t(green & 255) << 8 | uint32_t(blue & 255) << 16;
}

// Message numbers, the same values as Win32's.
enum : uint32_t {
    MSG_CREATE = 1,
    MSG_DESTROY = 2,
    MSG_PAINT = 15,
    MSG_CLOSE = 16,
    MSG_QUIT = 18,
    MSG_KEYDOWN = 256,  // wparam: a KEY_ code; lparam: the KEYMOD_ flags held. Held keys do not repeat.
    MSG_COMMAND = 273,
    MSG_TIMER = 275,
    MSG_MOUSEMOVE = 512,
    MSG_LBUTTONDOWN = 513,
    MSG_RBUTTONDOWN = 516,
};

// Virtual-key codes of MSG_KEYDOWN, the same values as Win32's (letters and digits are their ASCII
// capitals and digits); the keys the program acts on.
enum : uint32_t {
    KEY_RETURN = 0x0D,
    KEY_ESCAPE = 0x1B,
    KEY_SPACE = 0x20,
    KEY_LEFT = 0x25,
    KEY_UP = 0x26,
    KEY_RIGHT = 0x27,
    KEY_DOWN = 0x28,
    KEY_APPS = 0x5D,  // the Menu key
    KEY_F1 = 0x70,
    KEY_F10 = 0x79,
};
enum : uint32_t { KEYMOD_SHIFT = 1, KEYMOD_CONTROL = 2, KEYMOD_ALT = 4 };

// Raster operations for plat_blit, the same values as GDI's.
enum : uint32_t {
    ROP_SRCCOPY = 0x00CC0020,    // D = S
    ROP_SRCAND = 0x008800C6,     // D = S AND D
    ROP_SRCINVERT = 0x00660046,  // D = S XOR D
    ROP_DSTINVERT = 0x00550009,  // D = NOT D (source ignored)
};

// System metrics, the same indices as Win32's.
enum : int { METRIC_CXFRAME = 32, METRIC_CYFRAME = 33, METRIC_CXMAXIMIZED = 61, METRIC_CYMAXIMIZED = 62 };

// Message box types and answers, the same values as Win32's.
enum : uint32_t { BOX_OK = 0, BOX_YESNO = 4 };
enum : int { ANSWER_OK = 1, ANSWER_YES = 6, ANSWER_NO = 7 };

// Popup menu tracking flag: either mouse button may choose an item.
enum : uint32_t { TRACK_RIGHTBUTTON = 2 };

// Open-file dialog flags, the same values as Win32's.
enum : uint32_t { ASK_PATHMUSTEXIST = 0x800, ASK_FILEMUSTEXIST = 0x1000, ASK_HIDEREADONLY = 0x4 };

using WindowProc = intptr_t (*)(PlatWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam);

struct PlatMessage {
    PlatWindow* window;
    uint32_t msg;
    uintptr_t wparam;
    intptr_t lparam;  // mouse messages: x in the low 16 bits, y in the next 16 (client pixels)
};

// [SECTION] windows, messages and timers
int plat_system_metric(int index);  // headless: configured work area, frame 0
uint32_t plat_time_seconds();       // calendar seconds since 1970; headless: configured
bool plat_register_class(const char* class_name, WindowProc proc);  // false: class cannot be registered
// Creates the window and sends it MSG_CREATE before returning.
PlatWindow* plat_create_window(const char* class_name, const char* title, int x, int y, int width,
                               int height);
void plat_set_window_text(PlatWindow* window, const char* text);  // headless: recorded
intptr_t plat_default_window_proc(PlatWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam);
void plat_show_window(PlatWindow* window, int show);
void plat_update_window(
    PlatWindow* window);  // sends MSG_PAINT at once when part of the window needs painting
void plat_client_size(PlatWindow* window, int* width, int* height);
void plat_destroy_window(PlatWindow* window);                    // sends MSG_DESTROY before returning
void plat_set_timer(PlatWindow* window, int id, int period_ms);  // MSG_TIMER coalesces: at most one pending
void plat_kill_timer(PlatWindow* window, int id);
bool plat_peek_message(PlatMessage* message);  // takes the next message without waiting; false when empty
void plat_translate_message(const PlatMessage* message);
intptr_t plat_dispatch_message(const PlatMessage* message);
void plat_wait_message();  // blocks until a message arrives; headless: advances the virtual clock
void plat_post_quit_message(int code);
void plat_cursor_pos(int* x, int* y);                            // screen coordinates
void plat_client_to_screen(PlatWindow* window, int* x, int* y);  // client pixels to screen coordinates

// [SECTION] drawing. Coordinates in pixels; right and bottom edges excluded as in GDI.
PlatSurface* plat_get_window_surface(PlatWindow* window);
void plat_release_window_surface(PlatWindow* window, PlatSurface* surface);
PlatSurface* plat_begin_paint(PlatWindow* window);
void plat_end_paint(PlatWindow* window, PlatSurface* surface);
PlatSurface* plat_create_surface(PlatSurface* compatible, int width, int height);  // starts black
void plat_delete_surface(PlatSurface* surface);
void plat_fill_rect(PlatSurface* surface, int left, int top, int right, int bottom, Colour colour);
// Outline with a 1-pixel pen and filled, both in colour, in the box left..right-1, top..bottom-1.
void plat_ellipse(PlatSurface* surface, int left, int top, int right, int bottom, Colour colour);
void plat_set_pixel(PlatSurface* surface, int x, int y, Colour colour);
// Move to the first point, then a line to each further point with one solid pen; the last
// point itself stays unpainted, as GDI's LineTo leaves it.
void plat_polyline(PlatSurface* surface, const int* xy_pairs, int points, Colour colour, int pen_width);
void plat_blit(PlatSurface* dest, int x, int y, int width, int height, PlatSurface* source, int source_x,
               int source_y, uint32_t rop);
// Writes length bytes of Shift-JIS text at (x, y) in the bold fixed-pitch Japanese font with the given
// cell height; each single byte advances byte_width pixels and a double-byte character twice that.
// The character cells are filled with back.
void plat_text_out(PlatSurface* surface, int x, int y, const char* text, int length, int cell_height,
                   int byte_width, Colour text_colour, Colour back);

// [SECTION] pictures
PlatPicture* plat_load_picture(const char* path);  // a bitmap file at its own size; null when it fails
void plat_picture_size(PlatPicture* picture, int* width, int* height);
void plat_delete_picture(PlatPicture* picture);
// Stretches the source rectangle of the picture onto the destination rectangle (nearest pixel, plain copy).
void plat_stretch_picture(PlatSurface* dest, int x, int y, int width, int height, PlatPicture* picture,
                          int source_x, int source_y, int source_width, int source_height);

// [SECTION] menus
PlatMenu* plat_create_menu();
PlatMenu* plat_create_popup_menu();
void plat_append_menu_item(PlatMenu* menu, int id, const char* label);
void plat_append_submenu(PlatMenu* menu, PlatMenu* submenu, const char* label);
void plat_check_menu_item(PlatMenu* menu, int id, bool checked);  // by command identifier
// Modal: timer messages go on while it is open; the chosen item is posted as MSG_COMMAND.
void plat_track_popup_menu(PlatMenu* menu, uint32_t flags, int x, int y, PlatWindow* owner);
void plat_destroy_menu(PlatMenu* menu);  // with its submenus

// [SECTION] dialogs, shell and sound (all modal ones keep the timer running)
int plat_message_box(PlatWindow* owner, const char* text, const char* caption, uint32_t type);
// filter: label and pattern pairs, each ended by NUL, the list by a second NUL. buffer holds the initial
// file name and receives the chosen path; it is left as it was when the user cancels.
bool plat_open_file_dialog(PlatWindow* owner, const char* filter, char* buffer, int buffer_size,
                           uint32_t flags, const char* title);
void plat_shell_open(PlatWindow* owner,
                     const char* target);  // a local file or a web address; failure ignored
void plat_play_sound(const char* file);    // asynchronous; failure silent

// [SECTION] files and the settings file
int plat_module_path(char* out, int size);  // the executable's full path; returns its length
int64_t plat_file_size(const char* path);   // -1 when the file cannot be opened
// Reads up to max_bytes from the start of the file; returns the count read, -1 when it cannot be opened.
int64_t plat_read_file(const char* path, void* buffer, int64_t max_bytes);
// Profile (INI) services with Win32 semantics; file is a bare name such as "mirabo.ini".
int plat_profile_read(const char* section, const char* key, const char* default_value, char* out,
                      int out_size, const char* file);
bool plat_profile_write(const char* section, const char* key, const char* value, const char* file);
// Settings writes that failed in this run, also those the desktop program's worker thread failed after
// plat_profile_write had returned true; headless: since headless_reset.
int plat_profile_failures();
// Where the settings file of that name is, as Shift-JIS text to show the user; returns its length.
int plat_profile_location(const char* file, char* out, int size);
