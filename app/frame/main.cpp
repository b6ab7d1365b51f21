// The main program Quorvane6.
#include "program_entry.h"

int main(int argc, char** argv) {
    return RunMainProgram(argc, argv);
}
