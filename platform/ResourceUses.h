#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ResourceScript.h"

// The resource ids a part of the code relies on, declared next to the code as a table
// so that a test can check that every one exists in the compiled resources:
//
//   inline constexpr ResourceUse kServicesResourceUses[] = {
//       {ResourceKind::Dialog, 1051, "SequenceEntryDlg"},
//       {ResourceKind::String, 5000, "GlobalFunc::confirmEditInUse"},
//   };
enum class ResourceKind { Dialog, Menu, Accelerators, String, HelpTopic, Control };

struct ResourceUse {
    ResourceKind kind;
    int id;
    std::string_view where;  // who uses it, for the failure message
    int dialogId = 0;        // for ResourceKind::Control: the template holding control `id`
};

// One line per missing resource ("dialog 1051 used by SequenceEntryDlg is missing").
std::vector<std::string> findMissingResources(const ResourceSet& resources,
                                              std::span<const ResourceUse> uses);

// One line per template that repeats a control id (ids -1 and 0, unnamed statics, may repeat).
std::vector<std::string> findRepeatedControlIds(const ResourceSet& resources);

// A process-wide list to which each area adds its table once, so one test can check all.
class ResourceUseRegistry {
  public:
    static ResourceUseRegistry& instance();
    void add(std::span<const ResourceUse> uses);
    std::span<const ResourceUse> all() const { return uses_; }

  private:
    std::vector<ResourceUse> uses_;
};
