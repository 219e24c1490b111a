// Main of the GL and widget tests: the QApplication is made by a gtest environment, not at
// static initialisation, so listing the tests needs no display.
#include <QApplication>
#include <gtest/gtest.h>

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
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
    return RUN_ALL_TESTS();
}
