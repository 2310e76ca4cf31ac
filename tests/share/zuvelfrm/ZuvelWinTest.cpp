// Entry points of the dialog library for the bridge's tests. Each answer shows what arrived;
// procedures without a result leave their trace in the environment, which outlives the library.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char g_text[256];
char g_own[] = "own text of the library";

void trace(const char* name, std::int32_t n) {
    char value[32];
    std::snprintf(value, sizeof value, "%d", n);
    ::setenv(name, value, 1);
}

} // namespace

extern "C" {

double ExecCalculator(std::intptr_t, std::int32_t n, double value) {
    return value * 2 + n;
}

double ExecCalendar(std::intptr_t, std::int32_t n, double date) {
    return date + n;
}

const char* ExecReadSQLCmd(std::intptr_t, std::int32_t n, const char* command) {
    std::snprintf(g_text, sizeof g_text, "%d:%s;", n, command);
    return g_text;
}

void ExecAboutBox(std::intptr_t, std::int32_t n) {
    trace("ZUVELWIN_ABOUT", n);
}

bool ExecGetUserName(std::intptr_t, std::int32_t n, char** user, char** second) {
    // The second text tells what arrived; the user name is replaced by the library's own text.
    std::snprintf(*second, 64, "%d:%zu", n, std::strlen(*user));
    *user = g_own;
    return true;
}

bool ExecGetGroupName(std::intptr_t, std::int32_t n, const char* caption, char** group, char** name) {
    std::snprintf(*group, 64, "%s", caption);
    std::snprintf(*name, 64, "n%d", n);
    return false;
}

bool ExecGetDate(std::intptr_t, std::int32_t n, char** caption, double* date) {
    *date += n;
    return std::strcmp(*caption, "ok") == 0;
}

bool ExecPickDate(std::intptr_t, std::int32_t n, char**, double* date) {
    *date -= n;
    return true;
}

bool ExecGetDateRange(std::intptr_t, std::int32_t n, char** first, char** second, double* from, double* to) {
    *from += n;
    *to += std::strlen(*first) + std::strlen(*second);
    return true;
}

bool ExecGetYear(std::intptr_t, std::int32_t n, char**, std::int32_t* year) {
    *year += n;
    return true;
}

const char* ExecReadZuvelSysInfo() {
    return "system information";
}

void DoProcedure(std::intptr_t) {
    trace("ZUVELWIN_DOPROCEDURE", 1);
}
}
