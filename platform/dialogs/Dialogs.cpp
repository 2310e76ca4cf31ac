/*
 * Routes every message box through one replaceable sink and, by default, shows it as a
 * QMessageBox. MessageDlg and ShowMessage build a MessageRequest and pass it to whatever
 * MessageSink() returns. That is the sink stored by SetMessageSink, or the built-in QtMessageSink
 * when none is stored. The Qt sink moves the call onto the application's thread, turns the
 * request's button set into QMessageBox buttons in a fixed order, and maps the clicked button back
 * to a TModalResult through ModalResultOf.
 */
#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <utility>

namespace zv {

namespace {

// Display order used by TMsgDlgButtons::toList, so buttons appear in this order however the set
// was built.
constexpr TMsgDlgBtn kButtonOrder[] = {mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                       mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp};

QMessageBox::StandardButton QtButton(TMsgDlgBtn b) {
    switch (b) {
    case TMsgDlgBtn::mbYes:
        return QMessageBox::Yes;
    case TMsgDlgBtn::mbNo:
        return QMessageBox::No;
    case TMsgDlgBtn::mbOK:
        return QMessageBox::Ok;
    case TMsgDlgBtn::mbCancel:
        return QMessageBox::Cancel;
    case TMsgDlgBtn::mbAbort:
        return QMessageBox::Abort;
    case TMsgDlgBtn::mbRetry:
        return QMessageBox::Retry;
    case TMsgDlgBtn::mbIgnore:
        return QMessageBox::Ignore;
    case TMsgDlgBtn::mbAll:
        // Never reaches the box: Show adds its own "All" button with YesRole for mbAll.
        return QMessageBox::YesToAll; // replaced by an "All" button below
    case TMsgDlgBtn::mbNoToAll:
        return QMessageBox::NoToAll;
    case TMsgDlgBtn::mbYesToAll:
        return QMessageBox::YesToAll;
    case TMsgDlgBtn::mbHelp:
        return QMessageBox::Help;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon QtIcon(TMsgDlgType kind) {
    switch (kind) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    // mtCustom, and any kind not listed, shows no icon.
    return QMessageBox::NoIcon;
}

// Shows a QMessageBox on the main thread.
class QtMessageSink : public TMessageSink {
public:
    // Without a QApplication (no GUI, or only a QCoreApplication), nothing can be shown: caption
    // and text go to stderr and the answer is mrNone.
    TModalResult ShowMessageBox(const MessageRequest& request) override {
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!app) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(request.caption), qPrintable(request.text));
            return mrNone;
        }
        // A blocking queued call from the application's own thread would wait on itself, so it is
        // used only from other threads.
        if (QThread::currentThread() != app->thread()) {
            TModalResult result = mrNone;
            QMetaObject::invokeMethod(
                app, [&] { result = Show(request); }, Qt::BlockingQueuedConnection);
            return result;
        }
        return Show(request);
    }

private:
    static TModalResult Show(const MessageRequest& request) {
        QMessageBox box(QtIcon(request.kind), request.caption, request.text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        // Pairs each added button with the button it stands for, so the clicked pointer can be
        // traced back to a TMsgDlgBtn.
        QList<std::pair<QAbstractButton*, TMsgDlgBtn>> buttons;
        for (TMsgDlgBtn b : request.buttons.toList()) {
            QAbstractButton* button = nullptr;
            if (b == mbAll)
                button = box.addButton(QMessageBox::tr("All"), QMessageBox::YesRole);
            else
                button = box.addButton(QtButton(b));
            buttons.append({button, b});
        }
        // An empty set still gets an OK button. It is not in buttons, so clicking it ends in the
        // not-found branch and gives mrNone.
        if (buttons.isEmpty())
            box.addButton(QMessageBox::Ok);
        // Escape acts as Cancel only when Cancel was asked for.
        if (request.buttons.contains(mbCancel))
            box.setEscapeButton(box.button(QMessageBox::Cancel));
        for (;;) {
            box.exec();
            const QAbstractButton* clicked = box.clickedButton();
            const auto it = std::find_if(buttons.cbegin(), buttons.cend(),
                                         [clicked](const auto& entry) { return entry.first == clicked; });
            // A click that matches no listed button (the fallback OK, or closing the box without
            // one) gives mrCancel if Cancel was offered, else mrNone.
            if (it == buttons.cend())
                return request.buttons.contains(mbCancel) ? mrCancel : mrNone;
            // Clicking Help runs exec() again, so the box reappears until another button is
            // chosen.
            if (it->second != mbHelp) // the help button does not close the box
                return ModalResultOf(it->second);
        }
    }
};

QtMessageSink& DefaultSink() {
    // Function-local static: built on first use and shared by every caller that has no sink
    // installed.
    static QtMessageSink sink;
    return sink;
}

// nullptr means "use DefaultSink()". The pointer is atomic so sinks can be swapped while other
// threads show boxes.
std::atomic<TMessageSink*> g_sink{nullptr};

QString KindCaption(TMsgDlgType kind) {
    switch (kind) {
    case mtWarning:
        return QStringLiteral("Warning");
    case mtError:
        return QStringLiteral("Error");
    case mtInformation:
        return QStringLiteral("Information");
    case mtConfirmation:
        return QStringLiteral("Confirm");
    case mtCustom:
        break;
    }
    // mtCustom borrows the application's display name as its caption.
    return QApplication::applicationDisplayName();
}

} // namespace

QList<TMsgDlgBtn> TMsgDlgButtons::toList() const {
    QList<TMsgDlgBtn> list;
    for (TMsgDlgBtn b : kButtonOrder)
        if (contains(b))
            list << b;
    return list;
}

// mbHelp maps to mrNone because Show never returns for it.
TModalResult ModalResultOf(TMsgDlgBtn button) {
    switch (button) {
    case TMsgDlgBtn::mbYes:
        return mrYes;
    case TMsgDlgBtn::mbNo:
        return mrNo;
    case TMsgDlgBtn::mbOK:
        return mrOk;
    case TMsgDlgBtn::mbCancel:
        return mrCancel;
    case TMsgDlgBtn::mbAbort:
        return mrAbort;
    case TMsgDlgBtn::mbRetry:
        return mrRetry;
    case TMsgDlgBtn::mbIgnore:
        return mrIgnore;
    case TMsgDlgBtn::mbAll:
        return mrAll;
    case TMsgDlgBtn::mbNoToAll:
        return mrNoToAll;
    case TMsgDlgBtn::mbYesToAll:
        return mrYesToAll;
    case TMsgDlgBtn::mbHelp:
        break;
    }
    return mrNone;
}

TMessageSink* SetMessageSink(TMessageSink* sink) {
    // exchange returns the previous pointer, so a caller can put it back later; nullptr there
    // stands for the default sink.
    return g_sink.exchange(sink);
}

TMessageSink& MessageSink() {
    TMessageSink* sink = g_sink.load();
    return sink ? *sink : DefaultSink();
}

TModalResult MessageDlg(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons, int helpCtx) {
    // The helpCtx value is only carried in the request; Show does not use it.
    return MessageSink().ShowMessageBox(MessageRequest{kind, KindCaption(kind), msg, buttons, helpCtx});
}

void ShowMessage(const QString& msg) {
    // mtCustom gives no icon and the application's name as caption; the answer is dropped.
    MessageSink().ShowMessageBox(
        MessageRequest{mtCustom, QApplication::applicationDisplayName(), msg, TMsgDlgButtons(mbOK), 0});
}

} // namespace zv
