/*
 * Keeps a test's strings in memory and presents them as embedded files for the resource parser to
 * read.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/EmbeddedFiles.h"
#include "platform/ResourceScript.h"

// Embedded files made from strings, for parsing scripts written in a test.
class TestFiles {
  public:
    TestFiles(std::initializer_list<std::pair<std::string, std::string>> files) : files_(files) {
        for (const auto& [name, text] : files_) {
            // Points into files_ because the argument's own strings need not outlive the
            // constructor call.
            entries_.push_back(EmbeddedFile{
                name.c_str(), reinterpret_cast<const unsigned char*>(text.data()), text.size()});
        }
    }
    std::span<const EmbeddedFile> span() const { return entries_; }

    // A failed parse yields a default-constructed set, not a null; error is overwritten on success
    // too.
    ResourceSet parse(std::string* error = nullptr) const {
        std::string e;
        auto set = ResourceSet::parse(span(), &e);
        if (error) *error = e;
        return set ? std::move(*set) : ResourceSet{};
    }

  private:
    std::vector<std::pair<std::string, std::string>> files_;
    std::vector<EmbeddedFile> entries_;
};
