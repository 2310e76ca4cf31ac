// ZInvoice29: the full-tax-invoice program.

#include "framework/data/DATAM07.h"
#include "framework/data/DataM.h"
#include "framework/data/DataM03.h"
#include "framework/data/DataM09.h"
#include "framework/data/Datam08.h"
#include "framework/forms/DataFind.h"
#include "framework/smartcard/ViewIdCardInfo.h"
#include "invoice/FInv0001.h"
#include "platform/core/VersionInfo.h"
#include "platform/dialogs/ZuvelApplication.h"

ZUVEL_VERSION_BLOCK("", "Full tax invoice", "2.9.0.0", "ZInvoice29", "", "ZInvoice29.exe", "ZInvoice29",
                    "2.9", "")

int main(int argc, char** argv) {
    zv::TZuvelApplication app(argc, argv);
    // Created in this order, each owned by the application object's run; the main form first.
    new TdmZuvel(&app);
    auto* form = new TfmFInv0001();
    form->setAttribute(Qt::WA_DeleteOnClose);
    new TdmZuvelFind(&app);
    new TdmZuvel03(&app);
    new TdmZuvel07(&app);
    new TdmZuvel08(&app);
    new TdmZuvel09(&app);
    new TfmViewIdCardInfo(form);
    form->show();
    return app.exec();
}
