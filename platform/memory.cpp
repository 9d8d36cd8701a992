// Memory requests of the program: a request that cannot be met ends the process through the run time's
// error box ("分配 %d 字节内存失败!"), on whichever thread it failed. The nothrow forms keep their meaning
// and answer nullptr.
#include <cstdlib>
#include <new>

#include "platform/runtime.h"

namespace {

void* Allocate(std::size_t size)
{
    void* block = std::malloc(size != 0 ? size : 1);
    if (!block) OutOfMemoryExit(size);
    return block;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
