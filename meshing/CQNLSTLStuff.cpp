/*
 * Loads one normal per cloud point from a text file, and welds the loose corners of a triangle
 * cloud into shared points. For normals, the file named after the cloud comes first and a dialog
 * is the fallback; the count is checked last, so after success normals and points can be paired by
 * index. Welding works on a copy searched through a grid, where the flag of a point decides
 * whether it still starts a group. The finished records then pass to the destination, and the
 * lists of the copy are emptied so that they have one owner.
 */
#include "meshing/CQNLSTLStuff.h"

#include <filesystem>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CQNLImportData.h"
#include "objects/io/CSTLDuplexGrid.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "objects/io/CSTLDuplexTriangle.h"
#include "platform/CQNLProfile.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlPaths.h"

namespace {

// Point states of the merge.
constexpr int kUnmerged = 1, kMerging = 2, kMergedAway = -1, kEmitted = 3;

// Reads the "x y z" lines of the file into the cloud; false when the read fails.
bool ReadNormals(const std::string& path, CObjPointCloud* normals)
{
    return CQNLImportData(1).ReadASCIIPoints(path, normals) == 0;
}

// The file the user picks for the cloud, with the extension ".nrv"; "" after Cancel.
std::string AskNormalsPath(const std::string& objectName, const std::string& dataPath)
{
    CQNLFileDialogRequest request;
    request.open = true;
    request.title = "Select normal information file for " + objectName;
    request.filter = "nrv-Files (*.nrv)|*.nrv|";
    request.folder = dataPath;
    request.defaultExtension = "nrv";
    std::vector<std::string> paths;
    if (!QnlUI().FileDialog(request, paths) || paths.empty())
        return {};
    // The extension is replaced whatever was picked: choosing "scan.txt" leads to reading
    // "scan.nrv" beside it.
    return std::filesystem::path(paths.front()).replace_extension(".nrv").string();
}

} // namespace

std::string CQNLSTLStuff::NormalsFilePath(const std::string& dataPath, const std::string& name)
{
    return QnlFileInFolder(dataPath, name, ".nrv");
}

bool CQNLSTLStuff::ReadNormalsFile(CObjPointCloud* cloud, CObjPointCloud* normals)
{
    if (!cloud || !normals)
        return false;
    const std::string dataPath = QnlProfile().GetProfileString("Settings", "DataPath", "");
    std::string path = NormalsFilePath(dataPath, cloud->GetName());
    std::error_code error;
    // With the error_code overload a failed lookup does not throw; it counts as no file and leads
    // to the dialog, as does a name that gave an empty path.
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        path = AskNormalsPath(cloud->GetName(), dataPath);
        if (path.empty())
            return false;
    }
    if (!ReadNormals(path, normals))
        return false;
    // On a mismatch normals still holds what was read, so callers must go by the return value.
    if (normals->GetNumPoints() != cloud->GetNumPoints()) {
        AfxMessageBox("Error: The loaded normal information file " + path +
                          " has a different number of normal information than there are points " +
                          "inside the point cloud you want to triangulate. Check the normal " +
                          "information file and try once more.",
                      MB_OKCANCEL);
        return false;
    }
    return true;
}

int CQNLSTLStuff::MergeDuplicatePoints(CObjTriangCloud* source, CObjTriangCloud* destination)
{
    const float side = source->GetMinSideLength();
    // The negated comparison also refuses a side length that is not a number, which side < 0 would
    // let through.
    if (!(side >= 0.0f)) {
        AfxMessageBox("Invalid MinsideLen!", MB_OK);
        return -1;
    }
    // The merge works on a copy so that the source keeps its own, unchanged records.
    CObjTriangCloud work(0, true);
    source->CopyTo(&work);
    work.CalcBoundingBox();
    CSTLDuplexGrid grid;
    // For a side of 2 the grid is built with 10 and the merge radius is 0.2.
    grid.Build(&work, 5.0f * side);
    const float radius = 0.1f * side;

    destination->Reserve(work.GetNumTriangles(), work.GetNumVertices());
    std::vector<CSTLDuplexPoint*> merged;
    for (CSTLDuplexPoint* p : work.GetPoints()) {
        if (p->flag != kUnmerged)
            continue;
        // A copy: the grid's list is valid only until its next query.
        const std::vector<CSTLDuplexPoint*> close = grid.GetPointsInRadius(p->x, p->y, p->z, radius);
        double sum[3] = {0, 0, 0};
        for (CSTLDuplexPoint* q : close) {
            // The mark is set on one point at a time and replaced at the end of its pass, so the
            // corner test below finds q in its triangles and redirects just that corner to p.
            q->flag = kMerging;
            if (q != p) {
                for (CSTLDuplexTriangle* t : q->triangles) {
                    for (int k = 0; k < 3; ++k)
                        if (t->GetPoint(k)->flag == kMerging)
                            t->SetPoint(k, p);
                    p->triangles.push_back(t);
                }
                q->triangles.clear();
                merged.push_back(q);
            }
            q->flag = kMergedAway;
            sum[0] += q->x;
            sum[1] += q->y;
            sum[2] += q->z;
        }
        // P is always among the close points (unless its position is not a number).
        if (!close.empty()) {
            // The mean includes p itself: x values 1.00 and 1.02 give 1.01. It is written after
            // the loop, so the sums use the positions from before the merge.
            const double n = static_cast<double>(close.size());
            p->x = static_cast<float>(sum[0] / n);
            p->y = static_cast<float>(sum[1] / n);
            p->z = static_cast<float>(sum[2] / n);
        }
        p->flag = kEmitted;
        destination->AddPoint(p);
    }
    for (CSTLDuplexTriangle* t : work.GetTriangles())
        destination->AddTriangle(t);
    // The records now belong to the destination; the merged-away points are dropped.
    for (CSTLDuplexPoint* q : merged)
        delete q;
    work.GetPoints().clear();
    work.GetTriangles().clear();

    destination->SetMinSideLength(side);
    float box[6];
    // The source's box is reused: a mean lies between the points it came from, so the box still
    // encloses the merged points, though perhaps not tightly.
    source->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    destination->SetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    return 0;
}
