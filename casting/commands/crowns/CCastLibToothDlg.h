#pragma once
// "Library Tooth" (template 500): a prefabricated denture tooth from the library archive,
// chosen by its FDI number, becomes an element of the framework (element kind 1). SHIFT + LMB
// places it (3 mm above its top onto the pick); the mouse turns, moves and scales it; OK
// hollows it to the thickness unless Solid is checked and subtracts the model. The tooth is
// read from the archive again at every placement; choosing another tooth replaces the placed
// one in its position and orientation.

#include "casting/commands/crowns/CCastLibraryPartDlg.h"

class CCastLibToothDlg : public CCastLibraryPartDlg {
public:
    CCastLibToothDlg();
    ~CCastLibToothDlg() override;

    // A change of the library or tooth list: a new entry is stored and placed.
    void OnListChanged(int id);
    // The tooth of the tooth index read from the archive; a tooth the archive cannot give is
    // reported (false).
    bool LoadSource(CObjTriMesh& mesh) override;

    int m_nLibrary = 0;
    int m_nTooth = 0;

protected:
    void StoreDefaults() override;
    void WriteRecord(const CObjTriMesh& placed, int solid) override;

    void FillLists() override;
    void InitNew() override;
    int InitEdit() override;
    // A tooth is for the eye: one that the model would cut down to less than half is buried.
    bool RefusesSlivers() const override { return true; }
};
