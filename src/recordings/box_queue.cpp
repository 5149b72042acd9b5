#include "recordings/box_queue.h"

#include <memory>
#include <new>

namespace zopt {
namespace {

struct Ring {
    std::unique_ptr<QueuedBox[]> entries;
    uint32_t capacity = 0;
    uint32_t read = 0;
    uint32_t write = 0;
    uint32_t count = 0;
};

Ring g_queue;

}  // namespace

bool BoxQueueInit(uint32_t capacity) {
    BoxQueueFree();
    if (capacity == 0) return false;
    g_queue.entries.reset(new (std::nothrow) QueuedBox[capacity]);
    if (!g_queue.entries) return false;
    g_queue.capacity = capacity;
    return true;
}

bool BoxQueuePush(QueuedBox* entry) {
    if (g_queue.capacity == 0 || g_queue.count >= g_queue.capacity) return false;
    g_queue.entries[g_queue.write] = *entry;
    g_queue.write = (g_queue.write + 1) % g_queue.capacity;
    ++g_queue.count;
    return true;
}

uint32_t BoxQueueCount() {
    return g_queue.count;
}

QueuedBox* BoxQueueFront() {
    return g_queue.count == 0 ? nullptr : &g_queue.entries[g_queue.read];
}

bool BoxQueuePop() {
    if (g_queue.count == 0) return false;
    g_queue.entries[g_queue.read] = QueuedBox{};
    g_queue.read = (g_queue.read + 1) % g_queue.capacity;
    --g_queue.count;
    return true;
}

void BoxQueueFree() {
    g_queue = Ring{};
}

}  // namespace zopt
