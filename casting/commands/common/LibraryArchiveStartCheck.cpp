// The start of the program says once when the library archive beside it is missing or damaged:
// the tools that take parts from it name the part again when they need it.
#include "app/program/QnlStartupChecks.h"
#include "casting/archive/CCastIO.h"

static const CQNLStartupCheck kLibraryArchiveCheck(&CCastIO::LibraryArchiveStartNotice);
