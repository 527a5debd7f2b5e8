#include "app/on_demand_library.h"

#include <QMutexLocker>

bool OnDemandLibrary::load()
{
    QMutexLocker lock(&m_mutex);
    if (m_state == 0) {
        m_library.setFileName(m_file);
        // Every symbol bound now: a library that cannot serve fails here, not inside a command.
        m_library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        m_state = m_library.load() ? 1 : -1;
    }
    return m_state == 1;
}

QString OnDemandLibrary::errorString() const
{
    return m_state == -1 ? m_library.errorString() : QString();
}
