// The stack as a workspace object: its box, its current slice drawn as a grey texture on the
// slice's plane, picking of a pixel of that slice and its record (the source and the settings;
// the slices are read from the source again when a workspace is opened).
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/services/CQNLMonitor.h"
#include "ct/CQNLCTImageStack.h"
#include "objects/CQNLObjectFactory.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kRecordVersion = 1;
constexpr uint32_t kMaxRecordString = 1 << 16;
constexpr uint32_t kMaxRecordNames = 1 << 20;

bool WriteString(CFile& file, const std::string& text)
{
    return file.WriteValue(uint32_t(text.size())) && file.Write(text.data(), text.size());
}

bool ReadString(CFile& file, std::string& text)
{
    uint32_t size = 0;
    if (!file.ReadValue(size) || size > kMaxRecordString || size > file.BytesLeft())
        return false;
    text.resize(size);
    return file.Read(text.data(), size) == size;
}

// Order archives and workspaces create stacks through the object factory by their type code.
const CQNLObjectKindRegistration kStackKind(CQNLObject::kCTImageStack, [] { return static_cast<CQNLObject*>(new CQNLCTImageStack()); });

} // namespace

void CQNLCTImageStack::CalcBoundingBox()
{
    SetBoundingBox(m_VolumeBox[0], m_VolumeBox[1], m_VolumeBox[2], m_VolumeBox[3], m_VolumeBox[4], m_VolumeBox[5]);
}

void CQNLCTImageStack::GetInfo(std::string& text)
{
    if (!m_UnopenedRecord.empty()) {
        text = "CT-Imagestack: the source is missing, no slices";
        return;
    }
    text = StrFormat("CT-Imagestack: %d x %d x %d, slice %d, source kind %d", m_nColumns, m_nRows, m_nSlices,
                     m_nCurrent + 1, m_nSourceKind);
}

bool CQNLCTImageStack::PixelAt(const float* point, int& column, int& row) const
{
    column = int(std::floor((point[0] - m_VolumeBox[0]) / m_fSpacingX + 0.5f));
    row = int(std::floor((point[1] - m_VolumeBox[2]) / m_fSpacingY + 0.5f));
    return column >= 0 && row >= 0 && column < m_nColumns && row < m_nRows;
}

float CQNLCTImageStack::PickDistance(const float* origin, const float* dir, float, int& element, int& second,
                                     float* hit)
{
    const float z = CurrentSliceZ();
    if (std::fabs(dir[2]) < 1e-12f)
        return -1;
    const float t = (z - origin[2]) / dir[2];
    const float p[3] = {origin[0] + t * dir[0], origin[1] + t * dir[1], z};
    int column, row;
    if (!PixelAt(p, column, row))
        return -1;
    element = column;
    second = row;
    std::copy(p, p + 3, hit);
    return std::fabs(t) * std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
}

void CQNLCTImageStack::Draw(int, int labelPass)
{
    if (labelPass == 1 || m_nSlices == 0)
        return;
    const CQNLCTImage* image = GetCurrentImage(0);
    if (!image)
        return;
    int rows, columns;
    image->GetSize(rows, columns);
    if (m_nTextureSlice != m_nCurrent || m_nTextureName == 0) {
        std::vector<unsigned char> grey(image->m_Values.size());
        for (size_t i = 0; i < grey.size(); ++i)
            grey[i] = static_cast<unsigned char>(std::lround(std::clamp(image->m_Values[i], 0.0f, 1.0f) * 255.0f));
        if (m_nTextureName == 0)
            glGenTextures(1, &m_nTextureName);
        glBindTexture(GL_TEXTURE_2D, m_nTextureName);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, columns, rows, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, grey.data());
        m_nTextureSlice = m_nCurrent;
    }
    // The quad covers every pixel's own square, centred on the pixel's position.
    const float x0 = m_VolumeBox[0] - m_fSpacingX / 2, x1 = x0 + float(columns) * m_fSpacingX;
    const float y0 = m_VolumeBox[2] - m_fSpacingY / 2, y1 = y0 + float(rows) * m_fSpacingY;
    const float z = CurrentSliceZ();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_nTextureName);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0, 0);
    glVertex3f(x0, y0, z);
    glTexCoord2f(1, 0);
    glVertex3f(x1, y0, z);
    glTexCoord2f(1, 1);
    glVertex3f(x1, y1, z);
    glTexCoord2f(0, 1);
    glVertex3f(x0, y1, z);
    glEnd();
    glPopAttrib();
}

bool CQNLCTImageStack::Write(CFile& file)
{
    // A stack whose source was missing when it was read keeps its record as it was read.
    if (!m_UnopenedRecord.empty())
        return file.Write(m_UnopenedRecord.data(), m_UnopenedRecord.size());
    bool ok = file.WriteValue(kRecordVersion) && file.WriteValue(int32_t(m_nSourceKind)) &&
              WriteString(file, m_VolumePath.string()) && WriteString(file, m_DataFolder.string()) &&
              file.WriteValue(uint32_t(m_ImageNames.size()));
    for (const std::string& name : m_ImageNames)
        ok = ok && WriteString(file, name);
    const int32_t ints[8] = {m_nGeometryMode, m_nXYStep, m_nZStep, m_nColumns, m_nRows, m_nSlices, m_nCurrent, m_nSubvoxel};
    const float floats[4] = {m_fSourcePixelSize, m_fSourceSliceDistance, m_fIsoLevel, m_fCalibration};
    return ok && file.Write(ints, sizeof ints) && file.Write(floats, sizeof floats);
}

bool CQNLCTImageStack::Read(CFile& file)
{
    const uint64_t start = file.GetPosition();
    int32_t version = 0, kind = 0;
    std::string volume, folder;
    uint32_t count = 0;
    if (!file.ReadValue(version) || version != kRecordVersion || !file.ReadValue(kind) || !ReadString(file, volume) ||
        !ReadString(file, folder) || !file.ReadValue(count) || count > kMaxRecordNames)
        return false;
    // Every name takes its 4-byte length at least: a count beyond the bytes left is refused
    // before anything is sized, and the names grow only as they are read.
    if (uint64_t(count) * 4 > file.BytesLeft())
        return false;
    std::vector<std::string> names;
    for (uint32_t k = 0; k < count; ++k) {
        std::string name;
        if (!ReadString(file, name))
            return false;
        names.push_back(std::move(name));
    }
    int32_t ints[8];
    float floats[4];
    if (file.Read(ints, sizeof ints) != sizeof ints || file.Read(floats, sizeof floats) != sizeof floats)
        return false;
    const bool raw = kind == kVoxelModel || kind == kRawSlices;
    const int opened = raw ? OpenVoxelFile(volume, kind) : SetPictureFiles(folder, names, kind, floats[0], floats[1]);
    if (opened != 0) {
        // The record itself is sound: the stack stays in the document without slices and
        // keeps the record for the next save, so moving the file back brings it back.
        const std::string missing = raw || names.empty() ? (raw ? volume : folder) : (fs::path(folder) / names[0]).string();
        m_pMonitor->LogFormat("CT source missing or unreadable: %s\n", missing.c_str());
        AfxMessageBox(StrFormat("The CT source \"%s\" is missing or unreadable: the image stack stays empty.", missing.c_str()));
        const uint64_t end = file.GetPosition();
        m_UnopenedRecord.resize(size_t(end - start));
        if (!file.Seek(int64_t(start), CFile::begin) ||
            file.Read(m_UnopenedRecord.data(), m_UnopenedRecord.size()) != m_UnopenedRecord.size())
            return false;
        m_VolumePath = raw ? fs::path(volume) : fs::path();
        return true;
    }
    if (ints[0] == -1)
        SetSubsampling(ints[1], ints[2]);
    else if (ints[0] > 0)
        SetResampling(ints[3], ints[4], ints[5]);
    SetSubvoxeling(ints[7], floats[3]);
    SetIsoLevel(floats[2]);
    m_nCurrent = std::clamp(ints[6], 0, std::max(m_nSlices - 1, 0));
    return true;
}
