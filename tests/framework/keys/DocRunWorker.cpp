// Draws running numbers in a process of its own, for the test and the benchmark of concurrent
// draws: docrun_worker <trade name> <params joined by '|'> <count> <DT_KEY> <run type> <yyyy-mm-dd>
// Prints one sequence number a line; a failed draw prints 0. Message boxes go to stderr.
#include "WorkerConnection.h"
#include "framework/keys/NewKey.h"
#include "framework/keys/ZvGkIntf.h"
#include "platform/core/DateTime.h"
#include "platform/dialogs/Dialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

namespace {

// Each box is answered Cancel where it has one, else No.
zv::TModalResult cancelOrNo(const zv::MessageRequest& request) {
    return request.buttons.contains(zv::mbCancel) ? zv::mrCancel : zv::mrNo;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7) {
        std::fprintf(stderr, "usage: docrun_worker trade params count dtkey runtype date\n");
        return 2;
    }
    zvtest::StderrSink sink(cancelOrNo);
    zv::SetMessageSink(&sink);
    zv::TSQLConnection conn;
    if (!zvtest::openWorkerConnection(conn, QStringLiteral("MAIN"), args[1], args[2]))
        return 3;
    // The file's durability is not under test: without a disk flush per commit the draws run
    // far faster, and the locking between the programs is the same.
    if (conn.DriverKind() == zv::TDriverKind::Sqlite)
        conn.ExecuteDirect(QStringLiteral("PRAGMA synchronous=OFF"));
    const int count = args[3].toInt();
    const std::int32_t dtKey = args[4].toInt();
    const std::int32_t runType = args[5].toInt();
    const zv::TDateTime date = zv::fromQDate(QDate::fromString(args[6], Qt::ISODate));
    CreateGenKey(false, u"ZInvoice", u"FConnectionName", &conn);
    TZuvelNewKey keys(&conn);
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray::number(keys.NextDocRunSeq(dtKey, runType, date)) + '\n';
    FreeGenKey();
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    return 0;
}
