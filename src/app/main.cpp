// The program: everything happens in run().
#include "window/startup.h"

int main(int argc, char** argv) {
    return run(argc, argv);
}
