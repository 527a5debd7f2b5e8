#include "ui/browse/held_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include "app/qt_edge.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/browse/key_moves.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"

HeldKeys::HeldKeys(QWidget* box, BrowseListView* list, Holds holds, QObject* parent)
    : QObject(parent), m_box(box), m_list(list), m_holds(std::move(holds))
{
    if (m_box)
        m_box->installEventFilter(this);
    m_check = new QTimer(this);
    m_check->setInterval(CatalogueFill::kPollMs);
    connect(m_check, &QTimer::timeout, this, Guarded([this] { check(); }));
    // The list's rows replaced by a fill's answer (the first rows of a table still being read come
    // while the fill waits, and count for nothing).
    if (m_list)
        connect(m_list->listModel(), &QAbstractItemModel::modelReset, this, Guarded([this] {
            if (!m_keys.empty() && !Waiting())
                m_rowsShown = true;
        }));
}

bool HeldKeys::MovesOrSends(const QKeyEvent& key)
{
    return Sends(key) || IsHighlightMoveKey(key);
}

bool HeldKeys::Sends(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

bool HeldKeys::Waiting() const
{
    return (m_pending && m_pending()) || (m_list && CatalogueFill::Waiting(*m_list));
}

bool HeldKeys::Hold(const QKeyEvent& key)
{
    if (&key == m_replayed)
        return false;
    if (m_keys.empty() && !(Waiting() && m_holds(key)))
        return false;
    if (m_keys.empty())
        m_rowsShown = false;
    const quint32 stamp = quint32(key.timestamp());
    const bool repeat = key.isAutoRepeat() || (stamp != 0 && m_lastRelease.stamp == stamp &&
                                               m_lastRelease.key == key.key() &&
                                               m_lastRelease.scanCode == key.nativeScanCode());
    m_keys.push_back({key.key(), key.modifiers(), key.text(), repeat, stamp, key.nativeScanCode(),
                      key.nativeVirtualKey(), key.nativeModifiers()});
    m_check->start();
    return true;
}

void HeldKeys::Replay()
{
    if (m_replayed)
        return;
    while (!m_keys.empty() && m_box && !Waiting()) {
        const Key held = m_keys.front();
        m_keys.pop_front();
        QKeyEvent key(QEvent::KeyPress, held.key, held.modifiers, held.scanCode, held.virtualKey,
                      held.nativeModifiers, held.text, held.autoRepeat);
        // Its own time: a press from before the last send of its entry ended is judged so.
        key.setTimestamp(held.stamp);
        QPointer<HeldKeys> self(this);
        // Rows this key's own search shows count for the keys after it only.
        m_rowsShown = false;
        m_replayed = &key;
        QCoreApplication::sendEvent(m_box, &key);
        if (!self)
            return;
        m_replayed = nullptr;
    }
    if (m_keys.empty() || !m_box) {
        m_keys.clear();
        m_check->stop();
    }
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event)
try {
    if (watched == m_box && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        m_lastRelease = {key->key(), key->nativeScanCode(), quint32(key->timestamp())};
    }
    return false;
} catch (...) {
    ReportAtEdge();
    return {};
}

void HeldKeys::check()
{
    if (m_replayed || Waiting())
        return;
    if (m_rowsShown) {
        Replay();
        return;
    }
    // The fill ended and its rows never came: it reported why. Its keys meant rows not shown.
    m_keys.clear();
    m_check->stop();
}
