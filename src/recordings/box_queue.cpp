/*
 * A fixed-capacity ring of box descriptors, filled at one index and emptied at the other, with a
 * count that tells full from empty when the two indexes meet.
 */
#include "recordings/box_queue.h"

#include <memory>

namespace zopt {

bool BoxQueue::BoxQueueInit(uint32_t capacity) {
    BoxQueueFree();
    if (capacity == 0) return false;
    entries_ = std::make_unique<QueuedBox[]>(capacity);
    capacity_ = capacity;
    return true;
}

bool BoxQueue::BoxQueuePush(QueuedBox* entry) {
    if (capacity_ == 0 || count_ >= capacity_) return false;
    entries_[write_] = *entry;
    // Wraps to slot 0 after the last one; the capacity test above also rules out a modulo by zero.
    write_ = (write_ + 1) % capacity_;
    ++count_;
    return true;
}

QueuedBox* BoxQueue::BoxQueueFront() {
    return count_ == 0 ? nullptr : &entries_[read_];
}

bool BoxQueue::BoxQueuePop() {
    if (count_ == 0) return false;
    entries_[read_] = QueuedBox{};
    read_ = (read_ + 1) % capacity_;
    --count_;
    return true;
}

void BoxQueue::BoxQueueFree() {
    entries_.reset();
    capacity_ = 0;
    read_ = 0;
    write_ = 0;
    count_ = 0;
}

}  // namespace zopt
