// aaaa-menu01: the owner-drawn menu demonstration, run by hand in the
// program folder: the window asup with its menu bar, context popups and
// style check boxes, until the window closes.
#include "popupmenu/asup.h"

#include "platform/forms/application.h"
#include "platform/system/screen.h"

#include <QDir>

int main(int argc, char **argv)
{
    forms::Application app(argc, argv);
    // the program folder is the current one: the pictures are laid out there
    odmenu::yrep = QDir::currentPath() + QLatin1Char('/');
    QDir::setCurrent(odmenu::yrep);
    winapi::MenuWindowsOnScreen menus; // the drop-downs and popups on the screen
    std::unique_ptr<odmenu::asup> window(odmenu::asup::create());
    if (!window)
        return 0;
    odmenu::yform = window.get();
    window->exec();
    return 0;
}
