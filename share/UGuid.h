#pragma once
// New GUID texts.

#include <QString>

// A new GUID in its 38-character text form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
QString GetGuid();
