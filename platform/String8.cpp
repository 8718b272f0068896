#include <utils/String8.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace android {
namespace {

// The characters live in one heap block behind this header, followed by a zero byte.
// Appends grow the capacity geometrically, so building a text piece by piece costs time
// linear in its final length.
struct Block {
    size_t length;
    size_t capacity;  // characters that fit, without the terminating zero

    char* chars() { return reinterpret_cast<char*>(this + 1); }
    static Block* of(const char* chars) {
        return reinterpret_cast<Block*>(const_cast<char*>(chars)) - 1;
    }
};

// Callers of String8 do not handle failure, so running out of memory ends the process,
// as it does on the platform.
[[noreturn]] void outOfMemory() {
    fputs("String8: out of memory\n", stderr);
    abort();
}

Block* allocate(size_t capacity) {
    if (capacity > (SIZE_MAX - sizeof(Block) - 1)) outOfMemory();
    Block* block = static_cast<Block*>(malloc(sizeof(Block) + capacity + 1));
    if (block == nullptr) outOfMemory();
    block->capacity = capacity;
    return block;
}

const char* copyOf(const char* text, size_t length) {
    Block* block = allocate(length);
    block->length = length;
    if (length > 0) memcpy(block->chars(), text, length);
    block->chars()[length] = '\0';
    return block->chars();
}

}  // namespace

String8::String8(const char* text) : mString(copyOf(text, text ? strlen(text) : 0)) {}

String8::String8(const char* text, size_t length) : mString(copyOf(text, length)) {}

String8::String8(const String8& other)
    : mString(copyOf(other.mString, Block::of(other.mString)->length)) {}

String8::~String8() {
    free(Block::of(mString));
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
    Block* block = Block::of(mString);
    const size_t oldLength = block->length;
    if (length > SIZE_MAX - oldLength) outOfMemory();
    const size_t newLength = oldLength + length;
    if (newLength > block->capacity) {
        size_t capacity = block->capacity < SIZE_MAX / 2 ? block->capacity * 2 : SIZE_MAX;
        if (capacity < newLength) capacity = newLength;
        Block* grown = allocate(capacity);
        memcpy(grown->chars(), block->chars(), oldLength);
        // |text| may point into this very string: copy it before the old block goes.
        memcpy(grown->chars() + oldLength, text, length);
        free(block);
        block = grown;
    } else {
        memmove(block->chars() + oldLength, text, length);
    }
    block->length = newLength;
    block->chars()[newLength] = '\0';
    mString = block->chars();
    return 0;
}

void String8::setTo(const String8& other) {
    if (&other == this) return;
    const char* copy = copyOf(other.mString, other.length());
    free(Block::of(mString));
    mString = copy;
}

}  // namespace android
