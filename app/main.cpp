// hxloader: the HX4400 Loader. The first window is the language choice; the
// main window follows it.
#include "app/loader.h"

int main(int argc, char** argv)
{
    return hx::RunLoader(argc, argv);
}
