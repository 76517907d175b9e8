#include "app/document/CastingPartsCheck.h"

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "objects/CObjTriMesh.h"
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

std::vector<CQNLCastingElement> QnlCastingElements(CQNLDoc& doc, const CObjTriMesh& element)
{
    std::vector<CQNLCastingElement> elements;
    // Named as the object lists (Edit Element's among them) show them: "Connector (CastConst)".
    // Merge Elements keeps the ids of the merged elements' locked copies with the casting.
    const bool casting = element.GetName() == "FinalConstruction";
    if (casting)
        for (int id : element.m_Attributes)
            if (auto* mesh = dynamic_cast<const CObjTriMesh*>(doc.m_Objects.FindById(id)))
                elements.push_back({mesh->GetDisplayName(), mesh});
    // A casting that names no elements is one finished before: a piece apart is its own piece.
    if (elements.empty())
        elements.push_back({element.GetDisplayName(), &element, casting});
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
