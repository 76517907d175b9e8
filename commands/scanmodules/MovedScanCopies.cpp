/*
 * Times a matching, stops with a message when its code is negative, and otherwise makes a moved
 * copy of each point cloud. The array of transforms links the two steps: the matcher fills it and
 * the copying reads it by object index.
 */
#include "commands/scanmodules/MovedScanCopies.h"

#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLUserInterface.h"

void QnlReplaceByMovedCopies(CQNLDoc& doc, const std::vector<CQNLObject*>& objects, const float* transforms,
                             const std::string& stepName)
{
    CQNLToolboxCommand command(doc, stepName);
    CQNLPtCloudFunc cloudFunc;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->GetType() != CQNLObject::kPtCloud)
            continue;
        auto* source = static_cast<CObjPtCloud*>(objects[i]);
        // The index counts skipped objects too: with a mesh in second place, the third object
        // still reads from float 24.
        const float* T = transforms + 12 * i;
        float R[9];
        // Transposes into row order: R[1], row 0 and column 1, comes from T[3].
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                R[3 * r + c] = T[3 * c + r];
        auto* matched = new CObjPtCloud;
        cloudFunc.TransformCloud(source, matched, R, T + 9);
        const unsigned char shown = source->m_DisplayFlags & 1u;
        command.AddResult(source, matched, 0, "Matched", false);
        matched->m_DisplayFlags = static_cast<unsigned char>((matched->m_DisplayFlags & ~1u) | shown);
    }
}

int QnlMatchAndReplace(CQNLDoc& doc, CQNLMonitor& monitor, const std::vector<CQNLObject*>& objects,
                       const std::function<int(float* transforms)>& match)
{
    std::vector<float> transforms(12 * objects.size());
    int result = 0;
    {
        // The inner block ends the wait cursor before a message box can open.
        CQNLWaitCursor wait;
        const int timer = monitor.StartTimer();
        result = match(transforms.data());
        if (result >= 0)
            monitor.LogElapsed(timer, "Matching Time");
    }
    if (result < 0) {
        AfxMessageBox("Matching failed: no two scans overlap.");
        return result;
    }
    QnlReplaceByMovedCopies(doc, objects, transforms.data(), "Matching");
    return 0;
}
