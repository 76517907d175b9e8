#pragma once
// The modes of the curve-definition dialog: one row per mode with its caption, the state of
// "Colored" at set-up, what Accept does with the line, the fixed name a stored line gets, the
// dialog that follows an Accept and whether the opener hears of every change.

#include <functional>
#include <string>

#include "app/dispatch/CQNLToolEntryPoints.h"

class CObjPtCloud;

enum class EPreplineColored {
    kUncheckedDisabled,   // unchecked and disabled whatever the surface
    kCheckedDisabled,     // checked and disabled whatever the surface
    kAlwaysChecked,       // checked and enabled whatever the surface
    kRuleChecked,         // colour rule: checked and enabled on a coloured surface
    kRuleUnchecked,       // colour rule: unchecked and enabled on a coloured surface
};

enum class EPreplineAccept {
    kStoreCurve,        // group "Curve" under the undo step "Draw Curve"
    kCutModel,          // the model cut along the line into jaw and cap
    kStoreLine,         // the fixed name, group "Defined", in the current undo step
    kInsertCut,         // CCastFinCut::InsertCut on the surface
    kPartialReduction,  // the dialog hidden, then CCastFinCut::PartialReduction
};

struct PreplineMode {
    int mode;
    // The caption: a string-table id, else the literal (null: the template's caption).
    int captionId;
    const char* caption;
    EPreplineColored colored;
    EPreplineAccept accept;
    // The fixed name of a stored line (kStoreLine), else null.
    const char* name;
    // The dialog opened after Accept (hasFollowUp false: none).
    bool hasFollowUp;
    EQnlTool followUp;
    // The opener receives OnLineChanged on every change (modes 6 and 7).
    bool notifyChanges;
};

// The row of a mode; null for a mode the dialog does not know (1 and out of range).
const PreplineMode* QnlPreplineMode(int mode);

// What the element that follows a mode's Accept needs of the line: the refusal of a line too
// short for it, or "" (the element's subsystem sets it; Accept then keeps the dialog open with
// the line).
using PreplineLineCheck = std::function<std::string(const CObjPtCloud& line, bool closed)>;
void QnlSetPreplineLineCheck(int mode, PreplineLineCheck check);
// The refusal of the mode's check, "" without one.
std::string QnlPreplineLineRefusal(int mode, const CObjPtCloud& line, bool closed);
