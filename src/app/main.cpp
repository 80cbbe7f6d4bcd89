// The program: everything happens in run().
#include "startup.h"

int main(int argc, char** argv) {
    return run(argc, argv);
}
