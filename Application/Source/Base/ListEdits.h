#pragma once
// The edits GrowArray and RareArray share. The two keep their room apart (the rare list in its
// buffer's header, so that an owner holds 12 bytes), and each gives these its data, count,
// room() and grow(). They go through the list object rather than references to its fields,
// which a packed list cannot bind.

#include <type_traits>
#include <utility>

namespace listEdits {

template <class List>
using ElementOf = std::remove_reference_t<decltype(*std::declval<List&>().data)>;

// Adds x at the end and returns the new count.
template <class List, class T>
int append(List& list, const T& x)
{
    if (list.count >= list.room()) {
        // x may live in the list's own buffer: copy it before the buffer moves.
        T copy(x);
        list.grow();
        list.data[list.count] = std::move(copy);
    } else {
        list.data[list.count] = x;
    }
    return ++list.count;
}

// Removes the element at i; an index outside 0 .. count-1 changes nothing.
template <class List>
void removeAt(List& list, int i)
{
    if (i < 0 || i >= list.count)
        return;
    for (int j = i; j < list.count - 1; j++)
        list.data[j] = std::move(list.data[j + 1]);
    list.count--;
    list.data[list.count] = ElementOf<List>();
}

// Keeps the elements for which keep(element) is true, in order, in one pass, and returns how
// many went.
template <class List, class Keep>
int compact(List& list, Keep keep)
{
    int kept = 0;
    for (int i = 0; i < list.count; i++) {
        if (keep(list.data[i])) {
            if (kept != i)
                list.data[kept] = std::move(list.data[i]);
            kept++;
        }
    }
    for (int i = kept; i < list.count; i++)
        list.data[i] = ElementOf<List>();
    const int removed = list.count - kept;
    list.count = kept;
    return removed;
}

} // namespace listEdits
