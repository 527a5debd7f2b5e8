// Shared main for every test program: one application object (the program's own), then GoogleTest, with the program's
// module state saved before and restored after each test suite and each test (module_state.h).
// A program may hold the test files of one folder that share their libraries; ctest runs it once
// per file with --qv_test_file=<file name>, and only the tests written in that file run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "module_state.h"
#include "ui/common/guarded_application.h"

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

// Takes --qv_test_file=<file name> out of the arguments; empty when it is not given.
std::string TakeTestFile(int& argc, char** argv)
{
    static const char option[] = "--qv_test_file=";
    std::string file;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], option, sizeof option - 1) == 0)
            file = argv[i] + sizeof option - 1;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return file;
}

std::string BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Leaves out every test written in another test file of this program, on top of any
// --gtest_filter given. False when the file holds no test (a wrong name would pass silently).
bool KeepOnlyTestsOf(const std::string& file)
{
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    std::string others;
    bool found = false;
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const ::testing::TestInfo& test = *suite.GetTestInfo(j);
            const std::string from = BaseName(test.file());
            if (from == file) {
                found = true;
            } else if (from.rfind("test_", 0) == 0) {
                others += others.empty() ? "" : ":";
                others += std::string(suite.name()) + "." + test.name();
            }
        }
    }
    if (!others.empty()) {
        std::string filter = GTEST_FLAG_GET(filter);
        filter += filter.find('-') == std::string::npos ? "-" : ":";
        GTEST_FLAG_SET(filter, filter + others);
    }
    return found;
}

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
    const std::string testFile = TakeTestFile(argc, argv);
    GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!testFile.empty() && !KeepOnlyTestsOf(testFile)) {
        std::fprintf(stderr, "no test of this program is written in %s\n", testFile.c_str());
        return 1;
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new ModuleStateListener);
    return RUN_ALL_TESTS();
}
