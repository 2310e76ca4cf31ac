// The version block of the fuzz targets (the shared library reads the running program's).
#include "platform/core/VersionInfo.h"

ZUVEL_VERSION_BLOCK("", "Zuvel fuzz target", "2.9.0.0", "ZvFuzz", "", "ZvFuzz", "Zuvel Fuzz", "2.9", "")
