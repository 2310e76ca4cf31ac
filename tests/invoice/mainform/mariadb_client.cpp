// Opens a MariaDB connection on the private test server and prints on stdout whether the client
// library was loaded before it and after it, and what the connection gave:
//   before <0|1>
//   open <answer of SELECT 1+1> | failed <code> <message>
//   after <0|1>

#include "MariaDbServer.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/SqlQuery.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <link.h>

namespace {

int clientLoaded() {
    int found = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "libmariadb.so"))
                *static_cast<int*>(data) = 1;
            return 0;
        },
        &found);
    return found;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto server = zvtest::mariaDbServerFromEnv();
    if (!server) {
        std::fprintf(stderr, "ZUVEL_TEST_MYSQL_SOCKET is not set\n");
        return 2;
    }
    std::printf("before %d\n", clientLoaded());
    {
        zv::TSQLConnection conn;
        conn.ConnectionName = QStringLiteral("CLIENT");
        conn.DriverName = QStringLiteral("MYSQL");
        conn.Params = zvtest::mariaDbParams(*server, QString());
        try {
            conn.Open();
            zv::TSQLQuery q(&conn);
            q.SetSQLText(QStringLiteral("SELECT 1+1"));
            q.Open();
            std::printf("open %s\n", q.Fields(0).AsString().toUtf8().constData());
        } catch (const zv::ESQLError& e) {
            std::printf("failed %s %s\n", e.NativeCode().toUtf8().constData(),
                        e.Message().toUtf8().constData());
        }
    }
    std::printf("after %d\n", clientLoaded());
    return 0;
}
