// qt_menu.cpp: popup menus built in code on QMenu, with check marks by command identifier and
// modal tracking that posts the chosen command.
// LIMITATIONS: text items and submenus only (no separators, no disabled items); an item shows a check
// mark only while checked, as Windows draws none for unchecked items.
#include <QAction>
#include <QMenu>
#include <vector>

#include "platform/qt/qt_backend.h"

namespace {

struct MenuItem {
    int id;             // command identifier; 0 for a submenu
    QAction* action;    // owned by the menu
    PlatMenu* submenu;  // null for a command item
    bool checked;
};

}  // namespace

struct PlatMenu {
    QMenu* menu;
    std::vector<MenuItem> items;
};

namespace {

// Windows looks for the command depth first, in display order, and changes the first item it finds.
MenuItem* find_command(PlatMenu* menu, int id) {
    for (MenuItem& item : menu->items) {
        if (item.submenu) {
            if (MenuItem* found = find_command(item.submenu, id)) return found;
        } else if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

void show_check(MenuItem& item) {
    item.action->setCheckable(item.checked);
    item.action->setChecked(item.checked);
}

// Qt toggles a checkable action when it is chosen; the marks belong to the program, so put them back.
void restore_checks(PlatMenu* menu) {
    for (MenuItem& item : menu->items) {
        if (item.submenu)
            restore_checks(item.submenu);
        else
            show_check(item);
    }
}

PlatMenu* new_menu() { return new PlatMenu{new QMenu, {}}; }

// A tick that runs while a menu is open may end the program and destroy that menu; its deletion
// then waits until the menu's own loop has returned.
PlatMenu* tracked_menu = nullptr;
bool tracked_menu_destroyed = false;

void delete_menu(PlatMenu* menu) {
    for (MenuItem& item : menu->items)
        if (item.submenu) delete_menu(item.submenu);
    delete menu->menu;
    delete menu;
}

}  // namespace

PlatMenu* plat_create_menu() { return new_menu(); }

PlatMenu* plat_create_popup_menu() { return new_menu(); }

void plat_append_menu_item(PlatMenu* menu, int id, const char* label) {
    if (!menu) return;
    QAction* action = menu->menu->addAction(qt_text(label));
    action->setData(id);
    menu->items.push_back(MenuItem{id, action, nullptr, false});
}

void plat_append_submenu(PlatMenu* menu, PlatMenu* submenu, const char* label) {
    if (!menu || !submenu || menu == submenu) return;
    submenu->menu->setTitle(qt_text(label));
    menu->menu->addMenu(submenu->menu);
    menu->items.push_back(MenuItem{0, submenu->menu->menuAction(), submenu, false});
}

void plat_check_menu_item(PlatMenu* menu, int id, bool checked) {
    if (!menu) return;
    if (MenuItem* item = find_command(menu, id)) {
        item->checked = checked;
        show_check(*item);
    }
}

void plat_track_popup_menu(PlatMenu* menu, uint32_t /*flags*/, int x, int y, PlatWindow* owner) {
    if (!menu || tracked_menu) return;
    QAction* chosen = nullptr;
    tracked_menu = menu;
    {
        QtModalScope modal;
        chosen = menu->menu->exec(QPoint(x, y));
    }
    tracked_menu = nullptr;
    if (tracked_menu_destroyed) {
        tracked_menu_destroyed = false;
        delete_menu(menu);
        return;
    }
    restore_checks(menu);
    if (chosen && chosen->data().isValid()) qt_post(owner, MSG_COMMAND, uintptr_t(chosen->data().toInt()), 0);
}

void plat_destroy_menu(PlatMenu* menu) {
    if (!menu) return;
    if (menu == tracked_menu) {
        tracked_menu_destroyed = true;
        menu->menu->hide();  // ends the menu's loop
        return;
    }
    delete_menu(menu);
}
