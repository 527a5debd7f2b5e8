/*
 * Checks that a folder and a name are joined by a single slash, even at the root, and that a
 * temporary program folder stops applying once destroyed.
 */
#include <gtest/gtest.h>

#include "app/paths.h"
#include "test_support.h"

TEST(ProgramPaths, JoinAddsOneSeparator)
{
    EXPECT_EQ(JoinProgramPath("/opt/q", "config.ini"), "/opt/q/config.ini");
    EXPECT_EQ(JoinProgramPath("/", "config.ini"), "/config.ini");
}

TEST(ProgramPaths, TempFolderIsTheProgramFolderWhileItLives)
{
    QString before = ProgramFolder();
    {
        qvtest::TempProgramFolder folder;
        EXPECT_EQ(ProgramFolder(), folder.path());
    }
    EXPECT_EQ(ProgramFolder(), before);
}
