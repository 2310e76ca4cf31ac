#pragma once
// TSaleReader: reads the sale of an abbreviated tax-invoice number from its station into the
// print dataset and the sale-line list, as the main form's read button does up to the customer.

#include "invoice/sale/SaleLines.h"
#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlQuery.h"

#include <QString>
#include <cstdint>
#include <memory>

class TPosDataIntf;

// The sale side of the main form's state.
struct TSaleState {
    QString StationConnection; // POS prefix + the first four digits
    QString StationNo;         // the first four digits
    QString TableSuffix;       // the station's table set for the sale date
    zv::TDateTime SaleDate = 0;
    zv::Currency VatRate = zv::Currency::fromInt(7);
    std::int32_t SaleKey = -1;
    QString StoredFullInvNo; // PSH_TAX_INV; empty when never printed
    std::int32_t PrintCount = 0;
    std::int32_t CustomerKey = -1; // PSH_ADDB when above 0
    bool SaleLoaded = false;
};

class TSaleReader {
public:
    struct TSettings {
        QString PosPrefix;
        std::int32_t PosDateType = 0; // 0 general, 1 with payment details, 2 English goods names
        std::int32_t DataFilter = 0;  // the report's line filter (Data)
    };
    struct TFiles {
        QString SaleFile;  // PosData.cds
        QString PrintFile; // FullTInv.cds
    };

    TSaleReader(zv::TSQLConnection& Conn, TPosDataIntf& Pos);

    // ResetSale: the sale side back to its start (today, VAT 7, no sale).
    void Reset();
    // Reads the sale: checks the number, connects to the station (listed in DConnect.ini),
    // finds the table set and the sale, extracts its lines into the sale file, builds the print
    // structure when the kind or the table set differs from the one built, disconnects, and fills
    // FullTInv and Lines. Every failure is shown with its message, resets the sale side and leaves
    // the connection closed. True when the sale is loaded.
    bool Read(const QString& PshNo, zv::TDateTime SaleDate, const TSettings& Settings, const TFiles& Files,
              zv::TClientDataSet& FullTInv, TSaleLines& Lines);

    // The full number to show again after a read: the text the operator typed for this sale, never
    // the stored number of the sale read before (that text is not the operator's).
    static QString FullInvNoToRestore(const QString& Remembered, const QString& PreviousStored,
                                      const QString& ShownNow);

    TSaleState State;
    // The print structure built in this run: its kind and table set (-1: none).
    std::int32_t StructureKind() const { return m_structureKind; }
    const QString& StructureSuffix() const { return m_structureSuffix; }
    std::int32_t FirstSaleField() const { return m_firstSaleField; }

private:
    bool connectStation();
    bool fail(const QString& message);
    bool extract(const TSettings& Settings, const TFiles& Files, QString& ErrorText);
    bool buildStructure(const TSettings& Settings, const TFiles& Files, QString& ErrorText);

    zv::TSQLConnection& m_conn;
    TPosDataIntf& m_pos;
    // The sale's lines as extracted (kinds 0 and 2): saved as the sale file and taken from here
    // for the print dataset. The dataset goes before its provider and query.
    struct TExtracted {
        zv::TSQLQuery Query;
        zv::TDataSetProvider Provider{QStringLiteral("pvPosData")};
        zv::TClientDataSet Lines{QStringLiteral("cdsPosData")};
    };
    std::unique_ptr<TExtracted> m_extracted;
    std::int32_t m_structureKind = -1;
    QString m_structureSuffix;
    std::int32_t m_firstSaleField = 0;
};
