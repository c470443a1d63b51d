#!/usr/bin/python3
# The rows of sheet_bench.cpp written with openpyxl (write-only mode), the way a user
# would script the same export; prints seconds and peak memory. Usage: ROWS [FILE]
import datetime
import resource
import sys
import time

import openpyxl
from openpyxl.cell import WriteOnlyCell

n = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
nome = sys.argv[2] if len(sys.argv) > 2 else "/tmp/sheet_bench_openpyxl.xlsx"
inizio = time.perf_counter()
libro = openpyxl.Workbook(write_only=True)
foglio = libro.create_sheet("Sheet1")
foglio.append(["Beneficiario", "Scadenza", "Importo", "Debitore", "Banca Incasso", "Data Pres", "Pres",
               "Incas", "Prot", "Cod Banca", "Data Emiss", "Cod Beneficiario", "Cod Debitore"])
base1, base2, base3 = datetime.date(2012, 1, 31), datetime.date(2012, 3, 1), datetime.date(2011, 12, 1)


def data(d):
    c = WriteOnlyCell(foglio, d)
    c.number_format = "dd/mm/yyyy"
    return c


def importo(v):
    c = WriteOnlyCell(foglio, v)
    c.number_format = "0.00"
    return c


for i in range(n):
    foglio.append(["Società Beneficiaria S.r.l.", data(base1 + datetime.timedelta(days=i % 1500)),
                   importo(i % 100000 + 0.5), "Debitore Niccolò n. %d" % (i % 700),
                   "Banca di Forlì filiale %d" % (i % 90),
                   data(base2 + datetime.timedelta(days=i % 400)) if i % 3 else None,
                   bool(i % 2), i % 3 == 0, False, "B%d" % (i % 90),
                   data(base3 + datetime.timedelta(days=i % 300)), "BEN01", "D%07d" % i])
libro.save(nome)
print("openpyxl %d righe: %.2f s, picco %.0f MB" % (n, time.perf_counter() - inizio,
                                                     resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024))
