/*
 * Joins the command tables of the four areas into one list and answers from it both the lookup of
 * a command and the graying by user rights. The list is built on first use and never changed
 * afterwards, so the spans and row pointers handed out stay valid while the program runs.
 */
#include "shell/MenuTable.h"

#include <algorithm>
#include <vector>

#include "inventory/InventoryCommands.h"
#include "sales/SalesCommands.h"
#include "service/ServiceCommands.h"
#include "shell/Commands.h"

namespace {

const std::vector<CommandRow>& joined() {
    static const std::vector<CommandRow> rows = [] {
        std::vector<CommandRow> all;
        for (const auto table :
             {shellCommands(), inventoryCommands(), salesCommands(), serviceCommands()})
            all.insert(all.end(), table.begin(), table.end());
        return all;
    }();
    return rows;
}

}  // namespace

std::span<const CommandRow> menuCommands() {
    return joined();
}

const CommandRow* findMenuCommand(int16_t id) {
    if (id == 0) return nullptr;
    const auto& rows = joined();
    // When two tables hold the same id, the row of the earlier table wins, the shell's first.
    const auto it =
        std::find_if(rows.begin(), rows.end(), [id](const CommandRow& c) { return c.id == id; });
    return it == rows.end() ? nullptr : &*it;
}

void applyRights(const TUser& user, const std::function<void(int16_t id, bool on)>& enableItem) {
    for (const CommandRow& c : joined())
        if (c.right) enableItem(c.id, true);
    // Everything was enabled above, so items grayed for a previous user come back before this
    // early return.
    if (user.manager != 0) return;
    for (const CommandRow& c : joined())
        if (c.right && permission(user, c.right) == 0) enableItem(c.id, false);
}

bool commandAllowed(const TUser& user, int16_t id) {
    const CommandRow* c = findMenuCommand(id);
    // Unknown ids and rows without a right count as allowed.
    return !c || !c->right || user.manager != 0 || permission(user, c->right) != 0;
}
