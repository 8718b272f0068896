// SPDX-License-Identifier: Apache-2.0
#include <utils/String8.h>

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <new>

namespace android {
namespace {

// The characters live in one heap block behind this header, followed by a zero byte. As on
// the platform, copies share a block, and an append gives the string a block of its own of
// exactly the new length. Running out of memory is never fatal: a failed
// construction gives the empty string, a failed append reports NO_MEMORY and changes
// nothing.
struct Block {
    std::atomic<int32_t> references;
    size_t length;

    char* chars() { return reinterpret_cast<char*>(this + 1); }
    static Block* of(const char* chars) {
        return reinterpret_cast<Block*>(const_cast<char*>(chars)) - 1;
    }
};

// The empty string that every failure and every empty text share, never released.
struct EmptyBlock {
    Block header{{1}, 0};
    char zero = '\0';
} gEmpty;

bool isEmptyBlock(const Block* block) {
    return block == &gEmpty.header;
}

// Null when the block would not fit or memory runs out.
Block* allocate(size_t length) {
    if (length > SIZE_MAX - sizeof(Block) - 1) return nullptr;
    void* memory = malloc(sizeof(Block) + length + 1);
    if (memory == nullptr) return nullptr;
    Block* block = new (memory) Block;
    block->references.store(1, std::memory_order_relaxed);
    block->length = length;
    return block;
}

const char* copyOf(const char* text, size_t length) {
    if (length == 0) return gEmpty.header.chars();
    Block* block = allocate(length);
    if (block == nullptr) return gEmpty.header.chars();
    memcpy(block->chars(), text, length);
    block->chars()[length] = '\0';
    return block->chars();
}

const char* share(const char* chars) {
    Block* block = Block::of(chars);
    if (!isEmptyBlock(block)) block->references.fetch_add(1, std::memory_order_relaxed);
    return chars;
}

void release(const char* chars) {
    Block* block = Block::of(chars);
    if (isEmptyBlock(block)) return;
    if (block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~Block();
        free(block);
    }
}

}  // namespace

String8::String8(const char* text) : mString(copyOf(text, text ? strlen(text) : 0)) {}

String8::String8(const char* text, size_t length) : mString(copyOf(text, length)) {}

String8::String8(const String8& other) : mString(share(other.mString)) {}

String8::~String8() {
    release(mString);
}

size_t String8::length() const {
    return Block::of(mString)->length;
}

status_t String8::append(const String8& other) {
    return append(other.mString, other.length());
}

status_t String8::append(const char* text) {
    return append(text, strlen(text));
}

status_t String8::append(const char* text, size_t length) {
    if (length == 0) return OK;
    Block* block = Block::of(mString);
    const size_t oldLength = block->length;
    if (length > SIZE_MAX - oldLength) return NO_MEMORY;
    const size_t newLength = oldLength + length;
    Block* grown = allocate(newLength);
    if (grown == nullptr) return NO_MEMORY;
    memcpy(grown->chars(), block->chars(), oldLength);
    // |text| may point into this very string: copy it before the old block goes.
    memcpy(grown->chars() + oldLength, text, length);
    grown->chars()[newLength] = '\0';
    release(mString);
    mString = grown->chars();
    return OK;
}

void String8::setTo(const String8& other) {
    const char* shared = share(other.mString);
    release(mString);
    mString = shared;
}

}  // namespace android
