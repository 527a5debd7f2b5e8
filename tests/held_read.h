#pragma once
// Holds the catalogue's read of a table on another thread (a read ahead) after its first part
// until released: what a test looks at while the rest of a large table is still being read. The
// reads of the test's own thread go on. On the way out the read is released and let end before
// the hook goes, whatever the test did.
#include <QThread>
#include <atomic>
#include <memory>

#include "catalogue/catalogue.h"
#include "test_wait.h"

namespace qvtest {

class HeldRead {
public:
    explicit HeldRead(CatalogueTable table)
    {
        const QThread* here = QThread::currentThread();
        g_catalogueReadPartEnded = [table, here, s = m_state](CatalogueTable t) {
            if (t != table || QThread::currentThread() == here || s->held.exchange(true))
                return;
            while (!s->released)
                QThread::msleep(1);
        };
    }
    ~HeldRead()
    {
        Release();
        // Every reading thread, a read told to stop among them, has left the hook before it goes.
        WaitUntil([] { return !TheCatalogue().ReadsAsideRunning(); });
        g_catalogueReadPartEnded = {};
    }
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;

    // Whether the read has come to the end of its first part and waits there.
    bool Holding() const { return m_state->held && !m_state->released; }
    void Release() { m_state->released = true; }

private:
    struct State {
        std::atomic<bool> held{false}, released{false};
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace qvtest
