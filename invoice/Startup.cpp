#include "invoice/Startup.h"

#include "framework/data/DATAM07.h"
#include "framework/data/DataM.h"
#include "framework/data/DataM03.h"
#include "framework/data/DataM09.h"
#include "framework/data/Datam08.h"
#include "framework/forms/DataFind.h"
#include "framework/smartcard/ViewIdCardInfo.h"
#include "invoice/FInv0001.h"

TfmFInv0001* CreateInvoiceForms(QObject* owner) {
    new TdmZuvel(owner);
    auto* form = new TfmFInv0001();
    new TdmZuvelFind(owner);
    new TdmZuvel03(owner);
    new TdmZuvel07(owner);
    new TdmZuvel08(owner);
    new TdmZuvel09(owner);
    new TfmViewIdCardInfo(form);
    return form;
}
