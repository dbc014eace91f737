// Test main for window-free tests: a QCoreApplication, so that timers and queued calls between
// threads run, then GoogleTest.
#include <gtest/gtest.h>
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
