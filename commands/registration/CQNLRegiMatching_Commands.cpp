// The commands "Registration" and "Pre-Registration": they run the registration on the
// selected objects and replace the measured objects by moved copies in the document.
#include <memory>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "registration/CQNLRegiMatching.h"
#include "geometry/editfunc/CQNLEditFunc.h"

namespace {

// Both commands convert their objects with ConvertPointClouds, unite the nominal ones into one
// target, let a fit compute a rotation and translation, and apply that to the original measured
// objects. Register gets one transform for each measured object, while PreRegister unites the
// measured objects as well and moves them all by a single transform. The fit works on pointers
// into the temporaries and unions, so both must outlive it. The undo step begins only after a fit
// that did not return a negative result; negative codes go back to the caller.
bool SameTypes(const std::vector<CQNLObject*>& objects)
{
    // An empty list passes, because the body that reads front() never runs.
    for (const CQNLObject* object : objects)
        if (object->GetType() != objects.front()->GetType())
            return false;
    return true;
}

// The only object of the list, or a new union of its meshes or record clouds (kept in holder).
CQNLObject* UnionOf(const std::vector<CQNLObject*>& objects, std::unique_ptr<CQNLObject>& holder)
{
    // The list must hold at least one object, since front() is read in either case. A single
    // object is returned as it is and holder stays empty, so the caller must not delete the
    // returned pointer.
    if (objects.size() == 1)
        return objects.front();
    // The first object's type decides the cast for the whole list, which is why the callers check
    // SameTypes beforehand.
    if (objects.front()->GetType() == 2) {
        std::vector<CObjTriMesh*> meshes;
        for (CQNLObject* object : objects)
            meshes.push_back(static_cast<CObjTriMesh*>(object));
        auto merged = std::make_unique<CObjTriMesh>();
        CQNLMeshFunc meshFunc;
        meshFunc.MergeMeshes(meshes, merged.get());
        merged->CalcBoundingBox();
        holder = std::move(merged);
    } else {
        std::vector<CObjPtCloud*> clouds;
        for (CQNLObject* object : objects)
            clouds.push_back(static_cast<CObjPtCloud*>(object));
        auto merged = std::make_unique<CObjPtCloud>();
        CQNLEditFunc edit;
        edit.MergePtClouds(clouds, merged.get());
        merged->CalcBoundingBox();
        holder = std::move(merged);
    }
    return holder.get();
}

void DeleteAll(std::vector<CQNLObject*>& temporaries)
{
    for (CQNLObject* object : temporaries)
        delete object;
    temporaries.clear();
}

} // namespace

int CQNLRegiMatching::Register(const std::vector<CQNLObject*>& nominal, const std::vector<CQNLObject*>& measured,
                               const std::vector<CQNLObject*>& companions, float searchRadiusFactor, int sampleSize,
                               int maxIterations, int minPairs, int levels)
{
    if (!SameTypes(nominal)) {
        AfxMessageBox("Incompatible nominal types", MB_OK);
        return -3;
    }
    QnlUI().BeginWaitCursor();
    std::vector<CQNLObject*> moving, targets, temporaries;
    // Results are matched to measured by index later, so moving has to keep the length and order
    // of measured.
    ConvertPointClouds(measured, moving, temporaries);
    ConvertPointClouds(nominal, targets, temporaries);
    if (m_bShowProgress)
        HideObjects(measured);
    const int timer = m_pMonitor->StartTimer();
    std::unique_ptr<CQNLObject> merged;
    CQNLObject* target = UnionOf(targets, merged);
    // Twelve floats per object: the rotation column by column, then the translation. Object i
    // starts at 12 * i, so the third one uses 24 to 35.
    std::vector<float> transforms(12 * moving.size());
    float averageDistance = 0.0f;
    int pairs = 0;
    const int result = levels == 1
        ? BestFitLevel1(target, moving, searchRadiusFactor, sampleSize, maxIterations, minPairs, m_bShowProgress,
                        m_bVerbose, transforms.data(), averageDistance, pairs)
        : BestFitTwoLevels(target, moving, searchRadiusFactor, sampleSize, maxIterations, minPairs,
                           m_bShowProgress, m_bVerbose, transforms.data(), averageDistance, pairs);
    // The target may itself be one of the temporaries, so they can go only after the fit. A union
    // belongs to merged and is freed on return.
    DeleteAll(temporaries);
    if (m_bShowProgress)
        QnlProgress().SetProgress(0);
    if (result >= 0) {
        m_pMonitor->LogElapsed(timer, "\n*** Total Time");
        // The step begins only now, so a failed registration keeps the previous one.
        m_pDoc->m_Undo.Begin("Registration");
        for (size_t i = 0; i < measured.size(); ++i)
            AddTransformedObject(measured[i], &transforms[12 * i], "Registrated");
        // Companions take no part in the fit and follow the last measured object: with three
        // measured objects their transform starts at 24.
        const float* last = &transforms[12 * (measured.size() - 1)];
        for (CQNLObject* companion : companions)
            AddTransformedObject(companion, last, "Registrated");
    }
    // Runs after a failed fit too, otherwise the measured objects hidden above would stay hidden.
    if (m_bShowProgress)
        RestoreObjects(measured);
    QnlUI().EndWaitCursor();
    return result < 0 ? result : 0;
}

int CQNLRegiMatching::PreRegister(const std::vector<CQNLObject*>& nominal, const std::vector<CQNLObject*>& measured,
                                  const float* nominalPoint, const float* measuredPoint, const float* nominalAxis,
                                  const float* measuredAxis)
{
    // Both members stay off after the return, so a later Register on the same instance runs
    // without progress display unless they are set again.
    m_bShowProgress = false;
    m_bVerbose = false;
    // Register has no such check because it fits each measured object separately; here they are
    // cast and merged as one type.
    if (!SameTypes(measured)) {
        AfxMessageBox("Incompatible measured types", MB_OK);
        return -3;
    }
    if (!SameTypes(nominal)) {
        AfxMessageBox("Incompatible nominal types", MB_OK);
        return -3;
    }
    QnlUI().BeginWaitCursor();
    std::vector<CQNLObject*> moving, targets, temporaries;
    ConvertPointClouds(measured, moving, temporaries);
    ConvertPointClouds(nominal, targets, temporaries);
    const int timer = m_pMonitor->StartTimer();
    std::unique_ptr<CQNLObject> mergedTarget, mergedMoving;
    CQNLObject* target = UnionOf(targets, mergedTarget);
    CQNLObject* source = UnionOf(moving, mergedMoving);
    float R[9], t[3];
    const int result = PreRegisterByRotation(target, source, nominalPoint, measuredPoint, nominalAxis, measuredAxis, 12,
                                             20.0f, 200, 20, 3, false, false, R, t);
    DeleteAll(temporaries);
    if (result >= 0) {
        m_pMonitor->LogElapsed(timer, "\n*** Total Time");
        m_pDoc->m_Undo.Begin("Pre-Registration");
        float transform[12];
        // R is stored by rows and the transform by columns, so R[1] (row 0, column 1) lands in
        // transform[3].
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                transform[3 * c + r] = R[3 * r + c];
        for (int i = 0; i < 3; ++i)
            transform[9 + i] = t[i];
        // One shared transform keeps the measured objects in their positions relative to each
        // other.
        for (CQNLObject* object : measured)
            AddTransformedObject(object, transform, "Pre-Registrated");
    }
    QnlUI().EndWaitCursor();
    return result < 0 ? result : 0;
}
