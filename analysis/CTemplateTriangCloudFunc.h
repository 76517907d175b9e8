#pragma once
// Routines over a triangle cloud copy: filling it from a triangulated cloud object and
// collecting the points connected to a point over triangles within a radius. The point
// type P has a constructor P(x, y, z) (flag 1, no triangles) and a list of T* triangles; the
// triangle type T a constructor T(nx, ny, nz) (flag 1, no corners).

#include <vector>

#include "analysis/CTriangCloud.h"
#include "core/CQNLBase.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "objects/io/CSTLDuplexTriangle.h"

template <class T, class P>
class CTemplateTriangCloudFunc : public CQNLBase {
public:
    CTemplateTriangCloudFunc() = default;
    ~CTemplateTriangCloudFunc() override = default;

    // Copies triangles and points with their links; the source triangles keep their list
    // indices as flags. Then minimum and average edge length and the box.
    void CreateTriangCloud(CObjTriangCloud* source, CTriangCloud<T, P>* target)
    {
        std::vector<CSTLDuplexTriangle*>& tris = source->GetTriangles();
        target->m_Triangles.reserve(tris.size());
        target->m_Points.reserve(source->GetPoints().size());
        for (size_t i = 0; i < tris.size(); ++i) {
            tris[i]->SetFlag(static_cast<int>(i));
            const float* n = tris[i]->GetNormal();
            target->m_Triangles.push_back(new T(n[0], n[1], n[2]));
        }
        for (CSTLDuplexPoint* sp : source->GetPoints()) {
            P* p = new P(sp->x, sp->y, sp->z);
            p->triangles.reserve(sp->triangles.size());
            for (CSTLDuplexTriangle* st : sp->triangles) {
                T* t = target->m_Triangles[static_cast<size_t>(st->GetFlag())];
                p->triangles.push_back(t);
                for (int k = 0; k < 3; ++k)
                    if (st->GetPoint(k) == sp)
                        t->corners[k] = p;
            }
            target->m_Points.push_back(p);
        }
        target->CalcMinEdgeLength();
        target->CalcAverageEdgeLength();
        target->CalcBoundingBox();
    }

    // The points reachable from point index over shared triangles through points closer than
    // radius to it, in discovery order, without the start point; flags end at 1. -1 for an
    // index outside the cloud (result empty), else 0.
    int CollectNeighbours(CTriangCloud<T, P>* cloud, int index, float radius, std::vector<P*>& result) const
    {
        result.clear();
        if (index < 0 || index >= static_cast<int>(cloud->m_Points.size()))
            return -1;
        P* start = cloud->m_Points[static_cast<size_t>(index)];
        const float r2 = radius * radius;
        std::vector<P*> stack{start}, markedPoints{start};
        std::vector<T*> markedTriangles;
        start->flag = 3;
        while (!stack.empty()) {
            P* q = stack.back();
            stack.pop_back();
            for (T* t : q->triangles) {
                if (t->flag == 3)
                    continue;
                t->flag = 3;
                markedTriangles.push_back(t);
                for (P* c : t->corners) {
                    if (!c || c->flag != 1)
                        continue;
                    c->flag = 3;
                    markedPoints.push_back(c);
                    const float dx = c->x - start->x, dy = c->y - start->y, dz = c->z - start->z;
                    if (dx * dx + dy * dy + dz * dz < r2) {
                        stack.push_back(c);
                        result.push_back(c);
                    }
                }
            }
        }
        for (P* p : markedPoints)
            p->flag = 1;
        for (T* t : markedTriangles)
            t->flag = 1;
        return 0;
    }
};
