/*
 * Checks which menu commands a user's permission words leave enabled. A state map starts with the
 * commands enabled, applyRights() reports states through a callback, and the resulting map is
 * compared with lists of command ids: for a manager, for a user with no rights and for users with
 * one word set. Two tests ask commandAllowed() directly about chosen commands, and the last checks
 * that no id repeats in the tables.
 */
#include "shell/MenuTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The enabled state that applyRights leaves, starting from everything enabled.
std::map<int16_t, bool> grayingFor(const TUser& user) {
    std::map<int16_t, bool> state;
    for (const CommandRow& c : menuCommands())
        if (c.id) state[c.id] = true;
    // A command that applyRights() does not report keeps the true set above.
    applyRights(user, [&](int16_t id, bool on) { state[id] = on; });
    return state;
}

const std::set<int16_t> kNeverGrayed = {50,  99,  112, 113, 114, 115, 116, 127, 155,
                                        156, 157, 158, 159, 160, 161, 162, 205, 233,
                                        180, 226, 229, 230, 231, 232, 234, 236, 237};

TEST(MenuRights, AManagerHasEverything) {
    TUser manager{};
    manager.manager = 1;
    for (const auto& [id, on] : grayingFor(manager)) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(on);
    }
}

TEST(MenuRights, AUserWithoutRightsKeepsOnlyTheUncontrolledCommands) {
    const TUser nobody{};
    int grayed = 0;
    for (const auto& [id, on] : grayingFor(nobody)) {
        SCOPED_TRACE(id);
        // The lookup is reached just for ids outside the list; a row with no right attached must
        // stay enabled too.
        EXPECT_EQ(on, kNeverGrayed.count(id) == 1 || !findMenuCommand(id)->right);
        if (!on) ++grayed;
    }
    EXPECT_EQ(grayed, 101);  // every command the permission table names
}

TEST(MenuRights, EachWordGrantsExactlyItsCommands) {
    struct Case {
        int16_t TUser::*word;
        std::set<int16_t> granted;
    };
    const Case cases[] = {
        {&TUser::processReturns, {130}},
        {&TUser::modifyCodes, {97, 111, 102, 134, 107, 106, 110}},
        {&TUser::createEditPOs, {122, 121, 144, 214}},
        {&TUser::editVendors, {117, 118, 119}},
        {&TUser::createRMAs, {188, 189}},
        {&TUser::editRMAs, {190}},
        {&TUser::inventoryReports, {126, 138, 139, 140, 141, 142, 143, 200}},
        {&TUser::serviceReports, {197, 198, 199, 207, 208, 209, 210, 211}},
        {&TUser::customization, {103, 104, 105, 203, 217}},
        {&TUser::purgeHistory, {225, 220, 221, 222, 223, 224}},
        {&TUser::addEditUsers, {183, 186, 184, 187, 185}},
        {&TUser::unusedWord97, {}},
        {&TUser::unusedWord135, {}},
    };
    const auto baseline = grayingFor(TUser{});
    for (const Case& c : cases) {
        TUser user{};
        setPermission(user, c.word, 1);
        const auto state = grayingFor(user);
        for (const auto& [id, on] : state) {
            SCOPED_TRACE(id);
            // Measured against a user without rights, so granted lists just what the word adds. An
            // id enabled beyond that fails as well as one missing; the two unused words must
            // therefore add nothing.
            EXPECT_EQ(on, baseline.at(id) || c.granted.count(id) == 1);
        }
    }
}

TEST(MenuRights, ReturnsWithoutEditInvoices) {
    TUser user{};
    user.processReturns = 1;
    EXPECT_TRUE(commandAllowed(user, 130));
    EXPECT_FALSE(commandAllowed(user, 133));
}

TEST(MenuRights, MarginListStaysWithoutInventoryReports) {
    TUser user{};
    user.inventoryReports = 0;
    EXPECT_TRUE(commandAllowed(user, 230));
    for (int16_t id : {126, 138, 139, 140, 141, 142}) EXPECT_FALSE(commandAllowed(user, id));
}

TEST(MenuRights, EveryCommandAppearsOnce) {
    std::set<int16_t> seen;
    for (const CommandRow& c : menuCommands()) {
        if (c.id == 0) continue;
        SCOPED_TRACE(c.id);
        // insert() gives false in second for an id already seen.
        EXPECT_TRUE(seen.insert(c.id).second);
    }
}

}  // namespace
