/*
 * Turns a typed search text into one address-book key. It first tries an exact match on
 * ADDB_SEARCH and, only when that finds no row, a phone comparison built by SQLCompareCmd. Each
 * query reads at most two keys, which is enough to tell none, one and several apart. Every outcome
 * other than a single hit shows a message box before returning.
 */
#include "framework/addressbook/AddrSearch.h"

#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/sql/SqlQuery.h"
#include "share/ZShData.h"

using namespace zv;

namespace {

const QString kNoText = QStringLiteral("โปรดระบุข้อความสำหรับค้นหา");
const QString kNotFound = QStringLiteral("ไม่พบที่อยู่ตามข้อความที่ค้นหา");

// The keys of the rows, at most two (enough to tell one from several).
QList<std::int32_t> keysOf(TSQLConnection& conn, const QString& sql) {
    TSQLQuery q(&conn);
    q.SetSQLText(sql);
    q.Open();
    QList<std::int32_t> keys;
    // Reading stops after the second key, so a query that matches many rows still reads only two,
    // and the caller never learns the exact count.
    for (; !q.Eof() && keys.size() < 2; q.Next())
        keys << q.FieldByName(QStringLiteral("ADDB_KEY")).AsInteger();
    return keys;
}

} // namespace

TAddrSearchResult SearchAddrBookKey(TSQLConnection& Conn, const QString& Text, std::int32_t& Key) {
    // Text of only spaces counts as empty. Key is written only on the One result and is left
    // untouched on every other result.
    if (Trim(Text).isEmpty()) {
        MessageDlg(kNoText, mtError, mbOK);
        return TAddrSearchResult::NoText;
    }
    QList<std::int32_t> keys =
        keysOf(Conn, QStringLiteral("SELECT * FROM ADDRBOOK WHERE ADDB_SEARCH = ") + Conn.QuoteLiteral(Text));
    // The phone query runs only when the ADDB_SEARCH query returned no row. A single or several
    // ADDB_SEARCH hits are never widened by phone matches.
    if (keys.isEmpty())
        keys = keysOf(Conn, QStringLiteral("SELECT * FROM ADDRBOOK WHERE ") +
                                SQLCompareCmd(QStringLiteral("ADDB_PHONE"), Text, false, 1));
    if (keys.isEmpty()) {
        MessageDlg(kNotFound, mtError, mbOK);
        return TAddrSearchResult::NotFound;
    }
    if (keys.size() > 1) {
        MessageDlg(QStringLiteral("พบที่อยู่ตรงตามที่ค้นหามากกว่า 1 ที่อยู่\r\nโปรดทำการค้นหาแบบละเอียดเพื่อเลือกที่อยู่ที่ต้องการ"),
                   mtInformation, mbOK);
        return TAddrSearchResult::Several;
    }
    Key = keys.first();
    return TAddrSearchResult::One;
}
