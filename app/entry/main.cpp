// korvane-setup and mirelda-setup (Linux build): the brand comes with the linked profile.
#include "LinuxEntry.h"

int main(int argc, char** argv)
{
    return LinuxSetupMain(argc, argv);
}
