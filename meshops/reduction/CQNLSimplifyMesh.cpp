/*
 * Sets up the object's working state, asking OpenMP for the processor count.
 */
#include "meshops/reduction/CQNLSimplifyMesh.h"

#include <omp.h>

CQNLSimplifyMesh::CQNLSimplifyMesh() : m_nProcessors(omp_get_num_procs())
{
}
