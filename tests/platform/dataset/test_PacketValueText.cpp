// Rows written value by value from texts the caller encodes give the same bytes as WriteRow with
// the values those texts stand for.

#include "platform/core/Exceptions.h"
#include "platform/dataset/DataPacket.h"

#include <QBuffer>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace zv;

namespace {

// Builds one packet field per given type, named F1, F2 and so on in order. BCD fields get Size 4
// and Precision 19; every other type gets Size 40 and Precision 0. For example, {ftString, ftBCD}
// gives F1 with size 40 and F2 with size 4, precision 19.
std::vector<TPacketField> fieldsOf(std::initializer_list<TFieldType> types) {
    std::vector<TPacketField> fields;
    int n = 0;
    for (TFieldType t : types) {
        TPacketField f;
        // The pre-increment makes the first name F1, not F0.
        f.Name = QStringLiteral("F%1").arg(++n);
        f.DataType = t;
        f.Size = t == ftBCD ? 4 : 40;
        f.Precision = t == ftBCD ? 19 : 0;
        fields.push_back(f);
    }
    return fields;
}

// The packet WriteRow makes of one row.
QByteArray viaWriteRow(const std::vector<TPacketField>& fields, const std::vector<TVariant>& values) {
    // Gives the reference bytes that every value-by-value path is compared against.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TDataPacketWriter writer(buffer, fields);
    writer.WriteRow(values);
    // Finish runs before the buffer is read, so whatever the writer emits on finishing is part of
    // the returned bytes.
    writer.Finish();
    return buffer.data();
}

// A one-string-field packet whose value goes through AppendPacketUtf8; empty when it refuses.
QByteArray viaUtf8(const std::vector<TPacketField>& fields, const QByteArray& utf8, bool& plain) {
    // The caller's plain flag is set to whether AppendPacketUtf8 took the bytes as they are.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TDataPacketWriter writer(buffer, fields);
    writer.BeginRow();
    // ValueText opens field 0 of the current row and hands back the string its text is appended
    // to. Its size is recorded so a refusal can be checked to leave it untouched.
    std::string& out = writer.ValueText(0);
    const std::size_t before = out.size();
    plain = AppendPacketUtf8(out, utf8.constData(), static_cast<std::size_t>(utf8.size()));
    // On refusal the opened value is taken back and the same text is written through the general
    // WriteValue path. Either way the result is a whole packet that can be compared with
    // viaWriteRow.
    if (!plain) {
        EXPECT_EQ(out.size(), before) << "a refused text leaves nothing behind";
        writer.UndoValue();
        writer.WriteValue(0, TVariant(QString::fromUtf8(utf8)));
    }
    writer.EndRow();
    writer.Finish();
    return buffer.data();
}

// Each case runs for each of the four text-holding field types. It checks two things: whether the
// fast path accepts the bytes, and that the packet equals WriteRow given the same bytes decoded by
// QString::fromUtf8.
TEST(PacketValueText, Utf8TextsWriteAsTheirStrings) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool plain; // taken without the general conversion
    };
    // Well-formed UTF-8 is accepted, including NUL, other control bytes and DEL. Malformed
    // sequences are refused, and so are the byte order mark and the two non-characters, though
    // those are valid encodings. Literals are split where the next character is a hex digit, so
    // that an escape such as \x1b does not swallow the following 'e'. The controls case passes its
    // length, 17, because the const char* constructor would stop at the embedded NUL.
    const Case cases[] = {
        {"empty", QByteArray(""), true},
        {"ascii", QByteArray("PSD 0001"), true},
        {"markup", QByteArray("a<b>&\"c'd"), true},
        {"backslashes", QByteArray("C:\\data\\\\x"), true},
        {"blanks kept", QByteArray(" tab\there\nline\r\n "), true},
        {"controls",
         QByteArray("nul\0bell\x07esc\x1b"
                    "end\x1f",
                    17),
         true},
        {"delete", QByteArray("x\x7fy"), true},
        {"thai", QByteArray("สินค้า ราคา ๑๒๓"), true},
        {"two-byte", QByteArray("caf\xc3\xa9 \xc2\xa0"), true},
        {"four-byte", QByteArray("smile \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf"), true},
        {"replacement character", QByteArray("\xef\xbf\xbd"), true},
        {"byte order mark", QByteArray("\xef\xbb\xbfhead"), false},
        {"non-character FFFE", QByteArray("a\xef\xbf\xbe"), false},
        {"non-character FFFF",
         QByteArray("\xef\xbf\xbf"
                    "b"),
         false},
        {"stray byte", QByteArray("abc\xff"), false},
        {"latin-1 byte", QByteArray("caf\xe9"), false},
        {"overlong slash", QByteArray("\xc0\xaf"), false},
        {"overlong three bytes", QByteArray("\xe0\x80\xaf"), false},
        {"surrogate", QByteArray("\xed\xa0\x80"), false},
        {"beyond unicode", QByteArray("\xf4\x90\x80\x80"), false},
        {"cut short", QByteArray("\xe0\xb8"), false},
        {"continuation alone",
         QByteArray("\x80"
                    "abc"),
         false},
    };
    for (TFieldType type : {ftString, ftWideString, ftFixedChar, ftGuid}) {
        const auto fields = fieldsOf({type});
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            bool plain = false;
            const QByteArray got = viaUtf8(fields, c.bytes, plain);
            EXPECT_EQ(plain, c.plain);
            // Refused inputs are decoded by the same QString::fromUtf8 call on both sides. That
            // makes this check mainly about the accepted, byte-for-byte path.
            EXPECT_EQ(got, viaWriteRow(fields, {TVariant(QString::fromUtf8(c.bytes))}));
        }
    }
}

// Field 0 is ftInteger, yet it is fed the int64 extremes, so the integer text path must match
// WriteRow for any int64 the variant holds.
TEST(PacketValueText, NumbersWriteAsTheirValues) {
    const auto fields = fieldsOf({ftInteger, ftLargeint, ftBCD, ftCurrency});
    struct Case {
        std::int64_t whole;
        // raw counts ten-thousandths: 12345 is 1.2345, -10000 is -1 and -5000 is -0.5.
        std::int64_t raw; // ten-thousandths
    };
    const Case cases[] = {
        {0, 0},
        {-1, -1},
        {2147483647, 12345},
        {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()},
        {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()},
        {42, -10000},
        {7, 9999999999999999},
        {-7, -5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.whole);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TDataPacketWriter writer(buffer, fields);
        writer.BeginRow();
        // Each field's text is opened in column order with ValueText and filled by the matching
        // Append helper; EndRow then closes the row.
        AppendPacketInteger(writer.ValueText(0), c.whole);
        AppendPacketInteger(writer.ValueText(1), c.whole);
        AppendPacketCurrency(writer.ValueText(2), Currency::fromRaw(c.raw));
        AppendPacketCurrency(writer.ValueText(3), Currency::fromRaw(c.raw));
        writer.EndRow();
        writer.Finish();
        const TVariant money(Currency::fromRaw(c.raw));
        EXPECT_EQ(buffer.data(), viaWriteRow(fields, {TVariant(c.whole), TVariant(c.whole), money, money}));
    }
}

// A value that is never opened, and one opened and then undone, must both come out as the same
// null that WriteRow writes.
TEST(PacketValueText, LeftOutAndTakenBackValuesAreNulls) {
    const auto fields = fieldsOf({ftString, ftInteger, ftString});
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TDataPacketWriter writer(buffer, fields);
    // First row: the middle value is opened and taken back, the last left out.
    writer.BeginRow();
    writer.ValueText(0).append("x");
    // The "12" appended to field 1 is discarded by UndoValue. Field 2 is never opened at all, so
    // both are expected as nulls.
    writer.ValueText(1).append("12");
    writer.UndoValue();
    writer.EndRow();
    // Second row: a null through WriteValue, then values around it.
    writer.BeginRow();
    writer.WriteValue(0, TVariant::Null());
    writer.WriteValue(1, TVariant(std::int64_t(5)));
    // An empty QString goes through WriteValue and is compared with the same empty QString through
    // WriteRow, not with a null.
    writer.WriteValue(2, TVariant(QString()));
    writer.EndRow();
    writer.Finish();
    // Only rows closed by EndRow are counted: two here.
    EXPECT_EQ(writer.RowsWritten(), 2);

    QBuffer expected;
    expected.open(QIODevice::WriteOnly);
    TDataPacketWriter general(expected, fields);
    general.WriteRow({TVariant(QStringLiteral("x")), TVariant::Null(), TVariant::Null()});
    general.WriteRow({TVariant::Null(), TVariant(std::int64_t(5)), TVariant(QString())});
    general.Finish();
    EXPECT_EQ(buffer.data(), expected.data());
}

// Index 1 is the nested dataset field, 2 is one past the two fields, and -1 is negative. ValueText
// must throw EDatabaseError for each of them.
TEST(PacketValueText, NestedAndMissingFieldsAreRefused) {
    std::vector<TPacketField> fields = fieldsOf({ftString});
    TPacketField nested;
    nested.Name = QStringLiteral("LINES");
    nested.DataType = ftDataSet;
    nested.Children = fieldsOf({ftInteger});
    fields.push_back(nested);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TDataPacketWriter writer(buffer, fields);
    writer.BeginRow();
    for (int field : {1, 2, -1})
        EXPECT_THROW(writer.ValueText(field), EDatabaseError) << field;
}

// A fixed field's decimal: written as its plain text (the text money writes where money holds it),
// and read back as money where money holds it exactly, else as that text, by both readings.
TEST(PacketValueText, FixedDecimalsKeepEveryDigit) {
    // AppendPacketDecimal normalises the text. For example, "0012.3400" becomes "12.34", ".5"
    // becomes "0.5" and "-0.000000" becomes "0".
    struct Case {
        const char* given;   // the decimal as a database gives it
        const char* written; // nullptr: no decimal, nothing written
        bool money;          // read back as money
    };
    // Money holds four decimals within int64 ten-thousandths, which spans -922337203685477.5808 to
    // 922337203685477.5807. So one past the top is read as text, and so is anything with a fifth
    // non-zero decimal. Signs other than a leading minus, blanks, exponents, a second point and
    // texts with no digit are refused.
    const Case cases[] = {
        {"0.000001", "0.000001", false},
        {"-0.000001", "-0.000001", false},
        {"1.500000", "1.5", true},
        {"-0.000000", "0", true},
        {"0012.3400", "12.34", true},
        {".5", "0.5", true},
        {"12345678901234.123456", "12345678901234.123456", false},
        {"922337203685477.5807", "922337203685477.5807", true},
        {"922337203685477.5808", "922337203685477.5808", false},
        {"-922337203685477.5808", "-922337203685477.5808", true},
        {"18446744073709551615", "18446744073709551615", false},
        {"99999999999999999999999999999999999.999999999999999999999999999999",
         "99999999999999999999999999999999999.999999999999999999999999999999", false},
        {"", nullptr, false},
        {"-", nullptr, false},
        {".", nullptr, false},
        {"1e5", nullptr, false},
        {"1.2.3", nullptr, false},
        {" 1", nullptr, false},
        {"+1", nullptr, false},
    };
    TPacketField field;
    field.Name = QStringLiteral("AMT");
    field.DataType = ftFMTBcd;
    field.Size = 30;
    field.Precision = 65;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // Starting from "x" shows the helper appends after existing text and adds nothing when it
        // refuses.
        std::string text = "x";
        EXPECT_EQ(AppendPacketDecimal(text, c.given, std::strlen(c.given)), c.written != nullptr);
        EXPECT_EQ(text, std::string("x") + (c.written ? c.written : ""));
        if (!c.written)
            continue;
        // The text as a string value writes the same bytes; money writes them too where it holds it.
        const QByteArray bytes = viaWriteRow({field}, {TVariant(QString::fromLatin1(c.written))});
        // The decimal must appear unchanged as the AMT attribute of the written row.
        const QByteArray attribute = QByteArray("AMT=\"") + QByteArray(c.written) + '"';
        EXPECT_TRUE(bytes.contains(attribute)) << bytes.toStdString();
        Currency money;
        // Where the text fits money, writing it as a Currency variant must give exactly the bytes
        // the string gave.
        if (c.money && Currency::tryParse(QString::fromLatin1(c.written), money)) {
            EXPECT_EQ(viaWriteRow({field}, {TVariant(money)}), bytes);
        }
        // Both reader modes must agree on the type and the text read back from the same bytes.
        for (const TPacketReading reading : {TPacketReading::Fast, TPacketReading::General}) {
            QBuffer in;
            in.setData(bytes);
            in.open(QIODevice::ReadOnly);
            TDataPacketReader reader(in, QStringLiteral("p.cds"), reading);
            TPacketRow row;
            // ASSERT stops this case at once if no row comes back, so row.Values.at(0) is never
            // reached on an empty read.
            ASSERT_TRUE(reader.ReadRow(row));
            const TVariant& v = row.Values.at(0);
            EXPECT_EQ(v.type(), c.money ? VarType::Currency : VarType::String);
            EXPECT_EQ((c.money ? v.toCurrency().toString() : v.toString()).toStdString(), c.written);
        }
    }
}

} // namespace
