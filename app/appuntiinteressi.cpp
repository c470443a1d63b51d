// The developer's scratch notes of the interest up to the first due date:
// the two dates, the days between them and the simple interest of 900 at 6 %.
#include "calculators/protoquote.h"

#include <cstdio>

int main()
{
    for (const QString &riga : calculators::appuntiInteressi())
        std::printf("%s\n", riga.toLocal8Bit().constData());
    return 0;
}
