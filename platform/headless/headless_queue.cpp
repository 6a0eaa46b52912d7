// headless_queue.cpp: the headless window, message queue, virtual clock and timers, and the test
// controls that drive them.
// LIMITATIONS: timers fire only when the clock is moved (headless_run_ticks, modal loops, waiting);
// periods below 10 ms are raised to 10 ms, as Windows does.
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>

#include "platform/headless/headless_state.h"
#include "platform/linux/linux_draw.h"
#include "platform/linux/linux_profile.h"

namespace {

constexpr int DEFAULT_PERIOD_MS = 25;  // the clock step when no timer runs
// plat_set_timer raises any shorter request to this, so a period of 0 or 3 ms runs every 10 ms of
// virtual time.
constexpr int MIN_PERIOD_MS = 10;
// A requested side above this, or a width or height of zero or less, leaves the window's image
// null, so its client size reads 0 by 0 and painting has no pixels.
constexpr int WINDOW_MAX_SIDE = 16384;

// Offscreen unless the test chose a platform: the tests run without a display.
void ensure_application() {
    // An application that already exists, the test's own or one from an earlier reset, is reused.
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QGuiApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "mirabo";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // kept for the whole process
}

// Windows are never removed before a reset, so the newest one is current even after it is
// destroyed.
PlatWindow* current_window() {
    HeadlessState& s = headless_state();
    return s.windows.empty() ? nullptr : s.windows.back().get();
}

HeadlessTimer* find_timer(int id) {
    for (HeadlessTimer& timer : headless_state().timers)
        if (timer.id == id) return &timer;
    return nullptr;
}

// Clearing pending lets post_due_timers queue this timer's next tick; a tick whose timer was
// killed has no record to clear.
bool take_message(PlatMessage* message) {
    HeadlessState& s = headless_state();
    if (s.queue.empty()) return false;
    *message = s.queue.front();
    s.queue.pop_front();
    if (message->msg == MSG_TIMER)
        if (HeadlessTimer* timer = find_timer((int)message->wparam)) timer->pending = false;
    return true;
}

// Posts MSG_TIMER for every timer that is due, at most one waiting per timer, as Windows coalesces.
void post_due_timers() {
    // Example: period 25, due 25, clock 80: one message is queued, and due_ms steps 50, 75, 100,
    // so the missed periods merge into that single tick.
    HeadlessState& s = headless_state();
    for (HeadlessTimer& timer : s.timers) {
        if (timer.due_ms > s.clock_ms) continue;
        // Timers keep no window, so every tick is addressed to the current window.
        if (!timer.pending) s.queue.push_back({current_window(), MSG_TIMER, (uintptr_t)timer.id, 0});
        timer.pending = true;
        while (timer.due_ms <= s.clock_ms) timer.due_ms += timer.period_ms;
    }
}

// The clock steps by the shortest period among the timers, so no timer is stepped past. With
// periods 30 and 10, each step is 10, and the 30 ms timer fires on the third step.
void advance_one_period() {
    HeadlessState& s = headless_state();
    int period = DEFAULT_PERIOD_MS;
    if (!s.timers.empty()) {
        period = s.timers[0].period_ms;
        for (const HeadlessTimer& timer : s.timers) period = std::min(period, timer.period_ms);
    }
    s.clock_ms += period;
    post_due_timers();
}

// Dropping the timer's queued ticks too means a killed timer is never dispatched afterwards.
void remove_timer(int id) {
    HeadlessState& s = headless_state();
    std::erase_if(s.timers, [id](const HeadlessTimer& t) { return t.id == id; });
    std::erase_if(s.queue,
                  [id](const PlatMessage& m) { return m.msg == MSG_TIMER && m.wparam == (uintptr_t)id; });
}

// The open dialog or menu takes the keyboard and the mouse, as Windows disables the owner window.
bool is_input(uint32_t msg) {
    return msg == MSG_KEYDOWN || msg == MSG_MOUSEMOVE || msg == MSG_LBUTTONDOWN || msg == MSG_RBUTTONDOWN;
}

}  // namespace

// [SECTION] the backend's record

HeadlessState& headless_state() {
    static HeadlessState state;
    // Destroyed menus are kept until a reset, so that a stale handle is recognised; the menus the last
    // test leaves are freed when the program ends (before the leak checker looks).
    static const int menus_freed_at_exit = std::atexit(headless_forget_menus);
    (void)menus_freed_at_exit;
    return state;
}

// Only the newest window counts, and only until it is destroyed; every plat_ call given an older
// or destroyed window does nothing.
PlatWindow* headless_live_window(PlatWindow* window) {
    PlatWindow* current = current_window();
    return window && window == current && !current->destroyed ? current : nullptr;
}

// The application must exist before anything draws. Menus are forgotten before the state is
// replaced, because replacing it loses the set that holds them.
void headless_reset(const HeadlessConfig& config) {
    ensure_application();
    headless_forget_menus();
    HeadlessState& s = headless_state();
    // Windows, classes, timers, queue, scripts and records all go; the clock returns to 0.
    s = HeadlessState();
    s.config = config;
    // Both are counted from here, so headless_live_surfaces and plat_profile_failures report only
    // what happened since this reset.
    s.surface_baseline = linux_live_surfaces();
    s.profile_failures_before = linux_profile_failures();
}

void headless_run_modal(int ticks) {
    HeadlessState& s = headless_state();
    // Input queued before the loop opens never reaches the owner window.
    std::erase_if(s.queue, [](const PlatMessage& m) { return is_input(m.msg); });
    for (int i = 0; i < ticks; ++i) {
        advance_one_period();
        PlatMessage message;
        while (!s.queue.empty()) {
            // MSG_QUIT is checked at the front before it is taken, so it stays queued for the
            // outer loop.
            if (s.queue.front().msg == MSG_QUIT) return;
            take_message(&message);
            // Input that arrives while the loop runs is taken from the queue and discarded.
            if (!is_input(message.msg)) plat_dispatch_message(&message);
        }
    }
}

// [SECTION] windows

int plat_system_metric(int index) {
    const HeadlessConfig& config = headless_state().config;
    if (index == METRIC_CXMAXIMIZED) return config.work_area_width;
    if (index == METRIC_CYMAXIMIZED) return config.work_area_height;
    // Every other metric reads 0.
    return 0;
}

// Fixed by the configuration; the virtual clock does not move it.
uint32_t plat_time_seconds() { return headless_state().config.time_seconds; }

bool plat_register_class(const char* class_name, WindowProc proc) {
    HeadlessState& s = headless_state();
    // Null arguments and repeated names fail, so each name maps to at most one proc.
    if (!class_name || !proc) return false;
    for (const auto& entry : s.classes)
        if (entry.first == class_name) return false;  // Windows refuses a second class of one name
    s.classes.push_back({class_name, proc});
    return true;
}

PlatWindow* plat_create_window(const char* class_name, const char* title, int x, int y, int width,
                               int height) {
    HeadlessState& s = headless_state();
    WindowProc proc = nullptr;
    for (const auto& entry : s.classes)
        if (class_name && entry.first == class_name) proc = entry.second;
    // An unknown or null class name creates nothing.
    if (!proc) return nullptr;
    auto window = std::make_unique<PlatWindow>(
        PlatWindow{proc, title ? title : "", QImage(), x, y, false, false, false, false});
    if (width > 0 && height > 0 && width <= WINDOW_MAX_SIDE && height <= WINDOW_MAX_SIDE) {
        window->image = QImage(width, height, QImage::Format_RGB32);
        window->image.fill(linux_rgb(0));
    }
    // titles records every title the window has had, in order, starting with this one.
    s.titles.push_back(window->title);
    s.windows.push_back(std::move(window));
    // The new window becomes current before MSG_CREATE, so the previous one is already inert.
    PlatWindow* created = current_window();
    // Returning -1 from MSG_CREATE destroys the window, which also sends it MSG_DESTROY. The dead
    // window stays current.
    if (created->proc(created, MSG_CREATE, 0, 0) == -1) {
        plat_destroy_window(created);
        return nullptr;
    }
    return created;
}

void plat_set_window_text(PlatWindow* window, const char* text) {
    if (!headless_live_window(window)) return;
    window->title = text ? text : "";
    headless_state().titles.push_back(window->title);
}

// MSG_PAINT is answered with an empty begin/end pair, which clears needs_paint.
intptr_t plat_default_window_proc(PlatWindow* window, uint32_t msg, uintptr_t, intptr_t) {
    if (msg == MSG_CLOSE) plat_destroy_window(window);
    if (msg == MSG_PAINT) plat_end_paint(window, plat_begin_paint(window));
    return 0;
}

void plat_show_window(PlatWindow* window, int show) {
    if (!headless_live_window(window)) return;
    // Only a hidden-to-shown change asks for a paint; hiding leaves needs_paint as it is.
    if (show && !window->visible) window->needs_paint = true;
    window->visible = show != 0;
}

// Paints at once, without the queue. A proc that never calls plat_begin_paint leaves needs_paint
// set.
void plat_update_window(PlatWindow* window) {
    if (headless_live_window(window) && window->visible && window->needs_paint)
        window->proc(window, MSG_PAINT, 0, 0);
}

void plat_client_size(PlatWindow* window, int* width, int* height) {
    bool live = headless_live_window(window) != nullptr;
    if (width) *width = live ? window->image.width() : 0;
    if (height) *height = live ? window->image.height() : 0;
}

void plat_destroy_window(PlatWindow* window) {
    // The destroying flag stops a proc that calls plat_destroy_window while handling MSG_DESTROY
    // from destroying twice.
    if (!headless_live_window(window) || window->destroying) return;
    window->destroying = true;  // the window stays usable while it handles MSG_DESTROY
    window->proc(window, MSG_DESTROY, 0, 0);
    window->destroyed = true;
    HeadlessState& s = headless_state();
    while (!s.timers.empty()) remove_timer(s.timers.front().id);
    // MSG_QUIT has no window, so it survives this.
    std::erase_if(s.queue, [window](const PlatMessage& m) { return m.window == window; });
}

// [SECTION] messages and timers

void plat_set_timer(PlatWindow* window, int id, int period_ms) {
    if (!headless_live_window(window)) return;
    HeadlessState& s = headless_state();
    // Example: clock 100, requested 5: period 10, first tick due at 110.
    int period = std::max(period_ms, MIN_PERIOD_MS);
    HeadlessTimer* timer = find_timer(id);
    // Setting an existing id re-arms it from now with the new period; a tick already queued stays.
    if (!timer) {
        s.timers.push_back({id, period, 0, false});
        timer = &s.timers.back();
    }
    timer->period_ms = period;
    timer->due_ms = s.clock_ms + period;
}

void plat_kill_timer(PlatWindow* window, int id) {
    if (headless_live_window(window)) remove_timer(id);
}

// Always removes what it returns; false when the queue is empty or message is null.
bool plat_peek_message(PlatMessage* message) { return message && take_message(message); }

void plat_translate_message(const PlatMessage*) {}

intptr_t plat_dispatch_message(const PlatMessage* message) {
    // Messages for an old or destroyed window, and MSG_QUIT with its null window, go nowhere and
    // return 0.
    if (!message || !headless_live_window(message->window)) return 0;
    return message->window->proc(message->window, message->msg, message->wparam, message->lparam);
}

void plat_wait_message() {
    HeadlessState& s = headless_state();
    // Returns at once while anything is queued.
    if (!s.queue.empty()) return;
    if (s.timers.empty()) {
        // Nothing could ever arrive: end the loop instead of hanging the test.
        s.queue.push_back({nullptr, MSG_QUIT, 0, 0});
        return;
    }
    int64_t next = s.timers[0].due_ms;
    for (const HeadlessTimer& timer : s.timers) next = std::min(next, timer.due_ms);
    // The clock jumps to the earliest due time and never moves back. Example: clock 100, timers
    // due 130 and 115: the clock becomes 115 and one tick is queued.
    s.clock_ms = std::max(s.clock_ms, next);
    post_due_timers();
}

void plat_post_quit_message(int code) {
    HeadlessState& s = headless_state();
    s.queue.push_back({nullptr, MSG_QUIT, (uintptr_t)code, 0});
    // Stays true until a reset, even after the quit message has been taken.
    s.quit_posted = true;
}

void plat_cursor_pos(int* x, int* y) {
    if (x) *x = headless_state().cursor_x;
    if (y) *y = headless_state().cursor_y;
}

void plat_client_to_screen(PlatWindow* window, int* x, int* y) {
    // A dead window leaves the coordinates as given; x and y must not be null.
    if (!headless_live_window(window)) return;
    *x += window->x;
    *y += window->y;
}

// [SECTION] the window's surface

PlatSurface* plat_get_window_surface(PlatWindow* window) {
    return headless_live_window(window) ? linux_window_surface(&window->image, window) : nullptr;
}

void plat_release_window_surface(PlatWindow*, PlatSurface* surface) { linux_release_window_surface(surface); }

PlatSurface* plat_begin_paint(PlatWindow* window) {
    if (!headless_live_window(window)) return nullptr;
    // Cleared before drawing, so a paint the proc itself triggers asks again.
    window->needs_paint = false;
    return linux_window_surface(&window->image, window);
}

void plat_end_paint(PlatWindow*, PlatSurface* surface) { linux_release_window_surface(surface); }

// [SECTION] driving

bool headless_pump() {
    PlatMessage message;
    // MSG_QUIT is taken, and the loop ends there; messages queued after it stay for the next pump.
    while (take_message(&message)) {
        if (message.msg == MSG_QUIT) return false;
        plat_dispatch_message(&message);
    }
    return true;
}

bool headless_run_ticks(int count) {
    // Each tick moves the clock one period, then handles everything it queued; false as soon as a
    // quit comes up.
    for (int i = 0; i < count; ++i) {
        advance_one_period();
        if (!headless_pump()) return false;
    }
    return true;
}

void headless_post(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
    // Goes to the current window even when it is destroyed; dispatch then drops it.
    headless_state().queue.push_back({current_window(), msg, wparam, lparam});
}

// Runs the proc at once, past the queue and the modal loop's input filter.
intptr_t headless_send(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
    PlatMessage message{current_window(), msg, wparam, lparam};
    return plat_dispatch_message(&message);
}

void headless_mouse(uint32_t msg, int x, int y) {
    PlatWindow* window = current_window();
    // The cursor is kept in screen coordinates: the client point plus the window origin, or the
    // point itself when no window exists.
    headless_set_cursor((window ? window->x : 0) + x, (window ? window->y : 0) + y);
    uintptr_t buttons = msg == MSG_LBUTTONDOWN   ? 1
                        : msg == MSG_RBUTTONDOWN ? 2
                                                 : 0;  // MK_LBUTTON, MK_RBUTTON
    // x goes in the low 16 bits and y in the high: x 5, y 3 gives 0x00030005; x -1 becomes 0xFFFF.
    headless_send(msg, buttons, (intptr_t)((uint32_t)(x & 0xFFFF) | (uint32_t)(y & 0xFFFF) << 16));
}

void headless_key(uint32_t key, uint32_t modifiers) { headless_send(MSG_KEYDOWN, key, (intptr_t)modifiers); }

void headless_set_cursor(int screen_x, int screen_y) {
    headless_state().cursor_x = screen_x;
    headless_state().cursor_y = screen_y;
}

void headless_command(int id) { headless_send(MSG_COMMAND, (uintptr_t)id, 0); }

// [SECTION] reading back

bool headless_quit_posted() { return headless_state().quit_posted; }

bool headless_window_destroyed() {
    // False when no window was ever created since the reset.
    PlatWindow* window = current_window();
    return window && window->destroyed;
}

int headless_timer_count() { return (int)headless_state().timers.size(); }

int headless_live_surfaces() { return linux_live_surfaces() - headless_state().surface_baseline; }

int64_t headless_virtual_ms() { return headless_state().clock_ms; }

PlatWindow* headless_window() { return current_window(); }

uint32_t headless_pixel(PlatSurface* surface, int x, int y) { return linux_surface_pixel(surface, x, y); }

uint32_t headless_window_pixel(int x, int y) {
    PlatWindow* window = current_window();
    // 0xFFFFFFFF marks a point outside the image or no window. A destroyed window's last pixels
    // can still be read.
    if (!window || x < 0 || y < 0 || x >= window->image.width() || y >= window->image.height())
        return 0xFFFFFFFF;
    return linux_colour(window->image.pixel(x, y));
}

void headless_window_size(int* width, int* height) {
    PlatWindow* window = current_window();
    // The current window's image even after it is destroyed, or 0 by 0 when there is none.
    if (width) *width = window ? window->image.width() : 0;
    if (height) *height = window ? window->image.height() : 0;
}

const std::vector<std::string>& headless_titles() { return headless_state().titles; }

std::string headless_title() {
    PlatWindow* window = current_window();
    return window ? window->title : std::string();
}
