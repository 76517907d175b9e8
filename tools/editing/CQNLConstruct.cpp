/*
 * Builds a plane object whose rectangle covers the projections of the visible objects' boxes. The
 * corner points are projected onto the given plane and collected in a temporary cloud; a rectangle
 * fit then supplies centre, normal, angle and size. The document receives the plane only after the
 * fit has succeeded.
 */
#include "tools/editing/CQNLConstruct.h"

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "fitting/CCalcFitPlane.h"
#include "objects/CObjPointCloud.h"
#include "objects/primitives/CObjPlane.h"

void CQNLConstruct::ConstructPlane(const float* point, const float* normal)
{
    // Collected before the new plane is added, so the plane cannot influence its own size or the
    // choice of redraw at the end.
    std::vector<CQNLObject*> visible;
    for (CQNLObject* o = m_pDoc->m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->IsVisible() == 1)
            visible.push_back(o);

    CQNLToolboxCommand command(*m_pDoc, "Construct Plane");
    command.BeginStep();
    CObjPointCloud projected(0, true);
    auto project = [&](float x, float y, float z) {
        const float p[3] = {x, y, z};
        float foot[3];
        m_pMath->ProjectPointOnPlane(p, point, normal, foot);
        projected.AddPoint(foot[0], foot[1], foot[2]);
    };
    if (visible.empty()) {
        project(-10, -10, -10);
        project(10, 10, 10);
        project(10, -10, -10);
        project(-10, -10, 10);
    }
    for (const CQNLObject* o : visible) {
        float b[6];
        o->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        // The three bits of corner choose one bound per axis: corner 5 (binary 101) takes b[1],
        // b[2] and b[5].
        for (int corner = 0; corner < 8; ++corner)
            project(b[corner & 4 ? 1 : 0], b[corner & 2 ? 3 : 2], b[corner & 1 ? 5 : 4]);
    }
    float centre[3], n[3], angle = 0, width = 0, height = 0;
    // Any result other than 0 means failure, and it is tested before the plane is allocated, so
    // nothing has to be freed.
    if (CCalcFitPlane().FitRectanglePtrArray(&projected, centre, n, angle, width, height) != 0)
        return;
    auto* plane = new CObjPlane(-1);
    m_pDoc->AddObject(nullptr, plane, 0);
    m_pDoc->m_Undo.RecordCreatedId(static_cast<unsigned int>(plane->GetId()));
    plane->SetName("Plane");
    plane->SetGroupName("Construced");
    plane->SetDisplayMode(CQNLObject::kSurfaceWireframe);
    plane->SetCenterPoint(centre[0], centre[1], centre[2]);
    plane->SetNormal(n[0], n[1], n[2]);
    plane->SetAngle(angle);
    plane->SetExtents(width, height);
    plane->CalcBoundingBox();
    m_pDoc->UpdateAllViews(visible.empty() ? 0 : 1);
}
