// Print-form files: loading, laying out a small dataset and the three-level Thai lines must end
// with a job or a reported error, whatever the file holds.
#include "invoice/textprint/ThPosPrt.h"
#include "invoice/textprint/ZFrmIntf.h"
#include "platform/core/Cp874.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/print/RawPrint.h"
#include "platform/sql/FieldType.h"
#include "share/ZShData.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

// Answers every message box with mrOk without showing it, so a box raised while loading or filling
// returns at once.
class QuietSink : public zv::TMessageSink {
public:
    zv::TModalResult ShowMessageBox(const zv::MessageRequest&) override { return zv::mrOk; }
};

class NullPrinter : public zv::TRawPrintSink {
public:
    // Reports every raw job as printed without sending the bytes anywhere, so Print can run to its
    // end on any input.
    zv::RawPrintResult PrintRaw(const QString&, const QString&, const QByteArray&) override {
        zv::RawPrintResult r;
        r.status = zv::RawPrintStatus::Ok;
        return r;
    }
};

struct Setup {
    QTemporaryDir dir;
    QuietSink messages;
    NullPrinter printer;
    zv::TClientDataSet data;
    // Points ExePath at the temporary folder and writes a printer parameter file there, then
    // builds a five-field dataset of three records for Fill to lay out.
    Setup() {
        zv::SetMessageSink(&messages);
        ExePath = dir.path() + QStringLiteral("/");
        QFile prt(ExePath + QStringLiteral("PrtParam.ini"));
        if (prt.open(QIODevice::WriteOnly))
            prt.write("[Printer.Epson TM-9xx]\nInitCmd=<ESC>@\nFormFeed=<FF>\nEndJob=<FF>\n");
        data.AddField(QStringLiteral("DI_REF"), zv::ftString, 20);
        data.AddField(QStringLiteral("NAME"), zv::ftString, 60);
        data.AddField(QStringLiteral("AMT"), zv::ftCurrency);
        data.AddField(QStringLiteral("QTY"), zv::ftInteger);
        data.AddField(QStringLiteral("D"), zv::ftDate);
        data.CreateDataSet();
        // The names mix Thai text with a control byte and a run of blanks; the first two records
        // share DI_REF "A" and the third has "B", QTY runs -1, 0, 1 and AMT raw 123450, 246900,
        // 370350.
        const QString names[] = {QStringLiteral("น้ำดื่ม\x1B@"), QStringLiteral("กิ่ว  X"), QStringLiteral("A")};
        for (int i = 0; i < 3; ++i)
            data.AppendRecord({i < 2 ? QStringLiteral("A") : QStringLiteral("B"), names[i],
                               zv::Currency::fromRaw(123450 * (i + 1)), i - 1, 45000.0 + i});
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first input and never freed, so the folder, the sink and the dataset serve
    // every later input.
    static Setup* setup = new Setup();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Every code page splits at most the first 4096 bytes; only a return without a crash is
    // required.
    for (std::uint8_t cp = 0; cp < TThaiPosPrt::CodePageCount; ++cp)
        TThaiPosPrt::SplitLevels(cp, bytes.left(4096));

    const QString path = setup->dir.path() + QStringLiteral("/form.txt");
    {
        // The input goes to a file because LoadForm takes a path; Truncate drops what the previous
        // input left.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(bytes);
    }
    TZFrmIntf intf;
    intf.SetPrintSink(&setup->printer);
    intf.Clear();
    // After a failed load, Fill must neither succeed nor produce lines.
    if (!intf.LoadForm(path)) {
        TPrintLines lines;
        if (intf.Fill(setup->data, lines, 2, QString()).ok || !lines.isEmpty())
            std::abort();
        return 0;
    }
    // The dry run leaves the sums as they were and fails only with a reason.
    QList<double> sums;
    // The sums are copied before TryFill so they can be compared with what it leaves.
    for (const TCalcItem& sum : std::as_const(intf.Form().Sums))
        sums << sum.Sum;
    const TPrintOutcome tried = intf.TryFill(setup->data);
    if (!tried.ok && tried.error.isEmpty())
        std::abort();
    for (qsizetype i = 0; i < sums.size(); ++i)
        if (intf.Form().Sums.at(i).Sum != sums.at(i))
            std::abort();
    intf.Driver = 0; // graphics mode needs a printer
    // Mode 2 and then mode 1, both to the printer named "null"; Print's outcome is not checked, it
    // only has to return.
    for (int mode : {2, 1}) {
        TPrintLines lines;
        const TPrintOutcome r = intf.Fill(setup->data, lines, mode, QStringLiteral("null"));
        if (!r.ok && r.error.isEmpty())
            std::abort();
        intf.Print(lines, QStringLiteral("null"), QString());
    }
    return 0;
}
