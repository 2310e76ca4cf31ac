// Starts, shows the main window and ends after its first paint (exit code 0; 3 when a message box
// was shown). When that paint has been drawn and flushed it writes the monotonic clock, in
// nanoseconds, to its output: the process's end is not part of its start. Built twice: as the
// invoice program's start (ZV_PROBE_PROGRAM) and as a minimal Qt Widgets program, whose window is
// maximised like the program's with the argument --maximised.

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <ctime>

#ifdef ZV_PROBE_PROGRAM
#include "invoice/FInv0001.h"
#include "invoice/Startup.h"
#include "platform/core/VersionInfo.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/ZuvelApplication.h"

ZUVEL_VERSION_BLOCK("", "Start probe", "2.9.0.0", "ZvStartProbe", "", "ZvStartProbe", "Zuvel", "2.9", "")

namespace {
class CountingSink : public zv::TMessageSink {
public:
    zv::TModalResult ShowMessageBox(const zv::MessageRequest& request) override {
        std::fprintf(stderr, "%s\n", request.text.toUtf8().constData());
        ++boxes;
        return zv::mrOk;
    }
    int boxes = 0;
};
} // namespace
#endif

namespace {
// At the window's first paint: once the event loop is back, the whole window is drawn and flushed.
class PaintQuit : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QTimer::singleShot(0, [] {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, e);
    }

private:
    bool m_painted = false;
};
} // namespace

int main(int argc, char** argv) {
#ifdef ZV_PROBE_PROGRAM
    CountingSink sink;
    zv::SetMessageSink(&sink);
    zv::TZuvelApplication app(argc, argv);
    TfmFInv0001* form = CreateInvoiceForms(&app);
    QWidget& window = *form;
#else
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("โปรแกรมพิมพ์ใบกำกับภาษีเต็มรูป")));
    if (app.arguments().contains(QStringLiteral("--maximised")))
        window.setWindowState(Qt::WindowMaximized);
#endif
    PaintQuit quit;
    window.installEventFilter(&quit);
    window.show();
    const int rc = app.exec();
#ifdef ZV_PROBE_PROGRAM
    delete form;
    return sink.boxes > 0 ? 3 : rc;
#else
    return rc;
#endif
}
