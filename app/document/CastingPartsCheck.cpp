#include "app/document/CastingPartsCheck.h"

#include <algorithm>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "objects/CObjTriMesh.h"
#include "objects/QnlElementNames.h"
#include "platform/CQNLUserInterface.h"

namespace {

// Draws the surface's pieces each in its colour while it lives, and the surface as it was after.
// The colours are what the message names, so "Ignore Colors" is off meanwhile.
class CPiecesInColour {
public:
    CPiecesInColour(CQNLDoc& doc, CObjTriMesh& surface, const std::vector<CQNLCastingPart>& parts)
        : m_Doc(doc), m_Surface(surface), m_bVertexColours(surface.m_bVertexColors), m_nColourMode(surface.m_nColorMode)
    {
        if (CQNLApp* app = QnlGetApp()) {
            m_nIgnoreColors = app->m_bIgnoreColors;
            app->m_bIgnoreColors = 0;
        }
        m_Colours.reserve(surface.m_Points.size());
        for (const CQNLPt& p : surface.m_Points)
            m_Colours.push_back(p.colour);
        for (size_t i = 0; i < parts.size(); ++i)
            for (int t : parts[i].triangleIds)
                for (int v : surface.m_Triangles[static_cast<size_t>(t)].v)
                    surface.m_Points[static_cast<size_t>(v)].colour = QnlPartColour(i);
        Show(true, 0);
    }
    ~CPiecesInColour()
    {
        if (CQNLApp* app = QnlGetApp())
            app->m_bIgnoreColors = m_nIgnoreColors;
        for (size_t i = 0; i < m_Colours.size() && i < m_Surface.m_Points.size(); ++i)
            m_Surface.m_Points[i].colour = m_Colours[i];
        Show(m_bVertexColours, m_nColourMode);
    }
    CPiecesInColour(const CPiecesInColour&) = delete;
    CPiecesInColour& operator=(const CPiecesInColour&) = delete;

private:
    void Show(bool vertexColours, int colourMode)
    {
        m_Surface.m_bVertexColors = vertexColours;
        m_Surface.m_nColorMode = colourMode;
        m_Surface.InvalidateDisplayList();
        m_Doc.UpdateAllViews(1);
    }

    CQNLDoc& m_Doc;
    CObjTriMesh& m_Surface;
    std::vector<int> m_Colours;
    bool m_bVertexColours;
    int m_nColourMode;
    unsigned char m_nIgnoreColors = 0;
};

} // namespace

namespace {

// The elements a merged casting names by the ids of their locked copies, in merge order. A
// casting merged again names the copy of the earlier casting among them: its own elements stand
// in its place, so that each piece is named by the elements it is made of. An earlier casting
// that names none (one finalized as a whole) is an element of its own.
void CollectMerged(CQNLDoc& doc, const CObjTriMesh& casting, std::vector<int>& seen, std::vector<CQNLCastingElement>& elements)
{
    for (int id : casting.m_Attributes) {
        auto* mesh = dynamic_cast<const CObjTriMesh*>(doc.m_Objects.FindById(id));
        if (!mesh || std::find(seen.begin(), seen.end(), id) != seen.end())
            continue;
        seen.push_back(id);
        if (mesh->GetName() == "FinalConstruction" && !mesh->m_Attributes.empty())
            CollectMerged(doc, *mesh, seen, elements);
        else
            elements.push_back({QnlElementName(*mesh), mesh, mesh->GetName() == "FinalConstruction"});
    }
}

} // namespace

std::vector<CQNLCastingElement> QnlCastingElements(CQNLDoc& doc, const CObjTriMesh& element)
{
    std::vector<CQNLCastingElement> elements;
    // Named as the object lists (Edit Element's among them) show them: "Connector (CastConst)".
    // Merge Elements keeps the ids of the merged elements' locked copies with the casting.
    const bool casting = element.GetName() == "FinalConstruction";
    if (casting) {
        std::vector<int> seen{element.GetId()};
        CollectMerged(doc, element, seen, elements);
    }
    // A casting that names no elements is one finished before: a piece apart is its own piece.
    if (elements.empty())
        elements.push_back({QnlElementName(element), &element, casting});
    return elements;
}

bool QnlConfirmCastingPieces(CQNLDoc& doc, CObjTriMesh& surface, const CObjTriMesh& element, const std::string& question)
{
    const std::vector<CQNLCastingPart> parts = QnlCastingParts(surface, QnlCastingElements(doc, element));
    if (parts.size() <= 1)
        return true;
    CPiecesInColour shown(doc, surface, parts);
    return AfxMessageBox(QnlSeparatePartsMessage(parts, question), MB_YESNO | MB_ICONWARNING) == IDYES;
}
