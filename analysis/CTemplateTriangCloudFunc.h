#pragma once
// Routines over a triangle cloud copy: filling it from a triangulated cloud object or from a
// mesh, collecting the points connected to a point over triangles within a radius, and (for
// the reduction's cloud) dropping deleted records and writing the cloud back into a mesh. The
// point type P has a constructor P(x, y, z) (flag 1, no triangles) and a list of T* triangles;
// the triangle type T a constructor T(nx, ny, nz) (flag 1, no corners). Compact and WriteMesh
// read the reduction's marks: a point's state (-1 removed) and a triangle's mark (-1 deleted)
// and its list of attached points.

#include <vector>

#include "analysis/CTriangCloud.h"
#include "core/model/CQNLBase.h"
#include "objects/CObjTriMesh.h"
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
        target->CalcAvgEdgeLength();
        target->CalcBoundingBox();
    }

    // One point per mesh point (in order) and one triangle per mesh triangle (in order, its
    // normal the mesh's normal of its three points, appended to the lists of its corners A, B,
    // C); then the longest and average side and the box. The cloud must be empty.
    void BuildFromMesh(const CObjTriMesh* mesh, CTriangCloud<T, P>* cloud) const
    {
        cloud->m_Points.reserve(mesh->m_Points.size());
        cloud->m_Triangles.reserve(mesh->m_Triangles.size());
        for (const CQNLPt& q : mesh->m_Points)
            cloud->m_Points.push_back(new P(q.x, q.y, q.z));
        for (const CQNLMeshTri& mt : mesh->m_Triangles) {
            float n[3];
            P* c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = cloud->m_Points[static_cast<size_t>(mt.v[k])];
            mesh->CalcNormal(&c[0]->x, &c[1]->x, &c[2]->x, n);
            T* t = new T(n[0], n[1], n[2]);
            for (int k = 0; k < 3; ++k) {
                t->corners[k] = c[k];
                c[k]->triangles.push_back(t);
            }
            cloud->m_Triangles.push_back(t);
        }
        cloud->CalcMaxEdgeLength();
        cloud->CalcAvgEdgeLength();
        cloud->CalcBoundingBox();
    }

    // Drops the deleted triangles (mark -1) from the points' lists and from the cloud, the
    // removed points (state -1) from the cloud, and empties every attached list; the order of
    // what stays is kept.
    void Compact(CTriangCloud<T, P>* cloud) const
    {
        for (P* p : cloud->m_Points)
            std::erase_if(p->triangles, [](const T* t) { return t->mark == -1; });
        std::erase_if(cloud->m_Points, [](P* p) {
            if (p->state != -1)
                return false;
            delete p;
            return true;
        });
        std::erase_if(cloud->m_Triangles, [](T* t) {
            if (t->mark != -1) {
                t->attached.clear();
                return false;
            }
            delete t;
            return true;
        });
    }

    // Replaces the mesh's contents with the cloud: the points in order (state = output index
    // on the cloud's points, colour 0xC0C0C0, zero normals), the triangles in order (flag 0,
    // zero normals), then the mesh's box. Normals are left to the caller. The cloud must be
    // compacted.
    void WriteMesh(CTriangCloud<T, P>* cloud, CObjTriMesh* mesh) const
    {
        mesh->Clear();
        mesh->m_Points.reserve(cloud->m_Points.size());
        mesh->m_Triangles.reserve(cloud->m_Triangles.size());
        int index = 0;
        for (P* p : cloud->m_Points) {
            p->state = index++;
            CQNLPt q;
            q.x = p->x;
            q.y = p->y;
            q.z = p->z;
            mesh->m_Points.push_back(q);
        }
        for (const T* t : cloud->m_Triangles) {
            CQNLMeshTri mt;
            for (int k = 0; k < 3; ++k)
                mt.v[k] = t->corners[k]->state;
            mesh->m_Triangles.push_back(mt);
        }
        mesh->CalcBoundingBox();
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
