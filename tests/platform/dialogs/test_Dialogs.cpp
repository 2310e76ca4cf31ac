/*
 * Covers the program's message boxes and modal dialogs against `DialogRecorder` and
 * `DialogAnswerer`, which take every box or dialog request while they live and answer from a
 * queue, or by default when it is empty. Recorders nest, and destroying one puts the previous sink
 * back. Requests from other threads reach them too. When no recorder lives, `MessageDlg` shows a
 * real `QMessageBox` and `ShowModalDialog` runs the dialog for real; the tests then answer through
 * timers that fire inside the modal loop. `HandleException` turns the exception being handled into
 * one error box.
 */
#include "DialogRecorder.h"
#include "platform/core/Exceptions.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/ZuvelApplication.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

using namespace zv;

namespace {

// `caption` is what the box's kind puts in the title, compared as Latin-1 text.
struct BoxCase {
    const char* name;
    TMsgDlgType kind;
    TMsgDlgButtons buttons;
    const char* caption;
    // The default is the result of the first button in the set's own order, not the order written:
    // `{mbYesToAll, mbNoToAll, mbAll}` gives `mrAll`, and Abort/Retry/Ignore gives `mrAbort`.
    TModalResult defaultAnswer; // the recorder's answer with nothing scripted
};

// The captions follow the kind: error "Error", warning "Warning", information "Information",
// confirmation "Confirm".
const BoxCase kBoxes[] = {
    {"error_ok", mtError, mbOK, "Error", mrOk},
    {"warning_ok", mtWarning, {mbOK}, "Warning", mrOk},
    {"information_ok_help", mtInformation, mbOK | mbHelp, "Information", mrOk},
    {"confirmation_yes_no", mtConfirmation, mbYesNo, "Confirm", mrYes},
    {"yes_no_cancel", mtConfirmation, mbYesNoCancel, "Confirm", mrYes},
    {"ok_cancel", mtInformation, mbOKCancel, "Information", mrOk},
    {"abort_retry_ignore", mtError, mbAbortRetryIgnore, "Error", mrAbort},
    {"ok_cancel_abort_help", mtError, {mbOK, mbCancel, mbAbort, mbHelp}, "Error", mrOk},
    {"to_all", mtWarning, {mbYesToAll, mbNoToAll, mbAll}, "Warning", mrAll},
};

class MessageBoxes : public ::testing::TestWithParam<BoxCase> {};

// The text mixes Thai with CR LF to show it reaches the recorder unchanged. The first call passes
// help context 300 and gets the default answer. `answer(mrCancel)` queues one answer for the next
// call, which passes no help context and so records 0.
TEST_P(MessageBoxes, RecorderSeesTheBoxAndAnswers) {
    const BoxCase& c = GetParam();
    zvtest::DialogRecorder recorder;
    const QString text = QStringLiteral("ยืนยันลบรายการนี้ ?\r\n") + QString::fromLatin1(c.name);
    EXPECT_EQ(MessageDlg(text, c.kind, c.buttons, 300), c.defaultAnswer);
    recorder.answer(mrCancel);
    EXPECT_EQ(MessageDlg(text, c.kind, c.buttons), mrCancel);

    const auto messages = recorder.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, c.kind);
    EXPECT_EQ(messages[0].caption, QString::fromLatin1(c.caption));
    EXPECT_EQ(messages[0].text, text);
    EXPECT_EQ(messages[0].buttons.bits(), c.buttons.bits());
    EXPECT_EQ(messages[0].helpCtx, 300);
    EXPECT_EQ(messages[1].helpCtx, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageBoxes, ::testing::ValuesIn(kBoxes),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Help maps to `mrNone`, because pressing it does not close the box. `toList` keeps a fixed order
// (Yes before OK before Help) whatever order the set was built in, and set equality ignores order.
TEST(MessageBoxes, ButtonsAndResults) {
    const std::pair<TMsgDlgBtn, TModalResult> results[] = {
        {mbYes, mrYes},           {mbNo, mrNo},       {mbOK, mrOk},
        {mbCancel, mrCancel},     {mbAbort, mrAbort}, {mbRetry, mrRetry},
        {mbIgnore, mrIgnore},     {mbAll, mrAll},     {mbNoToAll, mrNoToAll},
        {mbYesToAll, mrYesToAll}, {mbHelp, mrNone},
    };
    for (const auto& [button, result] : results)
        EXPECT_EQ(ModalResultOf(button), result);
    EXPECT_EQ((mbHelp | mbOK | mbYes).toList(), (QList<TMsgDlgBtn>{mbYes, mbOK, mbHelp}));
    EXPECT_EQ(mbYesNo, (TMsgDlgButtons{mbNo, mbYes}));
    EXPECT_TRUE(mbOKCancel.contains(mbCancel));
    EXPECT_FALSE(mbOKCancel.contains(mbYes));
}

// Queued answers are used one per box in queue order. Once the queue is empty, the first button's
// result (Yes) is returned.
TEST(MessageBoxes, ScriptedAnswersInOrderThenFirstButton) {
    zvtest::DialogRecorder recorder;
    recorder.answers({mrNo, mrCancel});
    EXPECT_EQ(MessageDlg(QStringLiteral("1"), mtConfirmation, mbYesNoCancel), mrNo);
    EXPECT_EQ(MessageDlg(QStringLiteral("2"), mtConfirmation, mbYesNoCancel), mrCancel);
    EXPECT_EQ(MessageDlg(QStringLiteral("3"), mtConfirmation, mbYesNoCancel), mrYes);
    EXPECT_EQ(recorder.texts(), (QStringList{"1", "2", "3"}));
}

// `ShowMessage` records kind `mtCustom`, the application's display name as caption and a single OK
// button.
TEST(MessageBoxes, ShowMessageIsAnOkBoxWithTheApplicationTitle) {
    zvtest::DialogRecorder recorder;
    ShowMessage(QStringLiteral("สำเนาข้อมูลเรียบร้อยแล้ว"));
    const zvtest::RecordedMessage m = recorder.last();
    EXPECT_EQ(m.kind, mtCustom);
    EXPECT_EQ(m.caption, QApplication::applicationDisplayName());
    EXPECT_EQ(m.text, QStringLiteral("สำเนาข้อมูลเรียบร้อยแล้ว"));
    EXPECT_EQ(m.buttons.bits(), TMsgDlgButtons(mbOK).bits());
}

// While `inner` lives it takes every box. Its destruction hands boxes back to `outer`, which has
// seen only the later one.
TEST(MessageBoxes, RecorderRestoresThePreviousSink) {
    zvtest::DialogRecorder outer;
    {
        zvtest::DialogRecorder inner;
        MessageDlg(QStringLiteral("inner"), mtWarning, mbOK);
        EXPECT_EQ(inner.texts(), QStringList{"inner"});
    }
    MessageDlg(QStringLiteral("outer"), mtWarning, mbOK);
    EXPECT_EQ(outer.texts(), QStringList{"outer"});
}

// The box asked for on the worker thread reaches the same recorder. `join` comes before the
// checks, so `result` is read only after the worker wrote it.
TEST(MessageBoxes, OtherThreadsReachTheSink) {
    zvtest::DialogRecorder recorder;
    recorder.answer(mrNo);
    TModalResult result = mrNone;
    std::thread worker(
        [&] { result = MessageDlg(QStringLiteral("from a thread"), mtConfirmation, mbYesNo); });
    worker.join();
    EXPECT_EQ(result, mrNo);
    EXPECT_EQ(recorder.texts(), QStringList{"from a thread"});
}

// The program's sink: a real QMessageBox, answered by clicking its buttons.
struct QtBoxCase {
    // `name` is reported with each failed check.
    const char* name;
    TMsgDlgButtons buttons;
    // Clicked one per showing of the box; a Help click makes the program show the box again for
    // the next entry.
    QList<QMessageBox::StandardButton> clicks; // Help first shows the box again
    TModalResult expected;
};

// Help followed by OK gives two showings of the box and ends with `mrOk`.
const QtBoxCase kQtBoxes[] = {
    {"yes_no_answer_no", mbYesNo, {QMessageBox::No}, mrNo},
    {"ok_cancel_answer_cancel", mbOKCancel, {QMessageBox::Cancel}, mrCancel},
    {"help_keeps_the_box", mbOK | mbHelp, {QMessageBox::Help, QMessageBox::Ok}, mrOk},
    {"retry", mbAbortRetryIgnore, {QMessageBox::Retry}, mrRetry},
};

// With no recorder, `MessageDlg` blocks in a real modal `QMessageBox`. `clickNext` runs from
// timers inside that modal loop. It polls every 10 ms until the active modal widget is a message
// box, records the box's text and icon, and clicks the next button, re-arming itself while clicks
// remain.
TEST(MessageBoxes, ProgramSinkShowsAQMessageBox) {
    for (const QtBoxCase& c : kQtBoxes) {
        QList<QMessageBox::StandardButton> clicks = c.clicks;
        QStringList seenTexts;
        QList<QMessageBox::Icon> seenIcons;
        // `clickNext` captures itself by reference so it can schedule itself again; it lives until
        // the end of the loop body, after `MessageDlg` has returned.
        std::function<void()> clickNext = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                QTimer::singleShot(10, clickNext);
                return;
            }
            seenTexts << box->text();
            seenIcons << box->icon();
            QAbstractButton* button = box->button(clicks.takeFirst());
            // An ASSERT inside the lambda only returns from the lambda: the box stays open, and
            // the failure is still recorded against the test.
            ASSERT_NE(button, nullptr) << c.name;
            button->click();
            if (!clicks.isEmpty())
                QTimer::singleShot(10, clickNext);
        };
        QTimer::singleShot(0, clickNext);
        EXPECT_EQ(MessageDlg(QStringLiteral("ข้อความ"), mtConfirmation, c.buttons), c.expected) << c.name;
        // One text per showing: the help case sees the same text twice.
        EXPECT_EQ(seenTexts, QStringList(c.clicks.size(), QStringLiteral("ข้อความ"))) << c.name;
        // A confirmation box shows the Question icon.
        EXPECT_EQ(seenIcons.value(0), QMessageBox::Question) << c.name;
    }
}

// Inside a catch block, `HandleException` shows the exception being handled as one OK error box.
// The message comes from the exception, or from `what()` for a standard exception. Any other
// thrown type, here an int, gives "Unknown exception".
TEST(Application, ShowExceptionGivesAnErrorBoxWithTheMessage) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        QString text;
    };
    const Case cases[] = {
        {"platform_exception", [] { throw Exception(QStringLiteral("ไม่พบแฟ้ม x")); },
         QStringLiteral("ไม่พบแฟ้ม x")},
        {"derived_exception", [] { throw EDatabaseError(QStringLiteral("Lost connection")); },
         QStringLiteral("Lost connection")},
        {"std_exception", [] { throw std::runtime_error("disk full"); }, QStringLiteral("disk full")},
        {"unknown", [] { throw 42; }, QStringLiteral("Unknown exception")},
    };
    for (const Case& c : cases) {
        zvtest::DialogRecorder recorder;
        try {
            c.raise();
        } catch (...) {
            TZuvelApplication::HandleException();
        }
        const zvtest::RecordedMessage m = recorder.last();
        EXPECT_EQ(recorder.count(), 1) << c.name;
        EXPECT_EQ(m.kind, mtError) << c.name;
        EXPECT_EQ(m.text, c.text) << c.name;
        EXPECT_EQ(m.buttons.bits(), TMsgDlgButtons(mbOK).bits()) << c.name;
    }
    zvtest::DialogRecorder recorder;
    // Called with no exception being handled, it shows nothing.
    TZuvelApplication::HandleException(); // outside a catch block: nothing to show
    EXPECT_EQ(recorder.count(), 0);
}

// ---- other modal dialogs ----

TEST(DialogHook, InputQueryAnsweredAndCancelled) {
    // One answer is queued: the first `InputQuery` takes it and gets the edited value; the second
    // finds the queue empty and is cancelled.
    zvtest::DialogAnswerer answerer;
    DialogAnswer confirmed;
    confirmed.result = mrOk;
    confirmed.values = QStringList{QStringLiteral("ใหม่")};
    answerer.answer(confirmed);

    QString value = QStringLiteral("เดิม");
    EXPECT_TRUE(InputQuery(QStringLiteral("Title"), QStringLiteral("Prompt"), value));
    EXPECT_EQ(value, QStringLiteral("ใหม่"));
    EXPECT_FALSE(InputQuery(QStringLiteral("Title"), QStringLiteral("Prompt"), value))
        << "nothing queued: cancel";
    // A cancelled query leaves the caller's value as it was.
    EXPECT_EQ(value, QStringLiteral("ใหม่"));

    const auto requests = answerer.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, DialogKind::InputQuery);
    EXPECT_EQ(requests[0].title, QStringLiteral("Title"));
    EXPECT_EQ(requests[0].prompts, QStringList{"Prompt"});
    // The request holds the value as passed in, before the answer replaced it.
    EXPECT_EQ(requests[0].values, QStringList{QStringLiteral("เดิม")});
}

// `ExecDialog` hands the request's fields to the handler unchanged. An answer with `mrOk` counts
// as confirmed and brings back the chosen file name.
TEST(DialogHook, FileDialogRequestCarriesItsSettings) {
    zvtest::DialogAnswerer answerer;
    DialogAnswer chosen;
    chosen.result = mrOk;
    chosen.fileName = QStringLiteral("/tmp/FullTInv.ttx");
    answerer.answer(chosen);

    DialogRequest request;
    request.kind = DialogKind::SaveFile;
    request.fileName = QStringLiteral("FullTInv");
    request.defaultExt = QStringLiteral("ttx");
    request.filter = QStringLiteral("Crystal ttx files|*.ttx|All files|*.*");
    const DialogAnswer answer = ExecDialog(request);
    EXPECT_TRUE(answer.confirmed());
    EXPECT_EQ(answer.fileName, QStringLiteral("/tmp/FullTInv.ttx"));
    const zv::DialogRequest seen = answerer.requests().at(0);
    EXPECT_EQ(seen.kind, DialogKind::SaveFile);
    EXPECT_EQ(seen.filter, request.filter);
    EXPECT_EQ(seen.defaultExt, QStringLiteral("ttx"));
}

// A Custom request carries a pointer to the dialog, so a handler can fill its widgets. The
// `answerWith` handler serves only the first request: the second call finds nothing queued and
// gets `mrCancel`.
TEST(DialogHook, CustomDialogIsReachableByTheHandler) {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("PostErrorForm"));
    // The dialog is the line edit's Qt parent and deletes it.
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("edValue"));
    {
        zvtest::DialogAnswerer answerer;
        answerer.answerWith([](const DialogRequest& r) {
            DialogAnswer a;
            if (r.kind == DialogKind::Custom && r.dialog) {
                r.dialog->findChild<QLineEdit*>(QStringLiteral("edValue"))->setText(QStringLiteral("typed"));
                a.result = mrRetry;
            }
            return a;
        });
        EXPECT_EQ(ShowModalDialog(dialog), mrRetry);
        EXPECT_EQ(edit->text(), QStringLiteral("typed"));
        EXPECT_EQ(answerer.requests().at(0).dialog, &dialog);
        EXPECT_EQ(ShowModalDialog(dialog), mrCancel) << "nothing queued: cancel";
    }
    // Without a hook the dialog runs for real.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.done(mrYes); });
    EXPECT_EQ(ShowModalDialog(dialog), mrYes);
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    EXPECT_EQ(ShowModalDialog(dialog), mrCancel);
}

} // namespace
