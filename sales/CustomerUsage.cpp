/*
 * Routes a question about a customer to the callback registered for one holder, or to every holder
 * in turn until one gives a deciding answer. The callbacks sit in one table indexed by the enum's
 * value, and an empty one gives -1 instead of a call.
 */
#include "sales/CustomerUsage.h"

#include <array>
#include <cstddef>
#include <utility>

namespace custusage {
namespace {

constexpr Holder kAll[] = {Holder::invoices, Holder::orders, Holder::serviceOrders};

std::array<HolderAnswers, 3>& holders() {
    // Built on first use, so a registration made during another file's static initialisation finds
    // the table ready.
    static std::array<HolderAnswers, 3> answers;
    return answers;
}

const HolderAnswers& of(Holder holder) {
    return holders()[std::size_t(holder)];
}

}  // namespace

void registerHolder(Holder holder, HolderAnswers answers) {
    holders()[std::size_t(holder)] = std::move(answers);
}

int16_t refersTo(Holder holder, Window* owner, int32_t customer) {
    const auto& answer = of(holder).refersTo;
    return answer ? answer(owner, customer) : kNotChecked;
}

int16_t change(Holder holder, Window* owner, int32_t from, int32_t to) {
    const auto& answer = of(holder).change;
    return answer ? answer(owner, from, to) : int16_t(-1);
}

int16_t scan(Holder holder, Window* owner, SummaryCustCollection& customers) {
    const auto& answer = of(holder).scan;
    return answer ? answer(owner, customers) : int16_t(-1);
}

int16_t anyRefersTo(Window* owner, int32_t customer) {
    for (const Holder holder : kAll) {
        const int16_t answer = refersTo(holder, owner, customer);
        // Invoices answering -1 end the loop with kNotChecked, even if orders would have answered
        // 1.
        if (answer != kNotReferred) return answer == kReferred ? kReferred : kNotChecked;
    }
    return kNotReferred;
}

void clear() {
    holders() = {};
}

}  // namespace custusage
