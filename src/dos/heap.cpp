// Heap blocks for result strings, with a fault that tests can arm.
#include <atomic>
#include <cstdlib>

#include "dos/machine.h"

namespace dos {

namespace {

// Counts down the allocations until the one that fails; 0 while no fault is armed.
std::atomic<int> g_fail_countdown{0};

}  // namespace

void* heap_alloc(size_t size) {
  int left = g_fail_countdown.load();
  while (left > 0 && !g_fail_countdown.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 1) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void heap_free(void* block) {
  std::free(block);
}

void fail_heap_block(int nth) {
  g_fail_countdown.store(nth > 0 ? nth : 0);
}

}  // namespace dos
