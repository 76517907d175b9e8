// Edit Element: the document reopens the tool that built a finished construction element, by
// the type code in the element's construction record, so that the element is rebuilt from its
// stored parameters instead of being drawn again.
#include "app/document/CQNLDoc.h"

#include "app/document/CQNLDocCommandSupport.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "core/model/CQNLObject.h"

#include <iterator>

namespace {

// What a tool of one element kind gets: the unlocked "CastConst" elements (or only those named
// "Telescopic Crown") before or after the surface, the surface alone, or nothing.
enum class EditObjects { kNone, kSurface, kSurfaceThenElements, kElementsThenSurface, kCrownsThenSurface };

struct EditTool {
    EQnlTool tool;
    EditObjects objects;
};

// Indexed by the element type code 0 to 11.
const EditTool kEditTools[] = {
    {EQnlTool::kStabilizer, EditObjects::kElementsThenSurface},       // 0 stabilizer
    {EQnlTool::kLibraryTooth, EditObjects::kSurfaceThenElements},     // 1 library tooth
    {EQnlTool::kRetention, EditObjects::kSurfaceThenElements},        // 2 retention
    {EQnlTool::kFinishLine, EditObjects::kSurface},                   // 3 finish line
    {EQnlTool::kClasp, EditObjects::kSurface},                        // 4 clasp, lower base, connector
    {EQnlTool::kOcclusalRest, EditObjects::kNone},                    // 5 occlusal rest
    {EQnlTool::kRetentionAreaLJ, EditObjects::kNone},                 // 6 lower-jaw retention area
    {EQnlTool::kUpperBase, EditObjects::kNone},                       // 7 upper base
    {EQnlTool::kRetentionArea, EditObjects::kNone},                   // 8 retention area
    {EQnlTool::kConnectorCrowns, EditObjects::kCrownsThenSurface},    // 9 connector between crowns
    {EQnlTool::kTelCrownWizard, EditObjects::kNone},                  // 10 telescopic crown
    {EQnlTool::kImportGeometry, EditObjects::kSurfaceThenElements},   // 11 imported geometry
};

} // namespace

void CQNLDoc::EditConstructionElement(CQNLObject* element)
{
    if (!element)
        return;
    const int code = element->m_ConstructionRecord.m_nElementType;
    if (code < 0 || code >= static_cast<int>(std::size(kEditTools)))
        return;
    const EditTool& entry = kEditTools[code];
    CQNLToolRequest request{entry.tool, "Edit Element"};
    request.edited = element;
    std::vector<CQNLObject*> elements;
    if (entry.objects == EditObjects::kCrownsThenSurface)
        elements = QnlNamedObjects(*this, "Telescopic Crown", "CastConst");
    else if (entry.objects == EditObjects::kSurfaceThenElements || entry.objects == EditObjects::kElementsThenSurface)
        elements = QnlGroupObjects(*this, "CastConst");
    CQNLObject* surface = entry.objects == EditObjects::kNone ? nullptr : FindModelObject(true);
    const bool surfaceFirst = entry.objects == EditObjects::kSurface || entry.objects == EditObjects::kSurfaceThenElements;
    if (surface && surfaceFirst)
        request.objects.push_back(surface);
    request.objects.insert(request.objects.end(), elements.begin(), elements.end());
    if (surface && !surfaceFirst)
        request.objects.push_back(surface);
    CQNLToolEntryPoints::Get().Open(*this, request);
}

void RegisterEditElementTool()
{
    CQNLToolEntryPoints::Get().Register(EQnlTool::kEditElement, [](CQNLDoc& doc, const CQNLToolRequest& request) {
        if (!request.objects.empty())
            doc.EditConstructionElement(request.objects.front());
    });
}
