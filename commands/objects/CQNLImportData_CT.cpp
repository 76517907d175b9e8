// Import of CT data as an image stack: a ".rek" voxel model placed by its header, or a series
// of slice pictures (bitmaps or grey TIFFs) at 0.1 mm pixel size and slice distance.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/services/CQNLDocInterface.h"
#include "core/services/CQNLMonitor.h"
#include "ct/CQNLCTImageStack.h"
#include "objects/io/CQNLImportData.h"

namespace {

// Spacing given to a picture series, whose files carry none.
constexpr float kPictureSpacing = 0.1f;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

CQNLObject* CQNLImportData::ImportCTStack(const std::vector<std::string>& paths, std::string name)
{
    if (paths.empty())
        return nullptr;
    auto stack = std::make_unique<CQNLCTImageStack>();
    const std::filesystem::path first(paths.front());
    int result;
    if (Lower(first.extension().string()) == ".rek") {
        result = stack->OpenVoxelFile(first);
    } else {
        std::vector<std::string> names;
        for (const std::string& path : paths)
            names.push_back(std::filesystem::path(path).filename().string());
        const std::string ext = Lower(first.extension().string());
        const int kind = ext == ".bmp" ? CQNLCTImageStack::kBitmaps : CQNLCTImageStack::kTiffs;
        result = stack->SetPictureFiles(first.parent_path(), names, kind, kPictureSpacing, kPictureSpacing);
    }
    if (result != 0) {
        if (m_pMonitor)
            m_pMonitor->LogFormat("Import: %s: not a readable CT stack\n", paths.front().c_str());
        return nullptr;
    }
    stack->SetName(std::move(name));
    stack->SetGroupName("Imported");
    CQNLObject* object = stack.release();
    if (!m_bDoNotAdd && m_pDoc)
        QnlDocCalls(m_pDoc)->AddObject(nullptr, object, 0);
    return object;
}
