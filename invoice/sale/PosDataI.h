#pragma once
// TPosDataIntf: the invoice program's reader and writer of a POS station's tables. Finds the
// station's table set for a date and a sale by its abbreviated invoice number, extracts the sale
// lines into a data-packet file, builds the empty structure file of the print dataset and stamps
// the sale header. Every statement runs on the connection the caller passes and opened.

#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/sql/SqlConnection.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class QObject;

class TPosDataIntf {
public:
    // Owner: the main form (kept for the objects' ownership; nothing else uses it).
    explicit TPosDataIntf(QObject* Owner = nullptr);
    QObject* Owner() const { return FOwner; }

    // Every operation below reports a failure through ErrorText (cleared on success) and shows
    // nothing: the caller tells the operator.

    // The table suffix of the station's period covering the date (the last matching row); empty
    // when none matches or when the query fails (ErrorText then holds the driver's message).
    QString GetPosTable(zv::TSQLConnection& Conn, const QString& Station, zv::TDateTime Date,
                        QString& ErrorText);
    // PSH_KEY of the sale of type 1 or 2 with that number, else -1 (also when the query fails,
    // with the message in ErrorText).
    std::int32_t GetSaleKey(zv::TSQLConnection& Conn, const QString& TableSuffix, const QString& PshNo,
                            QString& ErrorText);

    // Opens the sale's lines (header, line, goods, SKU, station, price tag and unit columns) into
    // Lines through Query and a read-only Provider that the caller keeps until Lines closes, by
    // the line filter (1: till lines only, 2: lines in force only, other: both). A failing query
    // gives False with its message in ErrorText.
    bool OpenSaleLines(zv::TSQLConnection& Conn, const QString& TableSuffix, std::int32_t SaleKey,
                       std::int32_t DataFilter, bool English, zv::TSQLQuery& Query,
                       zv::TDataSetProvider& Provider, zv::TClientDataSet& Lines, QString& ErrorText);
    // Opens the lines as OpenSaleLines does and saves them to the file; Lines stays open, so this
    // process takes the lines from it rather than from the file. Never raises: a failure gives
    // False with the message in ErrorText (cleared on success).
    bool ExtractSaleLines(zv::TSQLConnection& Conn, const QString& TableSuffix, std::int32_t SaleKey,
                          const QString& FileName, std::int32_t DataFilter, bool English,
                          zv::TSQLQuery& Query, zv::TDataSetProvider& Provider, zv::TClientDataSet& Lines,
                          QString& ErrorText);
    // Opens the lines and saves them to the file. Never raises: a failure gives False with the
    // message in ErrorText (cleared on success).
    bool ReadSaleLines(zv::TSQLConnection& Conn, const QString& TableSuffix, std::int32_t SaleKey,
                       const QString& FileName, std::int32_t DataFilter, QString& ErrorText);
    // The same with the English goods name SKU_E_NAME after SKU_NAME.
    bool ReadSaleLinesEng(zv::TSQLConnection& Conn, const QString& TableSuffix, std::int32_t SaleKey,
                          const QString& FileName, std::int32_t DataFilter, QString& ErrorText);

    // Writes the empty print dataset: the address fields, the sale fields, the fourteen
    // computed fields and the seller's fields. AddressFieldCount receives the number of address
    // fields (the position of the first sale field). True when the last query it ran opened; a
    // failing query gives False with its message in ErrorText and writes no file.
    bool CreatePrintStructure(zv::TSQLConnection& Conn, const QString& TableSuffix, const QString& FileName,
                              std::int32_t& AddressFieldCount, QString& ErrorText);
    bool CreatePrintStructureEng(zv::TSQLConnection& Conn, const QString& TableSuffix,
                                 const QString& FileName, std::int32_t& AddressFieldCount,
                                 QString& ErrorText);

    // Stamps the sale header with the full invoice number, the print count and the customer;
    // True when the statement ran, else False with the driver's message in ErrorText.
    bool StampSale(zv::TSQLConnection& Conn, const QString& TableSuffix, std::int32_t SaleKey,
                   const QString& FullInvNo, std::int32_t PrintCount, std::int32_t CustomerKey,
                   QString& ErrorText);

    // The statements, line by line; values from outside go in as literals of the connection's
    // database that they cannot end.
    static QStringList PosTableSQL(const zv::TSQLConnection& Conn, const QString& Station,
                                   zv::TDateTime Date);
    static QStringList SaleKeySQL(const zv::TSQLConnection& Conn, const QString& TableSuffix,
                                  const QString& PshNo);
    static QStringList SaleLinesSQL(const QString& TableSuffix, std::int32_t SaleKey, std::int32_t DataFilter,
                                    bool English);
    static QStringList AddressStructureSQL();
    static QStringList SaleStructureSQL(const QString& TableSuffix, bool English);
    static QStringList StampSaleSQL(const zv::TSQLConnection& Conn, const QString& TableSuffix,
                                    std::int32_t SaleKey, const QString& FullInvNo, std::int32_t PrintCount,
                                    std::int32_t CustomerKey);

    // Adds the fourteen computed fields of the sale-columns layout to the dataset's definitions.
    static void AddComputedFieldDefs(zv::TClientDataSet& Cds);

private:
    bool readLines(zv::TSQLConnection& Conn, const QString& TableSuffix, std::int32_t SaleKey,
                   const QString& FileName, std::int32_t DataFilter, bool English, QString& ErrorText);
    bool createStructure(zv::TSQLConnection& Conn, const QString& TableSuffix, const QString& FileName,
                         std::int32_t& AddressFieldCount, bool English, QString& ErrorText);

    QObject* FOwner;
};
