// Scan and geometry import.
#include "casting/CCastIO.h"

#include "objects/CObjTriMesh.h"

// Always reports that nothing was chosen, so both output strings keep the caller's values;
// ImportScan likewise answers -1 with the mesh untouched.
bool CCastIO::SelectScanFile(const std::string&, std::string&, std::string&) { return false; }
int CCastIO::ImportScan(const std::string&, CObjTriMesh*, int) { return -1; }
int CCastIO::ImportGeometry(const std::string&, CObjTriMesh*) { return -1; }
int CCastIO::RefineImportedMesh(CObjTriMesh*) { return -1; }
