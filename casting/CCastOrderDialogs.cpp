#include "casting/CCastOrderDialogs.h"

CCastOrderDialogs& QnlCastOrderDialogs()
{
    static CCastOrderDialogs dialogs;
    return dialogs;
}
