#pragma once

#include <QList>
#include <QThreadPool>
#include <utility>

// Hands a large list that nobody else holds to a worker to be freed. Thousands of offers or rows are tens
// of thousands of strings, each released with an atomic step: at 5,000 offers the lists a search replaces
// on the interface thread took about 2 ms of its CPU time there (bench/e2e.sh). A small list, or one still
// shared (freeing it here only counts down), is freed at once.
template<typename T> void freeOffThread(QList<T> list)
{
    constexpr qsizetype worthAWorker = 1024;
    if (list.size() < worthAWorker || !list.isDetached())
        return;
    QThreadPool::globalInstance()->start([list = std::move(list)]() mutable { list = {}; });
}
