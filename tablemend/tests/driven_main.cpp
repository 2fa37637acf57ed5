// The test build of tablemend: the installed program plus a driver for its window.
#include "WindowDriver.h"

int main(int argc, char** argv) {
    const tablemend::testing::WindowDriver driver =
        tablemend::testing::WindowDriver::fromEnvironment();
    return tablemend::runProgram(argc, argv, driver.hooks());
}
