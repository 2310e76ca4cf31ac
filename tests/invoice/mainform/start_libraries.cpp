// Starts the invoice program as its entry does, up to the first painted main window, and prints
// on stdout whether an image format plugin was loaded while the forms were made and by the first
// paint, how many threads the process has then, which of the libraries loaded at first use are loaded then,
// and whether the spooler's is loaded after the default printer is asked for:
//   forms imageformats <0|1>
//   paint imageformats <0|1>
//   paint threads <n>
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

#include <QDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <link.h>
#include <string>

ZUVEL_VERSION_BLOCK("", "Start libraries", "2.9.0.0", "invoice_start_libraries", "",
                    "invoice_start_libraries", "Zuvel", "2.9", "")

namespace {

using zvtest::StderrSink;

// Whether a library whose file name starts with name (e.g. "libcups.so") is loaded; with a
// folder, whether one is loaded from a folder of that name (e.g. "imageformats").
int loaded(const char* name, const char* folder = nullptr) {
    struct Search {
        const char* name;
        const char* folder;
        int found = 0;
    } search{name, folder};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const char* path = info->dlpi_name;
            const char* file = path ? std::strrchr(path, '/') : nullptr;
            if (s->folder) {
                // ".../<folder>/<name>..."
                const std::string dir = std::string("/") + s->folder + "/";
                const char* at = path ? std::strstr(path, dir.c_str()) : nullptr;
                if (at && at + dir.size() == file + 1 &&
                    std::strncmp(file + 1, s->name, std::strlen(s->name)) == 0)
                    s->found = 1;
                return 0;
            }
            file = file ? file + 1 : path;
            if (file && std::strncmp(file, s->name, std::strlen(s->name)) == 0)
                s->found = 1;
            return 0;
        },
        &search);
    return search.found;
}

int threads() {
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Counts the threads and looks for image format plugins once the first paint is done.
class FirstPaint : public QObject {
public:
    int threadsAfter = 0;
    int imageFormatsAfter = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, qApp, [this] {
                threadsAfter = threads();
                imageFormatsAfter = loaded("lib", "imageformats");
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, e);
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv) {
    StderrSink sink;
    zv::SetMessageSink(&sink);
    zv::TZuvelApplication app(argc, argv);
    TfmFInv0001* form = CreateInvoiceForms(&app);
    const int formsImageFormats = loaded("lib", "imageformats");
    FirstPaint paint;
    form->installEventFilter(&paint);
    form->show();
    const int rc = app.exec();
    std::printf("forms imageformats %d\n", formsImageFormats);
    std::printf("paint imageformats %d\n", paint.imageFormatsAfter);
    std::printf("paint threads %d\n", paint.threadsAfter);
    for (const char* name : {"libcups.so", "libmariadb.so"})
        std::printf("start %.*s %d\n", int(std::strlen(name) - 3), name, loaded(name));
    std::printf("printer %s\n", form->DefaultPrinter().toUtf8().constData());
    std::printf("asked %d\n", loaded("libcups.so"));
    delete form;
    return rc;
}
