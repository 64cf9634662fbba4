/*
 * Checks the resource ids that code declares it relies on against a parsed ResourceSet, and looks
 * through dialog templates for repeated control ids. Both checks return readable lines instead of
 * stopping at the first problem, so an empty vector means nothing was found. The registry gathers
 * the tables of several areas into one list, whose span can be handed to findMissingResources.
 */
#include "platform/ResourceUses.h"

#include <set>

#include "platform/Help.h"

namespace {

std::string kindName(ResourceKind kind) {
    switch (kind) {
        case ResourceKind::Dialog:
            return "dialog";
        case ResourceKind::Menu:
            return "menu";
        case ResourceKind::Accelerators:
            return "accelerator table";
        case ResourceKind::String:
            return "string";
        case ResourceKind::HelpTopic:
            return "help topic";
        case ResourceKind::Control:
            return "control";
    }
    return "resource";
}

bool exists(const ResourceSet& r, const ResourceUse& use) {
    switch (use.kind) {
        case ResourceKind::Dialog:
            return r.dialog(use.id) != nullptr;
        case ResourceKind::Menu:
            return r.menu(use.id) != nullptr;
        case ResourceKind::Accelerators:
            return r.accelerators(use.id) != nullptr;
        case ResourceKind::String:
            return r.string(use.id).has_value();
        case ResourceKind::HelpTopic:
            return findHelpTopic(r, use.id).has_value();
        // A control id has meaning only within its template, so a missing dialog makes the control
        // count as missing too.
        case ResourceKind::Control: {
            const DialogTemplate* d = r.dialog(use.dialogId);
            return d != nullptr && d->control(use.id) != nullptr;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> findMissingResources(const ResourceSet& resources,
                                              std::span<const ResourceUse> uses) {
    std::vector<std::string> missing;
    for (const auto& use : uses) {
        if (exists(resources, use)) continue;
        std::string what = kindName(use.kind) + " " + std::to_string(use.id);
        if (use.kind == ResourceKind::Control) what += " of dialog " + std::to_string(use.dialogId);
        missing.push_back(what + " used by " + std::string(use.where) + " is missing");
    }
    return missing;
}

std::vector<std::string> findRepeatedControlIds(const ResourceSet& resources) {
    std::vector<std::string> out;
    for (const auto& [id, dialog] : resources.dialogs()) {
        std::set<int> seen;
        for (const auto& c : dialog.controls) {
            if (c.id == -1 || c.id == 0) continue;
            // Each occurrence after the first gets its own line: ids 7, 7, 7 in one dialog give
            // two.
            if (!seen.insert(c.id).second) {
                out.push_back(dialog.file + ":" + std::to_string(c.line) + ": dialog " +
                              std::to_string(id) + " repeats control id " + std::to_string(c.id));
            }
        }
    }
    return out;
}

ResourceUseRegistry& ResourceUseRegistry::instance() {
    static ResourceUseRegistry registry;
    return registry;
}

void ResourceUseRegistry::add(std::span<const ResourceUse> uses) {
    // Growing the vector may move its entries, so a span taken from all() must not be used after a
    // later add.
    uses_.insert(uses_.end(), uses.begin(), uses.end());
}
