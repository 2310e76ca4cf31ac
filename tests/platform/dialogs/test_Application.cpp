// Exceptions escaping event handlers under the program's application object. This executable has
// its own main: it needs TZuvelApplication where the shared test main makes a plain one.
#include "DialogRecorder.h"
#include "platform/core/Exceptions.h"
#include "platform/dialogs/ZuvelApplication.h"

#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace zv;

namespace {

// Throws from its event handler when it gets the test's event.
class Thrower : public QObject {
public:
    // Stores the action to run when the test's event arrives.
    explicit Thrower(std::function<void()> raise) : m_raise(std::move(raise)) {}
    // The function-local static registers one event type on the first call, so every later call
    // and every `Thrower` share that type.
    static QEvent::Type Kind() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

protected:
    // Only the test's event runs `m_raise`. The exception then leaves `event()` and goes on to the
    // application object; every other event goes to `QObject`.
    bool event(QEvent* e) override {
        if (e->type() == Kind()) {
            m_raise();
            return true;
        }
        return QObject::event(e);
    }

private:
    std::function<void()> m_raise;
};

// `name` becomes the test instance name and `text` is the message the error box must show.
struct Case {
    const char* name;
    std::function<void()> raise;
    QString text;
};

const Case kCases[] = {
    {"platform_exception", [] { throw Exception(QStringLiteral("พบข้อผิดพลาด")); },
     QStringLiteral("พบข้อผิดพลาด")},
    {"conversion_error", [] { throw EConvertError(QStringLiteral("'abc' is not a valid integer value")); },
     QStringLiteral("'abc' is not a valid integer value")},
    {"std_exception", [] { throw std::runtime_error("out of range"); }, QStringLiteral("out of range")},
};

class EventHandlers : public ::testing::TestWithParam<Case> {};

// Exactly one box: an error with the exception's text and only an OK button. The ASSERT on the
// count returns from this helper before `last()` could be read from an empty recorder.
void ExpectErrorBox(const zvtest::DialogRecorder& recorder, const QString& text) {
    ASSERT_EQ(recorder.count(), 1);
    const zvtest::RecordedMessage m = recorder.last();
    EXPECT_EQ(m.kind, mtError);
    EXPECT_EQ(m.text, text);
    EXPECT_EQ(m.buttons.bits(), TMsgDlgButtons(mbOK).bits());
}

// `sendEvent` delivers the event within this call, so the box is already recorded when it returns.
TEST_P(EventHandlers, SentEvent) {
    zvtest::DialogRecorder recorder;
    Thrower thrower(GetParam().raise);
    QEvent e(Thrower::Kind());
    QCoreApplication::sendEvent(&thrower, &e);
    ExpectErrorBox(recorder, GetParam().text);
}

// `postEvent` only queues the event, which Qt then owns. `sendPostedEvents` delivers it now,
// without an event loop.
TEST_P(EventHandlers, PostedEvent) {
    zvtest::DialogRecorder recorder;
    Thrower thrower(GetParam().raise);
    QCoreApplication::postEvent(&thrower, new QEvent(Thrower::Kind()));
    QCoreApplication::sendPostedEvents(&thrower);
    ExpectErrorBox(recorder, GetParam().text);
}

// Both slots run on each click, the counting one first, in connection order. The first click
// schedules a second click and the second one quits the loop. Reaching 2 clicks shows the program
// went on after the first error box, and each click gives one box.
TEST_P(EventHandlers, ButtonClickHandler) {
    zvtest::DialogRecorder recorder;
    QPushButton button(QStringLiteral("go"));
    QEventLoop loop;
    int clicks = 0;
    // animateClick releases the button from a timer event, which passes the application object.
    QObject::connect(&button, &QPushButton::clicked, [&] {
        if (++clicks == 1)
            QTimer::singleShot(0, &button, [&button] { button.animateClick(); });
        else
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
    });
    QObject::connect(&button, &QPushButton::clicked, [raise = GetParam().raise] { raise(); });
    button.show();
    button.animateClick();
    // A fallback quit after 60 s, in case the second click never comes.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit); // never hang
    loop.exec();
    EXPECT_EQ(clicks, 2) << "the program goes on after the error";
    EXPECT_EQ(recorder.texts(), QStringList(2, GetParam().text));
    EXPECT_EQ(recorder.last().kind, mtError);
}

// `Abort()` leaves the handler at once: the line after it never runs and no box is shown.
TEST(SilentAbort, EndsTheHandlerWithoutABox) {
    zvtest::DialogRecorder recorder;
    bool after = false;
    Thrower thrower([&after] {
        Abort();
        after = true;
    });
    QEvent e(Thrower::Kind());
    QCoreApplication::sendEvent(&thrower, &e);
    EXPECT_FALSE(after);
    EXPECT_EQ(recorder.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, EventHandlers, ::testing::ValuesIn(kCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

} // namespace

// Uses the offscreen platform unless one is already set, so the button test runs without a
// display. The application object is made before any test sends events to it.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TZuvelApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
