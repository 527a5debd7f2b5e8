// The application's event boundary: an exception a timer's function or a result taken from a
// thread lets go is reported once, in Chinese, and the program and its windows go on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <future>
#include <new>
#include <stdexcept>
#include <system_error>

#include "app/messages.h"
#include "data/database.h"
#include "test_wait.h"

namespace {

struct Thrown {
    const char* name;
    std::function<void()> raise;
    QString text;
};

const QString kDbText = QStringLiteral("错误号为：5\r\n错误描述为：数据库文件被其他程序锁定");
const QString kMemoryText = QStringLiteral("错误号为：7\r\n错误描述为：内存不足");

std::vector<Thrown> Cases()
{
    return {
        {"DbError", [] { throw DbError(5, QStringLiteral("数据库文件被其他程序锁定")); }, kDbText},
        {"bad_alloc", [] { throw std::bad_alloc(); }, kMemoryText},
    };
}

class GuardedApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageHandlers h;
        h.message = [this](const QString& text, const QString&) { shown << text; };
        SetMessageHandlers(std::move(h));
        edit.show();
    }

    // Runs `road` from a timer and waits until it was reported; then checks that it was reported
    // only once and that the window still takes keys.
    void ExpectReportedOnce(const std::function<void()>& road, const QString& text)
    {
        QTimer::singleShot(0, qApp, road);
        ASSERT_TRUE(qvtest::WaitUntil([&] { return !shown.isEmpty(); })) << "nothing reported";
        // Everything queued before this marker has run by the time it runs.
        bool marker = false;
        QTimer::singleShot(0, qApp, [&] { marker = true; });
        ASSERT_TRUE(qvtest::WaitUntil([&] { return marker; }));
        EXPECT_EQ(shown, QStringList{text});
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&edit, &press);
        EXPECT_EQ(edit.text(), QStringLiteral("a"));
        shown.clear();
        edit.clear();
    }

    QStringList shown;
    QLineEdit edit;
};

TEST_F(GuardedApplicationTest, ATimersExceptionIsReportedOnceAndTheProgramGoesOn)
{
    for (const Thrown& c : Cases()) {
        SCOPED_TRACE(c.name);
        ExpectReportedOnce(c.raise, c.text);
    }
}

TEST_F(GuardedApplicationTest, AThreadsExceptionTakenWithItsResultIsReportedOnce)
{
    for (const Thrown& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto result = std::make_shared<std::future<void>>(std::async(std::launch::async, c.raise));
        ExpectReportedOnce([result] { result->get(); }, c.text);
    }
}

TEST(CaughtErrorTextTest, NamesEachKindInChinese)
{
    auto text = [](const std::function<void()>& raise, const QString& label = QString()) {
        try {
            raise();
        } catch (...) {
            return CaughtErrorText(std::current_exception(), label);
        }
        return QString();
    };
    EXPECT_EQ(text([] { throw std::bad_alloc(); }), kMemoryText);
    EXPECT_EQ(text([] { throw 3; }), QStringLiteral("错误号为：0\r\n错误描述为：未知错误"));
    // The program's own faults, whose texts are a developer's: one Chinese text in the box, the
    // internal text in the log only.
    struct Internal {
        const char* name;
        std::function<void()> raise;
        const char* logged;
    };
    const Internal internal[] = {
        {"a control looked up by a wrong name", [] { throw std::out_of_range("no control lblNothing"); },
         "no control lblNothing"},
        {"a window kind unknown", [] { throw std::invalid_argument("not a data window: frmNothing"); },
         "not a data window: frmNothing"},
        {"a thread the system cannot start",
         [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread"); },
         "thread"},
    };
    for (const Internal& c : internal) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        const QString shown = text(c.raise);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(shown, QStringLiteral("错误号为：0\r\n错误描述为：程序内部错误"));
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
    EXPECT_EQ(text([] { throw DbError(5, QStringLiteral("x")); }, QStringLiteral("错误号：")),
              QStringLiteral("错误号：5\r\n错误描述为：x"));
}

}  // namespace
