// headless_menu.cpp: headless menus, popup tracking and the modal dialogs, answered from the test's
// script while the given timer periods run through the queue.
// A call on a destroyed menu (or a handle that is no menu) or a popup or dialog for a destroyed window
// is recorded as an error for the tests and otherwise ignored; a null menu is ignored.
#include <algorithm>
#include <cstring>

#include "platform/headless/headless_state.h"
#include "platform/paths.h"

namespace {

bool live(PlatMenu* menu) { return menu && headless_state().menus.count(menu) && !menu->destroyed; }

// Whether the program may use the menu in this call; records the error when it may not.
bool usable(PlatMenu* menu, const char* call) {
    if (!menu || live(menu)) return menu != nullptr;
    const bool known = headless_state().menus.count(menu) != 0;
    headless_state().errors.push_back(std::string(call) +
                                      (known ? " on a destroyed menu" : " on a handle that is no menu"));
    return false;
}

// Whether a popup or dialog for owner may open; records the error when the window is gone.
bool owner_usable(PlatWindow* owner, const char* call) {
    if (!owner || headless_live_window(owner)) return true;
    headless_state().errors.push_back(std::string(call) + " after its window was destroyed");
    return false;
}

void mark_destroyed(PlatMenu* menu) {
    if (!live(menu)) return;
    menu->destroyed = true;
    for (const HeadlessMenuItem& item : menu->items) mark_destroyed(item.submenu);
}

PlatMenu* new_menu() {
    PlatMenu* menu = new PlatMenu;
    headless_state().menus.insert(menu);
    return menu;
}

// The first item with the command, searching submenus depth first, as checks by command do.
HeadlessMenuItem* find_item(PlatMenu* menu, int id, int depth = 0) {
    if (!live(menu) || depth > 32) return nullptr;  // a menu appended into itself must not loop
    for (HeadlessMenuItem& item : menu->items) {
        if (!item.submenu && item.id == id) return &item;
        if (HeadlessMenuItem* found = item.submenu ? find_item(item.submenu, id, depth + 1) : nullptr)
            return found;
    }
    return nullptr;
}

HeadlessAnswer next_answer(std::deque<HeadlessAnswer>* script, HeadlessAnswer otherwise) {
    if (script->empty()) return otherwise;
    HeadlessAnswer answer = script->front();
    script->pop_front();
    return answer;
}

}  // namespace

void headless_forget_menus() {
    for (PlatMenu* menu : headless_state().menus) delete menu;
    headless_state().menus.clear();
}

// [SECTION] menus

PlatMenu* plat_create_menu() { return new_menu(); }

PlatMenu* plat_create_popup_menu() { return new_menu(); }

void plat_append_menu_item(PlatMenu* menu, int id, const char* label) {
    if (usable(menu, "plat_append_menu_item"))
        menu->items.push_back({id, label ? label : "", nullptr, false});
}

void plat_append_submenu(PlatMenu* menu, PlatMenu* submenu, const char* label) {
    if (usable(menu, "plat_append_submenu") && usable(submenu, "plat_append_submenu"))
        menu->items.push_back({0, label ? label : "", submenu, false});
}

void plat_check_menu_item(PlatMenu* menu, int id, bool checked) {
    if (!usable(menu, "plat_check_menu_item")) return;
    if (HeadlessMenuItem* item = find_item(menu, id)) item->checked = checked;
}

void plat_destroy_menu(PlatMenu* menu) {
    if (usable(menu, "plat_destroy_menu")) mark_destroyed(menu);
}

void plat_track_popup_menu(PlatMenu* menu, uint32_t flags, int x, int y, PlatWindow* owner) {
    if (!owner_usable(owner, "a popup menu opened") || !usable(menu, "plat_track_popup_menu")) return;
    HeadlessState& s = headless_state();
    s.menu_tracks.push_back({menu, flags, x, y});
    HeadlessAnswer answer = next_answer(&s.menu_script, {0, false, "", 0});
    headless_run_modal(answer.ticks_while_open);
    if (answer.value != 0 && headless_live_window(owner))
        s.queue.push_back({owner, MSG_COMMAND, (uintptr_t)answer.value, 0});
}

bool headless_menu_checked(PlatMenu* menu, int id) {
    HeadlessMenuItem* item = find_item(menu, id);
    return item && item->checked;
}

std::vector<HeadlessMenuItem> headless_menu_items(PlatMenu* menu) {
    return live(menu) ? menu->items : std::vector<HeadlessMenuItem>();
}

int headless_live_menus() {
    return (int)std::count_if(headless_state().menus.begin(), headless_state().menus.end(), live);
}

const std::vector<std::string>& headless_errors() { return headless_state().errors; }

const std::vector<HeadlessMenuTrack>& headless_menu_tracks() { return headless_state().menu_tracks; }

// [SECTION] dialogs

int plat_message_box(PlatWindow* owner, const char* text, const char* caption, uint32_t type) {
    if (!owner_usable(owner, "a message box opened")) return 0;
    HeadlessState& s = headless_state();
    s.message_boxes.push_back({text ? text : "", caption ? caption : "", type});
    int otherwise = (type & 0xF) == BOX_YESNO ? ANSWER_YES : ANSWER_OK;
    HeadlessAnswer answer = next_answer(&s.box_script, {otherwise, false, "", 0});
    headless_run_modal(answer.ticks_while_open);
    return answer.value;
}

bool plat_open_file_dialog(PlatWindow* owner, const char* filter, char* buffer, int buffer_size,
                           uint32_t flags, const char* title) {
    if (!owner_usable(owner, "an open-file dialog opened")) return false;
    HeadlessState& s = headless_state();
    HeadlessOpenFile record{std::string(), std::string(), title ? title : "", flags};
    if (filter) {
        const char* end = filter;
        while (end[0] || end[1]) ++end;  // up to the double NUL
        record.filter.assign(filter, end - filter + 1);
    }
    if (buffer && buffer_size > 0) record.initial.assign(buffer, strnlen(buffer, buffer_size));
    s.open_files.push_back(record);
    HeadlessAnswer answer = next_answer(&s.open_script, {0, false, "", 0});
    headless_run_modal(answer.ticks_while_open);
    if (!answer.chosen || !buffer || buffer_size <= 0) return false;
    copy_text(buffer, buffer_size, answer.path.c_str());
    return true;
}

const std::vector<HeadlessMessageBox>& headless_message_boxes() { return headless_state().message_boxes; }

const std::vector<HeadlessOpenFile>& headless_open_files() { return headless_state().open_files; }

// [SECTION] scripts

void headless_script_menu(int command, int ticks_while_open) {
    headless_state().menu_script.push_back({command, false, "", ticks_while_open});
}

void headless_script_message_box(int answer, int ticks_while_open) {
    headless_state().box_script.push_back({answer, false, "", ticks_while_open});
}

void headless_script_open_file(const char* chosen_path, int ticks_while_open) {
    headless_state().open_script.push_back(
        {0, chosen_path != nullptr, chosen_path ? chosen_path : "", ticks_while_open});
}
