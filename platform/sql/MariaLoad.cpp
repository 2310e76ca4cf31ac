// The MariaDB client calls of the connection layer, bound to libmariadb when the first of them is
// made. libmariadb brings TLS and its dependencies with it; loading them at the first MariaDB
// connection keeps them off the start of programs that work on SQLite.
// The definitions below forward to the loaded library (they are not exported from the library
// they are linked into). When it cannot be loaded, mysql_init still gives a handle, and the
// connection on it fails with the loader's reason as its error.

#include "platform/core/LoadOnUse.h"

#include <QByteArray>
#include <cstdarg>
#include <cstdlib>
#include <errmsg.h>
#include <mysql.h>

namespace {

struct Lib {
    static constexpr const char* soname = "libmariadb.so.3";
    static constexpr const char* errorPrefix = "The MariaDB client library could not be loaded: ";
};

} // namespace

extern "C" {

int STDCALL mysql_server_init(int argc, char** argv, char** groups) {
    static auto* f = zv::loadonuse::Resolve<decltype(mysql_server_init), Lib>("mysql_server_init");
    return f ? f(argc, argv, groups) : 1;
}

// Without the library the handle is ours: zeroed, freed by mysql_close, and every call on it fails.
MYSQL* STDCALL mysql_init(MYSQL* mysql) {
    static auto* f = zv::loadonuse::Resolve<decltype(mysql_init), Lib>("mysql_init");
    if (f)
        return f(mysql);
    return mysql ? mysql : static_cast<MYSQL*>(std::calloc(1, sizeof(MYSQL)));
}

void STDCALL mysql_close(MYSQL* mysql) {
    static auto* f = zv::loadonuse::Resolve<decltype(mysql_close), Lib>("mysql_close");
    if (f)
        f(mysql);
    else
        std::free(mysql);
}

int mysql_optionsv(MYSQL* mysql, enum mysql_option option, ...) {
    static auto* f = zv::loadonuse::Resolve<decltype(mysql_optionsv), Lib>("mysql_optionsv");
    if (!f)
        return 1;
    // Every option passes one pointer but these, which pass two.
    va_list ap;
    va_start(ap, option);
    void* first = va_arg(ap, void*);
    int rc;
    if (option == MYSQL_OPT_CONNECT_ATTR_ADD || option == MARIADB_OPT_USERDATA)
        rc = f(mysql, option, first, va_arg(ap, void*));
    else
        rc = f(mysql, option, first);
    va_end(ap);
    return rc;
}

MYSQL* STDCALL mysql_real_connect(MYSQL* mysql, const char* host, const char* user, const char* passwd,
                                  const char* db, unsigned int port, const char* unix_socket,
                                  unsigned long clientflag) {
    static auto* f = zv::loadonuse::Resolve<decltype(mysql_real_connect), Lib>("mysql_real_connect");
    return f ? f(mysql, host, user, passwd, db, port, unix_socket, clientflag) : nullptr;
}

unsigned int STDCALL mysql_errno(MYSQL* mysql) {
    static auto* f = zv::loadonuse::Resolve<decltype(mysql_errno), Lib>("mysql_errno");
    return f ? f(mysql) : CR_UNKNOWN_ERROR;
}

const char* STDCALL mysql_error(MYSQL* mysql) {
    static auto* f = zv::loadonuse::Resolve<decltype(mysql_error), Lib>("mysql_error");
    return f ? f(mysql) : zv::loadonuse::Library<Lib>().error.constData();
}

int STDCALL mysql_real_query(MYSQL* mysql, const char* q, unsigned long length) {
    static auto* f = zv::loadonuse::Resolve<decltype(mysql_real_query), Lib>("mysql_real_query");
    return f ? f(mysql, q, length) : 1;
}

int STDCALL mysql_send_query(MYSQL* mysql, const char* q, unsigned long length) {
    static auto* f = zv::loadonuse::Resolve<decltype(mysql_send_query), Lib>("mysql_send_query");
    return f ? f(mysql, q, length) : 1;
}

my_bool STDCALL mysql_read_query_result(MYSQL* mysql) {
    static auto* f =
        zv::loadonuse::Resolve<decltype(mysql_read_query_result), Lib>("mysql_read_query_result");
    return f ? f(mysql) : 1;
}

my_bool STDCALL mysql_more_results(MYSQL* mysql) {
    static auto* f = zv::loadonuse::Resolve<decltype(mysql_more_results), Lib>("mysql_more_results");
    return f ? f(mysql) : 0;
}

int STDCALL mysql_next_result(MYSQL* mysql) {
    static auto* f = zv::loadonuse::Resolve<decltype(mysql_next_result), Lib>("mysql_next_result");
    return f ? f(mysql) : -1;
}

unsigned int STDCALL mysql_field_count(MYSQL* mysql) {
    static auto* f = zv::loadonuse::Resolve<decltype(mysql_field_count), Lib>("mysql_field_count");
    return f ? f(mysql) : 0;
}

my_ulonglong STDCALL mysql_affected_rows(MYSQL* mysql) {
    static auto* f = zv::loadonuse::Resolve<decltype(mysql_affected_rows), Lib>("mysql_affected_rows");
    return f ? f(mysql) : ~my_ulonglong(0);
}

MYSQL_RES* STDCALL mysql_store_result(MYSQL* mysql) {
    static auto* f = zv::loadonuse::Resolve<decltype(mysql_store_result), Lib>("mysql_store_result");
    return f ? f(mysql) : nullptr;
}

void STDCALL mysql_free_result(MYSQL_RES* result) {
    static auto* f = zv::loadonuse::Resolve<decltype(mysql_free_result), Lib>("mysql_free_result");
    if (f)
        f(result);
}

unsigned int STDCALL mysql_num_fields(MYSQL_RES* res) {
    static auto* f = zv::loadonuse::Resolve<decltype(mysql_num_fields), Lib>("mysql_num_fields");
    return f ? f(res) : 0;
}

MYSQL_FIELD* STDCALL mysql_fetch_fields(MYSQL_RES* res) {
    static auto* f = zv::loadonuse::Resolve<decltype(mysql_fetch_fields), Lib>("mysql_fetch_fields");
    return f ? f(res) : nullptr;
}

MYSQL_ROW STDCALL mysql_fetch_row(MYSQL_RES* result) {
    static auto* f = zv::loadonuse::Resolve<decltype(mysql_fetch_row), Lib>("mysql_fetch_row");
    return f ? f(result) : nullptr;
}

unsigned long* STDCALL mysql_fetch_lengths(MYSQL_RES* result) {
    static auto* f = zv::loadonuse::Resolve<decltype(mysql_fetch_lengths), Lib>("mysql_fetch_lengths");
    return f ? f(result) : nullptr;
}

} // extern "C"
