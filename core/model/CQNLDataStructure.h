#pragma once
// The document's workspace: an owning, singly linked list of objects (through each object's
// next link), in insertion order, with the counter that hands out object ids. Searches skip
// objects with a nonzero edit lock unless asked to include them.

#include <string>
#include <vector>

class CQNLObject;

class CQNLDataStructure {
public:
    // The largest id a file may bring along: ids are handed out from 0 up, so a document never
    // comes near it, and the counter stays far from overflowing. Readers give an object with a
    // larger stored id a new one, as they do for an id that is already taken.
    static constexpr int kMaxStoredId = 1 << 24;
    static bool IsStorableId(int id) { return id >= 0 && id <= kMaxStoredId; }

    CQNLDataStructure() = default;
    virtual ~CQNLDataStructure();
    CQNLDataStructure(const CQNLDataStructure&) = delete;
    CQNLDataStructure& operator=(const CQNLDataStructure&) = delete;

    int GetCount() const { return m_nCount; }
    CQNLObject* GetFirst() const { return m_pHead; }
    int GetNextId() const { return m_nNextId; }

    // Appends with a new id (palette index = id); null is ignored.
    void Add(CQNLObject* object);
    // Appends keeping the object's id; the id counter is not changed.
    void Append(CQNLObject* object);
    // Next id = highest id in the list + 1 (0 when empty).
    void RecalcNextId();
    CQNLObject* FindById(int id) const;
    // Removes the object from the list without deleting it; null when absent.
    CQNLObject* UnlinkById(int id);
    void DeleteById(int id);
    // Deletes every object; the id counter restarts at 0.
    void DeleteAll();

    CQNLObject* FindByName(std::string name, unsigned char includeLocked = 0) const;
    CQNLObject* FindByGroup(std::string group) const;
    CQNLObject* FindByNameAndTag(std::string name, std::string tag) const;
    CQNLObject* FindByNameAndGroup(std::string name, std::string group) const;
    // Append matching unlocked objects in list order (the vector is not cleared).
    void CollectByGroup(std::string group, std::vector<CQNLObject*>& out) const;
    void CollectByName(std::string name, std::vector<CQNLObject*>& out) const;
    void CollectByNameAndGroup(std::string name, std::string group, std::vector<CQNLObject*>& out) const;
    // The partner of an object: by link tag when it has one, else the nearest same-named one.
    CQNLObject* FindPartner(std::string name, CQNLObject* object) const;
    // Renames group names so that no two objects share a display name (Cut, Cut_2, Cut_3).
    void MakeDisplayNamesUnique();

    // Transparent pass (CQNLDataStructure_Transparent.cpp). Collects one record per triangle of
    // every visible, unlocked mesh (its reduced copy when it has one) and plane (its patch mesh)
    // of display mode 11 other than the excluded id, with depth (centroid - eye) . viewDir, and
    // sorts them by depth, smallest first; returns their number. The view passes the direction
    // towards the viewer, so the farthest triangles come first.
    int CollectTransparentTriangles(const float* eye, const float* viewDir, int excludedId);
    // Draws the collected triangles in their order with blending (alpha 1 - transparency) and
    // lighting in their objects' colours; the caller switches depth writing off around it.
    void DrawTransparentTriangles();

private:
    // One triangle of the transparent pass.
    struct CTransparentRecord {
        int objectId;
        int triangle;
        float depth;
    };

    CQNLObject* m_pHead = nullptr;
    CQNLObject* m_pTail = nullptr;
    int m_nCount = 0;
    int m_nNextId = 0;
    std::vector<CTransparentRecord> m_TransparentRecords;
};
