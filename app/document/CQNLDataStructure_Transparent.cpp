// The transparent pass of the object list: the triangles of all transparent meshes and planes,
// sorted by depth across objects, drawn with blending so that overlapping transparent objects
// blend in depth order.
#include <GL/gl.h>
#include <algorithm>
#include <unordered_map>

#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "core/model/CQNLDataStructure.h"
#include "objects/primitives/CObjPlane.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriMesh_Colours.h"

namespace {

// The mesh whose triangles the pass shows for an object: a mesh's reduced copy when it has
// one, else the mesh; a plane's patch mesh; null for any other object (also for an object that
// carries a mesh's or plane's type code without being one).
CObjTriMesh* PassMesh(CQNLObject* o)
{
    if (o->GetType() == CQNLObject::kTriMesh) {
        if (CObjTriMesh* mesh = dynamic_cast<CObjTriMesh*>(o))
            return mesh->GetReducedMesh() ? mesh->GetReducedMesh() : mesh;
    } else if (o->GetType() == CQNLObject::kPlane) {
        if (CObjPlane* plane = dynamic_cast<CObjPlane*>(o))
            return plane->GetPatchMesh();
    }
    return nullptr;
}

// How one object's vertices are coloured in the pass.
struct CPassColours {
    CObjTriMesh* mesh = nullptr;
    CTriMeshColours rule;     // object (base) colour, point colours, "Ignore Undercut"
    unsigned char flags = 0;  // display flags; planes use the base colour only
    float alpha = 0.5f;

    void Vertex(const CQNLPt& p, float* c) const
    {
        const int v = p.state;
        if (flags == 8) {
            const float s = v / 1000.0f;
            CTriMeshColours::Set(c, 0.75f + 0.25f * s, 0.75f - 0.75f * s, 1.0f - s);
        } else if (flags == 16) {
            if (v <= 0)
                rule.Base(p, c);
            else
                rule.Quarter(v / 1000.0f, p, c);
        } else if (flags != 0 && v < 0) {
            if (flags == 1)
                CTriMeshColours::Set(c, 218 / 255.0f, 133 / 255.0f, 250 / 255.0f);
            else if (flags == 2)
                CTriMeshColours::Set(c, 239 / 255.0f, 194 / 255.0f, 16 / 255.0f);
            else
                CTriMeshColours::Set(c, rule.object[0], rule.object[1], rule.object[2]);
        } else if (flags != 0) {
            rule.State(p, c);
        } else {
            rule.Base(p, c);
        }
    }
};

} // namespace

int CQNLDataStructure::CollectTransparentTriangles(const float* eye, const float* viewDir, int excludedId)
{
    m_TransparentRecords.clear();
    for (CQNLObject* o = m_pHead; o; o = o->GetNext()) {
        if (o->IsVisible() != 1 || o->GetDisplayMode() != CQNLObject::kTransparent || o->m_nEditLock != 0 ||
            o->GetId() == excludedId)
            continue;
        const CObjTriMesh* mesh = PassMesh(o);
        if (!mesh)
            continue;
        const std::vector<CQNLPt>& p = mesh->m_Points;
        for (int t = 0; t < mesh->GetNumTriangles(); ++t) {
            const int* v = mesh->m_Triangles[t].v;
            float depth = 0.0f;
            for (int k = 0; k < 3; ++k) {
                const float c = ((&p[v[0]].x)[k] + (&p[v[1]].x)[k] + (&p[v[2]].x)[k]) / 3.0f;
                depth += (c - eye[k]) * viewDir[k];
            }
            m_TransparentRecords.push_back({o->GetId(), t, depth});
        }
    }
    std::sort(m_TransparentRecords.begin(), m_TransparentRecords.end(),
              [](const CTransparentRecord& a, const CTransparentRecord& b) { return a.depth < b.depth; });
    return static_cast<int>(m_TransparentRecords.size());
}

void CQNLDataStructure::DrawTransparentTriangles()
{
    const CQNLApp* app = QnlGetApp();
    const bool ignoreColors = app && app->m_bIgnoreColors;
    const bool ignoreUndercut = app && app->m_bIgnoreUndercut;
    // The colouring of every object of the list, by id (the first object of an id counts).
    std::unordered_map<int, CPassColours> objects;
    for (CQNLObject* o = m_pHead; o; o = o->GetNext()) {
        if (objects.count(o->GetId()))
            continue;
        CPassColours& c = objects[o->GetId()];
        // Only objects that are still transparent have collected triangles to draw.
        c.mesh = o->GetDisplayMode() == CQNLObject::kTransparent ? PassMesh(o) : nullptr;
        c.alpha = 1.0f - o->m_fTransparency;
        CTriMeshColours::FromColorRef(o->m_nColorMode == 1 ? CQNLView::ColorFromIndex(o->GetColorIndex()) : o->GetColor(),
                                      c.rule.object);
        if (o->GetType() == CQNLObject::kTriMesh) {
            c.rule.pointBase = o->m_nColorMode == 0 && CTriMeshColours::OwnColoursAsBase(o->m_bVertexColors != 0, ignoreColors,
                                                                                      o->m_DisplayFlags, ignoreUndercut);
            c.rule.ignoreUndercut = ignoreUndercut;
            c.flags = o->m_DisplayFlags;
        }
    }

    const GLboolean depthWasOn = glIsEnabled(GL_DEPTH_TEST);
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_TRIANGLES);
    for (const CTransparentRecord& r : m_TransparentRecords) {
        const auto found = objects.find(r.objectId);
        if (found == objects.end() || !found->second.mesh)
            continue;
        const CPassColours& c = found->second;
        // The list may have changed since the collection: a triangle that is gone is skipped.
        if (r.triangle < 0 || r.triangle >= c.mesh->GetNumTriangles())
            continue;
        for (int v : c.mesh->m_Triangles[r.triangle].v) {
            const CQNLPt& p = c.mesh->m_Points[v];
            float rgb[3];
            c.Vertex(p, rgb);
            glColor4f(rgb[0], rgb[1], rgb[2], c.alpha);
            glNormal3f(p.nx, p.ny, p.nz);
            glVertex3f(p.x, p.y, p.z);
        }
    }
    glEnd();
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_MATERIAL);
    const float back[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    glMaterialfv(GL_BACK, GL_DIFFUSE, back);
    if (!depthWasOn)
        glDisable(GL_DEPTH_TEST);
}
