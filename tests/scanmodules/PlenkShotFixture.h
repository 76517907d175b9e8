#pragma once
// The Plenk pipeline tests' document of simulated shots: shots of a real scan taken by the scan
// simulation, each with grid normals and the scanner's confidence weight in its states, the
// first at its true pose and the others moved by a small known error, as a scanner's
// calibration would be off. The module options are the test's own (merge radius 0.11, no
// smoothing) and are put back afterwards.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/plenk/PlenkOptions.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/PlenkScenes.h"

class PlenkShotFixture : public MeshCommandFixture {
protected:
    static constexpr int kWeight = plenk_scenes::kWeight;

    void SetUp() override
    {
        MeshCommandFixture::SetUp();
        m_Options.MergeRadius = 0.11f;
        m_Options.Smoothing = 0;
        m_pPrevious = SetQnlPlenkOptions(&m_Options);
    }
    void TearDown() override
    {
        SetQnlPlenkOptions(m_pPrevious);
        MeshCommandFixture::TearDown();
    }
    // The shots of the intra-oral scan at the positions, in the common frame (the first at its
    // true pose, the others by a small error); false when the shared scans are absent.
    bool MakeShots(const std::vector<std::pair<int, int>>& positions, std::vector<CObjPtCloud*>& placed,
                   std::vector<CObjPtCloud*>* exact = nullptr)
    {
        std::error_code ec;
        if (!std::filesystem::exists(SharedDataPath("dental/upper_ios_100k.stl"), ec))
            return false;
        ReadScan("upper_ios_100k.stl", m_Scan);
        plenk_scenes::Shots(m_Scan, positions, placed, exact);
        return true;
    }
    // The shots added to the document (m_Scans).
    void PlaceShots(const std::vector<std::pair<int, int>>& positions)
    {
        std::vector<CObjPtCloud*> clouds;
        if (!MakeShots(positions, clouds))
            return;
        for (CObjPtCloud* cloud : clouds) {
            Doc().AddObject(nullptr, cloud, 0);
            m_Scans.push_back(cloud);
        }
    }

    PlenkOptions m_Options;
    const PlenkOptions* m_pPrevious = nullptr;
    CObjTriMesh m_Scan;
    std::vector<CQNLObject*> m_Scans;
};
