// probe.cpp: reads from outside what the Windows program shows, for the Wine test.
// Use (under Wine): mirabo_probe.exe <question> <output file>, the answer written into the file:
//   box       the program's open message box: its caption and text, as UTF-8 lines
//   reminder  ticks the program's window (its 25 ms timer message) for 3 minutes' worth, so that the
//             3-minute reminder opens as after 3 minutes of running; then as box
//   client    the program window's client area on the screen: x y width height
//   codepage  the system's ANSI code page, as this process (started like the program) gets it
// LIMITATIONS: finds the program by its window class; brings on only the 3-minute reminder; gives
// up waiting for a box after 2 minutes.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr UINT TIMER_ID = 0;              // as the program sets its timer
constexpr int REMINDER_TICKS = 3 * 2400;  // the shortest reminder interval, 3 minutes
constexpr int BOX_TEXT_ID = 0xFFFF;       // the message box's text control

std::string utf8(const wchar_t* text) {
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(bytes > 0 ? bytes : 1), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

struct BoxSearch {
    DWORD process;
    HWND box;
};

BOOL CALLBACK find_box(HWND window, LPARAM search_address) {
    BoxSearch* search = reinterpret_cast<BoxSearch*>(search_address);
    wchar_t class_name[16] = {};
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    GetClassNameW(window, class_name, 16);
    if (process != search->process || std::wstring(class_name) != L"#32770" || !IsWindowVisible(window))
        return TRUE;
    search->box = window;
    return FALSE;
}

bool write_answer(const char* output, const std::string& answer) {
    FILE* out = std::fopen(output, "wb");
    if (!out) return false;
    std::fputs(answer.c_str(), out);
    return std::fclose(out) == 0;
}

HWND program_window() {
    HWND program = FindWindowW(L"sample window", nullptr);
    if (!program) std::fprintf(stderr, "the program's window was not found\n");
    return program;
}

// The program's open message box: its caption and text as UTF-8 lines (waiting up to 2 minutes: a
// busy program takes a while over 3 minutes' worth of ticks).
int box(const char* output, HWND program) {
    BoxSearch search = {0, nullptr};
    GetWindowThreadProcessId(program, &search.process);
    for (int wait = 0; wait < 1200 && !search.box; ++wait) {
        EnumWindows(find_box, LPARAM(&search));
        if (!search.box) Sleep(100);
    }
    if (!search.box) {
        std::fprintf(stderr, "no message box opened\n");
        return 1;
    }
    wchar_t caption[256] = {}, text[1024] = {};
    GetWindowTextW(search.box, caption, 256);
    GetDlgItemTextW(search.box, BOX_TEXT_ID, text, 1024);
    return write_answer(output, utf8(caption) + "\n" + utf8(text) + "\n") ? 0 : 1;
}

int reminder(const char* output, HWND program) {
    // Posted all at once: the program takes them as fast as it can, and those that come after the
    // box has opened are skipped as the timer's are.
    for (int tick = 0; tick < REMINDER_TICKS; ++tick) PostMessageW(program, WM_TIMER, TIMER_ID, 0);
    return box(output, program);
}

int client(const char* output, HWND program) {
    RECT area = {};
    POINT corner = {0, 0};
    if (!GetClientRect(program, &area) || !ClientToScreen(program, &corner)) return 1;
    char answer[64];
    std::snprintf(answer, sizeof answer, "%ld %ld %ld %ld\n", corner.x, corner.y, area.right, area.bottom);
    return write_answer(output, answer) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string question = argc == 3 ? argv[1] : "";
    if (question == "codepage") return write_answer(argv[2], std::to_string(GetACP()) + "\n") ? 0 : 1;
    if (question != "reminder" && question != "box" && question != "client") {
        std::fprintf(stderr, "use: mirabo_probe reminder|box|client|codepage <output file>\n");
        return 2;
    }
    HWND program = program_window();
    if (!program) return 1;
    if (question == "reminder") return reminder(argv[2], program);
    if (question == "box") return box(argv[2], program);
    return client(argv[2], program);
}
