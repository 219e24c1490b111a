#pragma once
// A list that almost every owner leaves empty (a face's hole rings): the owner holds only the
// buffer and the count, 12 bytes on 4-byte alignment, and the capacity lives in the buffer's
// own header. Growth and copies behave as GrowArray's: the first append makes room for 2, a
// full list doubles, assign copies to an exact size, and every slot of the room holds a
// value-initialised element.
//
//     owner:  [ data | count ]         buffer:  [ capacity | pad ][ T0 T1 ... T(capacity-1) ]
//                 '---------------------------------------------^

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "ListEdits.h"

template <class T>
class __attribute__((packed, aligned(4))) RareArray {
public:
    T* data = nullptr;
    int32_t count = 0;

    RareArray() = default;
    RareArray(const RareArray& other) { assign(other); }
    RareArray(RareArray&& other) noexcept : data(other.data), count(other.count)
    {
        other.data = nullptr;
        other.count = 0;
    }
    RareArray& operator=(const RareArray& other)
    {
        if (this != &other)
            assign(other);
        return *this;
    }
    RareArray& operator=(RareArray&& other) noexcept
    {
        if (this != &other) {
            clear();
            data = other.data;
            count = other.count;
            other.data = nullptr;
            other.count = 0;
        }
        return *this;
    }
    ~RareArray() { clear(); }

    T& operator[](int i) { return data[i]; }
    const T& operator[](int i) const { return data[i]; }
    T* begin() { return data; }
    T* end() { return data + count; }
    const T* begin() const { return data; }
    const T* end() const { return data + count; }
    int size() const { return count; }
    bool isEmpty() const { return count == 0; }
    // How many elements fit before the buffer must grow.
    int32_t room() const { return data ? headerOf(data)->capacity : 0; }
    T& last() { return data[count - 1]; }
    const T& last() const { return data[count - 1]; }

    // Adds x at the end and returns the new count.
    int append(const T& x)
    {
        return listEdits::append(*this, x);
    }

    // Removes the element at i; an index outside 0 .. count-1 changes nothing.
    void removeAt(int i)
    {
        listEdits::removeAt(*this, i);
    }

    // Keeps the elements for which keep(element) is true, in order, in one pass.
    template <class Keep>
    int compact(Keep keep)
    {
        return listEdits::compact(*this, keep);
    }

    // Makes the list an exact-size copy of other (capacity = other's count).
    void assign(const RareArray& other)
    {
        if (this == &other)
            return;
        clear();
        if (other.count == 0)
            return;
        T* fresh = allocate(other.count);
        for (int32_t i = 0; i < other.count; i++)
            fresh[i] = other.data[i];
        data = fresh;
        count = other.count;
    }

    // Empties the list and frees the buffer.
    void clear()
    {
        release(data);
        data = nullptr;
        count = 0;
    }

    // Doubles the capacity (2 for an empty list), moving the old elements.
    void grow()
    {
        const int32_t oldRoom = room();
        T* fresh = allocate(oldRoom == 0 ? 2 : oldRoom * 2);
        for (int32_t i = 0; i < oldRoom; i++)
            fresh[i] = std::move(data[i]);
        release(data);
        data = fresh;
    }

private:
    // Room for the capacity, padded so that the elements keep their alignment.
    struct alignas(alignof(T) > alignof(int32_t) ? alignof(T) : alignof(int32_t)) Header {
        int32_t capacity;
    };

    static Header* headerOf(T* elements) { return reinterpret_cast<Header*>(elements) - 1; }

    // A buffer of n value-initialised elements.
    static T* allocate(int32_t n)
    {
        void* block = ::operator new(sizeof(Header) + size_t(n) * sizeof(T));
        Header* header = ::new (block) Header{n};
        T* elements = reinterpret_cast<T*>(header + 1);
        for (int32_t i = 0; i < n; i++)
            ::new (static_cast<void*>(elements + i)) T();
        return elements;
    }

    static void release(T* elements)
    {
        if (!elements)
            return;
        Header* header = headerOf(elements);
        for (int32_t i = 0; i < header->capacity; i++)
            elements[i].~T();
        ::operator delete(static_cast<void*>(header));
    }

};
