#pragma once
// `archcambiali600`: the older bill window's archive window. The archive
// window with other data (ArchCambiali::Variante): it can be moved, its
// lists select single cells, every change of row or column in the series
// list selects that series, it shows no tax code and VAT number, labels the
// collecting bank "Bancainca", has "Stampe" and "Prepara la distinta"
// without pictures and no debtor search. Its "Chiudi" only closes the window: the three tables
// stay open with their buffering, and the next opening of either archive
// window takes them as it finds them (and packs the two archive tables).
#include "archive/archcambiali.h"

namespace archive {

class ArchCambiali600 : public ArchCambiali {
    Q_OBJECT
public:
    static Variante variante600();
    explicit ArchCambiali600(QWidget *parent = nullptr);
};

} // namespace archive
