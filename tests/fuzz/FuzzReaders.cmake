# The sources that take a file's bytes apart, which the fuzz build (tests/fuzz) compiles
# instrumented, and the records they fill, found by file name wherever their folder puts them.
# The regular build batches these sources only among themselves (qnl_framework_batches), so
# that no batch of its library defines a reader beside code the fuzz targets take from it: such
# a batch would bring its own, uninstrumented copy of the reader into the link.
set(QNL_FUZZ_READER_FILES
  CFile.cpp StrFormat.cpp CStorableVP.cpp
  CQNLImportData_STL.cpp CQNLImportData_STLAscii.cpp CQNLImportData_PLY.cpp CQNLImportData_OBJ.cpp
  CQNLImportData_Points.cpp ImportSupport.cpp CQNLTextLineReader.cpp CQNLVertexWelder.cpp
  CQNLWorkspaceReader.cpp CQNLObjectFactory.cpp PrimitiveSupport.cpp
  CObjTriMesh.cpp CObjTriMesh_Record.cpp CObjTriMesh_Edit.cpp CObjTriMesh_Normals.cpp
  CObjTriangCloud.cpp CObjTriangCloud_Record.cpp CObjPtCloud.cpp CObjPointCloud.cpp
  CObjCylinder.cpp CObjPlane.cpp CObjLine.cpp CObjSplineCurve.cpp CObjBSplineCurve.cpp CObjSphere.cpp
  CObjCircle.cpp CObjEllipse.cpp CObjBSplineSurface.cpp CObjCone.cpp CObjBox.cpp CObjQuadric.cpp
  C256GreyValueTiff.cpp CQNLRgbImage.cpp CQNLCTVoxelFile.cpp CCastIO_OrderEntries.cpp CCastIO_OrderIndex.cpp
  CQNLZipArchive.cpp CCastIO_OrderArchive.cpp CCastIO_OrderRecovery.cpp CCastIO_Library.cpp
  CCastOrderContents.cpp CCastIO_OrderReplace.cpp
  CVeltFileIO.cpp CVeltTools_Trafos.cpp CQNLJawAlignScanText.cpp CPlenk_MainOOC_Files.cpp
  CQNLFillHole2_PatchFile.cpp CQNLCTImageStack.cpp CQNLCTImage.cpp
  CQNLProfile.cpp QnlStoredText.cpp QnlStoredNumber.cpp)
