#!/usr/bin/env python3
# Writes docs/glossary.md: the domain words with their meanings, and the
# files each lives in, found in the tree each time (run after moving code).
#   python3 scripts/glossary.py .
import os, re, subprocess, sys
root = sys.argv[1]
W = [
 # word, regex, english, russian
 ("Object tree, Complect", r"Complect|ObjectTree", "the tree of construction objects: sites, flats, parts of a job; *complect* (a set) is the original name of its panel", "дерево объектов, комплект"),
 ("Pasport", r"Pasport", "the summary grid of a window (`gridPasport`): a list's main grid, on the job window the object's summary", "паспорт объекта, сводная таблица"),
 ("PivotView, PivotSum", r"PivotView|PivotSum", "the summary view: every work, supply, consumption, pay and income row with its money in the columns of its currency", "сводная таблица"),
 ("Works", r"\bWorks?\b|WorkView", "the works of an object, priced by volume (`Units` in `UnitWhat`) times `UnitPrice`", "работы"),
 ("Supply", r"Supply", "a purchase of material: asked for (`AskDate`), received (`SetDate`), paid (`BuyDate`)", "поставка, закупка материала"),
 ("RasMat", r"RasMat", "consumption: material of a supply handed over to an object (*rashod materiala*)", "расход материала"),
 ("MatNavar, Navar", r"Navar", "the mark-up on consumed material per unit and the profit it brings (*navar*)", "навар, наценка на материал"),
 ("MatRest, PivotMaterial", r"MatRest|PivotMaterial", "the balance of each material: bought, handed over, left", "остаток материала"),
 ("Problems, Defects", r"Problems|Defect", "defects found on an object, their cause and the action taken", "недоделки, дефекты"),
 ("Personal, Persons", r"Personal|Persons?\b|PersonView", "the firm's people", "персонал, люди"),
 ("WorkPerson", r"WorkPerson", "work done by one person on a work, and the pay it earns", "выполненная работа по людям"),
 ("Pays", r"\bPays?\b|PayView", "payments made to a person", "выплаты"),
 ("Tabel", r"Tabel", "the daily timesheet: hours per person and day (*tabel*)", "табель"),
 ("Incom", r"Incom", "money received for an object (*income*)", "приход денег, поступления"),
 ("PersonStatus", r"PersonStatus", "a person's position in the firm", "должность"),
 ("FIO", r"\bFIO\b|\bFio\b", "a person's full name (*familiya, imya, otchestvo*)", "ФИО"),
 ("MatName", r"MatName", "the catalogue of material names (a material is a name plus a mark)", "наименования материалов"),
 ("Mark_Material", r"Mark_Material", "a material's grade or brand", "марка материала"),
 ("Construct", r"Construct", "conditions of use of a material", "условия применения"),
 ("Makers", r"Maker", "the makers of materials", "изготовители"),
 ("SrokGod", r"SrokGod", "shelf life, free text (*srok godnosti*)", "срок годности"),
 ("SrokSlu", r"SrokSlu", "service life, free text (*srok sluzhby*)", "срок службы"),
 ("SupplyState", r"SupplyState|RasMatState", "the state of a supply (ordered, delivered, …)", "состояние поставки"),
 ("Vendor", r"Vendor", "the supplier a material was bought from", "поставщик"),
 ("UnitWhat, Units", r"UnitWhat", "the unit of measure of a work's volume, and the volume", "единица измерения, объём"),
 ("PersonAmountU, PersonAmountH", r"PersonAmount", "the labour a work needs (two amounts, in days and in hours)", "трудозатраты"),
 ("Summa", r"Summa", "a row's sum of money; `SummaDoll`, `SummaEuro`, `SummaUE` are the sum in the column of its currency", "сумма"),
 ("Currency, у.е.", r"Currency", "the currencies: 1 ruble, 2 dollar, 3 euro, 4 conventional unit (у.е.)", "валюта"),
 ("Active, Commited", r"Commited", "row flags: `Active` off leaves a row out of the totals (grey), `Commited` off marks it unconfirmed (red)", "действует, подтверждено"),
 ("Oper, CodeOper, CodeTarget", r"CodeOper|CodeTarget|\bOper\b", "rights: letters R, E, A, D a role has on a target (a window or tab)", "права ролей"),
 ("Zund…", r"Zund", "the prefix of the rights-checking data sets and grids (`TZundADODataSet`, `TZundDBGrid`)", "—"),
 ("ms… (msDBTreeView)", r"msDBTreeView", "the data-bound tree control of the object tree", "—"),
 ("Shirma", r"Shirma", "the screen that covers a tab the user has no right to see (*shirma*)", "ширма"),
 ("Smeta", r"Smeta", "the estimate: the summary report of an object", "смета"),
]
files = []
for base in ('src',):
    for d, _, fs in os.walk(os.path.join(root, base)):
        for f in fs:
            if f.endswith(('.cpp', '.h', '.sql')):
                files.append(os.path.join(d, f))
files.sort()
texts = {f: open(f, encoding='utf-8', errors='replace').read() for f in files}
out = ["# Glossary", "",
       "The domain words of the program and the transliterated names carried in its code, tables and",
       "views, with the files they live in (`src/`). Regenerate the last column with",
       "`python3 scripts/glossary.py .` after moving code.", "",
       "| word | meaning | по-русски | lives in |", "|---|---|---|---|"]
for word, rx, en, ru in W:
    r = re.compile(rx)
    hits = [os.path.relpath(f, os.path.join(root, 'src')) for f in files if r.search(texts[f])]
    if len(hits) > 8:
        dirs = sorted({os.path.dirname(h) for h in hits})
        where = ", ".join(f"`{d}/`" for d in dirs)
    else:
        where = ", ".join(f"`{h}`" for h in hits)
    if where:
        out.append(f"| {word} | {en} | {ru} | {where} |")
open(os.path.join(root, 'docs', 'glossary.md'), 'w', encoding='utf-8').write("\n".join(out) + "\n")
