// Starts the invoice program as its entry does, up to the first painted main window, and prints
// on stdout whether the spooler's library is loaded then and after the default printer is asked for:
//   start <0|1>
//   printer <name>
//   asked <0|1>
// Boxes go to stderr and are answered with OK.

#include "WorkerConnection.h"
#include "invoice/FInv0001.h"
#include "invoice/Startup.h"
#include "platform/core/VersionInfo.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/ZuvelApplication.h"

#include <QTimer>
#include <cstdio>
#include <cstring>
#include <link.h>

ZUVEL_VERSION_BLOCK("", "Start libraries", "2.9.0.0", "invoice_start_libraries", "",
                    "invoice_start_libraries", "Zuvel", "2.9", "")

namespace {

using zvtest::StderrSink;

int cupsLoaded() {
    int found = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "libcups.so"))
                *static_cast<int*>(data) = 1;
            return 0;
        },
        &found);
    return found;
}

class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        return QObject::eventFilter(watched, e);
    }
};

} // namespace

int main(int argc, char** argv) {
    StderrSink sink;
    zv::SetMessageSink(&sink);
    zv::TZuvelApplication app(argc, argv);
    TfmFInv0001* form = CreateInvoiceForms(&app);
    FirstPaint paint;
    form->installEventFilter(&paint);
    form->show();
    const int rc = app.exec();
    std::printf("start %d\n", cupsLoaded());
    std::printf("printer %s\n", form->DefaultPrinter().toUtf8().constData());
    std::printf("asked %d\n", cupsLoaded());
    delete form;
    return rc;
}
