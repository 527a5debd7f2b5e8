#pragma once
// frmCompact and frmCompactPer: the small compaction windows of the shared and the private
// database. A click on the prompt lblPrompt ("开始压缩") runs CompactDatabase: the prompt shows
// "数据压缩中......" and it and the window's close are off while it runs; afterwards the
// prompt shows "数据压缩完成！" and Timer1 closes the window 200 ms later. After a failure the
// error is shown in the program's error format and the prompt ("开始压缩") and the close are on
// again, so the user may try again or leave. The compaction runs on a thread of its own while the
// windows paint and answer; the user's input waits until it has ended. The windows carry the dialog frame of the other
// dialogs (skin, logo, title "数据压缩" / "数据压缩(私人)", close image); the frame's close image
// is the windows' one close control.
#include <QDialog>
#include <functional>

#include "controls/dialog_frame.h"
#include "data/database.h"
#include "ui/common/services.h"

class QLabel;
class QTimer;

// Told on the compaction's thread as the compaction begins (0) and as it goes on (the count of
// SQLite's progress ticks so far): tests hold the run there.
extern std::function<void(qint64 ticks)> g_compactionProgressed;

class frmCompact : public PlacedDialog<QDialog> {
    Q_OBJECT
public:
    // parent: the main window (the owner), or null.
    explicit frmCompact(const Services& services, QWidget* parent = nullptr);

    DbKind kind() const { return m_kind; }
    // What a click on the prompt runs.
    void RunCompaction();

protected:
    frmCompact(DbKind kind, const Services& services, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlacePrompt(int leftTwips, const QString& text);

    DbKind m_kind;
    const Services& m_services;
    QLabel* m_prompt = nullptr;
    QTimer* m_timer = nullptr;
};

class frmCompactPer : public frmCompact {
    Q_OBJECT
public:
    explicit frmCompactPer(const Services& services, QWidget* parent = nullptr);
};
