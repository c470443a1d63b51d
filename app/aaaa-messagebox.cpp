// aaaa-messagebox: the message-box demonstration, run by hand in the program
// folder: the window ytest shows the box ytooltip, until the window closes.
#include "popupmenu/ytest.h"

#include "platform/forms/application.h"

int main(int argc, char **argv)
{
    forms::Application app(argc, argv);
    odmenu::ytest window;
    odmenu::oform = &window;
    window.exec();
    odmenu::oform = nullptr;
    return 0;
}
