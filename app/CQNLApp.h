#pragma once
// The application object: the program's settings and run-time switches shared by the
// document, the views and the tools. Algorithm and workspace objects reach it through the
// application pointer of their common base (null where no application runs, e.g. in tools
// and tests, which then see every switch off).
//
// Minimal for now: the run-time display switches that the mesh drawing reads.

class CQNLApp {
public:
    virtual ~CQNLApp() = default;

    // Switches of the main frame's commands "Ignore Textures", "Ignore Colors" and "Ignore
    // Undercut" (one byte each, off at start, not stored in the profile).
    unsigned char m_bIgnoreTextures = 0;
    unsigned char m_bIgnoreColors = 0;
    unsigned char m_bIgnoreUndercut = 0;
};
