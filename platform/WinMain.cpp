// The entry point of a program written against the class library: it runs the one application
// object. Kept in a file of its own so that only programs that need it link it.
#include "WinApp.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR cmdLine, int cmdShow)
{
    return AfxWinMain(instance, cmdLine, cmdShow);
}
