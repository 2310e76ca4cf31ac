// The shifted record copy gives exactly what a field-by-field SetValue(Value()) gives: over pairs
// of field types with odd values, and over targets with handlers, listeners, computed fields or
// fields that refuse writes.
#include "platform/core/Exceptions.h"
#include "share/ZDbPost.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace zv;

namespace {

// A field type to build, with the size that string types use (0 for the others) and a label for
// failure messages.
struct TypeOf {
    TFieldType type;
    int size;
    const char* name;
};

// Every type serves both as source and as target, so each value the source accepts is copied into
// all 16 × 16 pairs.
const TypeOf kTypes[] = {
    {ftString, 5, "String(5)"},
    {ftWideString, 40, "WideString(40)"},
    {ftFixedChar, 3, "FixedChar(3)"},
    {ftSmallint, 0, "Smallint"},
    {ftInteger, 0, "Integer"},
    {ftLargeint, 0, "Largeint"},
    {ftFloat, 0, "Float"},
    {ftCurrency, 0, "Currency"},
    {ftBCD, 0, "BCD"},
    {ftFMTBcd, 0, "FMTBcd"},
    {ftDate, 0, "Date"},
    {ftTime, 0, "Time"},
    {ftDateTime, 0, "DateTime"},
    {ftBoolean, 0, "Boolean"},
    {ftMemo, 0, "Memo"},
    {ftBlob, 0, "Blob"},
};

// Values as the source field holds them after they were written into it.
const std::pair<const char*, TVariant> kValues[] = {
    {"null", TVariant::Null()},
    {"empty text", QString()},
    {"Thai text longer than the field", QStringLiteral("ใบกำกับภาษีเต็มรูป")},
    {"quotes and backslashes", QStringLiteral("a'b\"c\\d")},
    {"number text with blanks", QStringLiteral(" 12 ")},
    {"date text", QStringLiteral("30/12/1899")},
    {"true text", QStringLiteral("True")},
    {"zero", 0},
    {"int min", std::numeric_limits<int>::min()},
    {"int64 max", std::numeric_limits<std::int64_t>::max()},
    {"half to even", 2.5},
    {"huge float", 1e308},
    {"negative zero", -0.0},
    {"money", Currency::fromRaw(-1)},
    {"money max", Currency::fromRaw(std::numeric_limits<std::int64_t>::max())},
    {"date and time", TVariant::fromDateTime(45000.75)},
    {"first date", TVariant::fromDateTime(MinDateTime)},
    {"last date", TVariant::fromDateTime(MaxDateTime)},
    {"true", true},
    {"bytes", QByteArray("\0\xff\xfeok", 5)},
};

// What one copy leaves behind: the exception text (empty if none), every target field's value, the
// Modified flag, and the events that the setup's handlers recorded.
struct Outcome {
    QString error;
    QList<TVariant> row;
    bool modified = false;
    QStringList events;
};

// Builds the source (current row set) and a target whose field 0 is a key and fields 1... take
// the source's fields; the target is left in the state the copy runs in.
using Arrange = std::function<void(TClientDataSet& source, TClientDataSet& target, QStringList& events)>;

// Builds source and target from the setup, then copies either through DupRec or by setting target
// field 1+i from source field i. An Exception ends the copy, and its text is kept. The fields and
// the flag are still read afterwards, so a partial copy is compared too.
Outcome copyWith(const Arrange& setup, bool throughDupRec) {
    TClientDataSet source, target;
    Outcome o;
    setup(source, target, o.events);
    try {
        if (throughDupRec)
            TZuvelDbPost::DupRec(source, target, 0, 1);
        else
            for (int i = 0; i < source.FieldCount(); ++i)
                target.Field(1 + i).SetValue(source.Field(i).Value());
    } catch (const Exception& e) {
        o.error = e.Message();
    }
    // Notices held back while controls were disabled come now.
    while (target.ControlsDisabled())
        target.EnableControls();
    o.modified = target.Modified();
    for (int i = 0; i < target.FieldCount(); ++i)
        o.row << target.Field(i).Value();
    return o;
}

// Kind and exact value, without the platform's text conversions (which refuse some dates).
QString describe(const TVariant& v) {
    // Gives the numeric type code, a colon and the raw value, so "1" as text and 1 as a number
    // differ. Floats and date-times print 17 significant digits so any bit difference shows, and
    // currency prints its raw integer.
    QString value;
    switch (v.type()) {
    case VarType::String:
        value = v.toString();
        break;
    case VarType::Integer:
        value = QString::number(v.toInt64());
        break;
    case VarType::Float:
    case VarType::DateTime:
        value = QString::number(v.toDouble(), 'g', 17);
        break;
    case VarType::Currency:
        value = QString::number(v.toCurrency().raw());
        break;
    case VarType::Boolean:
        value = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case VarType::Bytes:
        // Bytes print as hex, so embedded zero bytes survive the comparison.
        value = QString::fromLatin1(v.toBytes().toHex());
        break;
    // Null and any other kind keep an empty value, so they are told apart only by the type code.
    default:
        break;
    }
    return QStringLiteral("%1:%2").arg(static_cast<int>(v.type())).arg(value);
}

// The DupRec run must match the field-by-field run in error text, Modified, events, and each
// field's kind and value. A row length mismatch stops before the per-field checks.
void expectSame(const Arrange& setup, const std::string& what) {
    const Outcome fast = copyWith(setup, true);
    const Outcome general = copyWith(setup, false);
    EXPECT_EQ(fast.error, general.error) << what;
    EXPECT_EQ(fast.modified, general.modified) << what;
    EXPECT_EQ(fast.events, general.events) << what;
    ASSERT_EQ(fast.row.size(), general.row.size()) << what;
    for (qsizetype i = 0; i < fast.row.size(); ++i) {
        // Same kind and same value (a float against money of equal value is a difference here).
        EXPECT_EQ(describe(fast.row[i]), describe(general.row[i])) << what << " field " << i;
    }
}

// Target field 0 is an integer key and field 1 is the destination of the given type.
void addTarget(TClientDataSet& target, const TypeOf& type) {
    target.FieldDefs().Add(QStringLiteral("KEY"), ftInteger);
    target.FieldDefs().Add(QStringLiteral("DST"), type.type, type.size);
}

// A one-field source holding the value as the field took it (values it refuses are skipped).
bool fillSource(TClientDataSet& source, const TypeOf& type, const TVariant& value) {
    // Writes the value through SetValue, so the source holds it as that field type converts it. A
    // refused value cancels the append and returns false, leaving the set without rows.
    source.FieldDefs().Add(QStringLiteral("SRC"), type.type, type.size);
    source.CreateDataSet();
    source.Append();
    try {
        source.Field(0).SetValue(value);
    } catch (const Exception&) {
        source.Cancel();
        return false;
    }
    // Posting makes the converted value the current record that both copies read.
    source.Post();
    return true;
}

// A throwaway probe first checks whether the source type accepts the value, and refused values
// skip every target. compared must end above zero so the test cannot pass without comparing
// anything.
TEST(ZDbPostCopyTypes, EveryTypePairAndOddValue) {
    int compared = 0;
    for (const TypeOf& from : kTypes)
        for (const auto& [valueName, value] : kValues) {
            TClientDataSet probe;
            if (!fillSource(probe, from, value))
                continue;
            for (const TypeOf& to : kTypes) {
                // copyWith calls this setup once per run, so both runs start from source and
                // target rebuilt the same way.
                const Arrange setup = [&](TClientDataSet& source, TClientDataSet& target, QStringList&) {
                    fillSource(source, from, value);
                    addTarget(target, to);
                    target.CreateDataSet();
                    target.Append();
                };
                expectSame(setup, std::string(from.name) + " " + valueName + " into " + to.name);
                ++compared;
            }
        }
    EXPECT_GT(compared, 0);
}

// Fixed types, varied over record states and over what the target reacts to. Each setup runs once
// per copy, and its handlers write only to that run's events list.
TEST(ZDbPostCopyTypes, RecordStatesAndWhatATargetWatches) {
    const TypeOf text{ftString, 20, "String(20)"};
    // One posted row with a text A and the integer 7 in B.
    const auto twoFields = [](TClientDataSet& source) {
        source.FieldDefs().Add(QStringLiteral("A"), ftString, 20);
        source.FieldDefs().Add(QStringLiteral("B"), ftInteger);
        source.CreateDataSet();
        source.AppendRecord({QStringLiteral("สมชาย"), 7});
    };
    // The target's B is Currency, so the integer 7 has to be converted by both copies.
    const auto twoTargets = [](TClientDataSet& target) {
        target.FieldDefs().Add(QStringLiteral("KEY"), ftInteger);
        target.FieldDefs().Add(QStringLiteral("A"), ftString, 20);
        target.FieldDefs().Add(QStringLiteral("B"), ftCurrency);
    };
    const std::pair<const char*, Arrange> cases[] = {
        {"a row never written",
         [&](TClientDataSet& source, TClientDataSet& target, QStringList&) {
             // The source row is posted without ever setting A, so A holds null. The target is
             // editing an existing row that holds "old".
             source.FieldDefs().Add(QStringLiteral("A"), ftString, 20);
             source.CreateDataSet();
             source.Append();
             source.Post();
             addTarget(target, text);
             target.CreateDataSet();
             target.AppendRecord({1, QStringLiteral("old")});
             target.Edit();
         }},
        {"an empty source",
         [&](TClientDataSet& source, TClientDataSet& target, QStringList&) {
             // Nothing is appended, so the source has no current record to copy from.
             source.FieldDefs().Add(QStringLiteral("A"), ftString, 20);
             source.CreateDataSet();
             addTarget(target, text);
             target.CreateDataSet();
             target.AppendRecord({1, QStringLiteral("old")});
             target.Edit();
         }},
        {"a source being edited",
         [&](TClientDataSet& source, TClientDataSet& target, QStringList&) {
             // The source stays in edit state with an unposted change to A, so both copies must
             // read the same one of the edited and posted values.
             twoFields(source);
             source.Edit();
             source.Field(0).SetAsString(QStringLiteral("แก้ไข"));
             twoTargets(target);
             target.CreateDataSet();
             target.Append();
         }},
        {"a target in browse state",
         [&](TClientDataSet& source, TClientDataSet& target, QStringList&) {
             // AppendRecord leaves the target in browse state, so both copies must meet the same
             // refusal or the same outcome.
             twoFields(source);
             twoTargets(target);
             target.CreateDataSet();
             target.AppendRecord({1, QStringLiteral("x"), 2});
         }},
        {"a read-only target field",
         [&](TClientDataSet& source, TClientDataSet& target, QStringList&) {
             twoFields(source);
             twoTargets(target);
             target.CreateDataSet();
             // Field A refuses writes, so the copies must fail or skip it in the same way.
             target.Field(1).ReadOnly = true;
             target.Append();
         }},
        {"validate and change handlers",
         [&](TClientDataSet& source, TClientDataSet& target, QStringList& events) {
             twoFields(source);
             twoTargets(target);
             target.CreateDataSet();
             // The validate handler rewrites the field while it is being validated. Both copies
             // must log the same validate and change events in the same order and end with the
             // same text.
             target.Field(1).OnValidate = [&events](TField& f) {
                 events << QStringLiteral("validate ") + f.AsString();
                 f.SetAsString(f.AsString() + QStringLiteral("!"));
             };
             target.Field(2).OnChange = [&events](TField& f) {
                 events << QStringLiteral("change ") + f.AsString();
             };
             target.Append();
         }},
        {"a listener",
         [&](TClientDataSet& source, TClientDataSet& target, QStringList& events) {
             twoFields(source);
             twoTargets(target);
             target.CreateDataSet();
             target.Append();
             // Logs each notice's event code and field name (empty for notices about the whole
             // set), so the number and order of notices from each copy are compared.
             target.AddDataLink([&events](TDataEvent e, TField* f) {
                 events
                     << QStringLiteral("%1 %2").arg(static_cast<int>(e)).arg(f ? f->FieldName() : QString());
             });
         }},
        {"a listener while controls are disabled",
         [&](TClientDataSet& source, TClientDataSet& target, QStringList& events) {
             twoFields(source);
             // every value kept as it is: the held-back notice comes from the copy alone
             target.FieldDefs().Add(QStringLiteral("KEY"), ftInteger);
             target.FieldDefs().Add(QStringLiteral("A"), ftString, 20);
             target.FieldDefs().Add(QStringLiteral("B"), ftInteger);
             target.CreateDataSet();
             target.Append();
             target.AddDataLink([&events](TDataEvent e, TField* f) {
                 events
                     << QStringLiteral("%1 %2").arg(static_cast<int>(e)).arg(f ? f->FieldName() : QString());
             });
             // Notices are held back from here until copyWith re-enables controls after the copy.
             target.DisableControls();
         }},
        {"a calculated field",
         [&](TClientDataSet& source, TClientDataSet& target, QStringList& events) {
             twoFields(source);
             target.AddField(QStringLiteral("KEY"), ftInteger);
             target.AddField(QStringLiteral("A"), ftString, 20);
             target.AddField(QStringLiteral("B"), ftCurrency);
             // SHOWN is computed from A and B. OnCalcFields logs every recalculation, so both
             // copies must trigger it equally often and leave the same SHOWN.
             target.AddField(QStringLiteral("SHOWN"), ftString, 40, fkCalculated);
             target.OnCalcFields = [&events](TClientDataSet& ds) {
                 const QString shown = ds.FieldByName(QStringLiteral("A")).AsString() + QStringLiteral("/") +
                                       ds.FieldByName(QStringLiteral("B")).AsString();
                 events << shown;
                 ds.FieldByName(QStringLiteral("SHOWN")).SetAsString(shown);
             };
             target.CreateDataSet();
             target.Append();
         }},
    };
    for (const auto& [name, setup] : cases)
        expectSame(setup, name);
}

} // namespace
