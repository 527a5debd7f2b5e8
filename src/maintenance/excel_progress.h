#pragma once
// What the Excel export and import show while they run: the status label lblStatus (the sheet
// being worked on, "文件检查中...") and the progress bar ProgressBar1 (0..100, hidden at rest) of
// the main window. The import reads with the event loop running (excel_read.h), so a change is
// painted at the next turn of the loop; the export paints each change at once.
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

class ExcelProgress {
public:
    virtual ~ExcelProgress() = default;
    virtual void SetStatus(const QString& text) = 0;
    // Shows the bar with this value (0..100).
    virtual void ShowProgress(int percent) = 0;
    // Sets the bar back to 0 and hides it.
    virtual void HideProgress() = 0;
    // The import now commits what it stored for good (every row, or after a failure the rows of the
    // databases finished before it): from here the work can no longer be cancelled.
    virtual void BeginSaving() {}
};

// The percentage of `done` of `total` records as the bar shows it: the share rounded to two
// places, times 100 (three records give 33, 67, 100); 100 when total is 0 or below done.
int ProgressPercent(qint64 done, qint64 total);

// The main window's bar and label, found by their names. The label's text when the display is
// made is its resting text; Rest() and the destructor give it back and hide the bar, so every
// way out of a command leaves them at rest.
class MainWindowProgress : public ExcelProgress {
public:
    explicit MainWindowProgress(QWidget* mainWindow);
    ~MainWindowProgress() override;
    MainWindowProgress(const MainWindowProgress&) = delete;
    MainWindowProgress& operator=(const MainWindowProgress&) = delete;

    void SetStatus(const QString& text) override;
    void ShowProgress(int percent) override;
    void HideProgress() override;
    void Rest();

private:
    QPointer<QLabel> m_status;
    QPointer<QProgressBar> m_bar;
    QString m_restingText;
};
