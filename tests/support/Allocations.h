#pragma once
// Counts the heap allocations made on the calling thread, so that a test can check that
// a frame's drawing allocates nothing once it has run before.

namespace vorn_test {

// Allocations made on this thread since the program started. Under AddressSanitizer
// every allocation counts (libraries' malloc included); otherwise those through C++'s
// operator new.
long long AllocationsOnThisThread();

// True where the count takes in the libraries' malloc too (under AddressSanitizer).
bool AllocationsCountLibraries();

// The bytes the whole program holds on its heap now (libraries' included).
long long LiveHeapBytes();

}  // namespace vorn_test
