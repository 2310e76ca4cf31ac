/*
 * Builds the SQL for a POS station's sale tables as lists of lines and runs it on a connection the
 * caller passes. The methods look up the table suffix and sale key, pull a sale's lines into a
 * client dataset and a file, write the empty print-dataset structure and stamp the sale header.
 * The static *SQL builders hold the statements. The readers join those lines with CRLF or hand
 * them to a query, and turn platform exceptions into ErrorText. Table names are the letters H or D
 * plus the suffix, so the suffix GetPosTable returns is what every other method takes.
 * ReadSaleLines and ReadSaleLinesEng own their query, provider and dataset, while OpenSaleLines
 * and ExtractSaleLines use the caller's.
 */
#include "invoice/sale/PosDataI.h"

#include "invoice/sale/PrepareData.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/sql/SqlQuery.h"
#include "share/SQLFunc.h"
#include "share/ZDbPost.h"
#include "share/ZShData.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using zv::Format;
using zv::TClientDataSet;
using zv::TDataSetProvider;
using zv::TSQLConnection;
using zv::TSQLQuery;

namespace {

// Separator placed between statement lines before they become CommandText or go to ExecuteDirect.
const QString kLineBreak = QStringLiteral("\r\n");

// Statuses of the lines that count: sold (0) and sold on another till (6).
constexpr std::int32_t kStatusSold = 0;
constexpr std::int32_t kStatusSoldElsewhere = 6;

// Select list shared by the lines query and the structure query, so both give the same columns in
// the same order; English adds SKU_E_NAME after SKU_NAME. With sfx "01" the first line reads
// SELECT H01.*, D01.*,.
QStringList saleColumns(const QString& sfx, bool english) {
    return {Format(QStringLiteral("SELECT H%s.*, D%s.*,"), {sfx, sfx}),
            QStringLiteral("GOODS_CODE, GOODS_ALIAS, GOODS_WEIGHT, GOODS_VOLUME,"),
            english ? QStringLiteral("SKU_CODE, SKU_NAME, SKU_E_NAME,")
                    : QStringLiteral("SKU_CODE, SKU_NAME,"),
            QStringLiteral("POS1_POS_ID, POS1_STATION,"), QStringLiteral("TAG_CODE, TAG_NAME, UTQ_NAME")};
}

// Sales of more values than this are saved the general way, as a stream.
constexpr qint64 kInPlaceValues = 20000;

// The sale file is this process's own working file, rewritten for every sale: written over in
// place, so no new file is made each time, with the bytes SaveToFile writes. False, having changed
// nothing, where that does not apply (a large sale; a name that is a link, a folder, a file of
// several names or one that cannot be opened): SaveToFile then writes it. A write that fails
// midway removes the file, so no part of a sale is left in it.
bool saveInPlace(const TClientDataSet& lines, const QString& fileName) {
    // Counts values as records times fields, with at least one field. 500 records of 40 fields
    // make 20000 and are written here; 501 make 20040 and go to SaveToFile. A dataset with no
    // fields still counts one value per record.
    if (static_cast<qint64>(lines.RecordCount()) * std::max(lines.FieldCount(), 1) > kInPlaceValues)
        return false;
    // The bytes go into a buffer the thread keeps: once it has grown to a sale's size, writing the
    // next sale needs no new memory.
    thread_local QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly | QIODevice::Truncate); // emptied, its memory kept
        // The whole packet is serialised before the file is opened, so an exception from
        // SaveToStream leaves the file as it was.
        lines.SaveToStream(buffer);
    }
    const QByteArray path = QFile::encodeName(fileName);
    // O_NOFOLLOW makes open fail on a symbolic link, which leads to the False path. O_CREAT
    // without O_TRUNC keeps the old bytes until they are written over. A new file gets mode 0600,
    // narrowed by the umask.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat st {};
    // fstat on the open descriptor checks the very file that was opened. A device, a pipe or a
    // file with more than one link is closed unchanged and left to SaveToFile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        ::close(fd);
        return false;
    }
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    int error = 0;
    // Loops because write may take only part of the bytes. EINTR retries the same call, and a
    // write of zero bytes counts as EIO, so the loop cannot spin forever.
    while (left > 0 && error == 0) {
        const ssize_t n = ::write(fd, at, static_cast<std::size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? errno : EIO;
        else {
            at += n;
            left -= n;
        }
    }
    // A file no longer than the new bytes now ends where they do.
    if (error == 0 && st.st_size > static_cast<off_t>(bytes.size()) &&
        ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        error = errno;
    // A failing close is reported only when nothing failed before and its cause is not EINTR.
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    // On any failure the partly written file is removed, and the failure is raised with the
    // strerror text of the saved errno appended to the file name.
    if (error != 0) {
        ::unlink(path.constData());
        throw zv::EDatabaseError(QStringLiteral("Cannot write file \"%1\". %2")
                                     .arg(fileName, QString::fromLocal8Bit(std::strerror(error))));
    }
    return true;
}

} // namespace

TPosDataIntf::TPosDataIntf(QObject* Owner) : FOwner(Owner) {}

// ---- statements

QStringList TPosDataIntf::PosTableSQL(const TSQLConnection& Conn, const QString& Station,
                                      zv::TDateTime Date) {
    // One SQL date literal serves both bounds, so a period whose FM date or TO date equals the
    // date still matches.
    const QString date = DateTimeToSQLDate(Date);
    return {QStringLiteral("SELECT POSC_TABLE FROM POSCONFIG1, POSCONTROL"),
            QStringLiteral("WHERE (POS1_KEY = POSC_POS)"),
            Format(QStringLiteral("AND (POS1_STATION = %s)"), {Conn.QuoteLiteral(Station)}),
            Format(QStringLiteral("AND (POSC_FM_DATE <= %s)"), {date}),
            Format(QStringLiteral("AND (POSC_TO_DATE >= %s)"), {date})};
}

QStringList TPosDataIntf::SaleKeySQL(const TSQLConnection& Conn, const QString& TableSuffix,
                                     const QString& PshNo) {
    // Only sale types 1 and 2 are matched. The number is quoted by the connection.
    return {Format(QStringLiteral("SELECT PSH_KEY FROM H%s"), {TableSuffix}),
            Format(QStringLiteral("WHERE (PSH_NO = %s)"), {Conn.QuoteLiteral(PshNo)}),
            Format(QStringLiteral("AND ((PSH_TYPE = %d)OR(PSH_TYPE = %d))"), {1, 2})};
}

QStringList TPosDataIntf::SaleLinesSQL(const QString& TableSuffix, std::int32_t SaleKey,
                                       std::int32_t DataFilter, bool English) {
    const QString& sfx = TableSuffix;
    QStringList sql = saleColumns(sfx, English);
    // The status and filter conditions follow the last JOIN, so they extend its ON clause. Every
    // join is inner, so a line failing them drops out of the result just as it would under a
    // WHERE.
    sql << Format(QStringLiteral("FROM H%s"), {sfx})
        << QStringLiteral("JOIN POSCONFIG1 ON PSH_POS = POS1_KEY")
        << Format(QStringLiteral("JOIN D%s ON PSD_PSH = PSH_KEY"), {sfx})
        << QStringLiteral("JOIN PRICETAG ON PSD_TAG = TAG_KEY")
        << QStringLiteral("JOIN GOODSMASTER ON PSD_GOODS = GOODS_KEY")
        << QStringLiteral("JOIN SKUMASTER ON GOODS_SKU = SKU_KEY")
        << QStringLiteral("JOIN UOFQTY ON GOODS_UTQ = UTQ_KEY")
        << Format(QStringLiteral("AND ((PSD_STATUS = %d) or (PSD_STATUS = %d))"),
                  {kStatusSold, kStatusSoldElsewhere});
    // DataFilter 1 keeps lines with PSD_CREATOR 0, and 2 keeps lines with PSD_SKIPPRO 0. Any other
    // value adds no condition.
    if (DataFilter == 1)
        sql << Format(QStringLiteral("AND (PSD_CREATOR = %d)"), {0});
    else if (DataFilter == 2)
        sql << Format(QStringLiteral("AND (PSD_SKIPPRO = %d)"), {0});
    // The lines come back in ascending PSD_KEY.
    sql << Format(QStringLiteral("WHERE (PSH_KEY = %d)"), {SaleKey}) << QStringLiteral("ORDER BY PSD_KEY");
    return sql;
}

QStringList TPosDataIntf::AddressStructureSQL() {
    // Opened for its eleven column definitions, which createStructure turns into the address
    // fields. The key -1 is used in place of a real customer.
    return {QStringLiteral("SELECT ADDB_COMPANY, ADDB_BRANCH, ADDB_TAX_ID,"),
            QStringLiteral("ADDB_ADDB_1, ADDB_ADDB_2, ADDB_ADDB_3, ADDB_PROVINCE,"),
            QStringLiteral("ADDB_POST, ADDB_PHONE, ADDB_FAX, ADDB_WEBSITE"),
            QStringLiteral("FROM ADDRBOOK WHERE ADDB_KEY = -1")};
}

// Same columns and joins as SaleLinesSQL, with PSH_KEY IS NULL in place of the key, so the query
// yields the field definitions of a sale line.
QStringList TPosDataIntf::SaleStructureSQL(const QString& TableSuffix, bool English) {
    const QString& sfx = TableSuffix;
    QStringList sql = saleColumns(sfx, English);
    sql << Format(QStringLiteral("FROM H%s"), {sfx})
        << Format(QStringLiteral("JOIN D%s ON PSD_PSH = PSH_KEY"), {sfx})
        << QStringLiteral("JOIN POSCONFIG1 ON PSH_POS = POS1_KEY")
        << QStringLiteral("JOIN PRICETAG ON PSD_TAG = TAG_KEY")
        << QStringLiteral("JOIN GOODSMASTER ON PSD_GOODS = GOODS_KEY")
        << QStringLiteral("JOIN SKUMASTER ON GOODS_SKU = SKU_KEY")
        << QStringLiteral("JOIN UOFQTY ON GOODS_UTQ = UTQ_KEY") << QStringLiteral("WHERE (PSH_KEY IS NULL)");
    return sql;
}

QStringList TPosDataIntf::StampSaleSQL(const TSQLConnection& Conn, const QString& TableSuffix,
                                       std::int32_t SaleKey, const QString& FullInvNo,
                                       std::int32_t PrintCount, std::int32_t CustomerKey) {
    // One UPDATE of the header row by key. The invoice number is quoted by the connection, and the
    // count and customer go in as integers.
    return {Format(QStringLiteral("UPDATE H%s SET PSH_TAX_INV = %s,"),
                   {TableSuffix, Conn.QuoteLiteral(FullInvNo)}),
            Format(QStringLiteral("PSH_CNT_INV = %d, PSH_ADDB = %d"), {PrintCount, CustomerKey}),
            Format(QStringLiteral("WHERE (PSH_KEY = %d)"), {SaleKey})};
}

void TPosDataIntf::AddComputedFieldDefs(TClientDataSet& Cds) {
    // Only definitions are added here: one string of 100 characters, then thirteen currency fields
    // of size 0. Their values are not set in this method.
    TZuvelDbPost::AddFieldDef(Cds, QStringLiteral("PSD_SHOW_SKUNAME"), zv::ftString, 100);
    static const char* const money[] = {"PSD_SHOW_UPRC", "PSD_SHOW_UDSC", "PSD_SHOW_UNET", "PSH_VAT_RATE",
                                        "PSH_VAT_APX",   "PSH_VAT_GOODS", "PSH_VAT_SELL",  "PSH_GOODS",
                                        "PSH_NORMAL",    "PSH_PROMOTION", "PSH_COUPON_V",  "PSH_DISC_V",
                                        "PSH_CPN_DISC_V"};
    for (const char* name : money)
        TZuvelDbPost::AddFieldDef(Cds, QString::fromLatin1(name), zv::ftCurrency, 0);
}

// ---- readers

QString TPosDataIntf::GetPosTable(TSQLConnection& Conn, const QString& Station, zv::TDateTime Date,
                                  QString& ErrorText) {
    ErrorText.clear();
    QString result;
    try {
        TSQLQuery q(&Conn);
        q.SQL = PosTableSQL(Conn, Station, Date);
        q.Open();
        // Every row overwrites result, so with several matching periods the last row read wins; no
        // row leaves it empty.
        for (; !q.Eof(); q.Next())
            result = q.FieldByName(QStringLiteral("POSC_TABLE")).AsString();
    } catch (const zv::Exception& e) {
        ErrorText = e.Message();
        // Drops any value read before the failure, so an error always comes with an empty suffix.
        result.clear();
    }
    return result;
}

std::int32_t TPosDataIntf::GetSaleKey(TSQLConnection& Conn, const QString& TableSuffix, const QString& PshNo,
                                      QString& ErrorText) {
    ErrorText.clear();
    try {
        TSQLQuery q(&Conn);
        q.SQL = SaleKeySQL(Conn, TableSuffix, PshNo);
        q.Open();
        // Only the first row is read. No row gives -1, the same as a failure, and only ErrorText
        // tells the two apart.
        return q.Eof() ? -1 : q.FieldByName(QStringLiteral("PSH_KEY")).AsInteger();
    } catch (const zv::Exception& e) {
        ErrorText = e.Message();
        return -1;
    }
}

bool TPosDataIntf::OpenSaleLines(TSQLConnection& Conn, const QString& TableSuffix, std::int32_t SaleKey,
                                 std::int32_t DataFilter, bool English, TSQLQuery& Query,
                                 TDataSetProvider& Provider, TClientDataSet& Lines, QString& ErrorText) {
    ErrorText.clear();
    try {
        // Wires Conn to Query, Query to Provider and Provider to Lines before CommandText is set,
        // so Open runs the statement through the caller's query. All three must stay alive while
        // Lines is open.
        Query.SetSQLConnection(&Conn);
        Provider.SetDataSet(&Query);
        // poAllowCommandText lets the dataset's own CommandText be run by the provider; poReadOnly
        // keeps changes from being applied back.
        Provider.Options = zv::TProviderOptions{zv::poReadOnly, zv::poAllowCommandText};
        TZuvelDbPost::SetDataBaseProvider(Lines, Provider);
        Lines.CommandText = SaleLinesSQL(TableSuffix, SaleKey, DataFilter, English).join(kLineBreak);
        Lines.Open();
        return true;
    } catch (const zv::Exception& e) {
        ErrorText = e.Message();
        return false;
    }
}

bool TPosDataIntf::ExtractSaleLines(TSQLConnection& Conn, const QString& TableSuffix, std::int32_t SaleKey,
                                    const QString& FileName, std::int32_t DataFilter, bool English,
                                    TSQLQuery& Query, TDataSetProvider& Provider, TClientDataSet& Lines,
                                    QString& ErrorText) {
    if (!OpenSaleLines(Conn, TableSuffix, SaleKey, DataFilter, English, Query, Provider, Lines, ErrorText))
        return false;
    try {
        // A False from saveInPlace means nothing was written, so SaveToFile writes the whole file
        // instead.
        if (!saveInPlace(Lines, FileName))
            Lines.SaveToFile(FileName);
        // True only while Lines is still open after the save.
        return Lines.Active();
    } catch (const zv::Exception& e) {
        // A failed save closes the dataset, so on this path False always comes with Lines closed.
        Lines.Close();
        ErrorText = e.Message();
        return false;
    }
}

bool TPosDataIntf::readLines(TSQLConnection& Conn, const QString& TableSuffix, std::int32_t SaleKey,
                             const QString& FileName, std::int32_t DataFilter, bool English,
                             QString& ErrorText) {
    // Declared so that the dataset goes before its provider and query.
    TSQLQuery query(&Conn);
    TDataSetProvider provider(QStringLiteral("pvPosData"));
    TClientDataSet lines(QStringLiteral("cdsPosData"));
    const bool read = ExtractSaleLines(Conn, TableSuffix, SaleKey, FileName, DataFilter, English, query,
                                       provider, lines, ErrorText);
    // Closed explicitly before the locals go out of scope, so the dataset releases the provider
    // and query while they still exist.
    lines.Close();
    return read;
}

bool TPosDataIntf::ReadSaleLines(TSQLConnection& Conn, const QString& TableSuffix, std::int32_t SaleKey,
                                 const QString& FileName, std::int32_t DataFilter, QString& ErrorText) {
    return readLines(Conn, TableSuffix, SaleKey, FileName, DataFilter, false, ErrorText);
}

bool TPosDataIntf::ReadSaleLinesEng(TSQLConnection& Conn, const QString& TableSuffix, std::int32_t SaleKey,
                                    const QString& FileName, std::int32_t DataFilter, QString& ErrorText) {
    return readLines(Conn, TableSuffix, SaleKey, FileName, DataFilter, true, ErrorText);
}

// ---- print structure

bool TPosDataIntf::createStructure(TSQLConnection& Conn, const QString& TableSuffix, const QString& FileName,
                                   std::int32_t& AddressFieldCount, bool English, QString& ErrorText) {
    ErrorText.clear();
    try {
        // Gathers field definitions from two queries into an empty dataset, then creates the
        // dataset and saves it with no records.
        TClientDataSet cds(QStringLiteral("cdsFullTInv"));
        TSQLQuery q(&Conn);
        q.SQL = AddressStructureSQL();
        q.Open();
        if (q.Active()) {
            AddressFieldCount = TZuvelDbPost::AddAllFieldDef(q, cds);
            q.Close();
            q.SQL = SaleStructureSQL(TableSuffix, English);
            q.Open();
            // The computed and seller fields are added only when both queries are active.
            // Otherwise the file is still written with the definitions gathered so far.
            if (q.Active()) {
                TZuvelDbPost::AddAllFieldDef(q, cds);
                AddComputedFieldDefs(cds);
                AddSellerFieldDefs(cds);
            }
        }
        // Read before Close. It reports the last query opened, which is the address query if that
        // one never became active.
        const bool active = q.Active();
        q.Close();
        // Creation and saving run whatever active says. An exception from either returns False.
        cds.CreateDataSet();
        cds.SaveToFile(FileName);
        cds.Close();
        return active;
    } catch (const zv::Exception& e) {
        ErrorText = e.Message();
        return false;
    }
}

bool TPosDataIntf::CreatePrintStructure(TSQLConnection& Conn, const QString& TableSuffix,
                                        const QString& FileName, std::int32_t& AddressFieldCount,
                                        QString& ErrorText) {
    return createStructure(Conn, TableSuffix, FileName, AddressFieldCount, false, ErrorText);
}

bool TPosDataIntf::CreatePrintStructureEng(TSQLConnection& Conn, const QString& TableSuffix,
                                           const QString& FileName, std::int32_t& AddressFieldCount,
                                           QString& ErrorText) {
    return createStructure(Conn, TableSuffix, FileName, AddressFieldCount, true, ErrorText);
}

// ---- stamp

bool TPosDataIntf::StampSale(TSQLConnection& Conn, const QString& TableSuffix, std::int32_t SaleKey,
                             const QString& FullInvNo, std::int32_t PrintCount, std::int32_t CustomerKey,
                             QString& ErrorText) {
    ErrorText.clear();
    try {
        // Runs directly on the connection, without a dataset. An exception from ExecuteDirect
        // becomes ErrorText.
        Conn.ExecuteDirect(
            StampSaleSQL(Conn, TableSuffix, SaleKey, FullInvNo, PrintCount, CustomerKey).join(kLineBreak));
        return true;
    } catch (const zv::Exception& e) {
        ErrorText = e.Message();
        return false;
    }
}
