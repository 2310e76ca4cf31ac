#include "maintenance/setup/ExecSQLF.h"

#include "maintenance/backup/TableIO.h"
#include "maintenance/setup/ScriptHook.h"
#include "maintenance/setup/ScriptSplit.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/ZuvelApplication.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/SqlQuery.h"
#include "platform/sql/SqlTransaction.h"
#include "share/SQLFunc.h"
#include "share/ZFiles.h"
#include "share/ZShConst.h"
#include "share/ZStrList.h"
#include "share/ZuvelSys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSaveFile>
#include <map>
#include <optional>

using namespace zv;

TfmExecSQLFile* fmExecSQLFile = nullptr;

namespace {

void errorBox(const QString& text) {
    MessageDlg(text, mtError, mbOK);
}

QByteArray readBytes(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(static_cast<int>(f.error()), f.errorString());
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EInOutError(static_cast<int>(f.error()), f.errorString());
    return bytes;
}

// A script read for a connection.
struct ScriptRead {
    TScriptReading reading;
    QList<int> fileLines; // the file's line of each line read
    QStringList lines;    // the lines read (the section's)
};

// What the script's rules start from on the connection: on MariaDB the global and session
// sql_mode, the server's version and the database's character set.
QStringList serverRules(TSQLConnection& conn) {
    QStringList values;
    if (conn.DriverKind() != TDriverKind::MySql)
        return values;
    TSQLQuery q(&conn);
    q.SetSQLText(
        QStringLiteral("SELECT @@GLOBAL.sql_mode, @@SESSION.sql_mode, VERSION(), @@character_set_database"));
    q.Open();
    for (int i = 0; i < q.FieldCount(); ++i)
        values.append(q.Fields(i).AsString());
    return values;
}

// The server's status flags for its reading of quoted text.
constexpr unsigned kServerNoBackslashEscapes = 512; // SERVER_STATUS_NO_BACKSLASH_ESCAPES
constexpr unsigned kServerAnsiQuotes = 32768;       // SERVER_STATUS_ANSI_QUOTES

TScriptRules rulesFor(const QStringList& server, bool utf8) {
    TScriptRules rules;
    rules.TextIsUtf8 = utf8;
    if (!server.isEmpty())
        rules = MariaDbScriptRules(server.value(0), server.value(1), server.value(2), server.value(3), utf8);
    return rules;
}

// The files a script runs by the client's "source": a name that is not absolute is taken in the
// script's folder (the client takes it in its working folder).
TScriptSource sourcedFiles(const QString& scriptFile, bool utf8) {
    const QString folder = QFileInfo(scriptFile).absolutePath();
    return [folder, utf8](const QString& name) -> std::optional<QStringList> {
        const QFileInfo info(QFileInfo(name).isAbsolute() ? name : folder + u'/' + name);
        QFile f(info.absoluteFilePath());
        if (!info.isFile() || !f.open(QIODevice::ReadOnly))
            return std::nullopt;
        // Its bytes go as they are, read as the script's own are.
        const QByteArray bytes = f.readAll();
        return utf8 ? ScriptText(bytes).Lines : ScriptTextCp874(bytes).Lines;
    };
}

ScriptRead readScript(TSQLConnection& conn, const QString& fileName, const QString& section,
                      const TScriptTranslation& translation) {
    ScriptRead read;
    const QByteArray bytes = readBytes(fileName);
    TScriptText text = ScriptText(bytes);
    QStringList lines = FilterScriptSection(text.Lines, section, &read.fileLines);
    const QStringList server = serverRules(conn);
    read.reading = ReadSqlScript(lines, translation, rulesFor(server, true), sourcedFiles(fileName, true));
    read.lines = lines;
    // A file that is UTF-8 or names its character set goes as its bytes; any other is code page
    // 874, read as the client reads a file it is told is tis620.
    if (!text.RawBytes || (!server.isEmpty() && ScriptNamesCharset(read.reading)))
        return read;
    text = ScriptTextCp874(bytes);
    ScriptRead again;
    lines = FilterScriptSection(text.Lines, section, &again.fileLines);
    again.reading = ReadSqlScript(lines, translation, rulesFor(server, false), sourcedFiles(fileName, false));
    again.lines = lines;
    return again;
}

// The statements after the one given, read again under the rules the server reports after it;
// their lines count in lines. The rest of its block is read again with them, as the server reads
// it on. The script's own transaction is open after it as before.
TScriptReading readOn(const QStringList& lines, const TScriptStatement& after, const TScriptRules& rules,
                      const TScriptTranslation& translation, const TScriptSource& source) {
    QStringList rest;
    int base = after.EndLine + 1;
    if (after.EndColumn >= 0 && after.EndColumn < lines.value(after.EndLine).size()) {
        base = after.EndLine;
        rest << lines.at(base).mid(after.EndColumn);
        rest += lines.mid(base + 1);
    } else {
        rest = lines.mid(base);
    }
    if (!after.RestOfBlock.isEmpty()) {
        // The rest of the block ends on the line of its terminator.
        QStringList block = after.RestOfBlock.split(u'\n');
        block.last() +=
            after.Terminator + (base == after.EndLine && !rest.isEmpty() ? rest.takeFirst() : QString());
        base = after.EndLine - static_cast<int>(block.size()) + 1;
        rest = block + rest;
    }
    TScriptReading reading = ReadSqlScript(rest, translation, rules, source, after.Terminator);
    // The blocks read on follow the one given; the rest of its block stays in it.
    const int blocks = after.RestOfBlock.isEmpty() ? after.Block : after.Block - 1;
    bool open = after.TransactionOpen;
    for (TScriptStatement& s : reading.Statements) {
        s.FirstLine += base;
        s.EndLine += base;
        s.Block += blocks;
        if (s.Transaction == TScriptStatement::TTransaction::Begin)
            open = true;
        else if (s.Transaction != TScriptStatement::TTransaction::None)
            open = false;
        s.TransactionOpen = open;
    }
    if (reading.ProblemLine >= 0)
        reading.ProblemLine += base;
    return reading;
}

// The connection runs the script's statements in a session of the script's own while it lives.
class TScriptSessionGuard {
public:
    TScriptSessionGuard(TSQLConnection& conn, const TScriptRules& rules) : m_conn(conn) {
        m_conn.BeginScriptSession(rules.TextIsUtf8 ? QStringLiteral("utf8mb4") : QStringLiteral("tis620"),
                                  rules.SqlMode);
    }
    ~TScriptSessionGuard() { End(); }
    void End() {
        if (m_open) {
            m_open = false;
            m_conn.EndScriptSession();
        }
    }
    TScriptSessionGuard(const TScriptSessionGuard&) = delete;
    TScriptSessionGuard& operator=(const TScriptSessionGuard&) = delete;

private:
    TSQLConnection& m_conn;
    bool m_open = true;
};

// The settings of a session that a script may change and its client would take with it when it
// leaves: autocommit, sql_mode, the database in use, the checks of keys, the time zone (MariaDB),
// the checks of foreign keys (SQLite). Taken before a script and put back after it.
class TSessionSettings {
public:
    explicit TSessionSettings(TSQLConnection& conn) : m_conn(conn), m_values(read()) {}

    // false when a setting could not be put back. Inside the caller's transaction autocommit is
    // left: setting it would commit the caller's work.
    bool PutBack(bool callersTransaction) {
        const QStringList now = read();
        bool ok = true;
        for (qsizetype i = 0; i < m_values.size() && i < now.size(); ++i) {
            if (now.at(i) == m_values.at(i) || m_values.at(i).isEmpty())
                continue;
            if (maria() && i == 0) {
                if (callersTransaction)
                    continue;
                // What a script left uncommitted with autocommit off goes, as when its client leaves.
                if (m_conn.SessionInTransaction())
                    RunScriptStatement(m_conn, QStringLiteral("ROLLBACK"), false);
            }
            if (!RunScriptStatement(m_conn, setting(i), true))
                ok = false;
        }
        return ok;
    }

private:
    bool maria() const { return m_conn.DriverKind() == TDriverKind::MySql; }
    QStringList read() {
        QStringList values;
        if (!maria() && m_conn.DriverKind() != TDriverKind::Sqlite)
            return values;
        try {
            TSQLQuery q(&m_conn);
            q.SetSQLText(maria()
                             ? QStringLiteral("SELECT @@SESSION.autocommit, @@SESSION.sql_mode, DATABASE(), "
                                              "@@SESSION.foreign_key_checks, @@SESSION.unique_checks, "
                                              "@@SESSION.time_zone")
                             : QStringLiteral("PRAGMA foreign_keys"));
            q.Open();
            for (int i = 0; i < q.FieldCount(); ++i)
                values.append(q.Fields(i).AsString());
        } catch (const std::exception&) {
        }
        return values;
    }
    QString setting(qsizetype i) const {
        const QString& v = m_values.at(i);
        if (!maria())
            return QStringLiteral("PRAGMA foreign_keys = ") + QString::number(v.toInt());
        switch (i) {
        case 0:
            return QStringLiteral("SET SESSION autocommit = ") + QString::number(v.toInt());
        case 1:
            return QStringLiteral("SET SESSION sql_mode = ") + m_conn.QuoteLiteral(v);
        case 2:
            return QStringLiteral("USE `") + QString(v).replace(u'`', QStringLiteral("``")) + u'`';
        case 3:
            return QStringLiteral("SET SESSION foreign_key_checks = ") + QString::number(v.toInt());
        case 4:
            return QStringLiteral("SET SESSION unique_checks = ") + QString::number(v.toInt());
        default:
            return QStringLiteral("SET SESSION time_zone = ") + m_conn.QuoteLiteral(v);
        }
    }

    TSQLConnection& m_conn;
    QStringList m_values;
};

// The rows of the repeat query as field name (upper case) → text.
using TRepeatRow = std::map<QString, QString>;

std::vector<TRepeatRow> repeatRows(TSQLConnection& conn, const QString& sql) {
    std::vector<TRepeatRow> rows;
    TSQLQuery q(&conn);
    q.SetSQLText(sql);
    q.Open();
    while (!q.Eof()) {
        TRepeatRow row;
        for (int i = 0; i < q.FieldCount(); ++i)
            row[q.Fields(i).FieldName().toUpper()] = q.Fields(i).AsString();
        rows.push_back(std::move(row));
        q.Next();
    }
    return rows;
}

// A statement of the script's own transaction inside the caller's: BEGIN sets the savepoint,
// COMMIT releases it, ROLLBACK returns to it. Without a savepoint, COMMIT and ROLLBACK do what the
// database does to them outside a transaction (MariaDB: nothing; SQLite: refuses them). open: the
// script's savepoint is set.
bool RunInnerTransactionStep(TSQLConnection& conn, const TScriptStatement& statement, bool open,
                             bool showErrors) {
    using Step = TScriptStatement::TTransaction;
    const bool maria = conn.DriverKind() == TDriverKind::MySql;
    QStringList run;
    switch (statement.Transaction) {
    case Step::Begin:
        if (open && !maria)
            return RunScriptStatement(conn, statement.SessionText, showErrors); // refused as nested
        if (open)
            run << QStringLiteral("RELEASE SAVEPOINT ZV_SCRIPT"); // MariaDB commits the one open
        run << QStringLiteral("SAVEPOINT ZV_SCRIPT");
        break;
    case Step::Commit:
    case Step::Rollback:
        if (!open) {
            if (!maria && showErrors)
                errorBox(Format(QStringLiteral("พบข้อผิดพลาด\r\n%s\r\nขณะทำคำสั่ง\r\n%s"),
                                {statement.Transaction == Step::Commit
                                     ? QStringLiteral("cannot commit - no transaction is active")
                                     : QStringLiteral("cannot rollback - no transaction is active"),
                                 statement.SessionText}));
            return maria;
        }
        if (statement.Transaction == Step::Rollback)
            run << QStringLiteral("ROLLBACK TO SAVEPOINT ZV_SCRIPT");
        run << QStringLiteral("RELEASE SAVEPOINT ZV_SCRIPT");
        break;
    case Step::None:
        break;
    }
    for (const QString& sql : run)
        if (!RunScriptStatement(conn, sql, showErrors))
            return false;
    return true;
}

// Rolls the script's own transaction back: inside the caller's, to its savepoint.
void undoTransaction(TSQLConnection& conn, bool outer) {
    if (outer) {
        RunScriptStatement(conn, QStringLiteral("ROLLBACK TO SAVEPOINT ZV_SCRIPT"), false);
        RunScriptStatement(conn, QStringLiteral("RELEASE SAVEPOINT ZV_SCRIPT"), false);
    } else {
        RunScriptStatement(conn, QStringLiteral("ROLLBACK"), false);
    }
}

} // namespace

bool RunScriptStatement(TSQLConnection& Conn, const QString& Statement, bool ShowErrors, QString* Error) {
    const QString text = Trim(Statement);
    if (text.isEmpty())
        return true;
    try {
        Conn.ExecuteDirect(text);
        return true;
    } catch (const std::exception& e) {
        if (Error)
            *Error = TZuvelApplication::ExceptionMessage(e);
        if (ShowErrors)
            errorBox(Format(QStringLiteral("พบข้อผิดพลาด\r\n%s\r\nขณะทำคำสั่ง\r\n%s"),
                            {TZuvelApplication::ExceptionMessage(e), Statement}));
        return false;
    }
}

namespace {

// A statement of the script in its own session: its bytes as the file holds them (after the
// statement hook), as the database's client sends them. A failure is shown when asked and its
// message given in error.
bool runScriptText(TSQLConnection& conn, const QString& statement, const TScriptRules& rules, bool showErrors,
                   QString* error) {
    const QString text = ScriptStatementToRun(conn, statement, rules);
    if (Trim(text).isEmpty())
        return true;
    try {
        conn.ExecuteScript(ScriptStatementBytes(text, rules));
        return true;
    } catch (const std::exception& e) {
        *error = TZuvelApplication::ExceptionMessage(e);
        if (showErrors)
            errorBox(Format(QStringLiteral("พบข้อผิดพลาด\r\n%s\r\nขณะทำคำสั่ง\r\n%s"),
                            {TZuvelApplication::ExceptionMessage(e), statement}));
        return false;
    }
}

} // namespace

TfmExecSQLFile::TfmExecSQLFile(QWidget* owner)
    : m_progress(std::make_unique<TfmShowProgress>(owner, QStringLiteral("fmExecSQLFile"))) {
    m_progress->PutTotalLabel(QStringLiteral("%งานทั้งหมด"));
    fmExecSQLFile = this;
    // The hourglass while the window exists.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
}

TfmExecSQLFile::~TfmExecSQLFile() {
    if (m_cursorSet)
        QApplication::restoreOverrideCursor();
    if (fmExecSQLFile == this)
        fmExecSQLFile = nullptr;
}

bool TfmExecSQLFile::ExecSQLFile(TSQLConnection& Conn, const QString& TradeName, const QString& Section,
                                 const QString& TranslateIni, const QString& RepeatIni,
                                 const QString& ScriptFile, bool ShowErrors) {
    if (!TranslateIni.isEmpty() && !QFileInfo(TranslateIni).isFile()) {
        errorBox(Format(QStringLiteral("ไม่พบแฟ้มช่วยแปลคำสั่ง SQL (%s)"), {TranslateIni}));
        return false;
    }
    if (ScriptFile.isEmpty() || !QFileInfo(ScriptFile).isFile()) {
        errorBox(Format(QStringLiteral("ไม่พบแฟ้มคำสั่ง SQL (%s)"), {ScriptFile}));
        return false;
    }
    if (!RepeatIni.isEmpty() && !QFileInfo(RepeatIni).isFile()) {
        errorBox(Format(rstrEFileNotFound, {RepeatIni}));
        return false;
    }
    QString repeatSql;
    QString placeholder;
    QString repeatKey;
    if (!RepeatIni.isEmpty()) {
        const TIniFile ini(RepeatIni);
        repeatSql = ini.ReadString(QStringLiteral("Repeat"), QStringLiteral("SQL"), {});
        repeatKey = ini.ReadString(QStringLiteral("Repeat"), QStringLiteral("KEY"), {});
        placeholder = u'%' + repeatKey + u'%';
    }
    const TScriptTranslation translation = ReadScriptTranslation(TranslateIni, TradeName);
    const ScriptRead read = readScript(Conn, ScriptFile, Section, translation);
    // A text that cannot be read where a statement before it may change the rules as its text
    // does not tell is read again once the server has run that statement; only if the reading
    // comes there still is it a fault, as for the client.
    QString pendingProblem;
    int pendingLine = -1;
    if (!read.reading.Problem.isEmpty() && !read.reading.CommandProblem &&
        Conn.DriverKind() == TDriverKind::MySql &&
        std::any_of(read.reading.Statements.begin(), read.reading.Statements.end(),
                    [](const TScriptStatement& s) { return s.Unforeseen; })) {
        pendingProblem = read.reading.Problem;
        pendingLine = read.reading.ProblemLine;
    } else if (!read.reading.Problem.isEmpty()) {
        errorBox(
            Format(QStringLiteral("ไม่ได้ทำคำสั่งใดในแฟ้ม %s\r\nบรรทัด %d: %s"),
                   {ScriptFile, read.fileLines.value(read.reading.ProblemLine) + 1, read.reading.Problem}));
        return false;
    }
    std::vector<TRepeatRow> rows;
    if (!repeatSql.isEmpty())
        rows = repeatRows(Conn, repeatSql);

    m_progress->PutMaxProgress(static_cast<std::int32_t>(read.fileLines.size()));
    bool result = true;
    bool locked = false;
    bool inTransaction = false; // the script's own
    // Inside a transaction of the caller's (a restore's), the script's own is a savepoint of it, so
    // that the script's COMMIT or ROLLBACK neither ends nor undoes the caller's work.
    const bool outer = Conn.SessionInTransaction();
    TSessionSettings settings(Conn);
    std::vector<TScriptStatement> statements = read.reading.Statements;
    const bool maria = Conn.DriverKind() == TDriverKind::MySql;
    std::optional<TScriptSessionGuard> session;
    if (!statements.empty())
        session.emplace(Conn, statements.front().Rules);
    int line = 0;
    bool stopped = false;
    int failedBlock = -1;         // the rest of the statements sent with a failing one do not run
    bool skipTransaction = false; // the rest of a transaction undone does not run
    int transactionLine = -1;     // the file's line where the script's transaction began
    for (std::size_t k = 0; k < statements.size(); ++k) {
        const TScriptStatement statement = statements[k];
        for (; line <= statement.EndLine; ++line)
            m_progress->NextStep();
        if (skipTransaction) {
            skipTransaction = statement.TransactionOpen; // up to the statement that ends it
            continue;
        }
        if (statement.SessionText.isEmpty() || statement.Block == failedBlock)
            continue; // only comments, or one sent with it failed
        locked = locked || statement.Verb == QStringLiteral("LOCK");
        QString current = statement.Text();
        const bool wasOpen = inTransaction;
        inTransaction = inTransaction || statement.TransactionOpen; // a ROLLBACK too many does no harm
        if (!wasOpen && inTransaction)
            transactionLine = read.fileLines.value(statement.FirstLine) + 1;
        // Inside the script's transaction a failure is told with the transaction undone.
        const bool showHere = ShowErrors && !wasOpen;
        bool ok = true;
        QString error;
        // The statement failed: the rest of its block does not run, nor, with the script's
        // transaction undone, the rest of that. True when a transaction was undone.
        const auto failed = [&] {
            result = false;
            failedBlock = statement.Block;
            if (!wasOpen)
                return false;
            undoTransaction(Conn, outer);
            inTransaction = false;
            skipTransaction = statement.TransactionOpen;
            return true;
        };
        try {
            if (outer && statement.Transaction != TScriptStatement::TTransaction::None) {
                if (!RunInnerTransactionStep(Conn, statement, wasOpen, showHere))
                    ok = false;
            } else if (repeatSql.isEmpty()) {
                if (!runScriptText(Conn, statement.SessionText, statement.Rules, showHere, &error))
                    ok = false;
            } else {
                for (const TRepeatRow& row : rows) {
                    const auto key = row.find(repeatKey.toUpper());
                    if (key == row.end())
                        throw EDatabaseError(Format(QStringLiteral("Field '%s' not found"), {repeatKey}));
                    current = TZuvelWin32::ChangeString(statement.Text(), placeholder, key->second);
                    if (!runScriptText(Conn, current, statement.Rules, !wasOpen, &error))
                        ok = false;
                    if (!ok && wasOpen)
                        break; // the rest of the transaction does not run
                }
            }
            inTransaction = statement.TransactionOpen;
            // None of the script's transaction stays, as when its client stops there.
            if (!ok && failed()) {
                if (ShowErrors || !repeatSql.isEmpty())
                    errorBox(
                        Format(QStringLiteral("พบข้อผิดพลาดที่บรรทัด %d ของแฟ้ม %s\r\n%s\r\nขณะทำคำสั่ง\r\n%s\r\n"
                                              "จึงยกเลิกธุรกรรมที่เริ่มที่บรรทัด %d ทั้งหมดแล้ว "
                                              "และไม่ได้ทำคำสั่งที่เหลือของธุรกรรมนั้น"),
                               {read.fileLines.value(statement.FirstLine) + 1, ScriptFile, error, current,
                                transactionLine}));
            }
        } catch (const std::exception& e) {
            failed();
            const TModalResult answer =
                MessageDlg(Format(QStringLiteral("พบข้อผิดพลาดขณะทำงานตามคำสั่งในแฟ้ม %s//%s//%s"),
                                  {ScriptFile, current, TZuvelApplication::ExceptionMessage(e)}),
                           mtError, {mbOK, mbCancel, mbAbort, mbHelp});
            stopped = answer == mrCancel || answer == mrAbort;
            if (answer == mrCancel)
                break;
            if (answer == mrAbort) {
                QSaveFile last(TZuvelWin32::GetWindowsTempPath() + QStringLiteral("LastCmd.sql"));
                if (last.open(QIODevice::WriteOnly)) {
                    last.write(ScriptStatementBytes(current, statement.Rules)); // as the file holds it
                    last.commit();
                }
                if (QCoreApplication* app = QCoreApplication::instance())
                    QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
                m_aborted = true;
                break;
            }
        }
        // The client reads on under the backslash and quoting rules the server reports after each
        // statement; where they are not those foreseen, the rest is read again under them.
        // A file run by "source" is not read again (its lines are not the script's).
        if (!maria || statement.Sourced || (k + 1 >= statements.size() && pendingProblem.isEmpty()))
            continue;
        const unsigned status = Conn.ScriptServerStatus();
        const TScriptRules next =
            k + 1 < statements.size()
                ? statements[k + 1].Rules
                : ScriptStatementForSession(statement.SessionText, statement.Rules).After;
        const TScriptRules learned = ScriptRulesAsServer(next, (status & kServerNoBackslashEscapes) != 0,
                                                         (status & kServerAnsiQuotes) != 0);
        if (learned.SqlMode == next.SqlMode)
            continue;
        TScriptReading rest = readOn(read.lines, statement, learned, translation,
                                     sourcedFiles(ScriptFile, statement.Rules.TextIsUtf8));
        statements.resize(k + 1);
        statements.insert(statements.end(), rest.Statements.begin(), rest.Statements.end());
        pendingProblem = rest.Problem;
        pendingLine = rest.ProblemLine;
    }
    if (!stopped && !pendingProblem.isEmpty()) {
        // What comes after the last statement read cannot be run as written.
        errorBox(Format(QStringLiteral("ไม่ได้ทำคำสั่งที่เหลือในแฟ้ม %s\r\nบรรทัด %d: %s"),
                        {ScriptFile, read.fileLines.value(pendingLine) + 1, pendingProblem}));
        result = false;
    }
    // A transaction the script left open when it stopped goes, as when its client goes away; the
    // session's own rules come back whatever the script left, and no table stays locked.
    if (inTransaction)
        undoTransaction(Conn, outer);
    if (session)
        session->End();
    if (!settings.PutBack(outer))
        result = false;
    if (locked && !RunScriptStatement(Conn, QStringLiteral("UNLOCK TABLES"), true))
        result = false;
    return result;
}

TScriptTranslation ReadScriptTranslation(const QString& TranslateIni, const QString& TradeName) {
    TScriptTranslation translation;
    if (TranslateIni.isEmpty())
        return translation;
    translation.Used = true;
    const TIniFile ini(TranslateIni);
    QStringList names = ini.ReadSection(TradeName);
    QStringList values = ini.ReadSectionValues(TradeName);
    TZuvelStrList::RemoveNameKey(values);
    for (QString& n : names)
        n = n.toUpper();
    translation.Names = names;
    translation.Values = values;
    return translation;
}

TScriptReading ReadSqlScriptFile(TSQLConnection& Conn, const QString& ScriptFile, const QString& Section,
                                 const TScriptTranslation& Translation) {
    ScriptRead read = readScript(Conn, ScriptFile, Section, Translation);
    if (read.reading.ProblemLine >= 0)
        read.reading.ProblemLine = read.fileLines.value(read.reading.ProblemLine);
    return std::move(read.reading);
}

bool TfmExecSQLFile::LoadCdsFile(TSQLConnection& Conn, const QString& TradeName, const QString& Section,
                                 const QString& Table, const QString& KeyName, const QString& DataFile) {
    (void)TradeName;
    (void)Section;
    if (Table.isEmpty()) {
        errorBox(Format(QStringLiteral("โปรดกำหนดชื่อตารางสำหรับแฟ้ม %s"), {DataFile}));
        return false;
    }
    if (DataFile.isEmpty() || !QFileInfo(DataFile).isFile()) {
        errorBox(Format(QStringLiteral("ไม่พบแฟ้มคำสั่ง SQL (%s)"), {DataFile}));
        return false;
    }
    if (KeyName.isEmpty()) {
        errorBox(Format(QStringLiteral("โปรดกำหนดชื่อคีย์สำหรับตาราง %s"), {Table}));
        return false;
    }
    const std::int64_t total = zvmaint::CountPacketRows(DataFile);
    m_progress->PutMaxProgress(static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX - 1)));
    if (total == 0)
        return true;
    TSqlTransaction transaction(Conn, TTransactionJoin::Share, &ZuvelTranactionId);
    zvmaint::LoadPacketFileIntoTable(Conn, Table, DataFile, [&](std::int64_t) { m_progress->NextStep(); });
    transaction.Commit();
    return true;
}
