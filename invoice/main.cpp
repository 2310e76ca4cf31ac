// ZInvoice29: the full-tax-invoice program.

#include "invoice/FInv0001.h"
#include "invoice/Startup.h"
#include "platform/core/VersionInfo.h"
#include "platform/dialogs/ZuvelApplication.h"

ZUVEL_VERSION_BLOCK("", "Full tax invoice", "2.9.0.0", "ZInvoice29", "", "ZInvoice29.exe", "ZInvoice29",
                    "2.9", "")

int main(int argc, char** argv) {
    zv::TZuvelApplication app(argc, argv);
    TfmFInv0001* form = CreateInvoiceForms(&app);
    // The form is deleted when it is closed; the data modules stay owned by app and go with it.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    // Runs the event loop until the application quits and returns its exit code.
    return app.exec();
}
