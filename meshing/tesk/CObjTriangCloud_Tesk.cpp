// CObjTriangCloud::AssignFromTesk lives beside the meshing library it reads, so that the workspace
// objects need no meshing header (the objects layer sits below the meshing).

#include "meshing/tesk/CTesk_TriangCloud.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "objects/io/CSTLDuplexTriangle.h"

// Works in two passes: the triangle copies come first, so that the second pass can link points and
// triangles in both directions. The index field of the source triangles is overwritten on the way.
void CObjTriangCloud::AssignFromTesk(CTesk_TriangCloud& source)
{
    m_fMinSideLength = source.GetResolution();
    Reserve(source.GetNumTriangles(), source.GetNumPoints());
    // Offset of the new entries: with 10 triangles already present, source triangle 3 becomes
    // entry 13.
    const size_t firstTriangle = m_Triangles.size();
    for (int i = 0; i < source.GetNumTriangles(); ++i) {
        CTesk_Triangle* t = source.GetTriangle(i);
        t->index = i;
        auto* copy = new CSTLDuplexTriangle();
        const float* n = t->GetNormal();
        copy->SetNormal(n[0], n[1], n[2]);
        m_Triangles.push_back(copy);
    }
    for (int i = 0; i < source.GetNumPoints(); ++i) {
        const CTesk_Point* p = source.GetPoint(i);
        auto* copy = new CSTLDuplexPoint(p->x, p->y, p->z);
        copy->triangles.reserve(p->GetTriangles().size());
        for (const CTesk_Triangle* t : p->GetTriangles()) {
            CSTLDuplexTriangle* target = m_Triangles[firstTriangle + static_cast<size_t>(t->index)];
            copy->triangles.push_back(target);
            // Corners are matched by the address of the source point, not by position, so
            // coincident points stay separate.
            for (int k = 0; k < 3; ++k)
                if (t->GetVertex(k) == p)
                    target->SetPoint(k, copy);
        }
        m_Points.push_back(copy);
    }
}
