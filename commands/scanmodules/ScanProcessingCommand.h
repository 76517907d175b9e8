#pragma once
// The frame of every scan-processing command once its dialog has been answered: the toolbox
// command's undo step, wait cursor and status text, the view's wait cursor while it works, and
// at the end the progress bar at 0, the normal view cursor and "Ready".
//
//     CScanProcessingCommand command(*m_pDoc, m_pView, "Filtering Clouds", "Filtering...");
//     command.ForEachCloud(selection, keep, "Filtered", "Filtering failed", work);

#include <functional>
#include <string>
#include <vector>

#include "commands/geometry/CQNLToolboxCommand.h"

class CObjPtCloud;
class CQNLDoc;
class CQNLObject;
class CQNLView;

class CScanProcessingCommand {
public:
    CScanProcessingCommand(CQNLDoc& doc, CQNLView* view, std::string stepName, std::string statusText);
    ~CScanProcessingCommand();
    CScanProcessingCommand(const CScanProcessingCommand&) = delete;
    CScanProcessingCommand& operator=(const CScanProcessingCommand&) = delete;

    CQNLToolboxCommand& Toolbox() { return m_Command; }

    // For each point cloud of the selection in order: a new cloud, work(cloud, result, index)
    // with index the cloud's position in the selection and 0 for success; success adds the
    // result beside or in place of the cloud in the group (the cloud's display mode kept),
    // anything else deletes it and shows failText(index) (nothing for an empty text). The
    // results are handed over together; ESC pressed meanwhile drops them all.
    void ForEachCloud(const std::vector<CQNLObject*>& selection, int keepSource, const std::string& group,
                      const std::function<std::string(int index)>& failText,
                      const std::function<int(CObjPtCloud* cloud, CObjPtCloud* result, int index)>& work);

    // The selection's point clouds lack none of their normals (other kinds do not count).
    static bool CloudsHaveNormals(const std::vector<CQNLObject*>& selection);

private:
    CQNLToolboxCommand m_Command;
    CQNLView* m_pView;
};
