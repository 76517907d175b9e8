/*
 * Turns a slice index into a grey image on demand, so the volume itself is never held in memory. A
 * source is opened first by OpenVoxelFile or SetPictureFiles; SetResampling or SetSubsampling may
 * then choose another geometry, whose mode decides how GetSliceImage computes a slice from one or
 * two source slices. Unrefined slices pass through GetOrgImage and its small cache, and SliceFor
 * picks between them and the refined ones. Cache entries are keyed by slice index alone, so code
 * that changes geometry, level or subvoxeling must call ClearCaches, or slices of the old settings
 * would be handed out.
 */
#include "ct/CQNLCTImageStack.h"

#include <algorithm>
#include <cmath>

#include "core/math/CFloatHistogram.h"
#include "core/services/CQNLMonitor.h"
#include "ct/CQNLCTVoxelFile.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {

// Smallest magnitude of a corner value. It keeps every corner off zero, so each one has a definite
// side of the level.
constexpr float kCornerEpsilon = 0.003f;

// Rounds up for a >= 0 and b >= 1: 10 pixels at step 3 give (10 + 2) / 3 = 4, namely pixels 0, 3,
// 6 and 9.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// A path from a record that names a pipe or a device is not read: it would block or never end
// (a missing file goes on to the reader, which reports it).
bool IsSpecialFile(const std::filesystem::path& path)
{
    // The overload with an error code does not throw; a failed query ends as false, which leaves
    // the path to the reader.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // A folder counts as special too, since it exists and is no regular file.
    return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

} // namespace

CQNLCTImageStack::CQNLCTImageStack()
{
    m_nType = kCTImageStack;
    m_Name = "CT-Imagestack";
}

CQNLCTImageStack::~CQNLCTImageStack() = default;

// Both loaders call this first, so a load that fails afterwards leaves a stack with zero slices.
// The source kind, data folder, pixel sizes and volume box keep their old values until a loader
// sets them.
void CQNLCTImageStack::ResetSource()
{
    ClearCaches();
    m_RawFile.Close();
    m_UnopenedRecord.clear();
    m_ImageNames.clear();
    m_VolumePath.clear();
    m_nSourceRows = m_nSourceColumns = m_nSourceSlices = 0;
    m_nColumns = m_nRows = m_nSlices = 0;
    m_nCurrent = 0;
    m_nGeometryMode = 0;
    m_nXYStep = m_nZStep = 1;
    m_nSubvoxel = 0;
    m_nCacheCapacity = 1;
    m_fIsoLevel = -1;
    m_nLastReported = -1;
}

int CQNLCTImageStack::OpenVoxelFile(const std::filesystem::path& path, int kind)
{
    ResetSource();
    CQNLCTVoxelFile reader;
    if (IsSpecialFile(path) || reader.ReadHeader(path) != 0)
        return -1;
    // The header is checked before any member is set. With at least one column, row and slice, the
    // later count - 1 terms cannot become negative.
    const CQNLCTVoxelHeader& h = reader.m_Header;
    if ((h.bytesPerVoxel != 1 && h.bytesPerVoxel != 2) || h.width < 1 || h.height < 1 || h.slices < 1) {
        m_pMonitor->LogText("Unsupported voxel model\n");
        return -1;
    }
    // This handle stays open for the life of the source, because LoadSourceSlice reads from it
    // each time a slice is produced.
    if (!m_RawFile.Open(path, CFile::modeRead | CFile::typeBinary))
        return -1;
    m_nSourceKind = kind;
    m_VolumePath = path;
    m_nBitsPerVoxel = 8 * h.bytesPerVoxel;
    m_nSourceColumns = m_nColumns = h.width;
    m_nSourceRows = m_nRows = h.height;
    m_nSourceSlices = m_nSlices = h.slices;
    m_fSourcePixelSize = m_fSpacingX = m_fSpacingY = h.pixelSize;
    m_fSourceSliceDistance = m_fSliceSpacing = h.sliceDistance;
    std::copy(h.box, h.box + 6, m_VolumeBox);
    CalcBoundingBox();
    return 0;
}

int CQNLCTImageStack::SetPictureFiles(const std::filesystem::path& dataFolder, const std::vector<std::string>& names,
                                      int kind, float pixelSize, float sliceDistance)
{
    ResetSource();
    if (names.empty() || (kind != kBitmaps && kind != kTiffs))
        return -1;
    // Folder, names and kind must be set before the loop below, since LoadSourceSlice takes the
    // file to read from them.
    m_DataFolder = dataFolder;
    m_ImageNames = names;
    m_nSourceKind = kind;
    // Every picture is read once here: one that is missing, cut short or of another size than
    // the first is reported by name and reason, instead of becoming a black slice later.
    CQNLCTImage first;
    // Only picture 0 is decoded into 'first', which stays alive to compare sizes; the others use a
    // temporary that is freed each round. Picture 0 is compared with itself and so passes once it
    // is readable.
    for (size_t k = 0; k < names.size(); ++k) {
        CQNLCTImage picture;
        CQNLCTImage& image = k == 0 ? first : picture;
        std::string why;
        const int k32 = static_cast<int>(k);
        int rows = 0, columns = 0, firstRows = 0, firstColumns = 0;
        // Passing 'why' keeps the reader from showing its own message, so the user sees one
        // message that also names the picture's place in the series.
        if (LoadSourceSlice(image, k32, &why) != 0) {
            if (why.empty())
                why = "it cannot be read";
        } else {
            image.GetSize(rows, columns);
            first.GetSize(firstRows, firstColumns);
            if (rows == firstRows && columns == firstColumns)
                continue;
            why = StrFormat("it has %d x %d pixels, the first picture %d x %d", columns, rows, firstColumns, firstRows);
        }
        const std::string message = StrFormat("CT picture series: picture %d of %d, %s: %s", k32 + 1,
                                              static_cast<int>(names.size()), names[k].c_str(), why.c_str());
        m_pMonitor->LogFormat("%s\n", message.c_str());
        AfxMessageBox(message);
        // The slice counts are still 0 from ResetSource, so dropping the names is enough to leave
        // the stack empty.
        m_ImageNames.clear();
        return -1;
    }
    m_nBitsPerVoxel = 8;
    first.GetSize(m_nSourceRows, m_nSourceColumns);
    m_nRows = m_nSourceRows;
    m_nColumns = m_nSourceColumns;
    m_nSourceSlices = m_nSlices = int(names.size());
    m_fSourcePixelSize = m_fSpacingX = m_fSpacingY = pixelSize;
    m_fSourceSliceDistance = m_fSliceSpacing = sliceDistance;
    // The box spans from the first to the last pixel position, hence count - 1: 512 columns of 0.1
    // mm reach to 51.1 mm. A single slice gives a box of no height.
    const float box[6] = {0, (m_nColumns - 1) * pixelSize, 0, (m_nRows - 1) * pixelSize, 0,
                          (m_nSlices - 1) * sliceDistance};
    std::copy(box, box + 6, m_VolumeBox);
    CalcBoundingBox();
    return 0;
}

int CQNLCTImageStack::NextImage()
{
    if (m_nCurrent + 1 >= m_nSlices) {
        // The max keeps the index at 0 for a stack without slices, where the count - 1 would be
        // -1.
        m_nCurrent = std::max(m_nSlices - 1, 0);
        return -1;
    }
    return ++m_nCurrent;
}

int CQNLCTImageStack::PreviousImage()
{
    if (m_nCurrent - 1 < 0) {
        m_nCurrent = 0;
        return -1;
    }
    return --m_nCurrent;
}

int CQNLCTImageStack::GotoSlice(int n)
{
    if (n < 1 || n > m_nSlices)
        return -1;
    m_nCurrent = n - 1;
    return 0;
}

void CQNLCTImageStack::GetSize(int& columns, int& rows, int& slices) const
{
    columns = m_nColumns;
    rows = m_nRows;
    slices = m_nSlices;
}

void CQNLCTImageStack::SetResampling(int columns, int rows, int slices)
{
    m_nColumns = columns;
    m_nRows = rows;
    m_nSlices = slices;
    // First and last pixels stay in place, so the intervals are scaled, not the counts: 101
    // columns of 0.1 mm resampled to 51 give 100 / 50 x 0.1 = 0.2 mm. A single column would divide
    // by zero and keeps the source size.
    m_fSpacingX = columns > 1 ? float(m_nSourceColumns - 1) / float(columns - 1) * m_fSourcePixelSize : m_fSourcePixelSize;
    m_fSpacingY = rows > 1 ? float(m_nSourceRows - 1) / float(rows - 1) * m_fSourcePixelSize : m_fSourcePixelSize;
    m_fSliceSpacing =
        slices >= 2 ? float(m_nSourceSlices - 1) / float(slices - 1) * m_fSourceSliceDistance : m_fSourceSliceDistance;
    // Mode 0 is the source itself, 1 a change within the slice, 2 a change in the slice count, 3
    // both. GetSliceImage treats 2 and 3 alike.
    m_nGeometryMode = ((columns != m_nSourceColumns || rows != m_nSourceRows) ? 1 : 0) + (slices != m_nSourceSlices ? 2 : 0);
    m_nCurrent = 0;
    ClearCaches();
}

void CQNLCTImageStack::SetSubsampling(int a, int b)
{
    // A zero in either argument makes both steps automatic, even when the other one is given.
    if (a != 0 && b != 0) {
        m_nXYStep = a;
        m_nZStep = b;
    } else {
        // Computed in double, because the byte count of a large volume exceeds an int. 2000 x 2000
        // x 2000 voxels of 16 bits are 16e9 bytes, and (16e9 - 1) / 3e9 + 1 = 6.33 gives step 6 in
        // all three directions.
        const double bytes = double(m_nRows) * double(m_nColumns) * double(m_nSlices) * double(m_nBitsPerVoxel) * 0.125;
        m_nXYStep = m_nZStep = int((bytes - 1) / kMemoryBudget + 1);
    }
    // An empty stack has 0 bytes, for which the formula truncates to 0; the steps are divisors
    // below and must be at least 1.
    m_nXYStep = std::max(m_nXYStep, 1);
    m_nZStep = std::max(m_nZStep, 1);
    // A step of 1 takes the source's own count, so that a stack resampled before comes back
    // to a consistent geometry.
    m_nColumns = CeilDiv(m_nSourceColumns, m_nXYStep);
    m_nRows = CeilDiv(m_nSourceRows, m_nXYStep);
    // Rounding up keeps k x step inside the source: 10 slices at step 3 give 4, and the last one
    // is source slice 9.
    m_nSlices = CeilDiv(m_nSourceSlices, m_nZStep);
    m_fSpacingX = m_fSpacingY = float(m_nXYStep) * m_fSourcePixelSize;
    m_fSliceSpacing = m_nSlices > 1 ? float(m_nZStep) * m_fSourceSliceDistance : m_fSourceSliceDistance;
    m_nGeometryMode = (m_nXYStep == 1 && m_nZStep == 1) ? 0 : -1;
    m_nCurrent = 0;
    ClearCaches();
}

void CQNLCTImageStack::GetMeshGeometry(int xyStep, int zStep, float& x0, float& y0, float& z0, float& dx, float& dy,
                                       float& dz)
{
    // The steps apply only to the source geometry or an earlier subsampling; a resampled stack
    // (modes 1 to 3) keeps its geometry and ignores them. When they apply, the index returns to 0
    // and the caches are emptied, so slice pointers fetched earlier are no longer valid.
    if (m_nGeometryMode == -1 || m_nGeometryMode == 0)
        SetSubsampling(xyStep, zStep);
    x0 = m_VolumeBox[0] + m_fSourcePixelSize / 2;
    y0 = m_VolumeBox[2] + m_fSourcePixelSize / 2;
    z0 = m_VolumeBox[4];
    dx = m_fSpacingX;
    dy = m_fSpacingY;
    dz = m_fSliceSpacing;
}

void CQNLCTImageStack::GetPlaneParams(float& level, float& x0, float& y0, float& dx, float& dy, float& z)
{
    // With an automatic level this reads slices through the cache, which can drop the slice a
    // caller still points to.
    level = GetIsoLevel();
    x0 = m_VolumeBox[0] + m_fSpacingX / 2;
    y0 = m_VolumeBox[2] + m_fSpacingY / 2;
    dx = m_fSpacingX;
    dy = m_fSpacingY;
    z = float(m_nCurrent) * m_fSliceSpacing + m_VolumeBox[4];
}

void CQNLCTImageStack::SetIsoLevel(float level)
{
    m_fIsoLevel = level;
    // Refined slices have their border moved onto the level, so those built for the old one must
    // go.
    ClearCaches();
}

// The automatic level is not stored: each call without a set level builds the histogram again.
// SaveGeometry with RestoreGeometry, or SetIsoLevel, fixes it.
float CQNLCTImageStack::GetIsoLevel() { return m_fIsoLevel >= 0 ? m_fIsoLevel : CalcAutoIsoLevel(); }

void CQNLCTImageStack::SetSubvoxeling(int neighbourhood, float calibration)
{
    m_nSubvoxel = std::max(neighbourhood, 0);
    m_fCalibration = calibration;
    // R = 2 gives room for 7 unrefined slices; R = 0 would give -1 and is raised to the single
    // slice that plain access needs.
    m_nCacheCapacity = std::max(4 * m_nSubvoxel - 1, 1);
    ClearCaches();
}

void CQNLCTImageStack::GetSubvoxeling(int& neighbourhood, float& calibration) const
{
    neighbourhood = m_nSubvoxel;
    calibration = m_fCalibration;
}

float CQNLCTImageStack::SaveGeometry()
{
    // The level is saved resolved, so after RestoreGeometry an automatic level has become a fixed
    // one. There is one saved set, and a second call overwrites it.
    m_Saved = {m_nColumns, m_nRows, m_nSlices, m_fSpacingX, m_fSpacingY, m_fSliceSpacing, m_nGeometryMode,
               m_fIsoLevel >= 0 ? m_fIsoLevel : CalcAutoIsoLevel()};
    return m_Saved.level;
}

// Needs a SaveGeometry before it, since the initial saved set describes a stack with no slices.
void CQNLCTImageStack::RestoreGeometry()
{
    m_nColumns = m_Saved.columns;
    m_nRows = m_Saved.rows;
    m_nSlices = m_Saved.slices;
    m_fSpacingX = m_Saved.spacingX;
    m_fSpacingY = m_Saved.spacingY;
    m_fSliceSpacing = m_Saved.sliceSpacing;
    m_nGeometryMode = m_Saved.mode;
    m_fIsoLevel = m_Saved.level;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    m_nCurrent = std::clamp(m_nCurrent, 0, std::max(m_nSlices - 1, 0));
    ClearCaches();
}

int CQNLCTImageStack::LoadSourceSlice(CQNLCTImage& image, int k, std::string* why)
{
    if (m_nSourceKind == kBitmaps || m_nSourceKind == kTiffs) {
        if (k < 0 || k >= int(m_ImageNames.size()))
            return -1;
        if (IsSpecialFile(m_DataFolder / m_ImageNames[k])) {
            if (why)
                *why = "it is no file";
            return -1;
        }
        // The source kind is passed on directly because kBitmaps and kTiffs have the same numbers,
        // 0 and 1, as the image loader's kinds.
        return image.LoadImageFile((m_DataFolder / m_ImageNames[k]).string(), m_nSourceKind, why);
    }
    if (!m_RawFile.IsOpen() || k < 0 || k >= m_nSourceSlices)
        return -1;
    return image.ReadRawSlice(m_RawFile, m_nSourceRows, m_nSourceColumns, m_nBitsPerVoxel / 8, k);
}

int CQNLCTImageStack::CheckImageSize(const CQNLCTImage& image) const
{
    int rows, columns;
    image.GetSize(rows, columns);
    return rows == m_nRows && columns == m_nColumns ? 0 : -1;
}

// The modes differ in which source slices they load and how these are brought to the stack's size.
// A negative k is a valid request and succeeds with an all-zero slice, which stands for the empty
// space before the first one.
int CQNLCTImageStack::GetSliceImage(CQNLCTImage& image, int k)
{
    // At the source's geometry the source slice fills the whole image itself.
    if (k < 0 || k >= m_nSlices || m_nGeometryMode != 0)
        image.Create(m_nRows, m_nColumns, 0.0f);
    if (k < 0)
        return 0;
    if (k >= m_nSlices)
        return -1;
    CQNLCTImage source, second;
    int result = 0;
    switch (m_nGeometryMode) {
    case -1:
        result = LoadSourceSlice(source, k * m_nZStep) == 0 ? image.Subsample(source, m_nXYStep) : -1;
        break;
    case 0:
        // Pictures are read from disk again at every access, so the size is checked here too; the
        // other modes compute into an image already created at the stack's size.
        if (LoadSourceSlice(image, k) != 0) {
            result = -1;
        } else if (CheckImageSize(image) != 0) {
            AfxMessageBox("Inconsistent imagesize!");
            result = -1;
        }
        break;
    case 1:
        result = LoadSourceSlice(source, k) == 0 ? image.ResampleFrom(source) : -1;
        break;
    default: {
        // The end slices are taken from the source's end slices without blending. This also
        // handles a stack of one slice, for which the division below would be by zero.
        if (k == 0 || k == m_nSlices - 1) {
            const int s = k == 0 ? 0 : m_nSourceSlices - 1;
            result = LoadSourceSlice(source, s) == 0 ? image.ResampleFrom(source) : -1;
            break;
        }
        // Position of slice k among the source slices. With 11 source slices and 21 wanted, k = 3
        // gives 10 x 3 / 20 = 1.5, so source slices 1 and 2 are blended half and half.
        const float t = float(m_nSourceSlices - 1) * float(k) / float(m_nSlices - 1);
        const int s = int(t);
        result = LoadSourceSlice(source, s) == 0 && LoadSourceSlice(second, std::min(s + 1, m_nSourceSlices - 1)) == 0
                     ? image.ResampleBlend(source, second, t - float(s))
                     : -1;
        break;
    }
    }
    if (result != 0)
        image.Create(m_nRows, m_nColumns, 0.0f);
    return result;
}

// A hit does not move its entry, so the oldest slice is dropped first, however often it was used.
// The pointer refers to the cache's own entry; with a capacity of 1, the next different slice
// already displaces it.
const CQNLCTImage* CQNLCTImageStack::GetOrgImage(int k)
{
    for (const auto& entry : m_OrgCache)
        if (entry->slice == k)
            return &entry->image;
    // The new slice is produced in the storage of the last dropped entry (slices of one size
    // follow each other when a stack is meshed).
    std::unique_ptr<OrgEntry> entry = m_pSpareOrg ? std::move(m_pSpareOrg) : std::make_unique<OrgEntry>();
    entry->slice = k;
    // A slice that cannot be produced is not cached: the next access tries again, and the
    // caller learns of the failure instead of meshing a black slice.
    if (GetSliceImage(entry->image, k) != 0) {
        // The storage goes back to the spare slot, and the cached slices are untouched because
        // nothing is dropped before the new slice exists.
        m_pSpareOrg = std::move(entry);
        return nullptr;
    }
    while (!m_OrgCache.empty() && int(m_OrgCache.size()) >= m_nCacheCapacity) {
        m_pSpareOrg = std::move(m_OrgCache.front());
        m_OrgCache.pop_front();
    }
    m_OrgCache.push_back(std::move(entry));
    return &m_OrgCache.back()->image;
}

void CQNLCTImageStack::ClearCaches()
{
    m_OrgCache.clear();
    m_pSpareOrg.reset();
    m_WorkCache.clear();
    // Marks the texture as showing no slice, since its content belongs to the old settings as
    // well.
    m_nTextureSlice = -1;
}

// Oldest first, so the first index listed is the next to be dropped.
std::vector<int> CQNLCTImageStack::CachedSlices() const
{
    std::vector<int> slices;
    for (const auto& entry : m_OrgCache)
        slices.push_back(entry->slice);
    return slices;
}

std::vector<int> CQNLCTImageStack::CachedWorkSlices() const
{
    std::vector<int> slices;
    for (const auto& entry : m_WorkCache)
        slices.push_back(entry->slice);
    return slices;
}

void CQNLCTImageStack::LogCaches()
{
    m_pMonitor->LogText("Org images:\n");
    for (int i = int(m_OrgCache.size()) - 1; i >= 0; --i)
        m_pMonitor->LogFormat("%d: %d\n", i, m_OrgCache[i]->slice);
    m_pMonitor->LogText("Work images:\n");
    for (int i = int(m_WorkCache.size()) - 1; i >= 0; --i)
        m_pMonitor->LogFormat("%d: %d, size: %d\n", i, m_WorkCache[i]->slice, int(m_WorkCache[i]->pending.size()));
}

const CQNLCTImage* CQNLCTImageStack::SliceFor(int k, int unrefinedOnly)
{
    // The empty slice before the first one is never refined.
    if (m_nSubvoxel != 0 && unrefinedOnly != 1 && k >= 0)
        return GetRefinedImage(k);
    return GetOrgImage(k);
}

const CQNLCTImage* CQNLCTImageStack::GetCurrentImage(int unrefinedOnly)
{
    const int timer = m_pMonitor->StartTimer();
    const CQNLCTImage* image = SliceFor(m_nCurrent, unrefinedOnly);
    // Reports once per change of slice, so that repeated requests for the same one do not fill the
    // log.
    if (m_nCurrent != m_nLastReported) {
        LogCaches();
        m_pMonitor->LogElapsed(timer, "Get image");
        m_nLastReported = m_nCurrent;
    }
    return image;
}

int CQNLCTImageStack::CopySliceImage(CQNLCTImage& image, int index, int unrefinedOnly)
{
    // The returned pointer belongs to the stack, so the pixels are copied before any other call
    // can displace them.
    const CQNLCTImage* slice = SliceFor(index, unrefinedOnly);
    if (!slice) {
        image.Create(m_nRows, m_nColumns, 0.0f);
        return -1;
    }
    int rows, columns, sliceRows, sliceColumns;
    image.GetSize(rows, columns);
    slice->GetSize(sliceRows, sliceColumns);
    if (rows != sliceRows || columns != sliceColumns)
        image.SetSizeLike(*slice);
    return image.CopyFrom(*slice);
}

int CQNLCTImageStack::ReadSliceImage(CQNLCTImage& image, int index, int unrefinedOnly)
{
    // The same condition as in SliceFor; the two must stay in step, or this method and
    // CopySliceImage would deliver different images for one index.
    const bool refined = m_nSubvoxel != 0 && unrefinedOnly != 1 && index >= 0;
    const bool cached = std::any_of(m_OrgCache.begin(), m_OrgCache.end(),
                                    [index](const std::unique_ptr<OrgEntry>& entry) { return entry->slice == index; });
    if (refined || cached)
        return CopySliceImage(image, index, unrefinedOnly);
    return GetSliceImage(image, index);
}

// Corners 0 to 3 go round the cell in image0, corners 4 to 7 in the same order in image1. Both
// images must have the stack's current size, as Value does no range check. The stored level is
// subtracted as it is, so a level of 0 or more has to be set beforehand.
void CQNLCTImageStack::GetCellCorners(const CQNLCTImage& image0, const CQNLCTImage& image1, int c, int r,
                                      float* v) const
{
    // At level 0.5, grey 0.501 gives 0.001 and becomes 0.003, while grey 0.5 gives exactly 0 and
    // becomes -0.003, on the background side.
    auto toCorner = [this](float grey) {
        const float value = grey - m_fIsoLevel;
        return std::fabs(value) <= kCornerEpsilon ? (value > 0 ? kCornerEpsilon : -kCornerEpsilon) : value;
    };
    if (c >= 0 && r >= 0 && c + 1 < m_nColumns && r + 1 < m_nRows) {
        // Inside the slice: the eight pixels read straight, in corner order.
        const float grey[8] = {image0.Value(c, r),     image0.Value(c + 1, r), image0.Value(c + 1, r + 1),
                               image0.Value(c, r + 1), image1.Value(c, r),     image1.Value(c + 1, r),
                               image1.Value(c + 1, r + 1), image1.Value(c, r + 1)};
        for (int i = 0; i < 8; ++i)
            v[i] = toCorner(grey[i]);
        return;
    }
    // Border cells, such as column -1, come here and are tested corner by corner. A corner outside
    // counts as grey 0, so at level 0.4 it gets -0.4, and material touching the slice's edge still
    // meets background there.
    static const int kDx[4] = {0, 1, 1, 0};
    static const int kDy[4] = {0, 0, 1, 1};
    for (int i = 0; i < 8; ++i) {
        const CQNLCTImage& image = i < 4 ? image0 : image1;
        const int x = c + kDx[i % 4], y = r + kDy[i % 4];
        const bool inside = x >= 0 && x < m_nColumns && y >= 0 && y < m_nRows;
        v[i] = toCorner(inside ? image.Value(x, y) : 0.0f);
    }
}

float CQNLCTImageStack::GetGreyValue(int x, int y)
{
    const CQNLCTImage* image = GetCurrentImage(0);
    if (!image || x < 0 || y < 0 || x >= m_nColumns || y >= m_nRows)
        return -1;
    return image->Value(x, y);
}

int CQNLCTImageStack::GetGreyValueInt(int x, int y)
{
    // An 8-bit value of 0.5 gives 127.5 and is rounded to 128. The product is formed in double
    // before rounding.
    const float value = GetGreyValue(x, y);
    // Full scale maps to 255 or 65535, the largest value the source can hold.
    return value < 0 ? -1 : int(std::lround(double(value) * FullScale()));
}

// Works on unrefined slices at the current geometry: a stack of 100 uses slices 0, 40 and 80. A
// slice that cannot be produced is left out of the histogram. The slices pass through the cache
// and may displace what it held.
float CQNLCTImageStack::CalcAutoIsoLevel()
{
    CFloatHistogram histogram;
    histogram.Init(0.0f, 1.0f, 256);
    auto addSlice = [&](int k) {
        if (const CQNLCTImage* image = GetOrgImage(k))
            for (float v : image->m_Values)
                histogram.Add(v);
    };
    for (int k = 0; k < m_nSlices; k += kHistogramSliceStep)
        addSlice(k);
    return histogram.CalcOtsuThreshold(true);
}
