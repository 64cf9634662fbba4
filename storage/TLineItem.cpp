/*
 * Takes the memory of document lines from their pool and returns it there.
 */
#include "storage/TLineItem.h"

#include "storage/Pools.h"
#include "storage/TSerialStruct.h"

TLineItem::~TLineItem() = default;

// The size can be ignored: the class is final, so it never varies.
void* TLineItem::operator new(std::size_t) noexcept {
    return lineItemPool().allocate();
}

void TLineItem::operator delete(void* block) noexcept {
    lineItemPool().release(block);
}
