// Starts, shows the main window and ends at its first paint (exit code 0; 3 when a message box
// was shown). Built twice: as the invoice program's start (ZV_PROBE_PROGRAM) and as a minimal
// Qt Widgets program, whose window is maximised like the program's with the argument --maximised.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <cstdio>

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
class PaintQuit : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            QCoreApplication::exit(0);
        return QObject::eventFilter(watched, e);
    }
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
