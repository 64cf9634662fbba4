#include "storage/Env.h"

#include <chrono>
#include <thread>

namespace {
Env defaultEnv;
Env* installed = &defaultEnv;
}  // namespace

void Env::delayMilliseconds(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::time_t Env::now() {
    return std::time(nullptr);
}

Env& Env::current() {
    return *installed;
}

void Env::install(Env* env) {
    installed = env ? env : &defaultEnv;
}

void delayMilliseconds(int milliseconds) {
    Env::current().delayMilliseconds(milliseconds);
}
