// Drawing with OpenGL 1.x into the current context: the passes, the display modes and their
// colourings, and the display list.
#include <GL/gl.h>

#include "core/services/CQNLDisplaySwitches.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriMesh_Colours.h"

namespace {

// Negative-state colour of the marking display flags 1 or 5 and 2 or 6; -1 for other flags.
int MarkingColour(unsigned char flags)
{
    // The values are colour references with red in the low byte: 0xFA85DA is red 218, green 133,
    // blue 250, a violet.
    if (flags == 1 || flags == 5)
        return 0xFA85DA;
    if (flags == 2 || flags == 6)
        return 0x10C2EF;
    return -1;
}

void Colour(const float* c)
{
    glColor3f(c[0], c[1], c[2]);
}

// Restores the depth test to what glIsEnabled reported before a drawing enabled it.
class DepthTestKeeper {
public:
    DepthTestKeeper() : m_bWasOn(glIsEnabled(GL_DEPTH_TEST)) { glEnable(GL_DEPTH_TEST); }
    ~DepthTestKeeper()
    {
        if (!m_bWasOn)
            glDisable(GL_DEPTH_TEST);
    }

private:
    GLboolean m_bWasOn;
};

// The lit, colour-material state of the marking colourings.
class MarkingState {
public:
    MarkingState()
    {
        glColorMaterial(GL_FRONT, GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        // The push saves the depth-buffer group, including the depth-test switch, so it must come
        // before the enable; the destructor's pop brings back the caller's setting.
        glPushAttrib(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
    }
    ~MarkingState()
    {
        // Lighting, light 0 and colour material are switched off rather than restored, so a caller
        // that had them on must enable them again after the drawing.
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_COLOR_MATERIAL);
        glPopAttrib();
    }
};

} // namespace

// ---- Passes, display list and display mode -----------------------------------------------------

void CObjTriMesh::Draw(int mode, int labelPass)
{
    if (labelPass == 1) {
        if (!m_Annotation.empty() && !m_Points.empty())
            DrawAnnotation(&m_Points[0].x);
        return;
    }
    switch (mode) {
    case kDrawFull:
        if (m_bDisplayListValid) {
            // A list that no longer matches the data is brought up to date first, so the view
            // never shows old geometry, colours or flags.
            if (m_bDisplayListStale || CurrentDisplayListInputs(m_nDisplayMode) != m_ListInputs)
                CompileDisplayList(m_nDisplayMode);
            glCallList(m_nDisplayList);
        } else {
            DrawByMode(m_nDisplayMode);
        }
        break;
    case kDrawReduced:
        DrawBoundingBox();
        DrawMarkedPoints(10);
        break;
    case kDrawHighlight:
        DrawBoundingBox();
        break;
    default:
        break;
    }
}

// Arrays are compared by address and length, not by content. Code that moves a point, changes a
// vertex value or edits texture coordinates in place must set m_bDisplayListStale, or Draw keeps
// calling the old list.
CObjTriMesh::DisplayListInputs CObjTriMesh::CurrentDisplayListInputs(int mode) const
{
    const CQNLDisplaySwitches s = QnlDisplaySwitches();
    DisplayListInputs in;
    in.points = m_Points.data();
    in.triangles = m_Triangles.data();
    in.numPoints = m_Points.size();
    in.numTriangles = m_Triangles.size();
    in.numValues = m_VertexValues.size();
    in.colour = m_nColor;
    in.colourMode = m_nColorMode;
    in.mode = mode;
    in.pointSize = m_fPointSize;
    in.displayFlags = m_DisplayFlags;
    in.vertexColours = m_bVertexColors;
    in.texture = m_bTexture;
    in.ignoreTextures = s.ignoreTextures;
    in.ignoreColors = s.ignoreColors;
    in.ignoreUndercut = s.ignoreUndercut;
    in.defaultPtSize = s.defaultPtSize;
    return in;
}

void CObjTriMesh::CompileDisplayList(int mode)
{
    if (m_nDisplayList == 0) {
        m_nDisplayList = glGenLists(1);
        if (m_nDisplayList == 0)
            return; // no current context: the mesh keeps drawing directly
    }
    glNewList(m_nDisplayList, GL_COMPILE);
    // In kTransparent the list stays empty but still counts as valid and has its inputs recorded,
    // so Draw does not compile it again until an input changes.
    if (mode != kTransparent)
        DrawByMode(mode);
    glEndList();
    m_bDisplayListValid = true;
    m_bDisplayListStale = false;
    m_ListInputs = CurrentDisplayListInputs(mode);
}

void CObjTriMesh::ReleaseDisplayList()
{
    if (m_nDisplayList != 0)
        glDeleteLists(m_nDisplayList, 1);
    m_nDisplayList = 0;
    m_bDisplayListValid = false;
}

void CObjTriMesh::SetDisplayMode(int mode)
{
    // A list is rebuilt here only when one exists; a mesh without a list just notes the mode. The
    // new mode goes in as an argument because the base class is told of it afterwards.
    if (mode != m_nDisplayListMode && m_bDisplayListValid)
        CompileDisplayList(mode);
    m_nDisplayListMode = mode;
    CQNLObject::SetDisplayMode(mode);
}

void CObjTriMesh::DrawByMode(int mode)
{
    switch (mode) {
    case kPoints:
        DrawMarkedPoints(1);
        break;
    case kWireframe:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        DrawSurface(false);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    case kFlat:
        DrawSurface(false);
        break;
    case kTransparent:
        DrawTransparent();
        break;
    case kGouraud:
        DrawSurface(true);
        break;
    case kFlatWireframe:
        DrawSurface(false);
        DrawWireOverlay();
        break;
    default:
        break;
    }
}

// ---- Points, flat, wire and transparent drawing ------------------------------------------------

namespace {

CTriMeshColours MakeColours(int objectColour, unsigned char vertexColours, unsigned char displayFlags,
                            const CQNLDisplaySwitches& s)
{
    CTriMeshColours c;
    CTriMeshColours::FromColorRef(objectColour, c.object);
    c.pointBase = CTriMeshColours::OwnColoursAsBase(vertexColours != 0, s.ignoreColors != 0, displayFlags, s.ignoreUndercut != 0);
    c.ignoreUndercut = s.ignoreUndercut != 0;
    return c;
}

} // namespace

void CObjTriMesh::DrawMarkedPoints(int step)
{
    const CQNLDisplaySwitches s = QnlDisplaySwitches();
    const CTriMeshColours colours = MakeColours(m_nColor, m_bVertexColors, m_DisplayFlags, s);
    const int marking = MarkingColour(m_DisplayFlags);
    // Stricter than the base colour in MakeColours: here the flag must be exactly 1 and the colour
    // mode 0, whereas there a non-zero flag of another value counts too.
    const bool plainColours = m_bVertexColors == 1 && !s.ignoreColors && m_nColorMode == 0;
    float negative[3], c[3];
    CTriMeshColours::FromColorRef(marking, negative);

    glPointSize(m_fPointSize + s.defaultPtSize);
    glBegin(GL_POINTS);
    // step must be at least 1; with 0 the loop would never leave the first point.
    for (size_t i = 0; i < m_Points.size(); i += step) {
        const CQNLPt& p = m_Points[i];
        if (marking >= 0) {
            if (p.state < 0)
                Colour(negative);
            else {
                // State gives the base colour for 0 to 10; 250 becomes 0.25 and so (0.5, 1, 0),
                // 750 becomes (1, 0.5, 0).
                colours.State(p, c);
                Colour(c);
            }
        } else if (plainColours) {
            CTriMeshColours::FromPointColour(p.colour, c);
            Colour(c);
        }
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
    glPointSize(static_cast<float>(s.defaultPtSize + 1));
}

// One normal per triangle gives all three corners the same shading. The callback runs between
// glBegin and glEnd, so it may issue just per-vertex state such as colour or texture coordinates.
template <class CornerFn> void CObjTriMesh::EmitFlatTriangles(CornerFn&& corner)
{
    glBegin(GL_TRIANGLES);
    for (size_t t = 0; t < m_Triangles.size(); ++t) {
        const CQNLMeshTri& tri = m_Triangles[t];
        glNormal3f(tri.nx, tri.ny, tri.nz);
        for (int k = 0; k < 3; ++k) {
            const CQNLPt& p = m_Points[tri.v[k]];
            // The callback precedes glVertex3f because that call takes up the current colour and
            // texture coordinates; sent afterwards they would land on the next corner.
            corner(t, k, p);
            glVertex3f(p.x, p.y, p.z);
        }
    }
    glEnd();
}

void CObjTriMesh::DrawWireOverlay()
{
    DepthTestKeeper depth;
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glEnable(GL_POLYGON_OFFSET_LINE);
    // The negative offset pulls the lines towards the viewer; at equal depth they would break up
    // against the surface drawn just before.
    glPolygonOffset(-1.0f, -1.0f);
    glColor3f(0.1f, 0.1f, 0.1f);
    EmitFlatTriangles([](size_t, int, const CQNLPt&) {});
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
}

void CObjTriMesh::DrawTransparent()
{
    glEnable(GL_BLEND);
    // Depth writes are off so that a triangle drawn early does not hide one behind it that comes
    // later. They must be on again afterwards, since glClear also obeys the depth mask.
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    {
        DepthTestKeeper depth;
        glBegin(GL_TRIANGLES);
        for (const CQNLMeshTri& t : m_Triangles)
            for (int v : t.v)
                glVertex3f(m_Points[v].x, m_Points[v].y, m_Points[v].z);
        glEnd();
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

// ---- Gouraud drawing ---------------------------------------------------------------------------

template <class CornerFn> void CObjTriMesh::EmitGouraudTriangles(CornerFn&& corner)
{
    if (!m_bCreaseValid)
        CalcCreaseNormals();
    // Crease data that does not fit the triangles (left from older geometry) is not used.
    const bool creases = m_CornerNormalIndices.size() == 3 * m_CreaseTriangles.size();
    const int numNormals = static_cast<int>(m_CreaseNormals.size() / 3);
    size_t next = 0;
    glBegin(GL_TRIANGLES);
    for (size_t t = 0; t < m_Triangles.size(); ++t) {
        const CQNLMeshTri& tri = m_Triangles[t];
        const int* split = nullptr;
        // next walks m_CreaseTriangles in step with t, so that list must be in ascending order; an
        // entry out of order would block all later ones. With {4, 9}, triangle 4 uses corner
        // indices 0 to 2 and triangle 9 uses 3 to 5.
        if (creases && next < m_CreaseTriangles.size() && m_CreaseTriangles[next] == static_cast<int>(t))
            split = &m_CornerNormalIndices[3 * next++];
        for (int k = 0; k < 3; ++k) {
            const CQNLPt& p = m_Points[tri.v[k]];
            corner(t, k, p);
            // A corner whose index is negative or beyond the crease normals keeps the point's own
            // smooth normal.
            if (split && split[k] >= 0 && split[k] < numNormals)
                glNormal3fv(&m_CreaseNormals[3 * static_cast<size_t>(split[k])]);
            else
                glNormal3f(p.nx, p.ny, p.nz);
            glVertex3f(p.x, p.y, p.z);
        }
    }
    glEnd();
}

void CObjTriMesh::DrawSurface(bool gouraud)
{
    const CQNLDisplaySwitches s = QnlDisplaySwitches();
    const CTriMeshColours colours = MakeColours(m_nColor, m_bVertexColors, m_DisplayFlags, s);
    auto emit = [&](auto&& corner) {
        if (gouraud)
            EmitGouraudTriangles(corner);
        else
            EmitFlatTriangles(corner);
    };
    // Texture coordinates that do not cover every triangle are not used.
    const bool textured = !s.ignoreTextures && m_bTexture && m_TexCoords.size() >= 6 * m_Triangles.size();
    const unsigned char flags = m_DisplayFlags;
    const int marking = MarkingColour(flags);
    float c[3];
    // The order of the branches sets the priority: a usable texture overrides marking and value
    // colourings, and marking comes before the value colourings.
    if (textured) {
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        DepthTestKeeper depth;
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_nTextureName);
        emit([&](size_t t, int k, const CQNLPt&) {
            // Six floats per triangle, a pair per corner: corner 1 of triangle 2 reads entries 14
            // and 15. A point can thus have different coordinates in adjacent triangles.
            glTexCoord2f(m_TexCoords[6 * t + 2 * k], m_TexCoords[6 * t + 2 * k + 1]);
        });
        glDisable(GL_LIGHT0);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
    } else if (marking >= 0) {
        float negative[3];
        CTriMeshColours::FromColorRef(marking, negative);
        MarkingState state;
        emit([&](size_t, int, const CQNLPt& p) {
            if (p.state < 0)
                return Colour(negative);
            colours.State(p, c);
            Colour(c);
        });
    } else if (gouraud && (flags == 8 || flags == 16 || flags == 32)) {
        // Vertex values that do not cover every point count as 0 for the points they miss.
        const CQNLPt* first = m_Points.data();
        MarkingState state;
        emit([&](size_t, int, const CQNLPt& p) {
            // Deviation turns state 500 into (0.875, 0.375, 0.5); Quarter turns state 125 into
            // (0.5, 1, 0).
            if (flags == 8)
                colours.Deviation(p, c);
            else if (flags == 16)
                colours.Quarter(p.state / 1000.0f, p, c);
            else {
                // The index comes from the address, which works because the emitters pass
                // references into m_Points, not copies.
                const size_t i = static_cast<size_t>(&p - first);
                colours.Quarter(i < m_VertexValues.size() ? m_VertexValues[i] : 0.0f, p, c);
            }
            Colour(c);
        });
    } else {
        const bool plainColours = m_bVertexColors == 1 && !s.ignoreColors && m_nColorMode == 0;
        // Under lighting glColor3f has no effect on the surface unless colour material is on. It
        // is switched off at the end just when it was switched on here; otherwise the caller's
        // setting stays.
        if (plainColours) {
            glColorMaterial(GL_FRONT, GL_DIFFUSE);
            glEnable(GL_COLOR_MATERIAL);
        }
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        {
            DepthTestKeeper depth;
            emit([&](size_t, int, const CQNLPt& p) {
                if (plainColours) {
                    CTriMeshColours::FromPointColour(p.colour, c);
                    Colour(c);
                }
            });
            glDisable(GL_LIGHT0);
            glDisable(GL_LIGHTING);
        }
        if (plainColours)
            glDisable(GL_COLOR_MATERIAL);
    }
}

namespace {

// Lit, depth-tested state of the two extra Gouraud entry points; colour material is the
// caller's.
class ToolShadingState {
public:
    // Colour material must be on before the methods using this state run, or lighting ignores
    // their colours.
    ToolShadingState()
    {
        glPushAttrib(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
    }
    ~ToolShadingState()
    {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glPopAttrib();
    }
};

} // namespace

void CObjTriMesh::DrawShadedTwoColours(int mask, const float* colourP, const float* colourQ)
{
    ToolShadingState state;
    // A point needs all bits of mask for colourQ: with mask 6, state 7 qualifies and state 4 does
    // not. A mask of 0 gives each point colourQ.
    EmitGouraudTriangles([&](size_t, int, const CQNLPt& p) { Colour((p.state & mask) == mask ? colourQ : colourP); });
}

void CObjTriMesh::DrawShadedColours(const std::vector<float>& rgb)
{
    // Three floats per point are needed, entries 12 to 14 for point 4; a shorter vector draws
    // nothing, extra entries are ignored.
    if (rgb.size() < 3 * m_Points.size())
        return;
    const CQNLPt* first = m_Points.data();
    ToolShadingState state;
    EmitGouraudTriangles([&](size_t, int, const CQNLPt& p) { Colour(&rgb[3 * static_cast<size_t>(&p - first)]); });
}

void CObjTriMesh::DrawShadedFlagged(int mask, unsigned char valueColours)
{
    const CTriMeshColours colours = MakeColours(m_nColor, m_bVertexColors, m_DisplayFlags, QnlDisplaySwitches());
    const CQNLPt* first = m_Points.data();
    float c[3];
    ToolShadingState state;
    EmitGouraudTriangles([&](size_t, int, const CQNLPt& p) {
        if (valueColours == 1) {
            const size_t i = static_cast<size_t>(&p - first);
            colours.Quarter(i < m_VertexValues.size() ? m_VertexValues[i] : 0.0f, p, c);
        } else {
            CTriMeshColours::Set(c, colours.object[0], colours.object[1], colours.object[2]);
        }
        // The lift of 0.1 in red and green marks points that have all mask bits. c is set anew for
        // each corner, so the lift does not add up; a sum such as 1.1 is left to OpenGL's
        // clamping.
        if ((p.state & mask) == mask)
            c[0] += 0.1f, c[1] += 0.1f;
        Colour(c);
    });
}
