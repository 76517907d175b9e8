#pragma once
// First-in-first-out queue of the meshing library: a singly linked chain of nodes holding item
// pointers (not owned). CTesk_TriQueue carries triangles, CTesk_FIFOQueue lattice cubes. The
// destructor frees nodes still queued (the items stay).

template <class Item>
class CTesk_Queue {
public:
    CTesk_Queue() = default;
    virtual ~CTesk_Queue()
    {
        while (m_pHead)
            Pop();
    }
    CTesk_Queue(const CTesk_Queue&) = delete;
    CTesk_Queue& operator=(const CTesk_Queue&) = delete;

    // Appends item at the tail.
    void Push(Item* item)
    {
        Node* node = new Node{item, nullptr};
        if (m_pTail)
            m_pTail->next = node;
        else
            m_pHead = node;
        m_pTail = node;
    }
    // Unlinks the head and returns its item; null when empty.
    Item* Pop()
    {
        if (!m_pHead)
            return nullptr;
        Node* node = m_pHead;
        m_pHead = node->next;
        if (!m_pHead)
            m_pTail = nullptr;
        Item* item = node->item;
        delete node;
        return item;
    }
    bool IsEmpty() const { return m_pHead == nullptr; }

private:
    struct Node {
        Item* item;
        Node* next;
    };
    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
};

class CTesk_Triangle;
class CTesk_GridCube;
using CTesk_TriQueue = CTesk_Queue<CTesk_Triangle>;
using CTesk_FIFOQueue = CTesk_Queue<CTesk_GridCube>;
