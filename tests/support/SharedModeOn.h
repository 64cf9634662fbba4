#pragma once

#include "storage/FileServices.h"

// Shared mode on for the life of the object, as a workstation that found byte-range locks.
class SharedModeOn {
  public:
    SharedModeOn() : previous_(sharedMode) { sharedMode = true; }
    ~SharedModeOn() { sharedMode = previous_; }
    SharedModeOn(const SharedModeOn&) = delete;
    SharedModeOn& operator=(const SharedModeOn&) = delete;

  private:
    bool previous_;
};
