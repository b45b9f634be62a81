// korvane-setup (Linux build).
#include "LinuxEntry.h"

int main(int argc, char** argv)
{
    return LinuxSetupMain(argc, argv);
}
