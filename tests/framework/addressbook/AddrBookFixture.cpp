/*
 * Builds the head-office fixture for each backend and gives the tests small helpers over its
 * connection. For Firebird, SetUp fills an embedded database from the demo schema and data
 * scripts, installs the shipped dialect and opens the data module's connection with an explicit
 * driver and parameters; the other backends go through a demo connection and ConnectDBMS. Both
 * paths then set the global log, database, alias and user values and create the key generator,
 * which TearDown frees before the data module goes. onModal answers each requested form by showing
 * it, running the test's work on it and turning its result into the answer.
 */
#include "AddrBookFixture.h"

#include "SourceFiles.h"
#include "framework/keys/ZvGkIntf.h"
#include "platform/sql/SqlQuery.h"
#include "platform/sql/SqlScript.h"
#include "share/SQLFunc.h"
#include "share/ZShData.h"

#include <QApplication>
#include <QFile>

namespace addrtest {

void HeadOffice::SetUp() {
    const zvtest::Backend backend = GetParam();
    if (backend == zvtest::Backend::Firebird) {
        firebird = std::make_unique<zvtest::TestDatabase>(backend, QStringLiteral("headoffice"),
                                                          QStringLiteral("HeadOffice"));
        ASSERT_TRUE(firebird->connected());
        QStringList lines = zvtest::readDemoFile(QStringLiteral("schema/firebird/schema.sql")).split(u'\n');
        // The schema runs in full before the data script, so every table exists when its rows go
        // in.
        for (const QString& statement : zv::SqlSplitStatements(lines))
            firebird->exec(statement);
        lines = zvtest::readDemoFile(QStringLiteral("data/headoffice.sql")).split(u'\n');
        for (const QString& statement : zv::SqlSplitStatements(lines))
            firebird->exec(statement);
        // The dialect is installed before ReadSQLIntf reads the SQL interface for the backend's
        // trade name.
        ASSERT_TRUE(zvtest::installShippedDialect(env));
        ReadSQLIntf(zvtest::tradeName(backend));
        // conn() reads dm->ZuvelConnection, so the data module must exist before the connection is
        // set up below.
        dm = std::make_unique<TdmZuvel>();
        conn().DriverName = zvtest::tradeName(backend);
        conn().Params = zvtest::connectionParams(backend, firebird->database());
        conn().Open();
    } else {
        connect = std::make_unique<zvtest::DemoConnect>(
            env, backend,
            std::vector<std::pair<QString, QString>>{
                {QStringLiteral("HeadOffice"), QStringLiteral("headoffice")}});
        ASSERT_TRUE(connect->ok());
        dm = std::make_unique<TdmZuvel>();
        ConnectDBMS(conn(), QStringLiteral("HeadOffice"), true);
    }
    // Both paths must end with an open connection; the key generator below is created on it.
    ASSERT_TRUE(conn().Connected());
    // logLines joins these two values with no separator, so the folder keeps its trailing slash.
    ZuvelLogDatabaseName = env.path(QStringLiteral("log/"));
    ZuvelLogTableName = QStringLiteral("Zuvel.log");
    ZuvelDataBaseName = QStringLiteral("HeadDb");
    ZuvelAliasName = QStringLiteral("HeadOffice");
    ZuvelUserName = QStringLiteral("tester");
    // The position is a global that tests change; starting at 0 here and resetting it in TearDown
    // keeps it from carrying over.
    ZuvelUserPosn = 0;
    CreateGenKey(false, u"ZInvoice", u"HeadOffice", &conn());
}

void HeadOffice::TearDown() {
    // The generator was created on conn(), so it is freed while the data module still exists.
    FreeGenKey();
    ZuvelUserPosn = 0;
    dm.reset();
}

QString HeadOffice::value(const QString& sql) {
    zv::TSQLQuery q(&conn());
    q.SetSQLText(sql);
    q.Open();
    // Without a row the text is empty, which count() then turns into 0.
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

QStringList HeadOffice::rows(const QString& sql) {
    return zvtest::queryRows(conn(), sql);
}

QStringList HeadOffice::logLines() const {
    QFile f(ZuvelLogDatabaseName + ZuvelLogTableName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A missing log gives an empty list; SkipEmptyParts drops the empty piece after the final line
    // break.
    return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

void HeadOffice::onModal(std::function<void(QDialog&)> work) {
    modal.answerWith([work](const zv::DialogRequest& request) {
        zv::DialogAnswer answer;
        if (!request.dialog)
            return answer;
        QDialog& form = *request.dialog;
        // 0 is QDialog::Rejected, so a form that is never accepted reads as rejected.
        form.setResult(0);
        form.show();
        // Processes events so the form is shown before the work touches it.
        QApplication::processEvents();
        work(form);
        if (form.isVisible())
            form.reject();
        // A rejected form answers mrCancel; any other result is passed through unchanged.
        answer.result = form.result() == QDialog::Rejected ? zv::mrCancel : form.result();
        return answer;
    });
}

void RunDeferredDeletes() {
    // Runs the deletions that deleteLater queued, which the event loop would otherwise run only
    // later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace addrtest
