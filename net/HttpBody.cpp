#include "net/HttpBody.h"

#include <cstring>

void HttpBody::Allocate()
{
    if (buffer_.empty())
        buffer_.resize(kStep);
}

void HttpBody::Reserve(size_t size)
{
    if (buffer_.size() < size)
        buffer_.resize(size);
}

void HttpBody::Append(const char* data, size_t size)
{
    if (size == 0)
        return;
    size_t capacity = buffer_.size();
    while (capacity < length_ + size)
        capacity += kStep;
    if (capacity != buffer_.size())
        buffer_.resize(capacity);
    std::memcpy(buffer_.data() + length_, data, size);
    length_ += size;
}
