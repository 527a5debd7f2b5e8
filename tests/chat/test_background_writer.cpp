// The writer beside the window's thread: what a job throws is reported once, in Chinese, from the
// thread that made the writer, and the jobs after it still run.
#include <gtest/gtest.h>

#include <QStringList>
#include <new>

#include "app/messages.h"
#include "chat/background_writer.h"
#include "test_wait.h"

namespace {

TEST(BackgroundWriterTest, AJobsExceptionIsReportedOnceAndTheNextJobsRun)
{
    QStringList shown;
    MessageHandlers h;
    h.message = [&](const QString& text, const QString&) { shown << text; };
    SetMessageHandlers(std::move(h));
    bool replied = false;
    {
        BackgroundWriter writer;
        writer.Post([]() -> BackgroundWriter::Reply { throw std::bad_alloc(); });
        writer.Post([&replied]() -> BackgroundWriter::Reply { return [&replied] { replied = true; }; });
        ASSERT_TRUE(qvtest::WaitUntil([&] { return replied && !shown.isEmpty(); })) << "nothing reported";
        bool marker = false;
        writer.Post([&marker]() -> BackgroundWriter::Reply { return [&marker] { marker = true; }; });
        ASSERT_TRUE(qvtest::WaitUntil([&] { return marker; }));
    }
    EXPECT_EQ(shown, QStringList{QStringLiteral("错误号为：7\r\n错误描述为：内存不足")});
}

}  // namespace
