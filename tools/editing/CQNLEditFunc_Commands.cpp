// Editing commands that change objects or the view rather than compute derived data: Delete,
// Reverse Direction and Align View, and their dispatcher rows.
#include "geometry/editfunc/CQNLEditFunc.h"

#include <algorithm>
#include <utility>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/view/CQNLView.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/primitives/CObjCircle.h"
#include "objects/primitives/CObjCone.h"
#include "objects/primitives/CObjCylinder.h"
#include "objects/primitives/CObjEllipse.h"
#include "objects/primitives/CObjLine.h"
#include "objects/primitives/CObjPlane.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "tools/parameters/CKODDlg.h"

// Moves the selected objects into one undo step rather than destroying them, together with the
// companions listed for their names.
void CQNLEditFunc::DeleteObjects(const std::vector<CQNLObject*>& selection)
{
    // A construction element leaves with the companions built for it.
    static const std::vector<std::pair<std::string, std::vector<std::string>>> kCompanions = {
        {"RetentionArea", {"RetentionOffset"}},
        {"Telescopic Crown", {"MinWallThicknessDone", "GapNoGo"}},
    };
    CQNLDoc& doc = *m_pDoc;
    doc.m_Undo.Begin(QnlLoadString(267));
    QnlUI().BeginWaitCursor();
    // Moving an object into the undo step takes it out of the document's selection lists, of
    // which the caller's list may be one: the loop runs on a copy.
    const std::vector<CQNLObject*> chosen = selection;
    std::vector<CQNLObject*> removed;
    // Skips null partners and objects already moved. If a RetentionArea and its RetentionOffset
    // are both selected, the offset leaves with the area and its own turn does nothing. Only
    // successful moves are remembered.
    auto remove = [&](CQNLObject* o) {
        if (o && std::find(removed.begin(), removed.end(), o) == removed.end() && doc.MoveObjectToUndo(o))
            removed.push_back(o);
    };
    for (CQNLObject* o : chosen) {
        // Partners are looked up while o is still in the document; once o has been moved, the
        // search would no longer start from a listed object.
        std::vector<CQNLObject*> partners;
        for (const auto& [name, companions] : kCompanions)
            if (o->GetName() == name)
                for (const std::string& companion : companions)
                    partners.push_back(doc.m_Objects.FindPartner(companion, o));
        remove(o);
        for (CQNLObject* partner : partners)
            remove(partner);
    }
    doc.m_bOrderModified = true;
    QnlUI().EndWaitCursor();
}

// Adds a copy with swapped ends for each cylinder and line; objects of other kinds are passed over
// without a message. The answer to the keep question decides what happens to the sources, and a
// negative answer cancels.
void CQNLEditFunc::ReverseDirection(const std::vector<CQNLObject*>& selection)
{
    const int keep = CQNLToolboxCommand::AskKeepOldData("Reverse Direction");
    if (keep < 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Reverse Direction");
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* o : objects) {
        CQNLObject* result = nullptr;
        if (auto* cylinder = dynamic_cast<CObjCylinder*>(o)) {
            auto* reversed = new CObjCylinder(0);
            // CopyGeometry takes over the cylinder's shape first; the two centres are then
            // overwritten crosswise, so the swap must come after it.
            reversed->CopyGeometry(cylinder);
            float base[3], top[3];
            cylinder->GetBaseCenter(base[0], base[1], base[2]);
            cylinder->GetTopCenter(top[0], top[1], top[2]);
            reversed->SetBaseCenter(top[0], top[1], top[2]);
            reversed->SetTopCenter(base[0], base[1], base[2]);
            result = reversed;
        } else if (auto* line = dynamic_cast<CObjLine*>(o)) {
            auto* reversed = new CObjLine(0);
            float a[3], b[3];
            line->GetStartPoint(a[0], a[1], a[2]);
            line->GetEndPoint(b[0], b[1], b[2]);
            reversed->SetStartPoint(b[0], b[1], b[2]);
            reversed->SetEndPoint(a[0], a[1], a[2]);
            result = reversed;
        }
        if (result)
            command.AddResult(o, result, keep, "Reversed", false);
    }
}

// Derives a direction from the object (axis, normal or line direction), completes it to three
// perpendicular unit axes and gives them to the view. Unsupported kinds and directions without
// length leave the view as it was.
void CQNLEditFunc::AlignView(CQNLObject* object)
{
    if (!object || !m_pView)
        return;
    // Stays zero if a cast below fails, which makes Normalize report an error and ends the method.
    float d[3] = {0, 0, 0};
    switch (object->GetType()) {
    case CQNLObject::kCylinder:
    case CQNLObject::kCone: {
        float base[3], top[3];
        if (auto* cylinder = dynamic_cast<CObjCylinder*>(object)) {
            cylinder->GetBaseCenter(base[0], base[1], base[2]);
            cylinder->GetTopCenter(top[0], top[1], top[2]);
        } else if (auto* cone = dynamic_cast<CObjCone*>(object)) {
            cone->GetBaseCenter(base[0], base[1], base[2]);
            cone->GetTopCenter(top[0], top[1], top[2]);
        } else {
            return;
        }
        // The direction runs from base to top, so a cylinder with swapped ends is seen from the
        // opposite side.
        for (int k = 0; k < 3; ++k)
            d[k] = top[k] - base[k];
        break;
    }
    case CQNLObject::kPlane:
        if (auto* plane = dynamic_cast<CObjPlane*>(object))
            plane->GetNormal(d[0], d[1], d[2]);
        break;
    case CQNLObject::kCircle:
        if (auto* circle = dynamic_cast<CObjCircle*>(object))
            circle->GetNormal(d[0], d[1], d[2]);
        break;
    case CQNLObject::kEllipse:
        if (auto* ellipse = dynamic_cast<CObjEllipse*>(object))
            ellipse->GetNormal(d[0], d[1], d[2]);
        break;
    case CQNLObject::kLine:
        if (auto* line = dynamic_cast<CObjLine*>(object)) {
            float a[3], b[3];
            line->GetStartPoint(a[0], a[1], a[2]);
            line->GetEndPoint(b[0], b[1], b[2]);
            for (int k = 0; k < 3; ++k)
                d[k] = b[k] - a[k];
        }
        break;
    default:
        return;
    }
    // A nonzero result covers the zero vector, for example a line whose start and end coincide.
    if (m_pMath->Normalize(d[0], d[1], d[2]) != 0)
        return;
    float u[3];
    // The general rule (d1, -d0, 0) is perpendicular to d: (0.6, 0.8, 0) gives (0.8, -0.6, 0). For
    // d along z it would be the zero vector, so the y axis is used there. The exact comparisons
    // suffice, because a direction slightly off z still leaves a small vector that can be
    // normalized.
    if (d[0] == 1.0f || d[2] == 1.0f || d[2] == -1.0f)
        u[0] = 0.0f, u[1] = 1.0f, u[2] = 0.0f;
    else if (d[1] == 1.0f)
        u[0] = 1.0f, u[1] = 0.0f, u[2] = 0.0f;
    else
        u[0] = d[1], u[1] = -d[0], u[2] = 0.0f;
    if (m_pMath->Normalize(u[0], u[1], u[2]) != 0)
        return;
    // w is d x u, which makes u, w, d a right-handed set: d = (0, 0, 1) and u = (0, 1, 0) give w =
    // (-1, 0, 0), and u x w is d again. Swapping the factors would mirror the view.
    float w[3] = {d[1] * u[2] - d[2] * u[1], d[2] * u[0] - d[0] * u[2], d[0] * u[1] - d[1] * u[0]};
    if (m_pMath->Normalize(w[0], w[1], w[2]) != 0)
        return;
    // The view is drawn again at once with the new axes.
    m_pView->SetCameraAxes(u, w, d);
}

static void RegisterEditFuncCommandRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    // Delete and Reverse Direction receive the whole selection as a list, whereas Align View takes
    // a single object.
    rows.Register(32827, QnlDirectRow(QnlRowCall("CQNLEditFunc::DeleteObjects", {kStage1}, &CQNLEditFunc::DeleteObjects)));
    rows.Register(33612, QnlDirectRow(QnlRowCall("CQNLEditFunc::ReverseDirection", {kStage1}, &CQNLEditFunc::ReverseDirection)));
    rows.Register(33089, QnlDirectRow(QnlRowCall("CQNLEditFunc::RotateClouds", {kStage1}, &CQNLEditFunc::RotateClouds)));
    // Align View turns the view to the first selected object only.
    rows.Register(33114, QnlDirectRow(QnlRowCall("CQNLEditFunc::AlignView", {kFirstOf1}, &CQNLEditFunc::AlignView)));
}

// Constructed during static initialization, this object passes the register function on, so no
// other code here has to call it.
static const CQNLCommandSource kEditFuncCommandRows(RegisterEditFuncCommandRows);
