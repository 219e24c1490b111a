// Main of the GL and widget tests: the QApplication is made by a gtest environment, not at
// static initialisation, so listing the tests needs no display.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {
int appArgc = 1;
char appName[] = "tarn-guitest";
char* appArgv[] = {appName, nullptr};

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app = new QApplication(appArgc, appArgv); }
    // Left alive: GL contexts of the tests may outlive the run's last test.
    QApplication* app = nullptr;
};
} // namespace

int main(int argc, char** argv)
{
    // Mesa's software renderer starts a worker thread per core in every GL process, the
    // program a test starts included. Many test processes at once only make them compete,
    // and the leak checker, which stops every thread at exit, has faulted while they were
    // ending. The tests draw small pictures: one thread draws them.
    setenv("LP_NUM_THREADS", "0", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
    return RUN_ALL_TESTS();
}
