// Draws full numbers as the invoice program does, one per line on stdout:
//   invoice_draw_numbers <connection name> <document type> <yyyy-mm-dd> <count>
// Boxes go to stderr and are answered with their first button.

#include "WorkerConnection.h"
#include "invoice/InvoicePrint.h"
#include "platform/core/DateTime.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/sql/SqlConnection.h"
#include "share/SQLFunc.h"
#include "share/ZShData.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

namespace {
// Each box takes its first button.
zv::TModalResult firstButton(const zv::MessageRequest& request) {
    const auto buttons = request.buttons.toList();
    return buttons.isEmpty() ? zv::mrOk : zv::ModalResultOf(buttons.first());
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    zvtest::StderrSink sink(firstButton);
    zv::SetMessageSink(&sink);
    const QString name = QString::fromUtf8(argv[1]);
    const QDate day = QDate::fromString(QString::fromUtf8(argv[3]), Qt::ISODate);
    const int count = QByteArray(argv[4]).toInt();
    zv::TSQLConnection conn;
    ConnectDBMS(conn, name, true);
    if (!conn.Connected())
        return 3;
    ReadDbmsConnectInfo(name);
    for (int i = 0; i < count; ++i) {
        const QString number = DrawDocumentNumber(conn, QByteArray(argv[2]).toInt(),
                                                  zv::EncodeDate(day.year(), day.month(), day.day()));
        std::printf("%s\n", number.toUtf8().constData());
        std::fflush(stdout);
    }
    DisConnectDBMS(conn);
    return 0;
}
