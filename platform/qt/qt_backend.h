// qt_backend.h: what the files of the Qt backend share: the message queue, nested modal loops,
// the owner widget of dialogs, text conversion for Qt and the sound worker's shutdown.
// LIMITATIONS: one thread; every function here must be called on the thread that runs Qt.
#pragma once
#include <QString>
#include <cstdint>

#include "platform/platform.h"

class QWidget;

// Appends a message to the program's queue. MSG_TIMER and MSG_PAINT coalesce: at most one of each
// per window (and timer id) waits in the queue, as Windows keeps them.
void qt_post(PlatWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam);

// Marks a nested modal loop (menu, message box, file dialog) for its lifetime. While one runs, the
// program's main loop is not moving messages, so queued messages are dispatched from Qt's nested loop.
class QtModalScope {
   public:
    QtModalScope();
    ~QtModalScope();
    QtModalScope(const QtModalScope&) = delete;
    QtModalScope& operator=(const QtModalScope&) = delete;
};

// The widget that dialogs of this window belong to; null for no owner or a destroyed window.
QWidget* qt_owner_widget(PlatWindow* window);

// Shift-JIS text of the core as Qt text; CR LF and lone CR become line feeds.
QString qt_text(const char* cp932);

// Stops the sound worker and waits for it; called once as the program ends.
void qt_sound_shutdown();
