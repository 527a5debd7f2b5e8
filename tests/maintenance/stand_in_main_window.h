#pragma once
#include <QLabel>
#include <QProgressBar>
#include <QString>
#include <QWidget>

// The part of the main window the long menu commands (backup, restore, export, import) report
// through: its progress bar and status line, at rest.
struct StandInMainWindow {
    StandInMainWindow()
    {
        bar->setObjectName("ProgressBar1");
        bar->setValue(0);
        bar->hide();
        status->setObjectName("lblStatus");
    }
    QWidget window;
    QProgressBar* bar = new QProgressBar(&window);
    QLabel* status = new QLabel(QStringLiteral("就绪"), &window);
};
