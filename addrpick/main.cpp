// ZAddress: the branch's address-book picker.

#include "addrpick/Addr0001.h"
#include "addrpick/ShowSQLTrace.h"
#include "framework/data/DATAM07.h"
#include "framework/data/DataM.h"
#include "framework/data/DataM03.h"
#include "framework/data/DataM09.h"
#include "framework/data/Datam08.h"
#include "framework/forms/DataFind.h"
#include "framework/forms/Standard.h"
#include "framework/smartcard/ViewIdCardInfo.h"
#include "platform/core/VersionInfo.h"
#include "platform/dialogs/ZuvelApplication.h"

// No company name: the registry root takes "Undefined CompanyName".
ZUVEL_VERSION_BLOCK("", "Address book picker", "2.9.0.0", "ZAddress", "", "ZAddress", "ZAddress", "2.9", "")

int main(int argc, char** argv) {
    zv::TZuvelApplication app(argc, argv);
    // Created in this order, each owned by the application.
    new TdmZuvel(&app);
    auto* mainForm = new TfmAddr0001();
    SetApplicationMainForm(mainForm);
    new TdmZuvelFind(&app);
    new TdmZuvel03(&app);
    new TdmZuvel07(&app);
    new TdmZuvel08(&app);
    new TdmZuvel09(&app);
    new TfmShowSQLTrace(mainForm); // hidden; nothing shows it
    new TfmViewIdCardInfo(mainForm, TfmViewIdCardInfo::TWidgets::OnUse);
    mainForm->show();
    const int result = app.exec();
    delete mainForm;
    return result;
}
