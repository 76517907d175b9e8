// The mesh's information text, with the volume, area and Euler characteristic the mesh toolbox
// measures written to the log.
#include <string>

#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "platform/StrFormat.h"

void CObjTriMesh::GetInfo(std::string& text)
{
    text = StrFormat(QnlLoadString(277).c_str(), GetNumPoints(), GetNumTriangles(), GetAverageEdgeLength());
    CQNLMeshFunc func;
    const int euler = func.EulerCharacteristic(this);
    const float area = func.Area(this);
    const float volume = func.Volume(this);
    m_pMonitor->LogFormat("Volume: %f\nArea: %f\nEuler Characteristic: %d\n", volume, area, euler);
}
