// Tarn's entry: everything is found from the folder of the running executable.
#include "QtWindows/ProgramFolders.h"
#include "QtWindows/TarnStartUp.h"

int main(int argc, char** argv)
{
    return runTarn(argc, argv, executableFolder());
}
