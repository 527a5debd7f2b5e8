// The test programs' common headers: the program's own set plus the test frameworks, compiled once
// per build tree and reused by every test program (cmake/QvBuildSpeed.cmake).
#include "qt_headers.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
