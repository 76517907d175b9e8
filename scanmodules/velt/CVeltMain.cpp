// The pipelines of CVeltMain.

#include "scanmodules/velt/CVeltMain.h"

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "meshing/CQNLMeshing.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/CPlenk_Main.h"
#include "scanmodules/velt/CVeltFileIO.h"
#include "scanmodules/velt/CVeltFilterArtefacts.h"
#include "scanmodules/velt/CVeltMatching.h"
#include "scanmodules/velt/CVeltMeshing.h"
#include "scanmodules/velt/CVeltTools.h"
#include "scanmodules/velt/VeltOptions.h"

namespace {

void Status(const char* text) { QnlProgress().SetStatusText(text, 0); }

} // namespace

void CVeltMain::LogGlobalValues()
{
    const VeltOptions& o = QnlVeltOptions();
    m_pMonitor->Log("*** Global values ***\n");
    m_pMonitor->LogFormat("Borderfilter: %d\n", o.Borderfilter);
    m_pMonitor->LogFormat("CylBottom: %f\n", o.CylBottom);
    m_pMonitor->LogFormat("CylRad: %f\n", o.CylRad);
    m_pMonitor->LogFormat("EnlHoles: %f\n", o.EnlHoles);
    m_pMonitor->LogFormat("ExpRes: %f\n", o.ExpRes);
    m_pMonitor->Log("\n");
}

// Two local clouds are used in turn: raw holds the points read, filtered the border-weighted ones,
// and raw then takes the points with normals. Any failing step returns -1 before the result is
// written, except that segmenting may leave it empty.
int CVeltMain::ImportScan(std::string path, std::string name, CObjPtCloud* result, int binary)
{
    const VeltOptions& options = QnlVeltOptions();
    m_pMonitor->LogFormat("Reading scan \"%s\"\n", name.c_str());
    Status("Reading file 1 of 1...");
    CVeltFileIO io;
    CVeltTools tools;
    CObjPtCloud raw;
    // The pose starts as the identity, with no shift and no rotation, until a reader fills it in.
    float t[3] = {0, 0, 0}, R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (binary) {
        // A binary scan delivers points and pose in one call. For a text scan the pose is looked
        // up by name, not by path, and only once the points have been read.
        if (io.ReadBinaryScan(path, &raw, t, R) != 0)
            return -1;
    } else if (io.ReadTextScan(path, &raw) != 0 || tools.ReadTrafoParams(name, t, R, true) != 0) {
        return -1;
    }
    m_pMonitor->LogFormat("Cloud contains %d points\n", raw.GetNumPoints());
    if (raw.GetNumPoints() == 0)
        return -1;
    CObjPtCloud filtered;
    if (options.Borderfilter > 0) {
        Status("Filter scan...");
        if (tools.MarkBorderPoints(&raw, &filtered, options.Borderfilter) != 0)
            return -1;
        m_pMonitor->LogFormat("Cloud contains %d points after borderfilter\n", filtered.GetNumPoints());
    } else {
        // Without a border filter the cloud goes on unchanged; the scan id is set explicitly
        // beside the copy.
        filtered = raw;
        filtered.m_nScanId = raw.m_nScanId;
    }
    // Emptied so that it can receive the points with normals.
    raw.Clear();
    Status("Calculating normals...");
    if (tools.CalcScanNormals(&filtered, &raw) != 0)
        return -1;
    m_pMonitor->LogFormat("Cloud contains %d points having normals\n", raw.GetNumPoints());
    if (raw.GetNumPoints() == 0)
        return -1;
    Status("Pre-registrate scan...");
    // The cloud is source and target at once. The normals were calculated before this, in the
    // scan's own coordinates.
    CQNLPtCloudFunc().TransformCloud(&raw, &raw, R, t);
    int tilt = 0, rotation = 0;
    tools.TrafoToTiltRot(R, tilt, rotation);
    // The id now encodes the tilt and rotation taken from the pose and replaces the one carried so
    // far. It has to be set before segmenting, which reads this cloud.
    raw.m_nScanId = CVeltTools::PackPosition(tilt, rotation);
    m_pMonitor->LogFormat("Tilt: %d, Rotation: %d\n", tilt, rotation);
    Status("Segment scan...");
    tools.SegmentCloud(&raw, result, options.CylBottom, options.CylRad);
    m_pMonitor->LogFormat("Cloud contains %d points after segmenting\n\n", result->GetNumPoints());
    // Success is judged by the points left inside the cut, so a scan lying wholly outside it
    // counts as failed.
    return result->GetNumPoints() > 0 ? 0 : -1;
}

int CVeltMain::ExecuteMatching(const std::vector<CObjPtCloud*>& scans, CObjPtCloud* result, int fast,
                               float mergeRadius, int smoothing, int& quality)
{
    LogGlobalValues();
    m_pMonitor->Log("*** ExecuteMatching ***\n");
    m_pMonitor->LogFormat("Real MergeRadius: %.5f\n", mergeRadius);
    m_pMonitor->LogFormat("iSmoothing: %d\n", smoothing);
    const size_t n = scans.size();
    // Twelve floats per scan, in the order of scans; matching fills them and ApplyTransforms reads
    // them in that same order.
    std::vector<float> transforms(12 * n);
    Status("Matching scans...");
    CVeltMatching matching;
    // Fast matching uses fixed values. Otherwise preset 6 and the sample size both depend on the
    // number of scans: 10 scans give samples of 300, 30 scans samples of 100.
    int sampleSize = 50, preset = 2;
    if (fast) {
        m_pMonitor->Log("Fast matching: on\n");
    } else {
        m_pMonitor->Log("Fast matching: off\n");
        preset = 6;
        sampleSize = CVeltMatching::GetSampleSize(static_cast<int>(n));
    }
    // Match takes base class pointers, so the list is rebuilt; the scans themselves are not
    // copied.
    const std::vector<CQNLObject*> objects(scans.begin(), scans.end());
    if (matching.Match(objects, 5.0f, sampleSize, preset, 5, true, transforms.data(), quality) < 0)
        return -1;
    // The scans move only once matching has succeeded, and the merge below relies on their new
    // positions.
    CPlenk_Main::ApplyTransforms(scans, transforms.data());
    m_pMonitor->Log("\n*** Merging:\n");
    Status("Merging scans...");
    CObjPtCloud merged, filtered;
    CVeltTools tools;
    if (tools.MergeClouds(scans, &merged, mergeRadius) != 0)
        return -1;
    m_pMonitor->LogFormat("Merge radius: %f\n", mergeRadius);
    m_pMonitor->LogFormat("Merged cloud contains %d points\n\n", merged.GetNumPoints());
    m_pMonitor->Log("*** Filtering:\n");
    Status("Filtering cloud...");
    // A chain that runs through but leaves no points also counts as failure, since the spacing
    // measured next needs points.
    if (CVeltFilterArtefacts().FilterArtefactsOfCloud(&merged, &filtered) != 0 || filtered.GetNumPoints() == 0)
        return -1;
    m_pMonitor->LogFormat("Filtered cloud contains %d points\n", filtered.GetNumPoints());
    // The merged cloud is emptied and reused as the target of the sampling.
    merged.Clear();
    m_pMonitor->Log("*** Sampling:\n");
    // Measured on the filtered cloud, so the sampling radius fits what the filters left: a spacing
    // of 0.25 gives a radius of 0.2.
    const float a = filtered.GetAvgPointDistance();
    Status("Sampling cloud...");
    if (tools.SampleByRadius(&filtered, &merged, 0.8f * a) != 0)
        return -1;
    m_pMonitor->LogFormat("Sample radius: 0.8 * %f = %f\n", a, 0.8f * a);
    m_pMonitor->LogFormat("Sampled cloud contains %d points\n", merged.GetNumPoints());
    m_pMonitor->Log("*** Smoothing:\n");
    // Without smoothing the sampled cloud is already the result.
    if (smoothing <= 0) {
        *result = merged;
        m_pMonitor->Log("No smoothing\n");
        return 0;
    }
    const float d = merged.GetAvgPointDistance();
    Status("Smoothing cloud...");
    // The smoothing level drives three things at once. Level 3 gives a radius of 2.9 times the
    // spacing, a limit of 0.25 and at most 3 iterations.
    const float factor = 0.3f * static_cast<float>(smoothing) + 2.0f;
    const float limit = 0.05f * static_cast<float>(smoothing) + 0.1f;
    if (tools.SmoothScanCloud(&merged, result, factor * d, smoothing, limit) != 0)
        return -1;
    m_pMonitor->LogFormat("Smoothing radius: %f * %f = %f\n", factor, d, factor * d);
    m_pMonitor->LogFormat("Smoothing limited to %f in maximum %d iterations\n", limit, smoothing);
    return 0;
}

int CVeltMain::ExecuteMeshing(CObjPtCloud* cloud, CObjTriMesh* result, int resolution)
{
    m_pMonitor->Log("*** ExecuteMeshing ***\n");
    m_pMonitor->LogFormat("iMeshResolution: %d\n\n", resolution);
    const float d = cloud->GetAvgPointDistance();
    float projection = 0.0f, cube = 0.0f;
    // The factors are multiples of the point spacing; multiplied by d below they become lengths,
    // so one resolution setting suits dense and coarse clouds alike.
    CVeltMeshing::ResolutionFactors(resolution, projection, cube);
    CVeltMeshing meshing;
    return meshing.Triangulate(cloud, result, projection * d, cube * d, QnlVeltOptions().EnlHoles, nullptr, false) == 0
               ? 0
               : -1;
}

int CVeltMain::InterpolateMesh(CObjPtCloud* cloud, CObjTriMesh* result)
{
    const float e = QnlVeltOptions().EnlHoles;
    const float d = cloud->GetAvgPointDistance();
    // The advancing-front meshing overwrites the states: it works on a copy, so that the
    // weights of the cloud stay.
    CObjPtCloud work(*cloud);
    CObjTriMesh first, banded;
    CQNLMeshing meshing;
    // The meshing is told to use the normals, so the cloud passed in needs them.
    meshing.m_bUseNormals = 1;
    // The search length is four times the spacing and the angle is 120 degrees in radians; a
    // failure here ends the method with the result untouched.
    if (meshing.MeshCloud(&work, 4.0f * d, 2.0943952f, -1.0f, 0, &first, 1, 0) != 0)
        return -1;
    CVeltMeshing velt;
    CObjTriMesh* chosen = &first;
    // The border band is optional: if EnlHoles is 0 or less, or the cleaning fails, the plain mesh
    // is used and no error is returned.
    if (e > 0.0f && velt.CleanBorders(&first, e, false, &banded) == 0)
        chosen = &banded;
    // The chosen mesh is a local one, so its largest part goes into the caller's mesh before this
    // method returns.
    velt.KeepLargestPart(chosen, result);
    // Box, edges and normals are computed last, on the final mesh, because cutting it down to one
    // part would make earlier values stale.
    result->CalcBoundingBox();
    result->BuildEdges();
    result->CalcNormals();
    return 0;
}
