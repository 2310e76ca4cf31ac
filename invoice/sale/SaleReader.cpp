/*
 * Reads one sale from a station into the print dataset and the sale-line list. Read checks the
 * 12-digit number, connects to the station named by the POS prefix and the first four digits, then
 * looks up the VAT rate, the table set and the sale key. It then extracts the lines (kinds 0 and 2
 * into m_extracted, kind 1 straight into the sale file), rebuilds the print structure only when
 * the kind or table set changed, disconnects, and lets TSaleLines fill FullTInv. Every failure
 * after the number check goes through fail.
 */
#include "invoice/sale/SaleReader.h"

#include "invoice/FInvCmpny.h"
#include "invoice/sale/PosDataI.h"
#include "invoice/sale/Prepare01.h"
#include "platform/core/Clock.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "share/SQLFunc.h"
#include "share/ZMoney.h"
#include "share/ZShData.h"
#include "share/dbxConf.h"

#include <algorithm>
#include <exception>

using namespace zv;

namespace {
const QString kBadNumber = QStringLiteral("เลขที่ใบกำกับภาษีอย่างย่อไม่ถูกต้อง");
const QString kNotFound = QStringLiteral("ไม่พบรายละเอียดบิลขายที่ต้องการ");
const QString kReadError = QStringLiteral("พบข้อผิดพลาด %s ขณะอ่านรายละเอียดบิลขายที่ต้องการ");
} // namespace

// Resets at construction so State starts on today's date with the default VAT; m_extracted is only
// created by extract.
TSaleReader::TSaleReader(TSQLConnection& Conn, TPosDataIntf& Pos) : m_conn(Conn), m_pos(Pos) {
    Reset();
}

void TSaleReader::Reset() {
    State = TSaleState{};
    State.SaleDate = Date();
}

// Common exit for failures: closes the extracted lines if they exist, shows the message, resets
// the sale side and disconnects. It always returns false so callers can write return fail(...).
bool TSaleReader::fail(const QString& message) {
    if (m_extracted)
        m_extracted->Lines.Close();
    MessageDlg(message, mtError, mbOK);
    Reset();
    DisConnectDBMS(m_conn);
    return false;
}

// State.StationConnection must already be set; only on success are that connection's settings
// read.
bool TSaleReader::connectStation() {
    if (!ConnectListedDBMS(m_conn, State.StationConnection))
        return false;
    ReadDbmsConnectInfo(State.StationConnection);
    return true;
}

bool TSaleReader::extract(const TSettings& Settings, const TFiles& Files, QString& ErrorText) {
    switch (Settings.PosDateType) {
    case 0:
    case 2:
        // Created on the first read of kind 0 or 2 and reused afterwards, so its query, provider
        // and dataset persist between reads.
        if (!m_extracted)
            m_extracted = std::make_unique<TExtracted>();
        return m_pos.ExtractSaleLines(m_conn, State.TableSuffix, State.SaleKey, Files.SaleFile,
                                      Settings.DataFilter, Settings.PosDateType == 2, m_extracted->Query,
                                      m_extracted->Provider, m_extracted->Lines, ErrorText);
    // Kind 1 writes the final layout straight to the sale file and leaves m_extracted untouched.
    case 1: {
        TPrepare01 prepare;
        return prepare.Prepare(m_conn, State.TableSuffix, State.SaleKey, Files.SaleFile, QString(),
                               ErrorText);
    }
    default:
        ErrorText = Format(QStringLiteral("PosDateType %d"), {Settings.PosDateType});
        return false;
    }
}

bool TSaleReader::buildStructure(const TSettings& Settings, const TFiles& Files, QString& ErrorText) {
    // Built once for a kind and a table set; another kind or another station period rebuilds it.
    if (m_structureKind == Settings.PosDateType &&
        (Settings.PosDateType == 1 || m_structureSuffix == State.TableSuffix))
        return true;
    // Marked as none before building, so a failed build forces a rebuild on the next read instead
    // of keeping the old kind. Example: kind 0 is built for suffix "A" and the next read is kind 0
    // with suffix "B", which rebuilds; kind 1 ignores the suffix.
    m_structureKind = -1;
    bool built = false;
    // Stays 0 for kind 1, so m_firstSaleField is 0 there.
    std::int32_t first = 0;
    switch (Settings.PosDateType) {
    case 0:
        built = m_pos.CreatePrintStructure(m_conn, State.TableSuffix, Files.PrintFile, first, ErrorText);
        break;
    case 2:
        built = m_pos.CreatePrintStructureEng(m_conn, State.TableSuffix, Files.PrintFile, first, ErrorText);
        break;
    case 1:
        built = true; // its sale file already has the final layout
        break;
    default:
        ErrorText = Format(QStringLiteral("PosDateType %d"), {Settings.PosDateType});
        break;
    }
    if (built) {
        m_structureKind = Settings.PosDateType;
        m_structureSuffix = State.TableSuffix;
        m_firstSaleField = first;
    }
    return built;
}

bool TSaleReader::Read(const QString& PshNo, TDateTime SaleDate, const TSettings& Settings,
                       const TFiles& Files, TClientDataSet& FullTInv, TSaleLines& Lines) {
    Reset();
    // Only ASCII 0–9 count as digits. A bad number shows its message and returns before any
    // connection is made; Reset has already run.
    const bool digits =
        std::all_of(PshNo.begin(), PshNo.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (PshNo.size() != 12 || !digits || !TZuvelMoney::IsInteger(PshNo)) {
        MessageDlg(kBadNumber, mtError, mbOK);
        return false;
    }
    try {
        // Example: prefix "POS" and number "000112345678" give the connection name "POS0001".
        State.StationConnection = Format(QStringLiteral("%s%s"), {Settings.PosPrefix, PshNo.left(4)});
        if (!connectStation()) {
            // A failed connect resets and returns false without showing anything from here.
            Reset();
            return false;
        }
        State.StationNo = PshNo.left(4);
        State.SaleDate = SaleDate;
        QString error;
        // Each lookup reports through error, and a non-empty error fails even if a value came
        // back. An empty table suffix or a negative key means the sale was not found.
        State.VatRate = GetVatRate(m_conn, SaleDate, error);
        if (!error.isEmpty())
            return fail(Format(kReadError, {error}));
        State.TableSuffix = m_pos.GetPosTable(m_conn, State.StationNo, SaleDate, error);
        if (!error.isEmpty())
            return fail(Format(kReadError, {error}));
        if (State.TableSuffix.isEmpty())
            return fail(kNotFound);
        State.SaleKey = m_pos.GetSaleKey(m_conn, State.TableSuffix, PshNo, error);
        if (!error.isEmpty())
            return fail(Format(kReadError, {error}));
        if (State.SaleKey < 0)
            return fail(kNotFound);
        // Short-circuits, so the structure is not built when the extraction fails.
        if (!extract(Settings, Files, error) || !buildStructure(Settings, Files, error))
            return fail(Format(kReadError, {error}));
        DisConnectDBMS(m_conn);

        const TSaleState kept = State;
        const bool loaded =
            Settings.PosDateType == 1
                ? Lines.LoadPreparedLines(FullTInv, Files.SaleFile, error)
                : Lines.BuildSaleLines(FullTInv, Files.PrintFile, m_extracted->Lines, m_firstSaleField,
                                       State.VatRate, Settings.DataFilter, error);
        // A cancelled sale is shown as such and stays read but not loaded; other failures reset.
        if (!loaded && !Lines.Cancelled)
            return fail(Format(kReadError, {error}));
        // A cancelled sale shows its message and returns false with the state kept and SaleLoaded
        // false; the connection is already closed.
        if (!loaded)
            MessageDlg(error, mtError, mbOK);
        State = kept;
        State.SaleLoaded = loaded;
        State.StoredFullInvNo = Lines.StoredFullInvNo;
        State.PrintCount = Lines.PrintCount;
        State.CustomerKey = Lines.CustomerKey;
        return loaded;
    } catch (const std::exception& e) {
        // Any std::exception from the steps above ends through fail, which also closes the
        // connection.
        return fail(Format(kReadError, {QString::fromUtf8(e.what())}));
    }
}

QString TSaleReader::FullInvNoToRestore(const QString& Remembered, const QString& PreviousStored,
                                        const QString& ShownNow) {
    // Examples: a non-empty ShownNow is returned as is. Remembered "X" with PreviousStored "X"
    // gives empty. Remembered "X" with PreviousStored "Y" or empty gives "X".
    if (!ShownNow.isEmpty() || Remembered.isEmpty())
        return ShownNow;
    return !PreviousStored.isEmpty() && Remembered == PreviousStored ? QString() : Remembered;
}
