// qt_main.cpp: the desktop program's entry: checks for a display, starts Qt with the screen's own
// pixels as the program's pixels, and runs the program.
// LIMITATIONS: the display check knows X11 and Wayland; another Qt platform chosen through
// QT_QPA_PLATFORM is trusted as given.
#include <xcb/xcb.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/startup.h"
#include "platform/linux/linux_profile.h"
#include "platform/linux/linux_text.h"
#include "platform/qt/qt_backend.h"

namespace {

constexpr int SHOW_NORMAL = 1;

bool is_set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Qt without a display prints pages of plugin diagnostics and aborts; one clear line serves better.
// The probe's connection stays open until Qt has its own: an X server that has no other client (as
// under xvfb-run) resets when its last client leaves, and would turn Qt away while it does.
bool display_reachable(std::string* problem, xcb_connection_t** probe) {
    *probe = nullptr;
    if (is_set("QT_QPA_PLATFORM") || is_set("WAYLAND_DISPLAY")) return true;
    if (!is_set("DISPLAY")) {
        *problem = "no display found (DISPLAY is not set). Try: xvfb-run ./mirabo";
        return false;
    }
    *probe = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(*probe)) return true;
    *problem = std::string("cannot open display ") + std::getenv("DISPLAY") + ". Try: xvfb-run ./mirabo";
    return false;
}

// The command line after the program's name, as the program receives it on Windows.
std::string command_line(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return utf8_to_cp932(line);
}

// Read as BMP only: asked to guess, or even to confirm a named format, Qt loads every image format
// plugin (and the libraries behind them) to ask each whether it reads the file.
QImage read_bmp(const QString& path) {
    QImageReader reader(path, "bmp");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

}  // namespace

int main(int argc, char** argv) {
    std::string problem;
    xcb_connection_t* probe;
    const bool reachable = display_reachable(&problem, &probe);
    if (!reachable) {
        if (probe) xcb_disconnect(probe);
        std::fprintf(stderr, "mirabo: %s\n", problem.c_str());
        return 1;
    }
    // Everything the program measures and draws is in screen pixels; Qt's scaling would make its
    // pictures blurry and its coordinates disagree with the pointer's, so it is switched off.
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    unsetenv("QT_SCALE_FACTOR");
    unsetenv("QT_SCREEN_SCALE_FACTORS");

    // Qt's GTK platform theme (GNOME and other GTK desktops) starts GTK to read the desktop's colours
    // and fonts, and GTK would load the system's OpenGL driver with it (with Mesa's, LLVM: over 50 MB
    // resident) though nothing here draws through GTK. A user's own GDK_GL is kept; ours holds only
    // while Qt starts, so the programs opened later (the help page's browser) get the environment as
    // the program got it.
    const bool gdk_gl_ours = !std::getenv("GDK_GL") && setenv("GDK_GL", "disable", 0) == 0;
    QApplication application(argc, argv);
    if (gdk_gl_ours) unsetenv("GDK_GL");
    QApplication::setQuitOnLastWindowClosed(false);  // the program ends through its own quit message
    QApplication::setApplicationName(QStringLiteral("mirabo"));
    QGuiApplication::setDesktopFileName(QStringLiteral("mirabo"));
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(read_bmp(QStringLiteral(":/mirabo.bmp")))));
    if (probe) xcb_disconnect(probe);
    // The buttons of dialogs speak the desktop's language, as Windows' own dialogs do.
    QTranslator qt_texts;
    if (qt_texts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt_texts);

    // Settings writes (a sentence may store variables on every tick) go to disk behind the display;
    // every way out writes what is still queued.
    linux_profile_start_writer();
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [] { linux_profile_flush(); });
    const std::string line = command_line(argc, argv);
    const int code = app_main(nullptr, nullptr, line.c_str(), SHOW_NORMAL);
    linux_profile_stop_writer();
    qt_sound_shutdown();
    return code;
}
