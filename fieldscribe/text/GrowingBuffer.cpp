#include "GrowingBuffer.h"

#include "Platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace fs {

GrowingBuffer::~GrowingBuffer() { std::free(data_); }

void GrowingBuffer::Append(std::string_view bytes) {
    if (bytes.empty()) return;
    if (bytes.size() > capacity_ - size_) Reserve(size_ + bytes.size());
    std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

void GrowingBuffer::Reserve(size_t wanted) {
    if (wanted <= capacity_) return;
    // Doubling keeps the number of moves small; a first block of 64 KiB keeps small
    // listings small.
    const size_t capacity = std::max(wanted, std::max(capacity_ * 2, size_t(1) << 16));
    void* grown = std::realloc(data_, capacity);
    if (!grown) throw std::bad_alloc();
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
    plat::PreferLargePages(data_, capacity_);
}

}  // namespace fs
