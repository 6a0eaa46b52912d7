// qt_window.cpp: the window, the program's message queue, timers and the main-loop services on Qt.
// Windows' rules are kept where the program can see them: timer and paint messages coalesce, a paint
// message comes only when the window system shows the window anew (never for the program's own
// drawing), and nested modal loops keep dispatching queued messages so ticks go on behind them.
// The program measures and draws in device pixels everywhere; where the window system scales windows
// itself (Wayland at a desktop scale of 2), the window's coordinates are converted at this seam.
// LIMITATIONS: one thread; key presses of the keys in the table below only; class names compare
// exactly. Under X11 the program draws straight into pixels it shares with the X server (or, where the
// server cannot share them, into Qt's backing store of the window), which follow the window's size (a
// resize drops what was drawn, and the program repaints as it is told to on a resize); elsewhere its
// drawing surface keeps the size the window had when it was first drawn on (the client area beyond it
// stays black). Popup menus open at the pointer in Qt's own coordinates, which are not converted.
#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <ctime>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/linux_draw.h"
#include "platform/linux/linux_text.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_x11_image.h"

namespace {

constexpr int MINIMUM_TIMER_MS = 10;       // Windows raises shorter timer periods to this
constexpr int LARGEST_SURFACE = 16384;     // pixels per side of a window's drawing surface
constexpr int SHOW_WAIT_MS = 1000;         // how long showing waits for the window system
constexpr uintptr_t BUTTON_LEFT = 0x0001;  // wparam flags of mouse messages, as Windows gives them
constexpr uintptr_t BUTTON_RIGHT = 0x0002;
constexpr uintptr_t BUTTON_MIDDLE = 0x0010;

enum ShowCommand {
    SHOW_HIDE = 0,
    SHOW_MINIMIZED = 2,
    SHOW_MAXIMIZED = 3,
    SHOW_MINIMIZE = 6,
    SHOW_MIN_NOACTIVE = 7
};

struct WindowClass {
    std::string name;
    WindowProc proc;
};

std::vector<WindowClass> window_classes;
std::deque<PlatMessage> message_queue;
int modal_depth = 0;           // nested modal loops now running
bool drain_scheduled = false;  // a drain of the queue waits in Qt's queue

void drain_queue() {
    // The quit message is left for the main loop, as Windows' own modal loops leave it.
    while (modal_depth > 0 && !message_queue.empty() && message_queue.front().msg != MSG_QUIT) {
        PlatMessage message = message_queue.front();
        message_queue.pop_front();
        plat_dispatch_message(&message);
    }
}

// Inside a modal loop nobody calls plat_peek_message, so Qt's loop must move our messages. The drain
// runs from Qt's own queue rather than here, so no message is dispatched inside a Qt event handler.
void schedule_drain() {
    if (modal_depth == 0 || drain_scheduled || message_queue.empty()) return;
    drain_scheduled = true;
    QMetaObject::invokeMethod(
        qApp,
        [] {
            drain_scheduled = false;
            drain_queue();
        },
        Qt::QueuedConnection);
}

// Qt's keys as Windows' virtual-key codes; letters and digits map by their ASCII values.
constexpr std::pair<int, uint32_t> KEY_CODES[] = {
    {Qt::Key_Backspace, 0x08},   {Qt::Key_Tab, 0x09},          {Qt::Key_Return, KEY_RETURN},
    {Qt::Key_Enter, KEY_RETURN}, {Qt::Key_Escape, KEY_ESCAPE}, {Qt::Key_Space, KEY_SPACE},
    {Qt::Key_PageUp, 0x21},      {Qt::Key_PageDown, 0x22},     {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},        {Qt::Key_Left, KEY_LEFT},     {Qt::Key_Up, KEY_UP},
    {Qt::Key_Right, KEY_RIGHT},  {Qt::Key_Down, KEY_DOWN},     {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},      {Qt::Key_Menu, KEY_APPS},
};

uint32_t virtual_key(const QKeyEvent* event) {
    const int key = event->key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return uint32_t(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return KEY_F1 + uint32_t(key - Qt::Key_F1);
    for (const auto& [qt_key, code] : KEY_CODES)
        if (key == qt_key) return code;
    return 0;
}

intptr_t key_modifiers(Qt::KeyboardModifiers held) {
    return (held & Qt::ShiftModifier ? KEYMOD_SHIFT : 0) | (held & Qt::ControlModifier ? KEYMOD_CONTROL : 0) |
           (held & Qt::AltModifier ? KEYMOD_ALT : 0);
}

intptr_t mouse_lparam(QPoint p) { return intptr_t((p.x() & 0xFFFF) | (p.y() & 0xFFFF) << 16); }

// Device pixels per unit of Qt's window coordinates: 1, except where the window system scales windows
// itself (Wayland at a desktop scale), where Qt's coordinates are the desktop's and not the screen's.
qreal pixel_ratio(const QWidget* widget) { return widget ? widget->devicePixelRatioF() : 1.0; }

QPoint device_point(const QWidget* widget, QPointF p) { return (p * pixel_ratio(widget)).toPoint(); }

QSize device_size(const QWidget* widget) {
    const qreal ratio = pixel_ratio(widget);
    return QSize(qRound(widget->width() * ratio), qRound(widget->height() * ratio));
}

// Wayland gives a window no place of its own and no work area: the desktop fits it to the space left
// by its panels when it is maximized.
bool window_system_places_windows() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

uintptr_t mouse_wparam(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? BUTTON_LEFT : 0) | (buttons & Qt::RightButton ? BUTTON_RIGHT : 0) |
           (buttons & Qt::MiddleButton ? BUTTON_MIDDLE : 0);
}

}  // namespace

class WindowWidget;

struct PlatWindow {
    WindowProc proc = nullptr;
    QImage image;  // what the program drew on the window while it draws on an image of its own
    bool drawing_in_store = false;  // the program draws straight into Qt's backing store (drawing_image)
    bool shares_pixels = false;     // the window shows pixels shared with the X server, not Qt's
    X11Image* shared = nullptr;     // those pixels, once drawn on
    int open_surfaces = 0;          // drawing surfaces of the window now held
    WindowWidget* widget = nullptr;
    std::vector<std::pair<int, QTimer*>> timers;  // by timer id
    QRect requested;                              // position and outer size asked for at creation
    bool destroyed = false;                       // kept after destruction so stale handles stay harmless
};

// Shows the window's image and turns the window system's events into the program's messages.
class WindowWidget : public QWidget {
   public:
    explicit WindowWidget(PlatWindow* window) : window_(window) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);  // the keys come to the window itself: it has no controls
        QPalette black = palette();
        black.setColor(QPalette::Window, Qt::black);
        setPalette(black);
    }

    // Qt paints nothing of a window that shows shared pixels, and keeps no backing store for it.
    QPaintEngine* paintEngine() const override {
        return window_->shares_pixels ? nullptr : QWidget::paintEngine();
    }

   protected:
    void paintEvent(QPaintEvent* event) override {
        if (window_->shares_pixels) {
            // The window system's request in Qt's units; the pixels are the window's own.
            const qreal ratio = pixel_ratio(this);
            std::vector<QRect> bands;
            for (const QRect& r : event->region())
                bands.push_back(
                    QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio).toAlignedRect());
            if (window_->shared) x11_image_show(window_->shared, bands);
            return;
        }
        if (window_->drawing_in_store) return;  // the backing store holds the program's drawing itself
        // The image holds device pixels; at a scale each one lands on one pixel of the window's buffer.
        QPainter painter(this);
        const qreal ratio = pixel_ratio(this);
        const QRect drawn = QRectF(QPointF(0, 0), QSizeF(window_->image.size()) / ratio).toAlignedRect();
        for (const QRect& part : event->region()) {
            const QRect inside = part & drawn;
            if (inside.isEmpty()) continue;
            const QRectF source(QPointF(inside.topLeft()) * ratio, QSizeF(inside.size()) * ratio);
            painter.drawImage(QRectF(inside), window_->image, source);
        }
        for (const QRect& part : event->region() - QRegion(drawn)) painter.fillRect(part, Qt::black);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // While a button is held Qt reports moves outside too; Windows reports only the client area.
        if (rect().contains(event->position().toPoint()))
            qt_post(window_, MSG_MOUSEMOVE, mouse_wparam(event->buttons()),
                    mouse_lparam(device_point(this, event->position())));
    }
    void mousePressEvent(QMouseEvent* event) override {
        uint32_t msg = 0;
        if (event->button() == Qt::LeftButton) msg = MSG_LBUTTONDOWN;
        if (event->button() == Qt::RightButton) msg = MSG_RBUTTONDOWN;
        if (msg)
            qt_post(window_, msg, mouse_wparam(event->buttons()),
                    mouse_lparam(device_point(this, event->position())));
    }
    void keyPressEvent(QKeyEvent* event) override {
        const uint32_t key = virtual_key(event);
        if (key && !event->isAutoRepeat())
            qt_post(window_, MSG_KEYDOWN, key, key_modifiers(event->modifiers()));
    }
    // The window procedure decides: its default destroys the window.
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        qt_post(window_, MSG_CLOSE, 0, 0);
    }
    // The window class redraws the whole window whenever its size changes.
    void resizeEvent(QResizeEvent*) override {
        if (isVisible()) qt_post(window_, MSG_PAINT, 0, 0);
    }

   private:
    PlatWindow* window_;
};

namespace {

// Expose events reach the native window, not the widget: the widget repaints from Qt's backing store
// without a paint event when it is uncovered, so this is where the window system's requests show.
class ExposeWatcher : public QObject {
   public:
    ExposeWatcher(PlatWindow* window, QObject* parent) : QObject(parent), window_(window) {}
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(object)->isExposed())
            qt_post(window_, MSG_PAINT, 0, 0);
        return false;
    }

   private:
    PlatWindow* window_;
};

// Qt's backing store of the window as an image the drawing can go to, or null: only under X11 (other
// window systems may hand out a different buffer for each frame), with one image pixel per screen pixel
// and four bytes a pixel. Qt may keep an alpha byte even for an opaque window, which the window system
// then ignores; every pixel drawn here is opaque, so such an image takes the same values.
QImage* store_image(PlatWindow* window) {
    if (!window->widget || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    QBackingStore* store = window->widget->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    QWindow* handle = window->widget->windowHandle();
    bool opaque_alpha =
        image->format() == QImage::Format_ARGB32_Premultiplied && handle && !handle->format().hasAlpha();
    if (image->isNull() || (image->format() != QImage::Format_RGB32 && !opaque_alpha) ||
        image->devicePixelRatio() != 1.0)
        return nullptr;
    return image;
}

// The image the program's drawing on the window goes to: under X11 with MIT-SHM, pixels shared with
// the X server, of the window's size (made anew when it changes, between drawings). Otherwise, once
// Qt's backing store of the window is ready, the store itself, so the window's pixels are held once,
// not twice (an image of a 3840 x 2160 screen takes 33 MB); until then, or where the store cannot
// serve, an image of the window's own, which the widget shows when it paints. What was drawn on that
// one moves over.
QImage* drawing_image(PlatWindow* window) {
    if (window->shares_pixels) {
        const QSize size = device_size(window->widget);
        X11Image*& shared = window->shared;
        if (shared && x11_image_pixels(shared)->size() != size && window->open_surfaces == 0) {
            x11_image_destroy(shared);
            shared = nullptr;
        }
        if (!shared) shared = x11_image_create(window->widget, size);
        if (shared) return x11_image_pixels(shared);
        // The server would not take them after all: Qt paints the window from here on.
        window->shares_pixels = false;
        window->widget->setAttribute(Qt::WA_PaintOnScreen, false);
    }
    QImage* store = store_image(window);
    if (store) {
        if (!window->drawing_in_store && !window->image.isNull()) {
            QPainter painter(store);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, window->image);
        }
        window->image = QImage();
        window->drawing_in_store = true;
        return store;
    }
    window->drawing_in_store = false;
    if (window->image.isNull()) {
        const QSize size = window->widget ? device_size(window->widget) : window->requested.size();
        window->image = QImage(size, QImage::Format_RGB32);
        window->image.fill(Qt::black);
    }
    return &window->image;
}

// Only what the drawing changed is shown anew: a small item must not cost a repaint of the screen.
void show_drawing(PlatWindow* window, const QRegion& changed) {
    if (!window || !window->widget || changed.isEmpty()) return;
    const qreal ratio = pixel_ratio(window->widget);
    if (ratio == 1.0) {
        window->widget->update(changed);
        return;
    }
    QRegion in_window;
    for (const QRect& r : changed)
        in_window += QRectF(QPointF(r.topLeft()) / ratio, QSizeF(r.size()) / ratio).toAlignedRect();
    window->widget->update(in_window);
}

// In device pixels.
QSize work_area() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return QSize(640, 480);
    const qreal ratio = screen->devicePixelRatio();
    return QSize(qRound(screen->availableGeometry().width() * ratio),
                 qRound(screen->availableGeometry().height() * ratio));
}

// Waits (without taking user input) until the window system shows the window, so that what the
// program measures next is the window as it really stands.
void wait_until_exposed(QWidget* widget) {
    QWindow* handle = widget->windowHandle();
    QTimer wake;  // keeps the wait below from sleeping past its deadline when nothing else happens
    wake.start(20);
    QElapsedTimer clock;
    clock.start();
    while (handle && !handle->isExposed() && clock.elapsed() < SHOW_WAIT_MS)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
}

// The position and size the program asks for are those of the whole window, frame included, as on
// Windows; only a window manager's frame, known once the window is shown, makes them differ.
void fit_frame_to_request(PlatWindow* window) {
    QWidget* widget = window->widget;
    if (widget->windowState() != Qt::WindowNoState) return;
    const QSize frame = widget->frameGeometry().size() - widget->size();
    if (frame.width() <= 0 && frame.height() <= 0) return;
    widget->resize(std::max(1, window->requested.width() - frame.width()),
                   std::max(1, window->requested.height() - frame.height()));
    widget->move(window->requested.topLeft());
}

void remove_queued(PlatWindow* window) {
    std::erase_if(message_queue, [window](const PlatMessage& m) { return m.window == window; });
}

}  // namespace

// [SECTION] services shared with the other files of the backend

void qt_post(PlatWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
    if (window && window->destroyed) return;
    if (msg == MSG_TIMER || msg == MSG_PAINT) {
        for (const PlatMessage& m : message_queue)
            if (m.window == window && m.msg == msg && (msg == MSG_PAINT || m.wparam == wparam)) return;
    }
    // Consecutive moves collapse into the latest position, as Windows reports the pointer.
    if (msg == MSG_MOUSEMOVE && !message_queue.empty() && message_queue.back().window == window &&
        message_queue.back().msg == MSG_MOUSEMOVE) {
        message_queue.back().wparam = wparam;
        message_queue.back().lparam = lparam;
        return;
    }
    message_queue.push_back(PlatMessage{window, msg, wparam, lparam});
    schedule_drain();
}

QtModalScope::QtModalScope() {
    ++modal_depth;
    schedule_drain();
}

QtModalScope::~QtModalScope() { --modal_depth; }

QWidget* qt_owner_widget(PlatWindow* window) {
    return window && !window->destroyed ? window->widget : nullptr;
}

QString qt_text(const char* cp932) {
    if (!cp932) return QString();
    QString text = QString::fromStdString(cp932_to_utf8(cp932));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// [SECTION] windows, messages and timers

int plat_system_metric(int index) {
    switch (index) {
        case METRIC_CXMAXIMIZED:
            return work_area().width();
        case METRIC_CYMAXIMIZED:
            return work_area().height();
        default:
            return 0;  // the frame lies outside the work area: no sizing frame to subtract
    }
}

uint32_t plat_time_seconds() { return uint32_t(time(nullptr)); }

bool plat_register_class(const char* class_name, WindowProc proc) {
    if (!class_name || !*class_name || !proc) return false;
    for (const WindowClass& c : window_classes)
        if (c.name == class_name) return false;
    window_classes.push_back(WindowClass{class_name, proc});
    return true;
}

PlatWindow* plat_create_window(const char* class_name, const char* title, int x, int y, int width,
                               int height) {
    if (!class_name) return nullptr;
    auto found = std::find_if(window_classes.begin(), window_classes.end(),
                              [class_name](const WindowClass& c) { return c.name == class_name; });
    if (found == window_classes.end()) return nullptr;

    auto* window = new PlatWindow;
    window->proc = found->proc;
    width = std::clamp(width, 1, LARGEST_SURFACE);
    height = std::clamp(height, 1, LARGEST_SURFACE);
    // Asked for in device pixels; Qt places and sizes windows in its own units.
    QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    window->requested = QRectF(x / ratio, y / ratio, width / ratio, height / ratio).toRect();
    window->widget = new WindowWidget(window);
    window->widget->setWindowTitle(qt_text(title));
    window->widget->move(window->requested.topLeft());
    window->widget->resize(window->requested.size().expandedTo(QSize(1, 1)));
    window->widget->winId();  // the native window exists from now on, so its exposures can be watched
    if (QWindow* handle = window->widget->windowHandle())
        handle->installEventFilter(new ExposeWatcher(window, window->widget));
    window->shares_pixels = x11_image_possible(window->widget);
    if (window->shares_pixels) window->widget->setAttribute(Qt::WA_PaintOnScreen);

    if (window->proc(window, MSG_CREATE, 0, 0) == -1) {
        plat_destroy_window(window);
        return nullptr;
    }
    return window;
}

void plat_set_window_text(PlatWindow* window, const char* text) {
    if (QWidget* widget = qt_owner_widget(window)) widget->setWindowTitle(qt_text(text));
}

intptr_t plat_default_window_proc(PlatWindow* window, uint32_t msg, uintptr_t, intptr_t) {
    if (msg == MSG_CLOSE) plat_destroy_window(window);
    return 0;
}

void plat_show_window(PlatWindow* window, int show) {
    QWidget* widget = qt_owner_widget(window);
    if (!widget) return;
    if (show == SHOW_HIDE) {
        widget->hide();
        return;
    }
    const bool newly_shown = !widget->isVisible();
    if (show == SHOW_MINIMIZED || show == SHOW_MINIMIZE || show == SHOW_MIN_NOACTIVE)
        widget->showMinimized();
    else if (show == SHOW_MAXIMIZED || (newly_shown && window_system_places_windows()))
        widget->showMaximized();
    else
        widget->showNormal();
    if (!newly_shown) return;
    qt_post(window, MSG_PAINT, 0, 0);  // a window just shown needs painting all over
    wait_until_exposed(widget);
    // The desktop's first answer, which shows the window, gives it its maximized size: the resize
    // that comes with it is taken in before the program measures its client area.
    if (window_system_places_windows()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Without a window manager to hand it over, the keyboard would stay wherever it was.
    if (!widget->isMinimized()) {
        widget->activateWindow();
        widget->setFocus(Qt::ActiveWindowFocusReason);
    }
    fit_frame_to_request(window);
}

void plat_update_window(PlatWindow* window) {
    auto paint = std::find_if(message_queue.begin(), message_queue.end(), [window](const PlatMessage& m) {
        return m.window == window && m.msg == MSG_PAINT;
    });
    if (paint == message_queue.end()) return;
    PlatMessage message = *paint;
    message_queue.erase(paint);
    plat_dispatch_message(&message);
}

void plat_client_size(PlatWindow* window, int* width, int* height) {
    QWidget* widget = qt_owner_widget(window);
    const QSize size = widget ? device_size(widget) : QSize(0, 0);
    *width = size.width();
    *height = size.height();
}

void plat_destroy_window(PlatWindow* window) {
    if (!window || window->destroyed) return;
    window->proc(window, MSG_DESTROY, 0, 0);
    window->destroyed = true;
    for (auto& [id, timer] : window->timers) delete timer;
    window->timers.clear();
    remove_queued(window);
    x11_image_destroy(window->shared);
    window->shared = nullptr;
    window->shares_pixels = false;
    // Dialogs owned by the window go with it; their callers hold guarded pointers.
    delete window->widget;
    window->widget = nullptr;
}

void plat_set_timer(PlatWindow* window, int id, int period_ms) {
    if (!window || window->destroyed) return;
    auto found =
        std::find_if(window->timers.begin(), window->timers.end(), [id](auto& t) { return t.first == id; });
    QTimer* timer = found != window->timers.end() ? found->second : nullptr;
    if (!timer) {
        timer = new QTimer;
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout,
                         [window, id] { qt_post(window, MSG_TIMER, uintptr_t(id), 0); });
        window->timers.emplace_back(id, timer);
    }
    timer->start(std::max(period_ms, MINIMUM_TIMER_MS));
}

void plat_kill_timer(PlatWindow* window, int id) {
    if (!window) return;
    auto found =
        std::find_if(window->timers.begin(), window->timers.end(), [id](auto& t) { return t.first == id; });
    if (found == window->timers.end()) return;
    delete found->second;  // a timer message already queued stays, as on Windows
    window->timers.erase(found);
}

bool plat_peek_message(PlatMessage* message) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (message_queue.empty()) return false;
    *message = message_queue.front();
    message_queue.pop_front();
    return true;
}

void plat_translate_message(const PlatMessage*) {}  // key presses carry no characters to translate

intptr_t plat_dispatch_message(const PlatMessage* message) {
    PlatWindow* window = message ? message->window : nullptr;
    if (!window || window->destroyed) return 0;
    return window->proc(window, message->msg, message->wparam, message->lparam);
}

// Qt sleeps in the window system's poll until an event comes; events that bring no message of ours
// (a pointer over another window, Qt's own housekeeping) are handled and the wait goes on.
void plat_wait_message() {
    while (message_queue.empty()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void plat_post_quit_message(int code) {
    message_queue.push_back(PlatMessage{nullptr, MSG_QUIT, uintptr_t(code), 0});
}

void plat_cursor_pos(int* x, int* y) {
    const QPoint p = QCursor::pos();
    *x = p.x();
    *y = p.y();
}

void plat_client_to_screen(PlatWindow* window, int* x, int* y) {
    QWidget* widget = qt_owner_widget(window);
    if (!widget) return;
    // Client pixels are device pixels; screen coordinates are Qt's own, as the pointer's are.
    const QPoint p = widget->mapToGlobal(QPointF(*x, *y) / pixel_ratio(widget)).toPoint();
    *x = p.x();
    *y = p.y();
}

// [SECTION] the window's drawing surface

PlatSurface* plat_get_window_surface(PlatWindow* window) {
    static QImage nowhere(1, 1, QImage::Format_RGB32);  // drawing without a window goes nowhere
    if (!window || window->destroyed) return linux_window_surface(&nowhere, nullptr);
    QImage* image = drawing_image(window);
    // The X server may still be reading what was shown last; we wait for it before we write.
    if (window->open_surfaces++ == 0) {
        if (window->shared) x11_image_wait(window->shared);
        if (window->drawing_in_store) window->widget->backingStore()->beginPaint(QRegion(image->rect()));
    }
    return linux_window_surface(image, window);
}

void plat_release_window_surface(PlatWindow* window, PlatSurface* surface) {
    if (!window || window->destroyed) {
        linux_release_window_surface(surface);
        return;
    }
    if (window->open_surfaces > 0 && --window->open_surfaces == 0 && window->drawing_in_store)
        window->widget->backingStore()->endPaint();
    if (window->shared)
        x11_image_show(window->shared, linux_changed_rects(surface));
    else
        show_drawing(window, linux_changed_region(surface));
    linux_release_window_surface(surface);
}

PlatSurface* plat_begin_paint(PlatWindow* window) {
    // Painting validates the window: a paint request still queued is answered by this one.
    if (window)
        std::erase_if(message_queue,
                      [window](const PlatMessage& m) { return m.window == window && m.msg == MSG_PAINT; });
    return plat_get_window_surface(window);
}

void plat_end_paint(PlatWindow* window, PlatSurface* surface) {
    plat_release_window_surface(window, surface);
}
