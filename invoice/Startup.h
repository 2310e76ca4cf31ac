#pragma once
// The invoice program's start: its data modules and forms, made in the program's order.

class QObject;
class TfmFInv0001;

// Makes the main form, then the data modules (owned by owner, the application object) and the
// card-reading form (owned by the main form); returns the main form, not yet shown.
TfmFInv0001* CreateInvoiceForms(QObject* owner);

// Puts the Fusion style's group box frame picture into the pixmap cache, read as PNG, where the
// style's own load of it looks first (nothing when another style is in use).
void CacheGroupBoxFrame();
