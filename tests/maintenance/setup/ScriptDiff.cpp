/*
 * Runs one SQL script two ways on two fresh test databases: through the product's setup command
 * runner and through the stock command-line client, sqlite3 or mariadb. It then reads each
 * database back as sorted text lines that can be compared. runBothWays prepares both databases
 * with the client, runs ExecSetupCommand on one while boxes are recorded, runs the client on the
 * other, closes both connections, and captures each state. databaseState lists schema definitions
 * and table rows through sqliteState or mariaDbState, with bytes rendered by shownBytes.
 * TwoWayRun::report lays out everything along with the lines found on only one side.
 */
#include "ScriptDiff.h"

#include <QFileInfo>

#include "MariaDbServer.h"
#include "TestDatabases.h"
#include "maintenance/setup/Setupcmd.h"
#include "platform/sql/SqlQuery.h"
#include "share/ZShData.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <algorithm>
#include <atomic>
#include <set>

namespace zvtest {

namespace {

// A stateless decoder reports invalid sequences through hasError after the conversion. Rejecting
// U+FFFD as well means text that already contains that character is also treated as not UTF-8.
bool isUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes); // decoding happens only on conversion
    return !decoder.hasError() && !text.contains(QChar::ReplacementCharacter);
}

// Backslash is doubled so the escapes stay unambiguous: a tab becomes a backslash and t, 0x01
// becomes \x01, and 0x7F becomes \x7f. Other characters, non-ASCII ones included, are kept.
QString escapedText(const QByteArray& bytes) {
    QString out;
    for (const QChar c : QString::fromUtf8(bytes)) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

// The atomic counter gives every connection opened here a distinct name within the process, such
// as SCRIPTDIFF1, then SCRIPTDIFF2.
QString uniqueConnectionName() {
    static std::atomic<int> n{0};
    return QStringLiteral("SCRIPTDIFF%1").arg(++n);
}

// Returns one field of every row as text, in result order.
QStringList column(zv::TSQLConnection& conn, const QString& sql, int field = 0) {
    QStringList out;
    zv::TSQLQuery q(&conn);
    q.SetSQLText(sql);
    q.Open();
    for (; !q.Eof(); q.Next())
        out << q.Fields(field).AsString();
    return out;
}

// Fields of the one row of a SHOW statement.
QStringList showRow(zv::TSQLConnection& conn, const QString& sql, std::initializer_list<int> fields) {
    zv::TSQLQuery q(&conn);
    q.SetSQLText(sql);
    q.Open();
    QStringList out;
    // A one-element marker list; callers reading value(1) and beyond then get empty strings.
    if (q.Eof())
        return {QStringLiteral("(no row)")};
    for (int f : fields)
        out << (q.Fields(f).IsNull() ? QStringLiteral("NULL") : escapedText(q.Fields(f).AsString().toUtf8()));
    return out;
}

// The quote character inside the name is doubled; for example, a`b becomes `a``b`.
QString quotedName(const QString& name, QChar quote) {
    QString doubled = name;
    doubled.replace(quote, QString(quote) + quote);
    return quote + doubled + quote;
}

// Every row of the table, each column read as hex and shown by shownBytes (SQLite: with its type).
QStringList tableRows(zv::TSQLConnection& conn, Backend backend, const QString& table,
                      const QStringList& columns) {
    // Returns before building a SELECT with an empty column list.
    if (columns.isEmpty())
        return {};
    const QChar quote = backend == Backend::Sqlite ? u'"' : u'`';
    QStringList selected;
    for (const QString& c : columns) {
        const QString name = quotedName(c, quote);
        // On SQLite, each column gives two result fields, its type and then its hex, which the
        // reading loop consumes in pairs.
        if (backend == Backend::Sqlite)
            selected << QStringLiteral("typeof(%1)").arg(name);
        // Numbers as their text, texts and binary strings as their bytes.
        selected << (backend == Backend::Sqlite ? QStringLiteral("HEX(%1)")
                                                : QStringLiteral("HEX(CAST(%1 AS BINARY))"))
                        .arg(name);
    }
    zv::TSQLQuery q(&conn);
    // Reading hex means only ASCII passes through the driver, so the stored bytes arrive without
    // any character set conversion.
    q.SetSQLText(QStringLiteral("SELECT %1 FROM %2").arg(selected.join(u','), quotedName(table, quote)));
    q.Open();
    QStringList rows;
    for (; !q.Eof(); q.Next()) {
        QStringList cells;
        for (int i = 0; i < q.FieldCount(); ++i) {
            if (backend == Backend::Sqlite) {
                const QString type = q.Fields(i).AsString();
                // The pre-increment moves to the hex field paired with the type just read.
                const QByteArray bytes = QByteArray::fromHex(q.Fields(++i).AsString().toLatin1());
                // Numbers are shown as their text, blobs always as hex with a blob prefix, and
                // text through shownBytes.
                if (type == QStringLiteral("null"))
                    cells << QStringLiteral("NULL");
                else if (type == QStringLiteral("integer") || type == QStringLiteral("real"))
                    cells << QString::fromLatin1(bytes);
                else if (type == QStringLiteral("blob"))
                    cells << QStringLiteral("blob ") + QStringLiteral("0x") +
                                 QString::fromLatin1(bytes.toHex());
                else
                    cells << shownBytes(bytes);
            } else {
                // MariaDB has no type field; HEX of NULL is NULL, so the hex field itself shows
                // the null.
                cells << (q.Fields(i).IsNull()
                              ? QStringLiteral("NULL")
                              : shownBytes(QByteArray::fromHex(q.Fields(i).AsString().toLatin1())));
            }
        }
        // The table name prefix keeps rows of different tables apart once all lines are merged.
        rows << QStringLiteral("  row of %1: ").arg(table) + cells.join(QStringLiteral(", "));
    }
    // Sorting makes the listing independent of the order in which rows are stored.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList mariaDbState(zv::TSQLConnection& conn, const QString& database) {
    QStringList state;
    const auto local = [&](QString text) {
        // Both databases have different names, so replacing the name with <db> makes the
        // definitions of the runner's and the client's databases compare equal.
        return text.replace(database, QStringLiteral("<db>"));
    };
    zv::TSQLQuery tables(&conn);
    tables.SetSQLText(QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE "
                                     "TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME"));
    tables.Open();
    std::vector<std::pair<QString, QString>> list;
    for (; !tables.Eof(); tables.Next())
        list.emplace_back(tables.Fields(0).AsString(), tables.Fields(1).AsString());
    // The table list is gathered and the query closed before the per-table statements run on the
    // same connection.
    tables.Close();
    for (const auto& [name, type] : list) {
        const QString quoted = quotedName(name, u'`');
        if (type == QStringLiteral("VIEW")) {
            // SHOW CREATE VIEW fields 1 to 3 are the definition, character_set_client and
            // collation_connection.
            const QStringList row = showRow(conn, QStringLiteral("SHOW CREATE VIEW ") + quoted, {1, 2, 3});
            state << QStringLiteral("view %1 [%2 %3]: %4")
                         .arg(name, row.value(1), row.value(2), local(row.value(0)));
            continue;
        }
        // Field 1 of SHOW CREATE TABLE is the CREATE TABLE text.
        state << QStringLiteral("table ") + name + QStringLiteral(": ") +
                     local(showRow(conn, QStringLiteral("SHOW CREATE TABLE ") + quoted, {1})[0]);
        // Columns in ordinal order feed tableRows, so each row is listed column by column in table
        // order.
        state << tableRows(
            conn, Backend::MariaDb, name,
            column(conn, QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE "
                                        "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = %1 ORDER BY "
                                        "ORDINAL_POSITION")
                             .arg(conn.QuoteLiteral(name))));
    }
    // Triggers and routines: their text, the sql_mode they run under and the client's character set
    // and the connection's collation they keep.
    for (const QString& trigger :
         column(conn,
                QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = "
                               "DATABASE() ORDER BY TRIGGER_NAME"))) {
        const QStringList row =
            showRow(conn, QStringLiteral("SHOW CREATE TRIGGER ") + quotedName(trigger, u'`'), {1, 2, 3, 4});
        state << QStringLiteral("trigger %1 [%2 %3 %4]: %5")
                     .arg(trigger, row.value(0), row.value(2), row.value(3), local(row.value(1)));
    }
    zv::TSQLQuery routines(&conn);
    routines.SetSQLText(
        QStringLiteral("SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES WHERE "
                       "ROUTINE_SCHEMA = DATABASE() ORDER BY ROUTINE_TYPE, ROUTINE_NAME"));
    routines.Open();
    // The same vector is reused for the routines, as type and name pairs.
    list.clear();
    for (; !routines.Eof(); routines.Next())
        list.emplace_back(routines.Fields(0).AsString(), routines.Fields(1).AsString());
    routines.Close();
    for (const auto& [type, name] : list) {
        // ROUTINE_TYPE is PROCEDURE or FUNCTION, which fits straight into SHOW CREATE; fields 1 to
        // 4 are sql_mode, the text, the client character set and the collation.
        const QStringList row = showRow(
            conn, QStringLiteral("SHOW CREATE %1 %2").arg(type, quotedName(name, u'`')), {1, 2, 3, 4});
        state << QStringLiteral("%1 %2 [%3 %4 %5]: %6")
                     .arg(type.toLower(), name, row.value(0), row.value(2), row.value(3),
                          local(row.value(1)));
    }
    return state;
}

// Lists user_version first, then every sqlite_master entry with its SQL, which is NULL for
// automatic indexes, then the rows of each table.
QStringList sqliteState(zv::TSQLConnection& conn) {
    QStringList state;
    state << QStringLiteral("user_version ") + column(conn, QStringLiteral("PRAGMA user_version")).value(0);
    zv::TSQLQuery master(&conn);
    master.SetSQLText(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
    master.Open();
    QStringList tables;
    for (; !master.Eof(); master.Next()) {
        const QString type = master.Fields(0).AsString();
        const QString name = master.Fields(1).AsString();
        state << QStringLiteral("%1 %2: %3")
                     .arg(type, name,
                          master.Fields(2).IsNull() ? QStringLiteral("NULL")
                                                    : escapedText(master.Fields(2).AsString().toUtf8()));
        // Only tables get their rows listed, internal ones such as sqlite_sequence included;
        // views, indexes and triggers are listed by definition alone.
        if (type == QStringLiteral("table"))
            tables << name;
    }
    master.Close();
    for (const QString& table : tables)
        state << tableRows(conn, Backend::Sqlite, table,
                           column(conn, QStringLiteral("SELECT name FROM pragma_table_info(%1) ORDER BY cid")
                                            .arg(conn.QuoteLiteral(table))));
    return state;
}

// A line counts as present if it occurs at least once in the other list, so two equal lines in
// from against one in to report nothing.
QStringList shownDifference(const QStringList& from, const QStringList& to) {
    const std::multiset<QString> other(to.begin(), to.end());
    QStringList out;
    for (const QString& line : from)
        if (!other.contains(line))
            out << line;
    return out;
}

} // namespace

// Valid UTF-8 is quoted and escaped, anything else is shown as hex; for example, bytes C3 A9 give
// 'é' and a lone E9 gives 0xe9.
QString shownBytes(const QByteArray& bytes) {
    if (!isUtf8(bytes))
        return QStringLiteral("0x") + QString::fromLatin1(bytes.toHex());
    return u'\'' + escapedText(bytes) + u'\'';
}

// Numbers each line in a four-wide field and marks CR LF endings, or a final line without an
// ending.
QString shownScript(const QByteArray& script) {
    QString out;
    const QList<QByteArray> lines = script.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        // The empty piece after a final LF is not a line: a\nb\n splits into a, b and an empty
        // piece, giving two lines.
        if (i == lines.size() - 1 && lines[i].isEmpty())
            break;
        QByteArray line = lines[i];
        const bool cr = line.endsWith('\r');
        if (cr)
            line.chop(1);
        QString shown;
        // In a UTF-8 line, only control characters other than tab are escaped.
        if (isUtf8(line)) {
            for (const QChar c : QString::fromUtf8(line))
                shown += c.unicode() < 0x20 && c != u'\t'
                             ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                             : QString(c);
        } else {
            // In a line that is not UTF-8, every byte from 0x80 up is escaped too, so code-page
            // text shows its raw bytes.
            for (const char b : line) {
                const auto u = static_cast<unsigned char>(b);
                shown += u >= 0x80 || (u < 0x20 && u != '\t')
                             ? QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'))
                             : QString(QLatin1Char(b));
            }
        }
        // Only a non-empty last piece reaches here as last, which means the text has no final LF.
        const bool last = i == lines.size() - 1;
        out += QStringLiteral("%1| %2%3\n")
                   .arg(i + 1, 4)
                   .arg(shown, cr ? QStringLiteral("  <CR LF>")
                                  : (last ? QStringLiteral("  <no line end>") : QString()));
    }
    return out;
}

QStringList databaseState(Backend backend, const QString& database) {
    try {
        // A separate connection under a fresh name reads the state. Any exception becomes a test
        // failure plus one marker line, so the comparison and the report still go ahead.
        const auto conn = makeConnection(backend, uniqueConnectionName(), database);
        conn->Open();
        return backend == Backend::Sqlite ? sqliteState(*conn) : mariaDbState(*conn, database);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "cannot read the database " << database.toStdString() << ": " << e.what();
        return {QStringLiteral("(unreadable)")};
    }
}

// The script is fed as standard input, and the working directory is the script's folder, so
// relative file names used by the client resolve there.
ClientOutcome runClient(Backend backend, const QString& database, const QString& scriptFile,
                        const QStringList& options) {
    ClientOutcome outcome;
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A user's terminal: the mariadb client takes its character set from the locale.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(environment);
    p.setStandardInputFile(scriptFile);
    p.setWorkingDirectory(QFileInfo(scriptFile).absolutePath());
    if (backend == Backend::Sqlite) {
        // sqlite3 takes the options first, then the database path.
        p.start(QStringLiteral("sqlite3"), options + QStringList{database});
    } else {
        const auto server = mariaDbServerFromEnv();
        if (!server) {
            ADD_FAILURE() << "no private MariaDB server (ZUVEL_TEST_MYSQL_SOCKET)";
            return outcome;
        }
        // A UTF-8 file is utf8mb4 to the client unless told otherwise (a UTF-8 locale alone gives
        // utf8mb3, which has no 4-byte characters).
        const QStringList set = options.filter(QStringLiteral("--default-character-set")).isEmpty()
                                    ? QStringList{QStringLiteral("--default-character-set=utf8mb4")}
                                    : QStringList{};
        // The password is joined to -p with no space; a separate argument would make the client
        // prompt for a password and take the next argument as the database.
        p.start(QStringLiteral("mariadb"),
                set + options +
                    QStringList{QStringLiteral("--socket=") + server->socket, QStringLiteral("-u"),
                                server->user, QStringLiteral("-p") + server->password, database});
    }
    if (!p.waitForStarted()) {
        ADD_FAILURE() << p.program().toStdString() << " cannot be started: " << p.errorString().toStdString();
        return outcome;
    }
    // Waits two minutes; on timeout the process is killed and reaped so it does not outlive the
    // test.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << p.program().toStdString() << " did not end";
        return outcome;
    }
    // A crash gives -1; a normal exit gives the client's own code. Standard output is not read.
    outcome.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    outcome.errors = QString::fromUtf8(p.readAllStandardError());
    return outcome;
}

// True when the runner returned false with exactly one box, and that box starts with the given
// prefix.
bool TwoWayRun::runnerRefused() const {
    return !runnerResult && runnerBoxes.size() == 1 &&
           runnerBoxes[0].startsWith(QStringLiteral("ไม่ได้ทำคำสั่งใดในแฟ้ม "));
}

// Sections always come in the same order. CR LF inside a box becomes a newline plus seven spaces,
// the width of the box label, so multi-line boxes stay aligned.
std::string TwoWayRun::report() const {
    QString out;
    out += QStringLiteral("---- script\n") + shownScript(script);
    out += QStringLiteral("---- client: exit %1\n%2").arg(client.exitCode).arg(client.errors);
    out += QStringLiteral("---- runner: %1\n")
               .arg(runnerResult ? QStringLiteral("true") : QStringLiteral("false"));
    for (const QString& box : runnerBoxes)
        out += QStringLiteral("  box: ") +
               QString(box).replace(QStringLiteral("\r\n"), QStringLiteral("\n       ")) + u'\n';
    out += QStringLiteral("---- the client stored\n") + clientState.join(u'\n') + u'\n';
    out += QStringLiteral("---- the runner stored\n") + runnerState.join(u'\n') + u'\n';
    // The one-sided lines are listed only when the two states differ.
    if (!sameState()) {
        out += QStringLiteral("---- only in what the client stored\n") +
               shownDifference(clientState, runnerState).join(u'\n') + u'\n';
        out += QStringLiteral("---- only in what the runner stored\n") +
               shownDifference(runnerState, clientState).join(u'\n') + u'\n';
    }
    return out.toStdString();
}

TwoWayRun runBothWays(Backend backend, const TempEnv& env, DialogRecorder& boxes, const QByteArray& script,
                      const QByteArray& prepare, const QStringList& clientOptions) {
    TwoWayRun run;
    run.script = script;
    // Two databases with different names; mariaDbState hides the names so their states can still
    // compare equal.
    TestDatabase runnerDb(backend, QStringLiteral("runner"), uniqueConnectionName());
    TestDatabase clientDb(backend, QStringLiteral("client"), uniqueConnectionName());
    // If either database cannot be reached, the run comes back with only the script filled in.
    if (!runnerDb.connected() || !clientDb.connected())
        return run;
    // The preparation script goes through the client into both databases so they start alike, and
    // each run's exit code is checked.
    if (!prepare.isEmpty()) {
        const QString file = env.writeFile(QStringLiteral("diff/PREPARE.SQL"), prepare);
        for (TestDatabase* db : {&runnerDb, &clientDb}) {
            const ClientOutcome prepared = runClient(backend, db->database(), file);
            EXPECT_EQ(prepared.exitCode, 0) << "preparing: " << prepared.errors.toStdString();
        }
    }
    const QString file = env.writeFile(QStringLiteral("diff/cmd/SCRIPT.SQL"), script);
    // A one-step Product.ini beside SCRIPT.SQL, in the section for the product and step names
    // passed to ExecSetupCommand below.
    env.writeFile(QStringLiteral("diff/cmd/Product.ini"), "[P.INSTALL]\nMaxStep=1\nSTEP001=a,a,SCRIPT.SQL\n");

    // Read from the runner's database before the runner touches it.
    run.preparedState = databaseState(backend, runnerDb.database());
    // Clearing before and after means runnerBoxes holds only the boxes the runner showed.
    boxes.clear();
    // The trade-name global is set to the backend's value for the run and restored right after.
    const QString tradeNameBefore = ZuvelAliasTradeName;
    ZuvelAliasTradeName = tradeName(backend);
    run.runnerResult = ExecSetupCommand(
        nullptr, runnerDb.conn(), QStringLiteral("P"), env.path(QStringLiteral("diff/cmd/Product.ini")),
        QStringLiteral("INSTALL"), QStringLiteral("สร้างฐานข้อมูล..."), false, true);
    ZuvelAliasTradeName = tradeNameBefore;
    run.runnerBoxes = boxes.texts();
    boxes.clear();
    run.client = runClient(backend, clientDb.database(), file, clientOptions);

    // Both connections are destroyed so none from the run is open while the states are read.
    runnerDb.destroyConnection();
    clientDb.destroyConnection();
    run.runnerState = databaseState(backend, runnerDb.database());
    run.clientState = databaseState(backend, clientDb.database());
    // ready only when the client ended normally.
    run.ready = run.client.exitCode >= 0;
    return run;
}

// Builds a database from source through the client, then returns its dump from sqlite3 .dump or
// from mariadb-dump with routines included. The test's own connection is destroyed first.
QByteArray dumpOf(Backend backend, const TempEnv& env, const QByteArray& source) {
    TestDatabase db(backend, QStringLiteral("dumpsource"), QStringLiteral("DUMPSOURCE"));
    if (!db.connected())
        return {};
    db.destroyConnection();
    const ClientOutcome made =
        runClient(backend, db.database(), env.writeFile(QStringLiteral("source.sql"), source));
    EXPECT_EQ(made.exitCode, 0) << made.errors.toStdString();
    QProcess p;
    if (backend == Backend::Sqlite) {
        p.start(QStringLiteral("sqlite3"), {db.database(), QStringLiteral(".dump")});
    } else {
        const MariaDbServer server = mariaDbServer();
        p.start(QStringLiteral("mariadb-dump"),
                {QStringLiteral("--socket=") + server.socket, QStringLiteral("-u"), server.user,
                 QStringLiteral("-p") + server.password, QStringLiteral("--routines"), db.database()});
    }
    // Failures are recorded, but the output is returned whatever happened.
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

} // namespace zvtest
