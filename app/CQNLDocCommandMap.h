#pragma once
// The document's message map: for each menu, tool-bar and accelerator command the document
// handles, the handler that runs it and the update handler that enables, ticks or renames its
// item. Each topic of the document adds its entries (framework object and display commands,
// casting commands, order commands ...); the document looks commands up here when the main
// frame offers them.

#include <functional>
#include <map>

class CQNLDoc;
struct CQNLCmdUI;

struct CQNLDocCommand {
    std::function<void(CQNLDoc& doc)> run;
    // Sets enabled, ticked and text; an entry without one is always enabled.
    std::function<void(CQNLDoc& doc, CQNLCmdUI& cmdUI)> update;
};

class CQNLDocCommandMap {
public:
    // The one map of the program, with the entries of every topic.
    static CQNLDocCommandMap& Get();

    // Adds or replaces the entry of a command id.
    void Register(unsigned id, CQNLDocCommand command);
    // The entry of a command id, or null.
    const CQNLDocCommand* Find(unsigned id) const;

private:
    CQNLDocCommandMap();

    std::map<unsigned, CQNLDocCommand> m_Commands;
};

// Entries of the framework's object and display commands (CQNLDoc_Framework.cpp).
void RegisterFrameworkDocCommands(CQNLDocCommandMap& map);
// Entries of the casting workflow's commands (CQNLDoc_Casting.cpp), with the visibility
// toggles (CQNLDoc_CastingToggles.cpp) and Export Casting (CQNLDoc_ExportCasting.cpp).
void RegisterCastingDocCommands(CQNLDocCommandMap& map);
void RegisterCastingToggleCommands(CQNLDocCommandMap& map);
void RegisterExportCastingCommand(CQNLDocCommandMap& map);
// Entries of the order commands New Order, Open Order and Save Order (CQNLDoc_Orders.cpp).
void RegisterOrderDocCommands(CQNLDocCommandMap& map);
