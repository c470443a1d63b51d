#pragma once
// The amount of a bill in Italian words, as printed on the bill:
// CENTO/00----------- (the whole part in upper-case words without blanks,
// "/", the two digits of the cents, eleven hyphens); and in figures.
#include "platform/text/decimal.h"

#include <QString>

namespace core {

// Words of one group of three digits, 1 to 999 (no final-vowel rule).
QString centcar(int group);
// Words of the whole part of a non-negative amount (the cents are dropped,
// never rounded into the words); "ZERO" for 0, empty for 0,01 to 0,99.
// A negative amount gives the words of its magnitude preceded by "MENO".
QString num_car(const text::Decimal &amount);
// The bill text. The amount is taken to the cent (half away from zero)
// first, so the words and the cents always describe the same amount.
QString importo_lettere(const text::Decimal &amount);

// The bill's amount in figures as the prints write it (`ris001`): under
// "999,999.99", right-aligned in 10 characters; from 1.000.000 on under
// "9,999,999.99" (12 characters), so that an amount a bill can hold never
// turns into asterisks.
QString testoImporto(const text::Decimal &amount);

} // namespace core
