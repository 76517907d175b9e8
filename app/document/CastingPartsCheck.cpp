#include "app/document/CastingPartsCheck.h"

#include "analysis/parts/QnlCastingParts.h"
#include "app/document/CQNLDoc.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"

bool QnlConfirmCastingPieces(CQNLDoc& doc, const CObjTriMesh& surface, const CObjTriMesh& element,
                             const std::string& question)
{
    std::vector<CQNLCastingElement> elements;
    // Merge Elements keeps the ids of the merged elements' locked copies with the casting.
    if (element.GetName() == "FinalConstruction")
        for (int id : element.m_Attributes)
            if (auto* mesh = dynamic_cast<const CObjTriMesh*>(doc.m_Objects.FindById(id)))
                elements.push_back({mesh->GetName(), mesh});
    if (elements.empty())
        elements.push_back({element.GetName(), &element});
    const std::vector<CQNLCastingPart> parts = QnlCastingParts(surface, elements);
    if (parts.size() <= 1)
        return true;
    return AfxMessageBox(QnlSeparatePartsMessage(parts, question), MB_YESNO | MB_ICONWARNING) == IDYES;
}
