#pragma once
// Another workstation's lock on the shared file that this thread's event loop lets go: taken at
// construction, released by a timer of this thread at the loop's next turn (or by Release()). The
// layer's busy wait is long meanwhile (restored at the end), so work that waits for the file on
// this thread waits out that time and fails, while work aside just waits until the loop has turned.
// Held::WriteLock is a teammate's write under way instead: the file can still be read, but not
// written, and a connection that has read steps up to the write lock only once it is let go
// (SQLite refuses that step at once meanwhile, without any wait).
#include <QTimer>

#include "data/database.h"
#include "other_connection.h"
#include "test_wait.h"

namespace qvtest {

class LockUntilLoopTurns {
public:
    enum class Held {
        File,      // every other connection kept out (BEGIN EXCLUSIVE)
        WriteLock  // other connections read, none writes (BEGIN IMMEDIATE)
    };
    // `byTimer` false: released only by Release() (a test's own timer decides when).
    explicit LockUntilLoopTurns(bool byTimer = true, Held held = Held::File, DbKind kind = DbKind::Shared)
        : m_saved(CurrentDbBusyTimeouts()), m_other(DbPath(kind))
    {
        SetDbBusyTimeouts({m_saved.atStartMs, 2 * kWaitMs});
        m_locked = m_other.run(held == Held::File ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE").isEmpty();
        if (byTimer)
            QTimer::singleShot(0, [this] { Release(); });
    }
    ~LockUntilLoopTurns()
    {
        Release();
        SetDbBusyTimeouts(m_saved);
    }
    LockUntilLoopTurns(const LockUntilLoopTurns&) = delete;
    LockUntilLoopTurns& operator=(const LockUntilLoopTurns&) = delete;

    bool locked() const { return m_locked; }
    // True once the lock was let go from the event loop.
    bool released() const { return m_released; }
    void Release()
    {
        if (m_released)
            return;
        m_released = true;
        m_other.run("ROLLBACK");
    }

private:
    DbBusyTimeouts m_saved;
    OtherConnection m_other;
    bool m_locked = false;
    bool m_released = false;
};

}  // namespace qvtest
