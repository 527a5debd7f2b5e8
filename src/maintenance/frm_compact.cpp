#include "maintenance/frm_compact.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <exception>

#include "app/messages.h"
#include "app/numbered_error.h"
#include "app/qt_edge.h"
#include "app/twips.h"
#include "app/wait_aside.h"
#include "controls/dialog_frame.h"
#include "data/backup.h"
#include "ui/common/message_boxes.h"
#include "ui/common/close_switch.h"

namespace {

// The window and its controls, in twips. The window is high enough that the skin's bottom band
// (970 high) starts below the frame's title band; the prompt row (510 high) stands in the middle
// of the body.
constexpr int kWidth = 2250;
constexpr int kBand = 450;
constexpr int kHeight = kBand + 970;
constexpr int kRowHeight = 510;
constexpr int kRowTop = kBand + (kHeight - kBand - kRowHeight) / 2;
constexpr int kPromptTop = kRowTop + 135;
constexpr int kPromptWidth = 1600;
constexpr int kPromptHeight = 240;
constexpr int kPromptLeftAtRest = 150;
constexpr int kPromptLeftRunning = 450;

QString StartText()
{
    return QStringLiteral("开始压缩");
}

// The compaction, on the thread it runs on. What the progress calls throw ends nowhere inside
// SQLite: it is kept and thrown once the compaction has returned.
void Compact(DbKind kind)
{
    if (g_compactionProgressed)
        g_compactionProgressed(0);
    std::exception_ptr failed;
    CompactDatabase(kind, [&failed](qint64 done, qint64) {
        if (failed || !g_compactionProgressed)
            return;
        try {
            g_compactionProgressed(done);
        } catch (...) {
            failed = std::current_exception();
        }
    });
    if (failed)
        std::rethrow_exception(failed);
}

}  // namespace

std::function<void(qint64)> g_compactionProgressed;

frmCompact::frmCompact(const Services& services, QWidget* parent) : frmCompact(DbKind::Shared, services, parent) {}

frmCompact::frmCompact(DbKind kind, const Services& services, QWidget* parent)
    : PlacedDialog(parent), m_kind(kind), m_services(services)
{
    setObjectName(kind == DbKind::Shared ? QStringLiteral("frmCompact") : QStringLiteral("frmCompactPer"));
    setWindowTitle(kind == DbKind::Shared ? QStringLiteral("数据压缩") : QStringLiteral("数据压缩(私人)"));
    setFont(QFont(QStringLiteral("Tahoma"), 9));
    // The frame every dialog has: skin, logo, title and close image; dragged by its body.
    SetupDialogWindow(this, kWidth, kHeight);
    DialogTitleLabel(this)->setText(windowTitle());
    setFixedSize(TwipsToPixels(kWidth), TwipsToPixels(kHeight));
    if (services.topCheck && services.topCheck->MainWindowTopTicked())
        setWindowFlag(Qt::WindowStaysOnTopHint, true);

    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("lblPrompt"));
    m_prompt->setCursor(Qt::PointingHandCursor);
    m_prompt->installEventFilter(this);
    PlacePrompt(kPromptLeftAtRest, StartText());

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(200);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, Guarded([this] {
        m_timer->stop();
        accept();
    }));
}

frmCompactPer::frmCompactPer(const Services& services, QWidget* parent)
    : frmCompact(DbKind::Personal, services, parent)
{}

void frmCompact::PlacePrompt(int leftTwips, const QString& text)
{
    m_prompt->setText(text);
    m_prompt->setGeometry(TwipsRectToPixels(QRect(leftTwips, kPromptTop, kPromptWidth, kPromptHeight)));
}

bool frmCompact::eventFilter(QObject* watched, QEvent* event)
try {
    if (watched == m_prompt && event->type() == QEvent::MouseButtonRelease && m_prompt->isEnabled() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        m_prompt->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        RunCompaction();
        return true;
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    ReportAtEdge();
    return {};
}

void frmCompact::RunCompaction()
{
    PlacePrompt(kPromptLeftRunning, QStringLiteral("数据压缩中......"));
    m_prompt->setEnabled(false);
    SetDialogCloseEnabled(this, false);
    // The file is rewritten on a thread of its own, seconds for a large one: the windows paint and
    // answer the window manager meanwhile, and the user's input waits until the run has ended, as
    // the prompt and the close are off for it.
    QString failure;
    const DbKind kind = m_kind;
    std::exception_ptr failed;
    try {
        WaitAside([kind] { Compact(kind); });
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed)
        failure = CaughtErrorText(failed);
    m_prompt->setEnabled(true);
    SetDialogCloseEnabled(this, true);
    if (!failure.isEmpty()) {
        PlacePrompt(kPromptLeftAtRest, StartText());
        if (m_services.messages)
            m_services.messages->Message(failure);
        return;
    }
    PlacePrompt(kPromptLeftRunning, QStringLiteral("数据压缩完成！"));
    m_timer->start();
}
