// Shared main for every test program: one QApplication, then GoogleTest, with the program's
// module state saved before and restored after each test suite and each test (module_state.h).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdlib>
#include <memory>

#include "module_state.h"

namespace {

class ModuleStateListener : public ::testing::EmptyTestEventListener {
    // A suite's guard covers what SetUpTestSuite and TearDownTestSuite change; a test's guard
    // covers the fixture and the test body (OnTestEnd comes after the fixture is destroyed).
    void OnTestSuiteStart(const ::testing::TestSuite&) override
    {
        m_suite = std::make_unique<qvtest::ModuleStateGuard>();
    }
    void OnTestSuiteEnd(const ::testing::TestSuite&) override { m_suite.reset(); }
    void OnTestStart(const ::testing::TestInfo&) override { m_test = std::make_unique<qvtest::ModuleStateGuard>(); }
    void OnTestEnd(const ::testing::TestInfo&) override { m_test.reset(); }

    std::unique_ptr<qvtest::ModuleStateGuard> m_suite;
    std::unique_ptr<qvtest::ModuleStateGuard> m_test;
};

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", std::getenv("DISPLAY") ? "xcb" : "offscreen", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        QString dir = QDir::tempPath() + "/qv-runtime-" + QString::number(getuid());
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setenv("XDG_RUNTIME_DIR", dir.toLocal8Bit().constData(), 1);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ModuleStateListener);
    return RUN_ALL_TESTS();
}
