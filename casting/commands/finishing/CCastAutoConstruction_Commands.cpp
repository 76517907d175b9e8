// Automated Construction (33712): the framework built from the colour markings of the model in
// one undo step; and the colour-marking tracker of the curve-definition dialog. Both reach the
// detection through the tool entry points.
#include <algorithm>
#include <memory>

#include "app/program/CQNLApp.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/view/CQNLView.h"
#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "casting/commands/common/CastFailureMessage.h"
#include "casting/commands/finishing/CastAutoConstructSettings.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

CCastAutoConstructSettings QnlAutoConstructSettings(const CQNLApp& app)
{
    CCastAutoConstructSettings s;
    s.storeDimensions = app.m_nStoreDimensions;
    s.peekDefaults = app.m_nPeekDefaults;
    s.okRetAreaDiameter = app.m_fDefOkRetAreaDiameter;
    s.okRetAreaOffset = app.m_fDefOKRetAreaOffset;
    s.okRetAreaThickness = app.m_fDefOKRetAreaThickness;
    s.ukRetAreaOffset = app.m_fDefUKRetAreaOffset;
    s.ukRetAreaDiameter = app.m_fDefUkRetAreaDiameter;
    s.ukRetAreaDiameterY = app.m_fDefUkRetAreaDiameterY;
    s.ukRetHoleDiameter = app.m_fDefUkRetHoleDiameter;
    s.upperBaseThickness = app.m_fDefUpperBaseThickness;
    s.upperBaseEnhanceThickness = app.m_fDefUpperBaseEnhanceThickness;
    s.upperBaseEnhanceWidth = app.m_fDefUpperBaseEnhanceWidth;
    s.lowerBaseDiameter = app.m_fDefLowerBaseDiameter;
    s.lowerBaseHeight = app.m_fDefLowerBaseHeight;
    s.lowerBaseOffset = app.m_fDefLowerBaseOffset;
    s.claspDiameter = app.m_fDefClaspDiameter;
    s.claspHeight = app.m_fDefClaspHeight;
    s.claspOffset = app.m_fDefClaspOffset;
    s.occRestThickness = app.m_fDefOccRestThickness;
    s.occRestOffset = app.m_fDefOccRestOffset;
    s.finishLineWidth = app.m_fDefFinishLineWidth;
    s.finishLineHeight = app.m_fDefFinishLineHeight;
    s.finishLineOffset = app.m_fDefFinishLineOffset;
    s.retentionArea = {app.m_nDefColRA, app.m_nCompareRA};
    s.base = {app.m_nDefColBase, app.m_nCompareBase};
    s.clasp = {app.m_nDefColClasp, app.m_nCompareClasp};
    s.occlusalRest = {app.m_nDefColOR, app.m_nCompareOR};
    s.finishLine = {app.m_nDefColFL, app.m_nCompareFL};
    return s;
}

namespace {

constexpr const char* kNotEverythingBuilt =
    "Automated Construction built the other elements, but not these (build them with their own commands):";

// The mesh that carries the markings: "FixedModel" when it has vertex colours, else the surface.
CObjTriMesh* ColouredModel(CQNLDoc& doc, CObjTriMesh* surface)
{
    auto* fixed = dynamic_cast<CObjTriMesh*>(doc.m_Objects.FindByName("FixedModel", 0));
    if (surface && surface->m_bVertexColors)
        return surface;
    return fixed && fixed->m_bVertexColors ? fixed : surface;
}

} // namespace

void QnlRunAutomatedConstruction(CQNLDoc& doc, CObjTriMesh* model)
{
    CCastAutoLineDetection detection;
    detection.m_pModel = model;
    detection.m_pColourModel = ColouredModel(doc, model);
    if (const CQNLApp* app = QnlGetApp())
        detection.m_Settings = QnlAutoConstructSettings(*app);
    detection.RunAutomatedConstruction(model);
}

void CCastAutoLineDetection::RunAutomatedConstruction(CObjTriMesh* model)
{
    if (!m_pDoc)
        return;
    CQNLDoc& doc = *m_pDoc;
    doc.m_Undo.Begin(QnlLoadString(403));
    std::vector<CObjTriMesh*> result;
    int code;
    {
        CQNLWaitCursor wait;
        CQNLView* view = m_pView;
        if (view)
            view->SetCursorKind(2);
        QnlProgress().SetStatusText(QnlLoadString(204), 0);
        code = model ? DetectAndBuildElements(model, result) : -1;
        if (view)
            view->SetCursorKind(0);
        QnlProgress().SetStatusText(QnlLoadString(201), 0);
    }
    // The markings whose elements could not be built, each with its reason, one a line.
    std::string notBuilt;
    for (const std::string& line : m_NotBuilt)
        notBuilt += (notBuilt.empty() ? "" : "\n") + line;
    // What was found of every marking kind and built from it, and a warning where the model's
    // own colours may have been taken for markings.
    const std::string found = FoundMarkingsReport();
    if (code < 0) {
        const std::string cause = !notBuilt.empty() && m_RunFailure.empty()
                                      ? "No element could be built:\n" + notBuilt
                                      : m_RunFailure;
        CastShowFailure(QnlLoadString(404), CastTextWithCause(cause, found));
        return;
    }
    for (CObjTriMesh* element : result) {
        doc.AddObject(nullptr, element, 0);
        doc.m_Undo.RecordCreatedId(static_cast<unsigned int>(element->GetId()));
    }
    doc.UpdateAllViews(1);
    doc.m_bOrderModified = true;
    doc.AutoSave();
    // What was built stays; what was not is named, so that the technician can build it by hand.
    const int elements = static_cast<int>(std::count_if(result.begin(), result.end(), [](const CObjTriMesh* o) {
        return o->m_nScanId % 2 == 0;
    }));
    std::string told = StrFormat(elements == 1 ? "Automated Construction built %d element." : "Automated Construction built %d elements.", elements);
    if (!notBuilt.empty())
        told = CastTextWithCause(told, CastTextWithCause(kNotEverythingBuilt, notBuilt));
    CastShowFailure(told, found);
}

static void RegisterAutoConstructionRows(CQNLCommandRows&)
{
    CQNLToolEntryPoints& tools = CQNLToolEntryPoints::Get();
    tools.Register(EQnlTool::kAutomatedConstruction, [](CQNLDoc& doc, const CQNLToolRequest& request) {
        CObjTriMesh* model = request.objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(request.objects.front());
        QnlRunAutomatedConstruction(doc, model);
    });
    // The tracker of the curve-definition dialog: objects surface and line, values the hit and
    // the colour as blue, green, red, mode the hit triangle, option the open flag. The line stays
    // empty when the tracking fails.
    tools.Register(EQnlTool::kTrackColorMarking, [](CQNLDoc&, const CQNLToolRequest& request) {
        if (request.objects.size() < 2 || request.values.size() < 6)
            return;
        auto* surface = dynamic_cast<CObjTriMesh*>(request.objects[0]);
        auto* line = dynamic_cast<CObjPtCloud*>(request.objects[1]);
        if (!surface || !line || request.mode < 0 || request.mode >= surface->GetNumTriangles())
            return;
        const float hit[3] = {request.values[0], request.values[1], request.values[2]};
        const unsigned char rgb[3] = {static_cast<unsigned char>(request.values[5]),
                                      static_cast<unsigned char>(request.values[4]),
                                      static_cast<unsigned char>(request.values[3])};
        CCastAutoLineDetection detection;
        CObjPtCloud traced;
        if (detection.DetectMarkedCurve(surface, request.mode, hit, rgb, request.option ? 1 : 0, 0, &traced) == 0)
            line->m_Points = traced.m_Points;
    });
}

static const CQNLCommandSource kAutoConstructionRows(RegisterAutoConstructionRows);
