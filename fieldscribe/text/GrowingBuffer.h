// Bytes that grow in place where the allocator can. A block of many megabytes grows
// through realloc, which on Linux moves the block's page mappings instead of copying
// it: a listing or a name block of a million entries is written once, its pages are
// touched once, and the old and the new block never take memory side by side.
#pragma once

#include <cstddef>
#include <string_view>

namespace fs {

class GrowingBuffer {
public:
    GrowingBuffer() = default;
    GrowingBuffer(const GrowingBuffer&) = delete;
    GrowingBuffer& operator=(const GrowingBuffer&) = delete;
    ~GrowingBuffer();

    // Throws std::bad_alloc when the system has no room.
    void Append(std::string_view bytes);
    void Push(char c) {
        if (size_ == capacity_) Reserve(size_ + 1);
        data_[size_++] = c;
    }
    void Clear() { size_ = 0; }
    // Never null: an empty buffer is an empty text.
    const char* data() const { return data_ ? data_ : ""; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return std::string_view(data(), size_); }

private:
    void Reserve(size_t wanted);
    char* data_ = nullptr;
    size_t size_ = 0, capacity_ = 0;
};

}  // namespace fs
