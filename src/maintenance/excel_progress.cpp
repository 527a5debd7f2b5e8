/*
 * Computes progress percentages and drives a window's label and bar, skipping repeated values and
 * repainting new ones without waiting for the event loop.
 */
#include "maintenance/excel_progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <cmath>

int ProgressPercent(qint64 done, qint64 total)
{
    if (total <= 0 || done >= total)
        return 100;
    if (done <= 0)
        return 0;
    // 999 of 1000 already rounds to 1.00, so 100 can show before the last record.
    const double share = std::round(double(done) / double(total) * 100.0) / 100.0;
    // Rounds again because 0.29 * 100.0 falls just below 29 in binary and a plain cast would give
    // 28.
    return int(std::lround(share * 100.0));
}

MainWindowProgress::MainWindowProgress(QWidget* mainWindow)
{
    if (!mainWindow)
        return;
    m_status = mainWindow->findChild<QLabel*>(QStringLiteral("lblStatus"));
    m_bar = mainWindow->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    if (m_status)
        m_restingText = m_status->text();
}

MainWindowProgress::~MainWindowProgress()
{
    // Widgets destroyed earlier have nulled their QPointers, so this then does nothing.
    Rest();
}

void MainWindowProgress::SetStatus(const QString& text)
{
    if (!m_status || m_status->text() == text)
        return;
    m_status->setText(text);
    m_status->repaint();
}

void MainWindowProgress::ShowProgress(int percent)
{
    if (!m_bar)
        return;
    // isHidden() reads the bar's own flag, so a bar inside a hidden window still counts as shown.
    const bool shown = !m_bar->isHidden();
    if (shown && m_bar->value() == percent)
        return;
    m_bar->setValue(percent);
    if (!shown)
        m_bar->show();
    m_bar->repaint();
}

void MainWindowProgress::HideProgress()
{
    if (!m_bar)
        return;
    m_bar->setValue(0);
    m_bar->hide();
}

void MainWindowProgress::Rest()
{
    HideProgress();
    SetStatus(m_restingText);
}
