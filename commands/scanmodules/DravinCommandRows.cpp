// The dispatcher rows of the Dravin rotation-scanner module's commands: the circle fit
// (33126) and the cylinder fit (33081).
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "scanmodules/dravin/CDravinFitCircle.h"
#include "scanmodules/dravin/CDravinFitCylinder.h"

static void RegisterDravinCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33126, QnlSelectionRow({CQNLObject::kPtCloud}, "CDravinFitCircle::FitCircle", &CDravinFitCircle::FitCircle));
    rows.Register(33081,
                  QnlSelectionRow({CQNLObject::kPtCloud}, "CDravinFitCylinder::FitCylinder", &CDravinFitCylinder::FitCylinder));
}

static const CQNLCommandSource kDravinCommandRows(RegisterDravinCommandRows);
