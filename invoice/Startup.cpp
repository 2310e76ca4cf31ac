#include "invoice/Startup.h"

#include "framework/data/DATAM07.h"
#include "framework/data/DataM.h"
#include "framework/data/DataM03.h"
#include "framework/data/DataM09.h"
#include "framework/data/Datam08.h"
#include "framework/forms/DataFind.h"
#include "framework/smartcard/ViewIdCardInfo.h"
#include "invoice/FInv0001.h"

#include <QThreadPool>

TfmFInv0001* CreateInvoiceForms(QObject* owner) {
    // The raster engine splits each large fill over the global thread pool. For the program's
    // window that starts a thread per core at the first paint and joins them at the end, which
    // costs more than the fills gain; one helper thread does.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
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
