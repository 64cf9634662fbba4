#pragma once

#include <optional>
#include <string>

class ResourceSet;

// A help topic: help/<contextId>.txt, first line the title, the rest the text.
struct HelpTopic {
    int contextId = 0;
    std::string title;
    std::string text;
};

std::optional<HelpTopic> findHelpTopic(const ResourceSet& resources, int contextId);

// The control of the help window that holds the topic's text.
inline constexpr int kHelpTextControl = 101;
