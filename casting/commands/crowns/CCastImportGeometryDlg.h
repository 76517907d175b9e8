#pragma once
// "Import Geometry" (template 643): any triangle mesh from an STL file becomes an element of
// the framework (element kind 11). The file is read first; then SHIFT + LMB places it on the
// model, the mouse turns and moves it and, while "Scalable" is checked, the wheel scales it;
// OK hollows it to the thickness unless Solid is checked and subtracts the model.

#include "casting/commands/crowns/CCastLibraryPartDlg.h"

class CCastImportGeometryDlg : public CCastLibraryPartDlg {
public:
    CCastImportGeometryDlg();
    ~CCastImportGeometryDlg() override;

    // "Import Geometry": the file dialog, then the file read into the source geometry. Before
    // the first placement the view waits for the pick; afterwards the new geometry takes the
    // placed part's position and orientation.
    void OnImportFile();
    // Reads the file into the source as above; false (with "Error importing geometry!") when it
    // cannot be read: source, part and view stay as they were.
    bool ImportFile(const std::string& path);
    // No pick places anything before a file was read.
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;

protected:
    const char* PartWord() const override { return "geometry"; }
    bool WheelScales() const override;
    void StoreDefaults() override;
    void WriteRecord(const CObjTriMesh& placed, int solid) override;
    void InitNew() override;
    int InitEdit() override;
};
