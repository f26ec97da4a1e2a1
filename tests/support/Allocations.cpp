/*
 * Counts heap allocations per thread, through AddressSanitizer's malloc hooks when it is on and
 * through a replaced global operator new otherwise. The counter only grows, so a test compares two
 * readings taken on the same thread.
 */
#include "Allocations.h"

#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VORN_TEST_ASAN 1
#endif

namespace {
thread_local long long g_allocations = 0;
}

#ifdef VORN_TEST_ASAN
#include <sanitizer/allocator_interface.h>

namespace {
void CountAllocation(const volatile void*, size_t) { ++g_allocations; }
void IgnoreFree(const volatile void*) {}
// The initialiser installs the hooks during static initialisation, before main runs.
const bool g_hooked = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree) != 0;
}  // namespace

#else

// The program's own operator new: the other forms of new reach this one.
void* operator new(size_t size) {
  ++g_allocations;
  // malloc(0) may return null, which would look like a failure here, so a zero size asks for one
  // byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

#endif

#ifndef VORN_TEST_ASAN
#include <malloc.h>
#endif

namespace vorn_test {
long long AllocationsOnThisThread() { return g_allocations; }
long long LiveHeapBytes() {
#ifdef VORN_TEST_ASAN
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 m = mallinfo2();
  // Large blocks that malloc maps separately are counted only in hblkhd.
  return static_cast<long long>(m.uordblks + m.hblkhd);
#endif
}
bool AllocationsCountLibraries() {
#ifdef VORN_TEST_ASAN
  return true;
#else
  return false;
#endif
}
}  // namespace vorn_test
