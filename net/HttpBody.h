#pragma once
// The response buffer that both HTTP clients fill: it starts at 102400
// bytes and grows in steps of that size, so typical answers of a few
// kilobytes never reallocate. A body is read by its length, never by a
// terminating zero.

#include <cstddef>
#include <string_view>
#include <vector>

class HttpBody {
public:
    static constexpr size_t kStep = 102400;

    // Gives the buffer its first step (zero-filled) unless it has one.
    void Allocate();
    // Room for `size` bytes at once, for an answer whose length is known.
    void Reserve(size_t size);
    void Clear() { length_ = 0; }
    void Append(const char* data, size_t size);

    const char* Data() const { return buffer_.data(); }
    size_t Length() const { return length_; }
    size_t Capacity() const { return buffer_.size(); }
    std::string_view View() const { return {buffer_.data(), length_}; }

private:
    std::vector<char> buffer_;
    size_t length_ = 0;
};
