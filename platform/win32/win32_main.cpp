// win32_main.cpp: the Windows entry point; everything else is the program's own start-up.
#include <windows.h>

#include "app/startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous_instance, LPSTR command_line, int show) {
    return app_main(instance, previous_instance, command_line, show);
}
