// The reader of what a statement of a setup script writes: any statement under any script rules
// is read the same way twice, its targets are names, each once, and the places it gives (the
// databases it names, the tables it refers to) lie in the statement where they say.
// The first byte chooses the rules: bit 0 MariaDB, bit 1 ANSI_QUOTES, bit 2 NO_BACKSLASH_ESCAPES.
#include "FuzzSupport.h"
#include "maintenance/restore/StatementTargets.h"

#include <QStringList>

namespace {

bool sameReading(const TStatementReading& a, const TStatementReading& b) {
    if (a.Targets != b.Targets || a.Opaque != b.Opaque || a.Temporary != b.Temporary ||
        a.ServerWide != b.ServerWide || a.RowTargets != b.RowTargets ||
        !(a.DroppedTrigger == b.DroppedTrigger) || a.Calls != b.Calls || !(a.MadeView == b.MadeView) ||
        a.Databases.size() != b.Databases.size() || a.References.size() != b.References.size() ||
        a.Unqualified.size() != b.Unqualified.size())
        return false;
    for (std::size_t i = 0; i < a.Databases.size(); ++i)
        if (a.Databases[i].kind != b.Databases[i].kind || a.Databases[i].Name != b.Databases[i].Name ||
            a.Databases[i].From != b.Databases[i].From || a.Databases[i].To != b.Databases[i].To)
            return false;
    for (std::size_t i = 0; i < a.References.size(); ++i)
        if (a.References[i].Name != b.References[i].Name || a.References[i].From != b.References[i].From)
            return false;
    for (std::size_t i = 0; i < a.Unqualified.size(); ++i)
        if (a.Unqualified[i].Column != b.Unqualified[i].Column ||
            a.Unqualified[i].Among != b.Unqualified[i].Among)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::Input input(data, size);
    const auto flags = input.take<std::uint8_t>();
    const QString statement = input.restText();
    TScriptRules rules;
    if (flags & 1) {
        rules.Dialect = TScriptDialect::MariaDb;
        rules.ServerVersion = 101100;
        QStringList mode;
        if (flags & 2)
            mode << QStringLiteral("ANSI_QUOTES");
        if (flags & 4)
            mode << QStringLiteral("NO_BACKSLASH_ESCAPES");
        rules.SqlMode = mode.join(u',');
    }

    const TStatementReading reading = ReadStatement(statement, rules);
    FUZZ_CHECK(sameReading(reading, ReadStatement(statement, rules)));

    for (std::size_t i = 0; i < reading.Targets.size(); ++i) {
        FUZZ_CHECK(!reading.Targets[i].Name.isEmpty());
        for (std::size_t k = 0; k < i; ++k)
            FUZZ_CHECK(reading.Targets[k].Name.compare(reading.Targets[i].Name, Qt::CaseInsensitive) != 0 ||
                       reading.Targets[k].Schema.compare(reading.Targets[i].Schema, Qt::CaseInsensitive) !=
                           0);
    }
    // the tables whose rows it writes are among its targets (compared without case)
    for (const TStatementTarget& row : reading.RowTargets) {
        bool among = false;
        for (const TStatementTarget& t : reading.Targets)
            among = among || (t.Name.compare(row.Name, Qt::CaseInsensitive) == 0 &&
                              t.Schema.compare(row.Schema, Qt::CaseInsensitive) == 0);
        FUZZ_CHECK(among);
    }
    for (const TColumnWrite& column : reading.Unqualified) {
        FUZZ_CHECK(!column.Column.isEmpty());
        FUZZ_CHECK(column.Among.size() >= 2);
    }
    for (const TDatabaseName& db : reading.Databases) {
        FUZZ_CHECK(0 <= db.From && db.From <= db.To && db.To <= statement.size());
        if (db.kind == TDatabaseName::Qualifier) {
            FUZZ_CHECK(!db.Name.isEmpty() && !db.Next.isEmpty());
            FUZZ_CHECK(statement.mid(db.From, db.To - db.From).endsWith(u'.'));
        } else if (!db.Name.isEmpty()) {
            FUZZ_CHECK(db.From < db.To);
        }
    }
    for (const TTableReference& ref : reading.References) {
        FUZZ_CHECK(!ref.Name.isEmpty());
        FUZZ_CHECK(0 <= ref.From && ref.From < statement.size());
        FUZZ_CHECK(statement.at(ref.From).unicode() > 0x20);
    }

    // StatementTargets gives every target and every table an unqualified column may be set in.
    const std::vector<TStatementTarget> all = StatementTargets(statement, rules);
    FUZZ_CHECK(all.size() >= reading.Targets.size());
    for (std::size_t i = 0; i < reading.Targets.size(); ++i)
        FUZZ_CHECK(all[i] == reading.Targets[i]);
    return 0;
}
