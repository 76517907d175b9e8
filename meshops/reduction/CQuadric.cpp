/*
 * Writes a quadric's coefficients to the shared monitor's log, for tracing how a collapse cost
 * arose.
 */
#include "meshops/reduction/CQuadric.h"

#include "core/services/CQNLMonitor.h"

void CQuadric::Log(const std::string& name) const
{
    CQNLMonitor* monitor = CQNLMonitor::GetInstance();
    monitor->LogFormat("%s:\n", name.c_str());
    for (double v : {xx, xy, xz, yy, yz, zz, bx, by, bz, c})
        monitor->LogFormat("  %.10f\n", v);
}
