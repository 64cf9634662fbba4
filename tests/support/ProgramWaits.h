#pragma once

#include "storage/Env.h"

// A workstation of a test that must get every lock it asks for: a refused lock is waited for
// as the program waits for it, every poll and half a second between attempts. A loaded machine
// may keep the other workstation from the processor far longer than ShortWaits gives up after;
// only a lock the other never lets go fails here, and that after the program's own time.
class ProgramWaits : public Env {
  public:
    bool pauseLockPoll(int poll) override { return pollAsTheProgramDoes(poll); }
};
