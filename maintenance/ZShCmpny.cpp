/*
 * Keeps the company globals, registers and removes logged-in programs in ZUVELCURRENTUSER, and
 * scrambles user names and passwords. ReadCompanyInfo copies a row read by ReadCompanyRow into the
 * globals, and ClearCompanyInfo puts the sample names back. AddCurrentUser first looks for a row
 * with the login's Guid to reuse its key, else draws the largest key plus 1. writeLogin then
 * inserts or edits the row through a client data set whose reconcile handler tells a lost key race
 * from other failures. The scrambles XOR code-page-874 bytes with a fixed key.
 */
#include "maintenance/ZShCmpny.h"

#include "platform/core/Clock.h"
#include "platform/core/Cp874.h"
#include "platform/core/SysUtils.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetErrors.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/sql/SqlQuery.h"
#include "share/SQLFunc.h"
#include "share/ZDbLog.h"
#include "share/ZDbPost.h"

QString ThaiCompanyName;
QString ThaiAddress_1;
QString ThaiAddress_2;
QString ThaiAddress_3;
QString EngCompanyName;
QString EngAddress_1;
QString EngAddress_2;
QString EngAddress_3;
QString CompanyTelNo;
QString CompanyFax;
QString CompanyPost;
QString CompanyTaxID;
QString CompanyBranchNo;
QString CompanyRegNo;

using namespace zv;

namespace {

// Registrations tried when other programs keep taking the drawn key first.
constexpr int kMaxKeyAttempts = 20;

void showError(const std::exception& e) {
    MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
}

// A row with the key exists; errors are not shown and count as no row.
bool keyTaken(TSQLConnection& conn, std::int32_t key) {
    try {
        TSQLQuery q(&conn);
        q.SetSQLText(Format(
            QStringLiteral("SELECT COUNT(ZCU_KEY) AS RECORDCOUNT FROM ZUVELCURRENTUSER WHERE ZCU_KEY = %d"),
            {key}));
        q.Open();
        // COUNT yields one row; a count above zero means some row already holds the key.
        return !q.Eof() && q.Fields(0).AsInteger() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Outcome of one attempt at writing the login's row under a key.
enum class TWrite { Written, KeyTaken, Failed };

// KeyTaken comes back in two cases: the drawn key already has a row when opened, or the insert
// fails in ApplyUpdates and the handler then finds the key taken. Any other failed apply gives
// Failed.
TWrite writeLogin(TSQLConnection& conn, TClientDataSet& cds, std::int32_t key, bool reuse,
                  const QString& guid, const QString& computerName, const QString& winUserName,
                  const QString& userName) {
    cds.Close();
    cds.CommandText = Format(QStringLiteral("SELECT * FROM ZUVELCURRENTUSER WHERE ZCU_KEY = %d"), {key});
    TZuvelDbPost::SetUserDataSetProperties(cds);
    bool taken = false;
    // Setting taken lets the caller draw a new key instead of giving up when the apply reports
    // errors.
    cds.OnReconcileError = [&conn, key, &taken](TClientDataSet& ds, EReconcileError& e, TUpdateKind kind,
                                                TReconcileAction& action) {
        // Another program inserted this key after it was drawn: draw again, no message.
        if (kind == ukInsert && keyTaken(conn, key)) {
            taken = true;
            action = raCancel;
            return;
        }
        TZuvelDbPost::ClientDataSetUserReconcileError(ds, e, kind, action);
    };
    cds.Open();
    // An empty result means the key is free and a new row is appended with it. A row found while
    // reusing is this login's own earlier row; it is logged as an exit without leaving the
    // program, then overwritten.
    if (cds.IsEmpty()) {
        cds.Append();
        cds.FieldByName(QStringLiteral("ZCU_KEY")).SetAsInteger(key);
    } else if (!reuse) {
        // The new key is already someone else's row: never take it over.
        cds.Close();
        return TWrite::KeyTaken;
    } else {
        const QString when = FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"),
                                            cds.FieldByName(QStringLiteral("ZCU_LOGIN_TIME")).AsDateTime());
        TZuvelDbLog::WriteLogFile(
            nullptr, QStringLiteral("!!! Alert !!!"),
            cds.FieldByName(QStringLiteral("ZCU_WINUR_NAME")).AsString(),
            cds.FieldByName(QStringLiteral("ZCU_ZVUSR_NAME")).AsString(),
            Format(QStringLiteral("*** ทำการปิดเครื่องคอมพิวเตอร์โดยไม่ออกจากโปรแกรมเมื่อ %s ***"), {when}));
        cds.Edit();
    }
    cds.FieldByName(QStringLiteral("ZCU_GUID")).SetAsString(guid);
    cds.FieldByName(QStringLiteral("ZCU_CMPTR_NAME")).SetAsString(computerName);
    cds.FieldByName(QStringLiteral("ZCU_WINUR_NAME")).SetAsString(winUserName);
    cds.FieldByName(QStringLiteral("ZCU_ZVUSR_NAME")).SetAsString(userName);
    cds.FieldByName(QStringLiteral("ZCU_LOGIN_TIME")).SetAsDateTime(Now());
    cds.Post();
    const int errors = cds.ApplyUpdates(0);
    cds.Close();
    // A non-zero error count means the row was not stored; the taken flag decides between a redraw
    // and a failure.
    if (errors == 0)
        return TWrite::Written;
    return taken ? TWrite::KeyTaken : TWrite::Failed;
}

// Fits the bytes to the key's length: longer input is cut, shorter input is padded with blanks,
// then each byte is XOR-ed with the key byte at the same index. With the 8-byte key, 3 input bytes
// become those 3 plus 5 blanks, each XOR-ed. Scrambling the result again with the same key returns
// the 8 padded bytes.
QByteArray scramble(const QByteArray& bytes, const QString& key) {
    const QByteArray k = cp874::encode(key);
    QByteArray out = bytes.left(k.size());
    out.append(QByteArray(k.size() - out.size(), ' '));
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(out[i] ^ k[i]);
    return out;
}

// Fixed keys of Thai and Latin letters (code page 874).
const QString kPasswordKey = QStringLiteral("ZกVขLคQง");
const QString kUserNameKey = QStringLiteral("QกZขVคLงSจYฉTชK");

} // namespace

void ClearCompanyInfo() {
    ThaiCompanyName = QStringLiteral("บริษัท ตัวอย่าง จำกัด");
    EngCompanyName = QStringLiteral("Sample Company Limited");
    for (QString* s : {&ThaiAddress_1, &ThaiAddress_2, &ThaiAddress_3, &EngAddress_1, &EngAddress_2,
                       &EngAddress_3, &CompanyTelNo, &CompanyFax, &CompanyPost, &CompanyTaxID, &CompanyRegNo})
        s->clear();
}

bool HasCompanyInfo(TSQLConnection& Conn) {
    try {
        return AnyData(
            Conn,
            QStringLiteral("SELECT COUNT(CMPNY_CODE) AS RECORDCOUNT FROM COMPANYINFO WHERE CMPNY_CODE = 1"));
    } catch (const std::exception&) {
        return false; // AnyData has shown the error
    }
}

bool ReadCompanyInfo(TSQLConnection& Conn) {
    TCompanyInfo info;
    if (!ReadCompanyRow(Conn, info))
        return false;
    ThaiCompanyName = info.ThaiCompanyName;
    ThaiAddress_1 = info.ThaiAddress_1;
    ThaiAddress_2 = info.ThaiAddress_2;
    ThaiAddress_3 = info.ThaiAddress_3;
    EngCompanyName = info.EngCompanyName;
    EngAddress_1 = info.EngAddress_1;
    EngAddress_2 = info.EngAddress_2;
    EngAddress_3 = info.EngAddress_3;
    CompanyTelNo = info.TelNo;
    CompanyFax = info.Fax;
    CompanyPost = info.Post;
    CompanyTaxID = info.TaxID;
    CompanyRegNo = info.RegNo;
    return true;
}

std::int32_t AddCurrentUser(TSQLConnection& Conn, const QString& Guid, const QString& ComputerName,
                            const QString& WinUserName, const QString& UserName) {
    try {
        TSQLQuery query(&Conn);
        TDataSetProvider provider;
        provider.SetDataSet(&query);
        provider.Options = {poAllowCommandText};
        TClientDataSet cds;
        TZuvelDbPost::SetDataBaseProvider(cds, provider);

        std::int32_t key = -1;
        cds.CommandText = Format(QStringLiteral("SELECT ZCU_KEY FROM ZUVELCURRENTUSER WHERE ZCU_GUID = '%s'"),
                                 {SqlEscapeLiteral(Conn.DriverKind(), Guid)});
        cds.Open();
        // A row with the same Guid fixes the key and it is never redrawn. The loop then runs once,
        // because KeyTaken while reusing returns -1.
        const bool reuse = !cds.IsEmpty();
        if (reuse)
            key = cds.FieldByName(QStringLiteral("ZCU_KEY")).AsInteger();
        cds.Close();

        for (int attempt = 0; attempt < kMaxKeyAttempts; ++attempt) {
            // Each attempt draws the maximum plus 1 afresh, so a key taken by another program
            // between draw and insert is passed over next round. After kMaxKeyAttempts lost races
            // the result is -1.
            if (!reuse)
                key = CountData(Conn,
                                QStringLiteral("SELECT MAX(ZCU_KEY) AS RECORDCOUNT FROM ZUVELCURRENTUSER")) +
                      1;
            // A key of 0 or less is returned as it stands, without any write.
            if (key <= 0)
                return key;
            switch (writeLogin(Conn, cds, key, reuse, Guid, ComputerName, WinUserName, UserName)) {
            case TWrite::Written:
                return key;
            case TWrite::Failed:
                return -1;
            case TWrite::KeyTaken:
                if (reuse)
                    return -1;
                break;
            }
        }
        return -1;
    } catch (const EAbort&) {
        return -1;
    } catch (const std::exception& e) {
        showError(e);
        return -1;
    }
}

bool DeleteCurrentUser(TSQLConnection& Conn, std::int32_t Key) {
    // AddCurrentUser only succeeds with a key above 0, so a smaller key has no row to delete and
    // the call reports success.
    if (Key <= 0)
        return true;
    return RunExecSQL(Conn, Format(QStringLiteral("DELETE FROM ZUVELCURRENTUSER WHERE ZCU_KEY = %d"), {Key}),
                      true);
}

QByteArray EncryptPasswordBytes(const QByteArray& Bytes) {
    return scramble(Bytes, kPasswordKey);
}

QByteArray EncryptUserNameBytes(const QByteArray& Bytes) {
    return scramble(Bytes, kUserNameKey);
}

QString EncryptPassword(const QString& Text) {
    // The text becomes code-page-874 bytes, is scrambled and is decoded back, so the result has
    // the key's length in characters.
    return cp874::decode(EncryptPasswordBytes(cp874::encode(Text)));
}

QString EncryptUserName(const QString& Text) {
    return cp874::decode(EncryptUserNameBytes(cp874::encode(Text)));
}
