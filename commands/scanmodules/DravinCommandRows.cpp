// The dispatcher rows of the Dravin rotation-scanner module's commands: the circle fit
// (33126), the cylinder fit (33081) and the restricted matching of turntable scans (33188).
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "scanmodules/dravin/CDravinFitCircle.h"
#include "scanmodules/dravin/CDravinFitCylinder.h"
#include "scanmodules/dravin/CDravinMatching.h"

static void RegisterDravinCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33126, QnlSelectionRow({CQNLObject::kPtCloud}, "CDravinFitCircle::FitCircle", &CDravinFitCircle::FitCircle));
    rows.Register(33081,
                  QnlSelectionRow({CQNLObject::kPtCloud}, "CDravinFitCylinder::FitCylinder", &CDravinFitCylinder::FitCylinder));
    rows.Register(33188,
                  QnlSelectionRow({CQNLObject::kPtCloud}, "CDravinMatching::Matching2Dim", &CDravinMatching::Matching2Dim));
}

static const CQNLCommandSource kDravinCommandRows(RegisterDravinCommandRows);
