#pragma once
// The list type behind every list in Tarn: a buffer it owns, a count and a capacity.
// The first insert allocates room for 2, a full array doubles. It owns its buffer only,
// never the objects that pointer elements refer to.
//
// A buffer may also be lent room (see ListRoom.h): the capacity is then stored negated and
// the buffer goes back through releaseLentListRoom instead of being freed. room() is the
// capacity either way. Only arrays of plain data take lent room.
//
// Room for plain data comes zeroed from calloc, which is what value-initialisation gives
// it, except that a large block fresh from the system is not written: the room a list has
// not filled yet (a list sized for an estimate, the upper half after doubling) costs no
// memory until it is used.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

#include "ListEdits.h"

// Hands lent list room back (ListRoom.cpp).
void releaseLentListRoom(void* p);

template <class T>
class GrowArray {
public:
    T* data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    GrowArray() = default;
    GrowArray(const GrowArray& other) { assign(other); }
    GrowArray(GrowArray&& other) noexcept
        : data(other.data), count(other.count), capacity(other.capacity)
    {
        other.data = nullptr;
        other.count = other.capacity = 0;
    }
    GrowArray& operator=(const GrowArray& other)
    {
        if (this != &other)
            assign(other);
        return *this;
    }
    GrowArray& operator=(GrowArray&& other) noexcept
    {
        if (this != &other) {
            clear();
            data = other.data;
            count = other.count;
            capacity = other.capacity;
            other.data = nullptr;
            other.count = other.capacity = 0;
        }
        return *this;
    }
    ~GrowArray() { clear(); }

    T& operator[](int i) { return data[i]; }
    const T& operator[](int i) const { return data[i]; }
    T* begin() { return data; }
    T* end() { return data + count; }
    const T* begin() const { return data; }
    const T* end() const { return data + count; }
    int size() const { return count; }
    // How many elements fit before the buffer must grow.
    int32_t room() const { return capacity < 0 ? -capacity : capacity; }
    bool hasLentRoom() const { return capacity < 0; }
    // Empties the array and takes lent room for n elements (ListRoom::take), left as it is.
    void adoptLentRoom(T* buffer, int32_t n)
    {
        static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                      "lent room holds plain data only");
        clear();
        data = buffer;
        capacity = -n;
    }
    bool isEmpty() const { return count == 0; }
    T& last() { return data[count - 1]; }
    const T& last() const { return data[count - 1]; }

    // Adds x at the end and returns the new count. No duplicate check.
    int append(const T& x)
    {
        return listEdits::append(*this, x);
    }

    // Puts x at index, shifting the later elements up; an index below 0 counts as 0 and
    // one past the end appends. Returns the new count.
    int insertAt(int index, const T& x)
    {
        if (index < 0)
            index = 0;
        if (index >= count)
            return append(x);
        // x may live in our own buffer: copy it before anything moves.
        T copy(x);
        if (count >= room())
            grow();
        for (int i = count; i > index; i--)
            data[i] = std::move(data[i - 1]);
        data[index] = std::move(copy);
        return ++count;
    }

    // Doubles the capacity (2 for an empty array), copying the old elements.
    void grow()
    {
        const int32_t oldRoom = room();
        moveToRoom(oldRoom == 0 ? 2 : oldRoom * 2);
    }

    // Empties the array and gives it room for exactly n value-initialised elements (none
    // for n <= 0): for a list of known size, which reserve would round up.
    void reserveExactly(int32_t n)
    {
        clear();
        if (n > 0) {
            data = newRoom(n);
            capacity = n;
        }
    }

    // Room for at least n elements in one step, the elements kept: for a list about to
    // take a known number more, which append would double its way up to.
    void reserveKeeping(int32_t n)
    {
        if (room() < n)
            moveToRoom(n);
    }

    // Makes room for at least n elements: the room append's doubling would reach, taken in
    // one step rather than one fresh buffer per doubling.
    void reserve(int32_t n)
    {
        if (room() >= n)
            return;
        int32_t want = room() == 0 ? 2 : room();
        while (want < n)
            want *= 2;
        moveToRoom(want);
    }

    // Makes the array an exact-size copy of other (capacity = other's count).
    void assign(const GrowArray& other)
    {
        if (this == &other)
            return;
        clear();
        if (other.count == 0)
            return;
        data = newRoom(other.count);
        for (int32_t i = 0; i < other.count; i++)
            data[i] = other.data[i];
        count = capacity = other.count;
    }

    // Removes the first element equal to x; nothing when absent.
    void remove(const T& x)
    {
        int i = indexOf(x);
        if (i >= 0)
            removeAt(i);
    }

    // Removes the element at i; an index outside 0 .. count-1 changes nothing.
    void removeAt(int i)
    {
        listEdits::removeAt(*this, i);
    }

    int indexOf(const T& x) const
    {
        for (int i = 0; i < count; i++)
            if (data[i] == x)
                return i;
        return -1;
    }
    bool contains(const T& x) const { return indexOf(x) >= 0; }

    // Keeps the elements for which keep(element) is true, in order, in one pass:
    // the way to drop many elements without a removal per element.
    template <class Keep>
    int compact(Keep keep)
    {
        return listEdits::compact(*this, keep);
    }

    // Empties the array and frees the buffer.
    void clear()
    {
        releaseBuffer();
        data = nullptr;
        count = capacity = 0;
    }

    void swap(int i, int j)
    {
        if (i < 0 || j < 0 || i >= count || j >= count)
            return;
        std::swap(data[i], data[j]);
    }

private:
    static constexpr bool plainData =
        std::is_trivial<T>::value && alignof(T) <= alignof(std::max_align_t);

    // Room for n elements (more than the room now), the whole old room moved into it.
    void moveToRoom(int32_t n)
    {
        const int32_t oldRoom = room();
        T* newData = newRoom(n);
        for (int32_t i = 0; i < oldRoom; i++)
            newData[i] = std::move(data[i]);
        releaseBuffer();
        data = newData;
        capacity = n;
    }

    // n value-initialised elements.
    static T* newRoom(int32_t n)
    {
        if constexpr (plainData) {
            void* room = std::calloc(size_t(n), sizeof(T));
            if (!room)
                throw std::bad_alloc();
            return static_cast<T*>(room);
        } else {
            return new T[n]();
        }
    }

    void releaseBuffer()
    {
        if (capacity < 0)
            releaseLentListRoom(data);
        else if constexpr (plainData)
            std::free(data);
        else
            delete[] data;
    }
};

class Geometry;

// A list of pointers to elements or shapes that can also be sorted and searched by tag.
template <class T = Geometry>
class PointerArray : public GrowArray<T*> {
public:
    using GrowArray<T*>::GrowArray;
    PointerArray() = default;

    // Index of the leftmost element whose tag equals tag in a list sorted by tag; -1 when none.
    int findByTag(int tag) const
    {
        int lo = 0, hi = this->count - 1;
        if (hi < 0)
            return -1;
        int found = -1;
        while (lo <= hi) {
            int mid = lo + (hi - lo) / 2;
            int t = this->data[mid]->tag;
            if (t == tag) {
                found = mid;
                break;
            }
            if (t < tag)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        if (found < 0)
            return -1;
        while (found > 0 && this->data[found - 1]->tag == tag)
            found--;
        return found;
    }

    // Quicksort by ascending tag with a random pivot; not stable.
    void sortByTag()
    {
        if (this->count > 1)
            sortRange(0, this->count - 1);
    }

private:
    void sortRange(int lo, int hi)
    {
        // Recurse into the smaller part and loop on the larger so the stack stays shallow.
        while (hi > lo) {
            int pivot = lo + std::rand() % (hi - lo);
            std::swap(this->data[pivot], this->data[hi]);
            int pivotTag = this->data[hi]->tag;
            int store = lo;
            for (int i = lo; i < hi; i++) {
                if (this->data[i]->tag < pivotTag) {
                    std::swap(this->data[i], this->data[store]);
                    store++;
                }
            }
            std::swap(this->data[store], this->data[hi]);
            if (store - lo < hi - store) {
                sortRange(lo, store - 1);
                lo = store + 1;
            } else {
                sortRange(store + 1, hi);
                hi = store - 1;
            }
        }
    }
};
