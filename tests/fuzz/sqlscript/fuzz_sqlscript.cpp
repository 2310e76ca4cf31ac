// The statement splitter and the literal escaping: any script splits; a value escaped for any
// database is one literal that its own characters cannot end.
#include "FuzzSupport.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlScript.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList statements = zv::SqlSplitStatements(text.split(u'\n'));
    for (const QString& s : statements) {
        FUZZ_CHECK(!zv::SqlIsBlankOrComment(s));
        zv::SqlCommitsImplicitlyOnMariaDb(s);
    }
    const qsizetype end = zv::SqlFindStatementEnd(text);
    FUZZ_CHECK(end < text.size());
    FUZZ_CHECK(end < 0 || text.at(end) == u';');

    for (const zv::TDriverKind kind : {zv::TDriverKind::MySql, zv::TDriverKind::Sqlite,
                                       zv::TDriverKind::Firebird, zv::TDriverKind::Odbc}) {
        const QString literal = zv::SqlQuoteLiteral(kind, text);
        const QString statement = QStringLiteral("SELECT ") + literal + QStringLiteral(" FROM T;");
        FUZZ_CHECK(zv::SqlFindStatementEnd(statement) == statement.size() - 1);
        FUZZ_CHECK(!literal.contains(QChar(0)));
    }
    return 0;
}
