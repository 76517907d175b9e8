// Command 33236 "Filter Artefacts": the Plenk artefact filter on every selected cloud, the
// result replacing it. An empty result is a failure: the cloud stays as it was.

#include "app/document/CQNLDoc.h"
#include "commands/scanmodules/VeltCloudCommand.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "scanmodules/plenk/CPlenk_FilterArtefacts.h"

void CPlenk_FilterArtefacts::FilterArtefacts(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    QnlVeltForEachCloud(*m_pDoc,
                        {"Filter Artefacts", "Filtering artefacts...", "Error filtering Object %s", "Filtered",
                         "Filtering Artefacts"},
                        selection, 0, [this](CObjPtCloud* cloud, CObjPtCloud* result) {
                            if (FilterCloud(cloud, result) < 0)
                                return -1;
                            m_pMonitor->LogFormat("Filtered cloud contains %d points\n\n", result->GetNumPoints());
                            return 0;
                        });
}
