#pragma once
// The queue of boxes between the conversion's block reader and its part writer, so that a part can
// end inside a block and the box that did not fit opens the next part. The entries point into the
// block buffer: the reader takes the next block only once the queue is empty, so the boxes are
// never copied.
#include <cstdint>
#include <memory>

namespace zopt {

struct QueuedBox {
    uint8_t* data = nullptr;  // the whole box, in the caller's buffer
    uint32_t size = 0;
    // First box taken from a block whose sequence number does not follow the previous block's:
    // the part ends before it.
    bool gap = false;
    // A split box being gathered cannot go on with this box and is dropped before it: a split box
    // goes on only with the continuation that opens the block just after the one its last piece
    // ended (same record, next sequence number).
    bool dropsSplit = false;
};

class BoxQueue {
  public:
    // Sets up an empty ring of |capacity| entries (freeing any earlier one). False for 0 or when
    // the ring cannot be allocated.
    bool BoxQueueInit(uint32_t capacity);
    // Queues the entry; its box (entry->size bytes at entry->data) must stay unchanged until the
    // entry is popped. False when the ring is full or not set up.
    bool BoxQueuePush(QueuedBox* entry);
    uint32_t BoxQueueCount() const { return count_; }
    // The oldest entry, which the caller may change in place; null when the queue is empty.
    QueuedBox* BoxQueueFront();
    // Removes the oldest entry; false when empty.
    bool BoxQueuePop();
    // Drops every entry and frees the ring.
    void BoxQueueFree();

  private:
    std::unique_ptr<QueuedBox[]> entries_;
    uint32_t capacity_ = 0;
    uint32_t read_ = 0;
    uint32_t write_ = 0;
    uint32_t count_ = 0;
};

}  // namespace zopt
