#pragma once
// A stack of CT slices as a workspace object (type 14, "CT-Imagestack"): a series of equally
// sized grey slices from picture files (one a slice) or from a raw voxel file (".rek"). The
// stack never holds the volume: it produces the slice of an index on demand through a small
// first-in-first-out cache, at a geometry that may differ from the source (subsampled by whole
// steps, or resampled bilinearly in a slice and linearly between slices). It keeps the iso
// level that separates material from background (negative: automatic, by Otsu's method over
// every 40th slice) and, with subvoxeling on (neighbourhood R > 0), hands out refined slices
// whose material border is moved onto the global level by local rescaling.
//
// Grey values are 0..1 of the source's full scale. Pixel (column i, row j) of slice k lies at
// (x low + i dx, y low + j dy, z low + k dz) plus the half-pixel offsets of the getters below.
// Image pointers handed out stay valid only until the next call into the stack.

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/model/CQNLObject.h"
#include "ct/CQNLCTImage.h"
#include "platform/CFile.h"

class CQNLCTImageStack : public CQNLObject {
public:
    enum SourceKind { kBitmaps = 0, kTiffs = 1, kVoxelModel = 2, kRawSlices = 3 };
    // Memory the automatic subsampling keeps a volume below, in bytes.
    static constexpr double kMemoryBudget = 3000000000.0;
    static constexpr int kHistogramSliceStep = 40;

    CQNLCTImageStack();
    ~CQNLCTImageStack() override;

    // Loaders: the source described, the geometry equal to the source (mode 0), index 0, steps
    // 1, subvoxeling off, level automatic. 0, or -1 with a log line when the source cannot be
    // opened or read (the stack is then left empty).
    // A ".rek" voxel model (kind 2) or another raw slice file with its header (kind 3).
    int OpenVoxelFile(const std::filesystem::path& path, int kind = kVoxelModel);
    // Picture files named relative to the data folder (kind 0 bitmaps, 1 grey TIFFs); the
    // first one gives the slice size. Pixel size and slice distance in mm; the volume starts at
    // the origin. Every picture is read once: -1, shown and logged as "CT picture series:
    // picture <k> of <n>, <name>: <why>", when one cannot be read (missing, cut short, not of
    // its format) or has another size than the first.
    int SetPictureFiles(const std::filesystem::path& dataFolder, const std::vector<std::string>& names, int kind,
                        float pixelSize, float sliceDistance);

    // Navigation: the new index, or -1 with the index kept at the end it ran into.
    int NextImage();
    int PreviousImage();
    // Slice n (1 .. count): 0 and index n - 1, else -1 with nothing changed.
    int GotoSlice(int n);
    // Asks the slice number: the prompt gets the current slice counted from 1 and the text
    // "out of <count>" and answers true with the typed number on OK. 0 with the index at the
    // number's slice; -1 with nothing changed on Cancel or a number outside 1 .. count.
    using SliceNumberPrompt = std::function<bool(int& number, const std::string& outOf)>;
    int GotoImage(const SliceNumberPrompt& ask);
    int GetCurrentIndex() const { return m_nCurrent; }

    // Geometry and settings.
    void GetSize(int& columns, int& rows, int& slices) const;
    void SetResampling(int columns, int rows, int slices);
    void SetSubsampling(int xyStep, int zStep);
    void GetMeshGeometry(int xyStep, int zStep, float& x0, float& y0, float& z0, float& dx, float& dy, float& dz);
    void GetPlaneParams(float& level, float& x0, float& y0, float& dx, float& dy, float& z);
    int GetGeometryMode() const { return m_nGeometryMode; }
    void GetSteps(int& xy, int& z) const { xy = m_nXYStep; z = m_nZStep; }
    void SetIsoLevel(float level);
    float GetIsoLevel();
    float GetStoredIsoLevel() const { return m_fIsoLevel; }
    void SetSubvoxeling(int neighbourhood, float calibration);
    void GetSubvoxeling(int& neighbourhood, float& calibration) const;
    int GetCacheCapacity() const { return m_nCacheCapacity; }
    float SaveGeometry();
    void RestoreGeometry();
    int GetSourceKind() const { return m_nSourceKind; }
    int GetBitsPerVoxel() const { return m_nBitsPerVoxel; }
    const std::filesystem::path& GetVolumePath() const { return m_VolumePath; }
    const float* GetVolumeBox() const { return m_VolumeBox; }

    // Slice access.
    const CQNLCTImage* GetCurrentImage(int unrefinedOnly);
    // The slice of an index (refined unless unrefinedOnly is 1) copied into the caller's image.
    // 0; -1 when the slice cannot be produced (the image then holds an all-zero slice).
    int CopySliceImage(CQNLCTImage& image, int index, int unrefinedOnly);
    // The same image for walks that read each slice once: a slice the cache does not hold and
    // that is not refined is produced straight into the caller's image, without a copy and
    // without entering the cache.
    int ReadSliceImage(CQNLCTImage& image, int index, int unrefinedOnly);
    // Corner values of the cell (c, r) between two slices: grey - level, pixels outside the
    // slice grey 0, magnitudes up to 0.003 pushed to +0.003 (positive) or -0.003.
    void GetCellCorners(const CQNLCTImage& image0, const CQNLCTImage& image1, int c, int r, float* v) const;
    // Grey value of pixel (x, y) of the current slice, 0..1, and as an integer of the source's
    // full scale (255 or 65535). -1 when the slice cannot be produced or (x, y) is outside.
    float GetGreyValue(int x, int y);
    int GetGreyValueInt(int x, int y);
    // Grey values of the current slice's pixels that the segment p-q crosses in the x-y plane,
    // in order from p (cells of one spacing from the volume box's lower x and y). Empty for a
    // segment of no x-y length or one that misses the slice.
    void SampleProfile(const float* p, const float* q, std::vector<float>& values);
    // The profile between two picked points seen along dir: the view lines through a and b
    // cut with the current slice's plane, then SampleProfile. False (no values) when the view
    // runs parallel to the slice.
    bool ProfileBetweenRays(const float* a, const float* b, const float* dir, std::vector<float>& values);
    // The z of the current slice's plane.
    float CurrentSliceZ() const;
    // The column and row of the current slice's pixel under a model point (its x and y); false
    // outside the slice.
    bool PixelAt(const float* point, int& column, int& row) const;

    // Cache contents, for the tests and the log.
    std::vector<int> CachedSlices() const;
    std::vector<int> CachedWorkSlices() const;
    void LogCaches();

    // CQNLObject: the current slice is drawn as a grey texture on its plane.
    void Draw(int mode, int labelPass) override;
    void GetInfo(std::string& text) override;
    // The record: source, geometry, level and index (the slices are read from the source again).
    // A source missing on reading is shown to the user; the stack then has no slices and keeps
    // the record as read, so that saving it again loses nothing.
    bool Read(CFile& file) override;
    bool Write(CFile& file) override;
    void CalcBoundingBox() override;
    float PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                       float* hit) override;

    // Produces slice k at the current geometry into the image (internal steps, public for the
    // tests): 0 or -1, the image all zero at the stack's size on -1 and for k < 0.
    int GetSliceImage(CQNLCTImage& image, int k);

private:
    struct OrgEntry {
        CQNLCTImage image;
        int slice = 0;
    };
    struct WorkEntry {
        CQNLCTImage image;
        std::vector<int> counts;  // values averaged into each pixel
        int slice = 0;
        std::vector<int> pending; // cell layers still to apply
    };

    void ResetSource();
    // Source slice k into the image; 0 or -1. With why given a picture's failure is not shown
    // but described there.
    int LoadSourceSlice(CQNLCTImage& image, int k, std::string* why = nullptr);
    int CheckImageSize(const CQNLCTImage& image) const;
    // The unrefined slice k through the cache; null when it cannot be produced (not cached).
    const CQNLCTImage* GetOrgImage(int k);
    // Refinement of slice a (CQNLCTImageStack_Refine.cpp); null on a slice that cannot be read.
    WorkEntry* GetWorkImage(int k);
    const CQNLCTImage* GetRefinedImage(int a);
    void ApplyLayer(int layer, const CQNLCTImage& a, const CQNLCTImage& b);
    void TrimCaches(int low, int high);
    // The slice consumers receive: refined when R > 0 and not unrefinedOnly.
    const CQNLCTImage* SliceFor(int k, int unrefinedOnly);
    void ClearCaches();
    float CalcAutoIsoLevel();
    // Full scale of integer grey values.
    int FullScale() const { return m_nBitsPerVoxel == 16 ? 65535 : 255; }

    std::vector<std::string> m_ImageNames;
    std::filesystem::path m_DataFolder;
    int m_nCurrent = 0;
    int m_nSourceKind = kBitmaps;
    int m_nSourceRows = 0, m_nSourceColumns = 0, m_nSourceSlices = 0;
    float m_fSourcePixelSize = 1;
    float m_fSpacingX = 1, m_fSpacingY = 1;
    float m_fSourceSliceDistance = 1;
    float m_fSliceSpacing = 1;
    float m_VolumeBox[6] = {0, 0, 0, 0, 0, 0};
    int m_nColumns = 0, m_nRows = 0, m_nSlices = 0;
    int m_nGeometryMode = 0;
    std::deque<std::unique_ptr<OrgEntry>> m_OrgCache;
    // The entry dropped last, whose storage the next slice reuses.
    std::unique_ptr<OrgEntry> m_pSpareOrg;
    std::deque<std::unique_ptr<WorkEntry>> m_WorkCache;
    CFile m_RawFile;
    int m_nBitsPerVoxel = 8;
    int m_nXYStep = 1, m_nZStep = 1;
    int m_nSubvoxel = 0;
    float m_fCalibration = 1;
    int m_nCacheCapacity = 1;
    float m_fIsoLevel = -1;
    struct Saved {
        int columns = 0, rows = 0, slices = 0;
        float spacingX = 1, spacingY = 1, sliceSpacing = 1;
        int mode = 0;
        float level = -1;
    } m_Saved;
    int m_nLastReported = -1;
    std::filesystem::path m_VolumePath;
    // The record of a stack read while its source was missing, written back unchanged; empty
    // for a stack with its source.
    std::vector<unsigned char> m_UnopenedRecord;
    // The slice the texture shows, -1 none.
    int m_nTextureSlice = -1;
};
