// OBJ import: vertex lines with optional colours and face lines of vertex numbers; everything
// else (normals, texture coordinates, groups, materials) is passed over. The own binary mesh
// file and the import wrappers of the mesh readers are here too.
#include <cstdint>
#include <string>
#include <vector>

#include "core/services/CQNLDocInterface.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "objects/io/CQNLTextLineReader.h"
#include "objects/io/ImportSupport.h"
#include "platform/CFile.h"
#include "platform/CQNLUserInterface.h"

namespace {

// The colour of a vertex line's fourth to sixth numbers: fractions 0..1 (trunc(c 255) modulo
// 256, in single precision) or, in the marked form, integers of which the low byte counts.
int VertexColour(const float* c, bool integers)
{
    // The first number ends up in the highest byte: fractions 1, 0.5, 0 become 255, 127, 0 and
    // pack to 0xFF7F00.
    int colour = 0;
    for (int k = 0; k < 3; ++k) {
        const float v = integers ? c[k] : c[k] * 255.0f;
        // A float beyond the range of long long must not be cast, so such a value counts as 0, as
        // does NaN, which fails both comparisons. Values outside 0..255 wrap instead of being
        // clamped: a fraction of 2 gives 510, whose low byte is 254.
        const long long b = (v > -9e18f && v < 9e18f) ? static_cast<long long>(v) : 0;
        colour = colour << 8 | static_cast<int>(b & 0xFF);
    }
    return colour;
}

// The vertex number of one face corner "a", "a/t", "a//n" or "a/t/n".
bool CornerNumber(std::string_view word, long long& number)
{
    // Without a slash, find gives npos and substr keeps the whole word. The test for an empty rest
    // refuses a number with something stuck to it, such as "7x".
    std::string_view s = word.substr(0, word.find('/'));
    return CQNLTextLineReader::ScanInt(s, number) && s.empty();
}

} // namespace

// Returns 0 on success. The points and triangles are collected in local lists and reach the mesh
// only through FinishMesh at the end, so a file refused halfway leaves the mesh as it was passed
// in.
int CQNLImportData::ReadOBJ(std::string path, CObjTriMesh* mesh)
{
    m_LastError.clear();
    CFile file;
    if (!QnlImport::OpenForReading(m_pMonitor, file, path, "OBJ", false)) {
        m_LastError = QnlImport::kCannotOpen;
        return -1;
    }
    QnlImport::CWaitCursor wait;
    QnlUI().SetStatusText("Loading data...", 0);
    CQNLTextLineReader lines(file);
    std::vector<CQNLPt> points;
    std::vector<CQNLMeshTri> triangles;
    std::vector<long long> corners;
    bool integerColours = false, coloured = false;
    std::string error;
    std::string_view line;
    long long lineNumber = 0;
    while (error.empty() && lines.ReadLine(line)) {
        ++lineNumber;
        // Lower case lets "V" and "F" count as keywords too. The words taken below are views into
        // this copy, so it has to live as long as they do.
        const std::string text = CQNLTextLineReader::Lower(CQNLTextLineReader::Trim(line));
        std::string_view rest = text;
        if (!text.empty() && text[0] == '#') {
            // The mark works from here on: vertex lines already read keep the colours they got as
            // fractions.
            if (text.find("intcolors") != std::string::npos)
                integerColours = true;
            continue;
        }
        const std::string_view keyword = CQNLTextLineReader::NextWord(rest);
        if (keyword == "v") {
            float value[6];
            int n = 0;
            // Stops at the sixth number or at the first word that is no number. Only a full six
            // gives a colour; with four or five, the numbers after z are dropped.
            while (n < 6 && CQNLTextLineReader::ScanFloat(rest, value[n]))
                ++n;
            if (n < 3) {
                error = "vertex line " + std::to_string(lineNumber) + " has no three coordinates";
                break;
            }
            CQNLPt p;
            p.x = value[0], p.y = value[1], p.z = value[2];
            if (n == 6) {
                p.colour = VertexColour(value + 3, integerColours);
                coloured = true;
            }
            points.push_back(p);
        } else if (keyword == "f") {
            corners.clear();
            for (std::string_view word = CQNLTextLineReader::NextWord(rest); !word.empty();
                 word = CQNLTextLineReader::NextWord(rest)) {
                long long number = 0;
                // Numbering starts at 1, so 0 is refused, and so are negative numbers, which some
                // files use to count back from the latest vertex.
                if (!CornerNumber(word, number) || number < 1) {
                    error = "face line " + std::to_string(lineNumber) + " has a corner that is no vertex number";
                    break;
                }
                // No mesh holds that many points: named as written, before any int conversion.
                if (number > INT32_MAX) {
                    error = "face line " + std::to_string(lineNumber) + " refers to vertex " + std::to_string(number) +
                            ", more than a mesh can hold";
                    break;
                }
                corners.push_back(number - 1);
            }
            if (error.empty() && corners.size() < 3)
                error = "face line " + std::to_string(lineNumber) + " has fewer than three corners";
            // A polygon becomes a fan around its first corner, n corners giving n - 2 triangles:
            // "f 1 2 3 4" is stored as 0, 1, 2 and 0, 2, 3. That suits convex faces; the shape is
            // not examined.
            for (size_t k = 2; error.empty() && k < corners.size(); ++k) {
                CQNLMeshTri t;
                t.v[0] = static_cast<int>(corners[0]);
                t.v[1] = static_cast<int>(corners[k - 1]);
                t.v[2] = static_cast<int>(corners[k]);
                triangles.push_back(t);
            }
        }
    }
    // ReadLine gives false both at the end of the file and on an overlong line, and only TooLong
    // tells them apart. An error found earlier is kept. The vertex numbers are checked after the
    // loop because a face may come before the vertices it names.
    if (error.empty() && lines.TooLong())
        error = "a line is too long";
    // Face numbers may only name vertices the file has.
    for (const CQNLMeshTri& t : triangles)
        for (int v : t.v)
            if (error.empty() && static_cast<size_t>(v) >= points.size())
                error = "a face refers to vertex " + std::to_string(static_cast<long long>(v) + 1) + " of " + std::to_string(points.size());
    // Vertices alone are not enough here. Once this test and the one above pass, there is at least
    // one point as well.
    if (error.empty() && triangles.empty())
        error = "the file has no faces";
    if (error.empty() && !QnlImport::AllFinite(points))
        error = QnlImport::kNotNumbers;
    if (!error.empty()) {
        m_LastError = error;
        return QnlImport::Failed(m_pMonitor, "OBJ", path, error);
    }
    file.Close();
    QnlImport::FinishMesh(mesh, points, triangles, coloured, true, false);
    return 0;
}

// The file is two 32-bit counts, then x, y, z floats for each point, then three zero-based 32-bit
// indices for each triangle, all in the machine's own byte order. A cube of 8 points and 12
// triangles takes 8 + 96 + 144 = 248 bytes.
int CQNLImportData::ReadBinaryMesh(std::string path, CObjTriMesh* mesh)
{
    m_LastError.clear();
    CFile file;
    if (!QnlImport::OpenForReading(m_pMonitor, file, path, "Binary mesh", true)) {
        m_LastError = QnlImport::kCannotOpen;
        return -1;
    }
    QnlImport::CWaitCursor wait;
    QnlUI().SetStatusText("Loading data...", 0);
    int32_t counts[2] = {-1, -1};
    std::vector<float> xyz;
    std::vector<int32_t> indices;
    std::string error;
    // The sizes are worked out in double, as 12 times a large count would overflow an int. This
    // has to come before the resizing below, so that a wrong count cannot ask for memory the file
    // could never fill.
    if (file.Read(counts, sizeof counts) != sizeof counts || counts[0] < 0 || counts[1] < 0)
        error = "the file has no valid point and triangle counts";
    else if (12.0 * counts[0] + 12.0 * counts[1] > static_cast<double>(file.BytesLeft()))
        error = "the counts are larger than the file";
    if (error.empty()) {
        xyz.resize(static_cast<size_t>(counts[0]) * 3);
        indices.resize(static_cast<size_t>(counts[1]) * 3);
        // A count of zero skips its read. A file with no triangles is therefore accepted, unlike
        // in ReadOBJ.
        if ((!xyz.empty() && file.Read(xyz.data(), xyz.size() * 4) != xyz.size() * 4) ||
            (!indices.empty() && file.Read(indices.data(), indices.size() * 4) != indices.size() * 4))
            error = "the file ends early";
    }
    // With 8 points the valid indices are 0 to 7. If there are no points, the first index already
    // fails.
    for (size_t i = 0; error.empty() && i < indices.size(); ++i)
        if (indices[i] < 0 || indices[i] >= counts[0])
            error = "a triangle refers to a point that does not exist";
    if (error.empty() && !QnlImport::AllFinite(xyz))
        error = QnlImport::kNotNumbers;
    if (!error.empty()) {
        m_LastError = error;
        return QnlImport::Failed(m_pMonitor, "Binary mesh", path, error);
    }
    file.Close();
    std::vector<CQNLPt> points(static_cast<size_t>(counts[0]));
    for (size_t i = 0; i < points.size(); ++i)
        points[i].x = xyz[3 * i], points[i].y = xyz[3 * i + 1], points[i].z = xyz[3 * i + 2];
    std::vector<CQNLMeshTri> triangles(static_cast<size_t>(counts[1]));
    for (size_t i = 0; i < triangles.size(); ++i)
        for (int k = 0; k < 3; ++k)
            triangles[i].v[k] = indices[3 * i + k];
    QnlImport::FinishMesh(mesh, points, triangles, false, false, true);
    return 0;
}

// Runs one of the Read methods on a new mesh. On failure the mesh is deleted, null is returned and
// the reason stays in m_LastError. Otherwise the caller gets the mesh, whether or not it was added
// to the document.
CObjTriMesh* CQNLImportData::ImportReadMesh(std::string path, std::string name,
                                            int (CQNLImportData::*reader)(std::string, CObjTriMesh*),
                                            bool honourDoNotAdd)
{
    QnlImport::CWaitCursor wait;
    CObjTriMesh* mesh = new CObjTriMesh();
    if ((this->*reader)(std::move(path), mesh) != 0) {
        delete mesh;
        return nullptr;
    }
    // m_bDoNotAdd counts only for callers that pass honourDoNotAdd; without a document, adding is
    // skipped silently. AddObject runs before the name and group are set below.
    if ((!honourDoNotAdd || !m_bDoNotAdd) && m_pDoc)
        QnlDocCalls(m_pDoc)->AddObject(nullptr, mesh, 0);
    mesh->SetName(std::move(name));
    mesh->SetGroupName("Imported");
    return mesh;
}

CObjTriMesh* CQNLImportData::ImportPLYFile(std::string path, std::string name)
{
    return ImportReadMesh(std::move(path), std::move(name), &CQNLImportData::ReadPLY, true);
}

CObjTriMesh* CQNLImportData::ImportOBJFile(std::string path, std::string name)
{
    return ImportReadMesh(std::move(path), std::move(name), &CQNLImportData::ReadOBJ, true);
}

// Passes false, so m_bDoNotAdd has no effect on this format. The status text is set to "Ready"
// after a failure too.
CObjTriMesh* CQNLImportData::ImportBinaryMeshFile(std::string path, std::string name)
{
    CObjTriMesh* mesh = ImportReadMesh(std::move(path), std::move(name), &CQNLImportData::ReadBinaryMesh, false);
    QnlUI().SetStatusText("Ready", 0);
    return mesh;
}
