// Replaces the global allocation functions of this test program so that a test can count every
// allocation (operator new and the C allocator) made on its own thread inside a marked region.

#include "AllocationCounter.h"
#include "ThreadTally.h"

#include <cstdlib>
#include <new>

// glibc's own allocator entry points; the replacements below forward to these so that they never
// call back into themselves.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

namespace ferrovox::test
{
namespace
{
    using Allocations = ThreadTally<AllocationCounter>;

    // Every counted allocation goes through ThreadTally, which the constructor starts and the
    // destructor stops.
    inline void note() noexcept { Allocations::note(); }
} // namespace

AllocationCounter::AllocationCounter() noexcept { Allocations::start(); }

AllocationCounter::~AllocationCounter() { Allocations::stop(); }

long long AllocationCounter::count() const noexcept { return Allocations::count; }

} // namespace ferrovox::test

using ferrovox::test::note;

// Each allocating function notes the call first and then forwards unchanged to glibc.
extern "C" void* malloc (size_t size)
{
    note();
    return __libc_malloc (size);
}

extern "C" void* calloc (size_t count, size_t size)
{
    note();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* pointer, size_t size)
{
    note();
    return __libc_realloc (pointer, size);
}

// Releases are not counted: only allocations matter to the counter.
extern "C" void free (void* pointer) { __libc_free (pointer); }

extern "C" int posix_memalign (void** result, size_t alignment, size_t size)
{
    note();
    *result = __libc_memalign (alignment, size);
    // Writes the result either way; returns 0 on success and a nonzero error code when memalign
    // gives null.
    return *result != nullptr ? 0 : 12;
}

extern "C" void* aligned_alloc (size_t alignment, size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

// Maps size 0 to 1 so that a zero-size request still gets a distinct non-null pointer, and throws
// bad_alloc on failure as the standard requires.
void* operator new (size_t size)
{
    note();
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Array forms forward to the scalar forms, so each request is counted once.
void* operator new[] (size_t size) { return operator new (size); }
// The nothrow form returns null on failure instead of throwing.
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    note();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (size_t size, const std::nothrow_t&) noexcept { return operator new (size, std::nothrow); }
void* operator new (size_t size, std::align_val_t alignment)
{
    note();
    if (auto* p = __libc_memalign ((size_t) alignment, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (size_t size, std::align_val_t alignment) { return operator new (size, alignment); }

// Every delete form frees through glibc and ignores the size and alignment arguments.
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { __libc_free (p); }
