// A function of ours that Qt calls ends its exceptions at its edge (app/qt_edge.h): a slot, a
// timer's function, a model's data() while a view paints and an event handler each throw; the
// failure is reported once, in Chinese, after the event, and the window goes on painting without
// the clean-up Qt would have skipped ("QBackingStore::endPaint() called with active painter").
#include <gtest/gtest.h>

#include <QAbstractListModel>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <new>

#include "app/messages.h"
#include "app/qt_edge.h"
#include "test_wait.h"

namespace {

const QString kMemoryText = QStringLiteral("错误号为：7\r\n错误描述为：内存不足");

// Qt's warnings of painting while a test runs ("...called with active painter", "QPainter::begin:
// ..."); the handler before goes on getting every message.
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

void KeepWarning(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg) && text.contains(QStringLiteral("paint"), Qt::CaseInsensitive))
        g_warnings << text;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

class ThrowingModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent) const override
    try {
        return parent.isValid() ? 0 : 30;
    } catch (...) {
        ReportAtEdge();
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override
    try {
        if (role == Qt::DisplayRole && std::exchange(throwNext, false))
            throw std::bad_alloc();
        if (role == Qt::DisplayRole)
            ++shown;
        return role == Qt::DisplayRole ? QVariant(QString::number(index.row())) : QVariant();
    } catch (...) {
        ReportAtEdge();
        return {};
    }
    mutable bool throwNext = false;
    mutable int shown = 0;
};

class ThrowingWidget : public QWidget {
public:
    using QWidget::QWidget;
    bool throwOnPress = false;
    int paints = 0;

protected:
    void mousePressEvent(QMouseEvent*) override
    try {
        if (std::exchange(throwOnPress, false))
            throw std::bad_alloc();
    } catch (...) {
        ReportAtEdge();
    }
    void paintEvent(QPaintEvent*) override
    try {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        ++paints;
    } catch (...) {
        ReportAtEdge();
    }
};

class QtEdgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageHandlers h;
        h.message = [this](const QString& text, const QString&) { shown << text; };
        SetMessageHandlers(std::move(h));
        g_warnings.clear();
        g_previousHandler = qInstallMessageHandler(KeepWarning);

        auto* layout = new QVBoxLayout(&window);
        button = new QPushButton(QStringLiteral("按钮"), &window);
        view = new QTreeView(&window);
        view->setModel(&model);
        area = new ThrowingWidget(&window);
        area->setMinimumSize(40, 40);
        layout->addWidget(button);
        layout->addWidget(view);
        layout->addWidget(area);
        window.resize(300, 400);
        window.show();
        ASSERT_TRUE(qvtest::WaitUntil([&] { return area->paints > 0 && model.shown > 0; })) << "never painted";
    }
    void TearDown() override { qInstallMessageHandler(g_previousHandler); }

    // Everything queued before this marker has run by the time it runs.
    void TurnLoop()
    {
        bool marker = false;
        QTimer::singleShot(0, qApp, Guarded([&] { marker = true; }));
        ASSERT_TRUE(qvtest::WaitUntil([&] { return marker; }));
    }

    QStringList shown;
    QWidget window;
    ThrowingModel model;
    QPushButton* button = nullptr;
    QTreeView* view = nullptr;
    ThrowingWidget* area = nullptr;
};

TEST_F(QtEdgeTest, EachKindOfHandlerReportsOnceAndTheWindowGoesOnPainting)
{
    QObject::connect(button, &QPushButton::clicked, &window, Guarded([] { throw std::bad_alloc(); }));
    const struct {
        const char* name;
        std::function<void()> raise;
    } cases[] = {
        {"a slot", [&] { button->click(); }},
        {"a timer", [&] { QTimer::singleShot(0, &window, Guarded([] { throw std::bad_alloc(); })); }},
        {"a model's data() while the view paints",
         [&] {
             model.throwNext = true;
             view->viewport()->repaint();
         }},
        {"an event handler",
         [&] {
             area->throwOnPress = true;
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), area->mapToGlobal(QPointF(5, 5)),
                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(area, &press);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.raise();
        ASSERT_TRUE(qvtest::WaitUntil([&] { return !shown.isEmpty(); })) << "nothing reported";
        TurnLoop();
        EXPECT_EQ(shown, QStringList{kMemoryText});

        // Painted again, the window and its list paint whole and Qt warns of nothing left open.
        const int paints = area->paints;
        const int rows = model.shown;
        window.repaint();
        view->viewport()->repaint();
        EXPECT_GT(area->paints, paints);
        EXPECT_GT(model.shown, rows);
        EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join('\n').toStdString();
        shown.clear();
        g_warnings.clear();
    }
}

TEST_F(QtEdgeTest, AFailureThatRepeatsWhileItsReportWaitsIsReportedOnce)
{
    // A list whose rows fail on every paint: its box is not shown once a paint.
    model.throwNext = true;
    view->viewport()->repaint();
    model.throwNext = true;
    view->viewport()->repaint();
    ASSERT_TRUE(qvtest::WaitUntil([&] { return !shown.isEmpty(); })) << "nothing reported";
    TurnLoop();
    EXPECT_EQ(shown, QStringList{kMemoryText});
    // Once that box is closed, a new failure is reported again.
    model.throwNext = true;
    view->viewport()->repaint();
    ASSERT_TRUE(qvtest::WaitUntil([&] { return shown.size() == 2; })) << "the next failure was not reported";
}

TEST(GuardedTest, HandsConnectTheArgumentsItsFunctionTakes)
{
    QTimer timer;
    int got = -1;
    QPushButton button;
    button.setCheckable(true);
    // A function of one argument on a signal of one; of none on the same signal.
    QObject::connect(&button, &QPushButton::toggled, &button, Guarded([&](bool on) { got = on ? 1 : 0; }));
    int bare = 0;
    QObject::connect(&button, &QPushButton::toggled, &button, Guarded([&] { ++bare; }));
    button.toggle();
    EXPECT_EQ(got, 1);
    EXPECT_EQ(bare, 1);
}

}  // namespace
