#pragma once
// The queue of boxes between the conversion's block reader and its part writer: a ring of box
// copies, so that a part can end inside a block and the box that did not fit opens the next part.
#include <cstdint>

namespace zopt {

struct QueuedBox {
    uint8_t* data = nullptr;  // a copy of the whole box, owned by the queue while queued
    uint32_t size = 0;
    // First box taken from a block whose sequence number does not follow the previous block's:
    // the part ends before it.
    bool gap = false;
};

// Sets up an empty ring of |capacity| entries (freeing any earlier one). False for 0 or when the
// ring cannot be allocated.
bool BoxQueueInit(uint32_t capacity);
// Copies the entry's box (entry->size bytes at entry->data) into the queue and points the caller's
// entry at the copy. False when the ring is full, not set up or the copy cannot be allocated.
bool BoxQueuePush(QueuedBox* entry);
uint32_t BoxQueueCount();
// The oldest entry, which the caller may change in place; null when the queue is empty.
QueuedBox* BoxQueueFront();
// Frees the oldest entry's copy and removes it; false when empty.
bool BoxQueuePop();
// Pops every entry and frees the ring.
void BoxQueueFree();

}  // namespace zopt
