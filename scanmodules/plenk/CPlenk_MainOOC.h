#pragma once
// The Plenk matching pipeline for scan sets whose full points do not fit into memory together.
// The document holds one small cloud per scan, enough for the matching; the full points of scan
// i lie in the point file "scan_i.psc" of the scan folder. After the matching the full scans
// are moved by their transforms and streamed into one merge file, which is split by x into five
// part files of about equal point count; each part is merged alone, and only the merged parts
// are loaded together for filtering, sampling and smoothing. The result is the point file
// "fincloud.psc" in the scan folder. Command 33351 lives in commands/scanmodules.
//
// The merge and part files of a run live in a folder of their own, made for the run inside the
// user's data folder; a run deletes only files it wrote there, never the scan files nor another
// run's files. The shared weighted mean of points (the Velt merge uses it too) is here as well.
//
// Point file ".psc" (little-endian): int32 N, then N records of 28 bytes: position and normal as
// float32, the point's int value; the colour is not stored (read points get 0xC0C0C0).

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CObjPtCloud;
class CQNLObject;

class CPlenk_MainOOC : public CQNLBase {
public:
    // A point's sort key in the split: the coordinate and the point's index in the merge file.
    struct CoordIdx {
        float coordinate = 0.0f;
        int index = -1;
    };
    static constexpr int kPartCount = 5;

    CPlenk_MainOOC() = default;
    ~CPlenk_MainOOC() override = default;

    // With w = each point's state as weight: position sum(w p) / sum(w), normal sum(w n)
    // normalised (zero stays zero), state = sum of the states / count (integer division); the
    // colour stays as the caller set it. 0, or -1 (out untouched) for an empty list or a weight
    // sum of 0 or less.
    static int WeightedMeanPoint(const std::vector<CQNLPt*>& points, CQNLPt& out);

    // Writes the cloud as a point file (created or truncated). 0, or -1 when it cannot be
    // written whole.
    static int WritePsc(const std::filesystem::path& path, const CObjPtCloud* cloud);
    // Appends the file's points to the cloud (room reserved first) and recomputes its box.
    // 0, or -1 when the file cannot be opened or is shorter than its header says (nothing is
    // appended then).
    static int ReadPsc(const std::filesystem::path& path, CObjPtCloud* cloud);
    // As ReadPsc without reserving room and without recomputing the box.
    static int AppendPsc(const std::filesystem::path& path, CObjPtCloud* cloud);

    // The folder of the scan files and of the final cloud; the data folder ("DataPath") unless
    // set.
    void SetScanFolder(const std::filesystem::path& folder) { m_ScanFolder = folder; }
    const std::filesystem::path& GetScanFolder() const { return m_ScanFolder; }
    // Makes the run's own folder of merge and part files, a new one inside the user's data
    // folder; false when it cannot be made. ExecuteMatching makes it itself.
    bool MakeWorkFolder();
    // That folder (empty before it was made).
    const std::filesystem::path& GetWorkFolder() const { return m_WorkFolder; }

    // Deletes the files matching the pattern ('*' any text) among those this run wrote; logs
    // "Deleted %d files with parameter %s\n" and returns the count.
    int DeleteFiles(const std::string& pattern);
    // merge.psc := every scan file moved by its transform (12 floats per scan: rotation column
    // by column, then translation). Every scan's id must be its file's point count. 0 or -1.
    int WriteMergeFile(const std::vector<CObjPtCloud*>& scans, const float* transforms);
    // merge_0.psc .. merge_4.psc := the points of merge.psc by x range, about one fifth each
    // (a point on a boundary goes to the upper part; with fewer than 5 points all go to the
    // last file). records: one per point, reused as work space. 5, or -1.
    int SplitMergeFile(std::vector<CoordIdx>& records);
    // Appends to the destination one weighted mean per cluster of source points in the
    // cylinder (radius r, half length h) along a not yet visited seed's normal. 0.
    static int MergeNearPoints(CObjPtCloud* source, CObjPtCloud* destination, float r, float h);
    // part_k.psc := merge_k.psc merged with radius r and half length 3 r. 0 or -1.
    int MergePart(int part, float r);
    // fincloud.psc := the five merged parts filtered, sampled and smoothed (level S). 0 or -1.
    int ProcessParts(int smoothing);
    // The whole run on the scans of the list: matching, merge file, split, part merges and
    // processing. The number of part files, or -1. The work folder is removed after success.
    int ExecuteMatching(const std::vector<CObjPtCloud*>& scans, float mergeRadius, int smoothing, int& quality);

    // Command 33351 "Matching" (the selected scan clouds).
    void Matching(const std::vector<CQNLObject*>& selection);

    // A file of the scan folder or of the work folder: "<stem>_<k>.psc", or "<stem>.psc" for k < 0.
    static std::filesystem::path PscPath(const std::filesystem::path& folder, const std::string& stem, int k = -1);

private:
    // A file of the work folder that this run is about to write.
    std::filesystem::path Written(const std::string& stem, int k = -1);
    std::filesystem::path ScanFolder() const;

    std::filesystem::path m_ScanFolder;
    std::filesystem::path m_WorkFolder;
    std::set<std::filesystem::path> m_Written;
};
