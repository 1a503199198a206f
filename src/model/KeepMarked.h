#pragma once

#include <QtGlobal>
#include <utility>
#include <vector>

// Keeps, in order, the entries from the given position on whose mark is set (marked[0] is the mark of
// list[from]). The kept entries move forward in place: an offer is a few dozen strings, and moving leaves
// them untouched where copying thousands would not.
template<typename List> void keepMarked(List& list, const std::vector<bool>& marked, qsizetype from = 0)
{
    qsizetype next = from;
    for (qsizetype i = from; i < qsizetype(list.size()); ++i) {
        if (!marked[std::size_t(i - from)])
            continue;
        if (next != i)
            list[next] = std::move(list[i]);
        ++next;
    }
    // Resizing a shared list copies it, even to its own size.
    if (next != qsizetype(list.size()))
        list.resize(next);
}
