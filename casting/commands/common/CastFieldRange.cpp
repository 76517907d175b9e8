/*
 * Hands over a dialog field's number only when it lies between low and high, both ends included.
 */
#include "casting/commands/common/CastFieldRange.h"

#include "platform/CQNLDialog.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

bool ReadFieldInRange(const CQNLDialog& dialog, int id, float low, float high, float& value)
{
    float typed = 0;
    if (dialog.GetDlgItemFloat(id, typed) && typed >= low && typed <= high) {
        // The only write to value: a refused entry leaves the caller's number unchanged.
        value = typed;
        return true;
    }
    AfxMessageBox(StrFormat(QnlLoadString(307).c_str(), low, high), MB_OK);
    return false;
}
