// Wipe on free, for the whole program: every block handed back to the C library is zeroed first.
//
// Why: the program wipes the copies of secrets it owns (the boxes, the lists, the decoded records), but the toolkit
// makes copies of its own on the way (undo steps, layout and accessibility texts, strings passed by value) and frees
// them without wiping: the freed blocks keep the texts until they happen to be reused. Defining free and realloc in
// the program's binary puts these in front of the C library's for every library it loads (operator delete calls
// free), so no freed block keeps a secret. Linked only into the program and into the test child that is scanned.
//
// Not under AddressSanitizer: it brings its own allocator (ASAN_OPTIONS such as free_fill_byte do the same there).
#include <cstdlib>
#include <cstring>

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNOLET_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VARNOLET_OWN_ALLOCATOR 1
#endif

#if !defined(VARNOLET_OWN_ALLOCATOR)

extern "C" {

// The C library's own entry points, which it exports for exactly this use.
void __libc_free(void* block);
void* __libc_malloc(std::size_t size);

void free(void* block) noexcept {
    if (block)
        explicit_bzero(block, malloc_usable_size(block)); // a plain memset before free may be left out by the compiler
    __libc_free(block);
}

// The C library's realloc frees a block it moves (and the tail it cuts off) without passing through free: here a
// block that must grow moves by hand, and a block never shrinks.
void* realloc(void* block, std::size_t size) noexcept {
    if (!block)
        return __libc_malloc(size);
    if (size == 0) {
        free(block);
        return nullptr;
    }
    const std::size_t usable = malloc_usable_size(block);
    if (size <= usable)
        return block;
    void* moved = __libc_malloc(size);
    if (!moved)
        return nullptr; // the old block stays as it was, as realloc promises
    std::memcpy(moved, block, usable);
    free(block);
    return moved;
}

} // extern "C"

#endif
