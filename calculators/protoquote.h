#pragma once
// Two developer aids of the fixed plan that nothing in the program opens or
// runs:
//  - ProtoQuote, the prototype window Form1 ("Form1"): on loading it closes
//    every open table and opens `ammortamento` for exclusive use, shows all
//    its fields in Grid1, and its one button Command1 runs the breakdown
//    (calcola_quote) on the table and refreshes the grid;
//  - appuntiInteressi(), the scratch notes of the interest up to the first
//    due date: the dates 16/10/2013 and 16/10/2014, the days between them and
//    the simple interest of 900 at 6 % for those days (the program
//    `appuntiinteressi` prints them).
#include "platform/forms/window.h"

#include <QStringList>

namespace forms { class Button; class Grid; }

namespace calculators {

class ProtoQuote : public forms::Window {
    Q_OBJECT
public:
    explicit ProtoQuote(QWidget *parent = nullptr);

    // The click of Command1.
    void calcola();

protected:
    void onLoad() override;

private:
    forms::Grid *grid1 = nullptr;
    forms::Button *command1 = nullptr;
};

// The lines the scratch notes show, in order.
QStringList appuntiInteressi();

} // namespace calculators
