#include <gtest/gtest.h>

#include <QCoreApplication>

// The test programs of the widget-free code run inside a QCoreApplication, so
// that timers, sockets, serial ports and processes behave as in the program,
// and link no widgets at all.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
