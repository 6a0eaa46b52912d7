// headless_menu.cpp: headless menus, popup tracking and the modal dialogs, answered from the test's
// script while the given timer periods run through the queue.
// LIMITATIONS: a menu handle that was destroyed (or forgotten by a reset) is ignored, never touched.
#include <cstring>

#include "platform/headless/headless_state.h"
#include "platform/paths.h"

namespace {

bool live(PlatMenu* menu) { return menu && headless_state().menus.count(menu); }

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
    if (live(menu)) menu->items.push_back({id, label ? label : "", nullptr, false});
}

void plat_append_submenu(PlatMenu* menu, PlatMenu* submenu, const char* label) {
    if (live(menu) && live(submenu)) menu->items.push_back({0, label ? label : "", submenu, false});
}

void plat_check_menu_item(PlatMenu* menu, int id, bool checked) {
    if (HeadlessMenuItem* item = find_item(menu, id)) item->checked = checked;
}

void plat_destroy_menu(PlatMenu* menu) {
    if (!live(menu)) return;
    headless_state().menus.erase(menu);
    for (const HeadlessMenuItem& item : menu->items) plat_destroy_menu(item.submenu);
    delete menu;
}

void plat_track_popup_menu(PlatMenu* menu, uint32_t flags, int x, int y, PlatWindow* owner) {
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

int headless_live_menus() { return (int)headless_state().menus.size(); }

const std::vector<HeadlessMenuTrack>& headless_menu_tracks() { return headless_state().menu_tracks; }

// [SECTION] dialogs

int plat_message_box(PlatWindow*, const char* text, const char* caption, uint32_t type) {
    HeadlessState& s = headless_state();
    s.message_boxes.push_back({text ? text : "", caption ? caption : "", type});
    int otherwise = (type & 0xF) == BOX_YESNO ? ANSWER_YES : ANSWER_OK;
    HeadlessAnswer answer = next_answer(&s.box_script, {otherwise, false, "", 0});
    headless_run_modal(answer.ticks_while_open);
    return answer.value;
}

bool plat_open_file_dialog(PlatWindow*, const char* filter, char* buffer, int buffer_size, uint32_t flags,
                           const char* title) {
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
