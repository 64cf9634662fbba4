#pragma once

#include <cstdint>

// One step of a usage scan over a list sorted by its key: the first element whose key equals
// the record's is taken out (and deleted); the elements below it are passed over and the first
// greater one ends the look.
template <class List, class Key, class KeyOf>
void takeOutMatch(List& list, const Key& key, KeyOf keyOf) {
    for (uint16_t n = 0; n < list.count(); ++n) {
        const Key listed = keyOf(**list.at(n));
        if (listed < key) continue;
        if (listed == key) list.atFree(n);
        break;
    }
}
