// The installed tablemend program.
#include "Program.h"

int main(int argc, char** argv) {
    return tablemend::runProgram(argc, argv, {});
}
