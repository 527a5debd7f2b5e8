#include "app/heap_release.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

QPointer<QTimer> g_heapReleaseTimer;  // made on first use, owned by the application object
int g_heapReleases = 0;

void ReleaseHeapNow()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    ++g_heapReleases;
}

}  // namespace

void ReleaseHeapWhenIdle()
{
    if (!QCoreApplication::instance())
        return;
    if (!g_heapReleaseTimer) {
        g_heapReleaseTimer = new QTimer(QCoreApplication::instance());
        g_heapReleaseTimer->setSingleShot(true);
        g_heapReleaseTimer->setInterval(kHeapReleaseIdleMs);
        QObject::connect(g_heapReleaseTimer, &QTimer::timeout, [] { ReleaseHeapNow(); });
    }
    g_heapReleaseTimer->start();
}

bool HeapReleasePending()
{
    return g_heapReleaseTimer && g_heapReleaseTimer->isActive();
}

int HeapReleaseCount()
{
    return g_heapReleases;
}

void CancelHeapRelease()
{
    if (g_heapReleaseTimer)
        g_heapReleaseTimer->stop();
}

void KeepLargeBlocksApart()
{
#if defined(__GLIBC__)
    // The C library's own starting bound, fixed: setting it stops the raising.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}
