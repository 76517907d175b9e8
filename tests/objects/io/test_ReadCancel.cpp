// ESC during reading: the readers look at the progress service's answer, stop, answer -1 and
// leave the mesh or cloud they were given as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "objects/CObjPointCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/objects/io/FormatTestFiles.h"
#include "tests/support/ScriptedEsc.h"

namespace {

// A binary STL of n facets, each a small triangle of its own.
std::string BinaryStl(uint32_t n)
{
    std::string bytes(80, ' ');
    bytes.append(reinterpret_cast<const char*>(&n), 4);
    for (uint32_t i = 0; i < n; ++i) {
        const float f[12] = {0, 0, 1, float(i), 0, 0, float(i) + 1, 0, 0, float(i), 1, 0};
        bytes.append(reinterpret_cast<const char*>(f), sizeof f);
        bytes.append(2, '\0');
    }
    return bytes;
}

std::string AsciiStl(int n)
{
    std::string text = "solid s\n";
    for (int i = 0; i < n; ++i)
        text += "facet normal 0 0 1\nouter loop\nvertex " + std::to_string(i) + " 0 0\nvertex " +
                std::to_string(i + 1) + " 0 0\nvertex " + std::to_string(i) + " 1 0\nendloop\nendfacet\n";
    return text + "endsolid s\n";
}

std::string PointLines(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += std::to_string(i) + " 1 2\n";
    return text;
}

struct SReader {
    const char* name;
    std::string file;
    // Reads the file into a fresh target; returns the reader's result and the target's size.
    std::function<int(CQNLImportData&, const std::string&, int&)> read;
    int fullSize;
    int sizeBefore;
};

TEST(ReadCancel, EscStopsEveryReaderAndLeavesItsTargetAsItWas)
{
    auto readMesh = [](CQNLImportData& import, const std::string& path, int& size) {
        CObjTriMesh mesh;
        const int result = import.ReadSTL(path, &mesh);
        size = mesh.GetNumTriangles();
        return result;
    };
    const SReader readers[] = {
        {"binary STL", WriteFormatTestFile("big.stl", BinaryStl(40000)), readMesh, 40000, 0},
        {"ASCII STL", WriteFormatTestFile("big_ascii.stl", AsciiStl(30000)), readMesh, 30000, 0},
        {"points", WriteFormatTestFile("points.xyz", PointLines(200000)),
         [](CQNLImportData& import, const std::string& path, int& size) {
             CObjPointCloud cloud(1, true);
             cloud.AddPoint(-1, -1, -1); // a point the cloud had before: it stays alone
             const int result = import.ReadASCIIPoints(path, &cloud);
             size = cloud.GetNumPoints();
             return result;
         },
         200001, 1},
    };
    for (const SReader& reader : readers) {
        for (bool cancel : {false, true}) {
            SCOPED_TRACE(std::string(reader.name) + (cancel ? " cancelled" : " read whole"));
            CScriptedEsc esc(cancel ? 1 : -1);
            CQNLImportData import;
            int size = -1;
            const int result = reader.read(import, reader.file, size);
            EXPECT_EQ(result, cancel ? -1 : 0);
            EXPECT_EQ(size, cancel ? reader.sizeBefore : reader.fullSize);
            ASSERT_FALSE(esc.m_UI.m_Progress.empty());
            EXPECT_EQ(esc.m_UI.m_Progress.back(), 0) << "the bar is emptied at the end";
        }
    }
}

} // namespace
