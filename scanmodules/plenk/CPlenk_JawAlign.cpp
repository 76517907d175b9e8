// The stump alignment of CPlenk_JawAlign: the alignment file, the top points, the cut-out of a
// stump and its registration onto the jaw.

#include "scanmodules/plenk/CPlenk_JawAlign.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLProfile.h"
#include "platform/CQNLUserInterface.h"
#include "registration/CQNLRegiMatching.h"
#include "scanmodules/CPlenk_Main.h"
#include "scanmodules/plenk/CPlenk_Matching.h"

namespace {

// The profile reader's buffer: 512 characters with the terminating zero.
constexpr size_t kValueLength = 511;

// The value of a key, trimmed and cut as the profile reader delivers it; "" when missing.
std::string ProfileValue(const CQNLProfile& file, const std::string& section, const char* key)
{
    std::string value = file.GetProfileString(section, key, "");
    const size_t a = value.find_first_not_of(" \t");
    // A value of blanks only counts as missing.
    if (a == std::string::npos)
        return {};
    value = value.substr(a, value.find_last_not_of(" \t") - a + 1);
    // Cut after trimming, so leading blanks do not use up the length.
    if (value.size() > kValueLength)
        value.resize(kValueLength);
    return value;
}

// A number at the start of the text ("%d" / "%f"); false for none.
bool LeadingInt(const std::string& text, long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtol reports overflow through errno but never clears it, so an older error would otherwise
    // reject a good number. Text after the digits is ignored: "12abc" gives 12.
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() && errno == 0;
}
bool LeadingFloat(const std::string& text, float& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    // strtof also accepts "inf" and "nan" and returns infinity on overflow; the finite test
    // refuses all of these.
    return end != text.c_str() && std::isfinite(value);
}

// The mean of the clouds' average point distances.
float MeanPointDistance(const std::vector<CObjPtCloud*>& clouds)
{
    // Avoids dividing by zero when there are no clouds.
    if (clouds.empty())
        return 0.0f;
    double sum = 0.0;
    for (CObjPtCloud* cloud : clouds)
        sum += cloud->GetAvgPointDistance();
    return static_cast<float>(sum / static_cast<double>(clouds.size()));
}

} // namespace

int CPlenk_JawAlign::ReadAlignmentInfo(std::vector<float>& entries)
{
    CQNLFileDialogRequest request;
    request.title = "Read Alignment Information";
    request.filter = "Alignment Info (*.aln)|*.aln|";
    request.folder = QnlProfile().GetProfileString("Settings", "DataPath", "");
    request.defaultExtension = "aln";
    std::vector<std::string> paths;
    if (!QnlUI().FileDialog(request, paths) || paths.empty())
        return -1;
    return ReadAlignmentFile(paths.front(), entries);
}

int CPlenk_JawAlign::ReadAlignmentFile(const std::string& path, std::vector<float>& entries)
{
    std::error_code ec;
    // The error code overload makes an inaccessible path count as not found instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        m_pMonitor->LogFormat("Alignment file %s not found\n", path.c_str());
        return -1;
    }
    const CQNLProfile file(path);
    long count = 0;
    // The upper bound keeps the total of four values per object within the range of int.
    if (!LeadingInt(ProfileValue(file, "General", "NumObj"), count) || count < 0 ||
        count > std::numeric_limits<int>::max() / 4) {
        m_pMonitor->Log("Alignment file: no valid NumObj in [General]\n");
        return -1;
    }
    // Collected in a local list, so the caller's entries stay unchanged when any value is missing.
    std::vector<float> read;
    for (long k = 1; k <= count; ++k) {
        const std::string section = "Object" + std::to_string(k);
        // This order is the layout AlignStumps relies on: the first two values are the jaw
        // position, the last two the stump position.
        for (const char* key : {"GlobalX", "GlobalY", "FineX", "FineY"}) {
            float value = 0.0f;
            if (!LeadingFloat(ProfileValue(file, section, key), value)) {
                m_pMonitor->LogFormat("Alignment file: no valid %s in [%s]\n", key, section.c_str());
                return -1;
            }
            read.push_back(value);
        }
    }
    entries = std::move(read);
    return 0;
}

// Finds the highest point near (x, y), with +z as its axis. Point and axis are written only on
// success.
int CPlenk_JawAlign::FindTopPoint(CObjPtCloud* cloud, float x, float y, float* point, float* axis)
{
    if (cloud->GetNumPoints() == 0)
        return -1;
    const float b = cloud->GetAvgPointDistance();
    // Five average spacings, squared: a spacing of 0.1 gives 0.25. The distance is measured in x
    // and y only.
    const float limit2 = 25.0f * b * b;
    cloud->CalcBoundingBox();
    float box[6];
    cloud->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // Only points strictly above this start value can win, and of equally high points the first
    // one stays.
    float top = box[4];
    const CQNLPt* best = nullptr;
    for (const CQNLPt& p : cloud->m_Points) {
        const float dx = p.x - x, dy = p.y - y;
        if (dx * dx + dy * dy <= limit2 && p.z > top) {
            top = p.z;
            best = &p;
        }
    }
    if (!best)
        return -1;
    point[0] = best->x;
    point[1] = best->y;
    point[2] = best->z;
    axis[0] = 0.0f;
    axis[1] = 0.0f;
    axis[2] = 1.0f;
    return 0;
}

// Gathers the points of all stump scans inside an upright cylinder around (fx, fy) and keeps the
// largest connected part, which drops neighbouring surfaces caught by the radius. Points are added
// to out, so it should arrive empty.
int CPlenk_JawAlign::SplitStumpScan(const std::vector<CObjPtCloud*>& stumps, CObjPtCloud* out, float fx, float fy,
                                    float radius)
{
    out->m_nScanId = -1;
    const float r2 = radius * radius;
    for (const CObjPtCloud* stump : stumps)
        for (const CQNLPt& p : stump->m_Points) {
            const float dx = p.x - fx, dy = p.y - fy;
            if (dx * dx + dy * dy < r2)
                out->AddPoint(p);
        }
    out->CalcBoundingBox();
    // A grid from before the cut-out would not know the new points.
    out->DeleteGrid();
    std::vector<CObjPtCloud*> parts;
    // The part distance is twice the mean spacing of the whole scans: spacings of 0.08 and 0.12
    // give 0.2. An empty cut-out is not split and ends in the failure below.
    if (out->GetNumPoints() > 0)
        CQNLPtCloudFunc().SplitCloudIntoParts(out, parts, 2.0f * MeanPointDistance(stumps));
    m_pMonitor->LogFormat("Split Stumpscan: %d parts\n", static_cast<int>(parts.size()));
    CObjPtCloud* largest = nullptr;
    for (CObjPtCloud* part : parts)
        if (!largest || part->GetNumPoints() > largest->GetNumPoints())
            largest = part;
    if (largest) {
        // The points can be moved out because the part is deleted below. Grid, spacing and box
        // still describe the whole cut-out and are renewed.
        out->m_Points = std::move(largest->m_Points);
        out->DeleteGrid();
        out->CalcAvgPointDistance();
        out->CalcBoundingBox();
    }
    for (CObjPtCloud* part : parts)
        delete part;
    if (!largest) {
        m_pMonitor->Log("Jaw alignment: no stump scan point near the stump position\n");
        return -1;
    }
    return 0;
}

// Registers in two stages, a rotation search about the given points and axes and then a best fit,
// and moves the stump in place each time. If the second stage fails, the stump keeps the move of
// the first.
int CPlenk_JawAlign::RegisterStump(CObjPtCloud* jaw, CObjPtCloud* stump, const float* jawPoint,
                                   const float* stumpPoint, const float* jawAxis, const float* stumpAxis)
{
    const int timer = m_pMonitor->StartTimer();
    CQNLRegiMatching regi;
    float R[9], t[3];
    int result = regi.PreRegisterByRotation(jaw, stump, jawPoint, stumpPoint, jawAxis, stumpAxis, 12, 50.0f, 200, 20,
                                            3, false, false, R, t);
    if (result < 0) {
        QnlProgress().SetProgress(0);
        return result;
    }
    m_pMonitor->LogElapsed(timer, "\n*** Total Time");
    CQNLPtCloudFunc func;
    func.TransformCloud(stump, stump, R, t);
    // The grid still holds the old positions and must go before the best fit uses the moved stump.
    stump->DeleteGrid();
    QnlProgress().SetProgress(0);

    float transform[12];
    float distance = 0.0f;
    int pairs = 0;
    result = regi.BestFitTwoLevels(jaw, {stump}, 50.0f, 500, 200, 15, false, false, transform, distance, pairs);
    if (result < 0)
        return result;
    ApplyTransforms({stump}, transform);
    stump->DeleteGrid();
    stump->CalcBoundingBox();
    return 0;
}

// Returns copies owned by the caller, jaw scans first, so jawCount is also the index of the first
// stump. Objects that are not point clouds are skipped and not counted.
std::vector<CObjPtCloud*> CPlenk_JawAlign::CopyScans(const std::vector<CQNLObject*>& jawScans,
                                                     const std::vector<CQNLObject*>& stumpScans, int& jawCount)
{
    std::vector<CObjPtCloud*> copies;
    jawCount = 0;
    for (const auto* selection : {&jawScans, &stumpScans})
        for (CQNLObject* object : *selection)
            if (object->GetType() == CQNLObject::kPtCloud) {
                auto* copy = new CObjPtCloud;
                *copy = *static_cast<CObjPtCloud*>(object);
                copy->CalcBoundingBox();
                copies.push_back(copy);
                // The address tells which of the two lists is being walked.
                if (selection == &jawScans)
                    ++jawCount;
            }
    return copies;
}

void CPlenk_JawAlign::ApplyTransforms(const std::vector<CObjPtCloud*>& clouds, const float* transforms)
{
    CPlenk_Main::ApplyTransforms(clouds, transforms);
}

int CPlenk_JawAlign::MatchInPlace(const std::vector<CObjPtCloud*>& clouds)
{
    // Twelve numbers per cloud, in the order of the clouds.
    std::vector<float> transforms(12 * clouds.size());
    int quality = 0;
    const std::vector<CQNLObject*> objects(clouds.begin(), clouds.end());
    if (CPlenk_Matching().Match(objects, 10.0f, 200, 4, 5, true, transforms.data(), quality) < 0)
        return -1;
    ApplyTransforms(clouds, transforms.data());
    // The points have moved, so grids and boxes from before the matching no longer fit.
    for (CObjPtCloud* cloud : clouds) {
        cloud->DeleteGrid();
        cloud->CalcBoundingBox();
    }
    return 0;
}

// On success the stump scans in clouds are deleted and replaced by one registered part per four
// entries. On failure the list keeps all its clouds and the caller still owns them, though the
// matching may already have moved them.
int CPlenk_JawAlign::AlignStumps(std::vector<CObjPtCloud*>& clouds, const std::vector<float>& entries, int jawCount,
                                 float radius)
{
    const int timer = m_pMonitor->StartTimer();
    // Checked before the list is split, since a jawCount out of range would put the iterators
    // below outside it.
    if (jawCount < 0 || jawCount > static_cast<int>(clouds.size()) || entries.size() % 4 != 0)
        return -1;
    for (size_t i = 0; i < clouds.size(); ++i)
        clouds[i]->m_nScanId = static_cast<int>(i);
    const std::vector<CObjPtCloud*> jaws(clouds.begin(), clouds.begin() + jawCount);
    const std::vector<CObjPtCloud*> stumps(clouds.begin() + jawCount, clouds.end());
    // Jaws and stumps are matched separately, each group among its own scans; the link between the
    // groups comes from the entries.
    if (MatchInPlace(jaws) != 0 || MatchInPlace(stumps) != 0)
        return -1;

    CObjPtCloud jaw;
    // Merged after the matching, so the jaw holds the aligned positions.
    CQNLEditFunc().MergePtClouds(jaws, &jaw);
    std::vector<CObjPtCloud*> parts;
    // Captures the list by reference and so frees the parts present at the time of the failure.
    auto fail = [&parts]() {
        for (CObjPtCloud* part : parts)
            delete part;
        return -1;
    };
    // Eight entries give two rounds, k = 0 and 4. Without entries no part is made and only the
    // jaws remain in the list.
    for (size_t k = 0; k + 3 < entries.size(); k += 4) {
        const float* e = &entries[k];
        auto* part = new CObjPtCloud;
        // Stored before the first step that can fail, so that fail() also deletes the current
        // part.
        parts.push_back(part);
        float jawPoint[3], stumpPoint[3], jawAxis[3], stumpAxis[3];
        if (SplitStumpScan(stumps, part, e[2], e[3], radius) != 0)
            return fail();
        // The jaw point is sought in the merged jaw, the stump point only in the cut-out, so a
        // higher neighbour outside it cannot be picked.
        if (FindTopPoint(&jaw, e[0], e[1], jawPoint, jawAxis) != 0 ||
            FindTopPoint(part, e[2], e[3], stumpPoint, stumpAxis) != 0) {
            m_pMonitor->Log("Jaw alignment: no top point at the stump position\n");
            return fail();
        }
        if (RegisterStump(&jaw, part, jawPoint, stumpPoint, jawAxis, stumpAxis) != 0) {
            m_pMonitor->Log("Jaw alignment: the stump could not be registered\n");
            return fail();
        }
        part->m_nScanId = -1;
    }
    // Drops the stump pointers without freeing them; the separate stumps list still holds them for
    // the deletion below.
    clouds.resize(static_cast<size_t>(jawCount));
    clouds.insert(clouds.end(), parts.begin(), parts.end());
    for (CObjPtCloud* stump : stumps)
        delete stump;
    m_pMonitor->LogElapsed(timer, "Jaw Alignment");
    return 0;
}
