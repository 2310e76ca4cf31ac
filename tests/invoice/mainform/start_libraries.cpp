// Starts the invoice program as its entry does, up to the first painted main window, and prints
// on stdout which of the libraries loaded at first use are loaded then, and whether the spooler's
// is loaded after the default printer is asked for:
//   start libcups <0|1>
//   start libmariadb <0|1>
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

// Whether a library whose file name starts with name (e.g. "libcups.so") is loaded.
int loaded(const char* name) {
    struct Search {
        const char* name;
        int found = 0;
    } search{name};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const char* file = info->dlpi_name ? std::strrchr(info->dlpi_name, '/') : nullptr;
            file = file ? file + 1 : info->dlpi_name;
            if (file && std::strncmp(file, s->name, std::strlen(s->name)) == 0)
                s->found = 1;
            return 0;
        },
        &search);
    return search.found;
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
    for (const char* name : {"libcups.so", "libmariadb.so"})
        std::printf("start %.*s %d\n", int(std::strlen(name) - 3), name, loaded(name));
    std::printf("printer %s\n", form->DefaultPrinter().toUtf8().constData());
    std::printf("asked %d\n", loaded("libcups.so"));
    delete form;
    return rc;
}
