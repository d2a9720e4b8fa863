#!/usr/bin/python3
"""The yardstick of the stock sheet's PDF: ReportLab drawing the same table.

    /usr/bin/python3 bench/sheet_reportlab.py SHEET.csv OUT.pdf

SHEET.csv is the sheet as `torgal-base csv BASE --sheet` writes it (UTF-8 with a byte-order mark,
';', decimal comma; the base name and the title first, then the heading, the rows and the totals).
The page is the one `torgal-base pdf --sheet` prints on: 2400 x 3285 device pixels at 300 dpi, the
print parameters' default margins, the sheet's columns, Liberation Sans (what "Arial Cyr" stands
for) at 8 points, 78 rows a page, every cell framed, the page number, the title, the heading and
the totals on the last page. Needs Debian's python3-reportlab.
"""
import csv
import os
import subprocess
import sys

from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

S = 72.0 / 300  # points per device pixel
PAGE_W, PAGE_H = 2400, 3285
H = 38  # the line unit: 9 points at 300 dpi
ASCENT = 30  # Liberation Sans at 33 pixels
SIZE = 33 * S  # 8 points
TITLE_SIZE = 42 * S  # 10 points
INSET = H // 4
# The printed columns' left edges and widths: the row number, the name, the opening quantity and
# sum, the price, then quantity and sum of incoming, outgoing, sold and remainder.
LEFT = [152, 228, 811, 912, 1094, 1226, 1327, 1509, 1610, 1792, 1893, 2075, 2176]
RIGHT = LEFT[1:] + [2358]
ROWS_PER_PAGE = 78
GROUPS = [(2, 'На начало дня', H // 4), (5, 'Приход', 3 * H // 2), (7, 'Расход', H), (9, 'Реализация', H // 2),
          (11, 'Остаток', H)]


def font_file(name):
    for folder in ('/usr/share/fonts/truetype/liberation2/', '/usr/share/fonts/truetype/liberation/'):
        if os.path.exists(folder + name):
            return folder + name
    style = ':bold' if 'Bold' in name else ''
    return subprocess.run(['fc-match', '-f', '%{file}', 'Liberation Sans' + style], capture_output=True,
                          text=True, check=True).stdout


def main():
    source, output = sys.argv[1], sys.argv[2]
    pdfmetrics.registerFont(TTFont('Sans', font_file('LiberationSans-Regular.ttf')))
    pdfmetrics.registerFont(TTFont('Sans-Bold', font_file('LiberationSans-Bold.ttf')))
    with open(source, encoding='utf-8-sig', newline='') as f:
        records = list(csv.reader(f, delimiter=';'))
    base_name = records[0][0] if records[0] else ''
    title, seller = records[1][0], records[1][1] if len(records[1]) > 1 else ''
    rows = [r for r in records[3:] if r and r[0] != '-']
    totals = next((r for r in records[3:] if r and r[0] == '-'), None)

    c = canvas.Canvas(output, pagesize=(PAGE_W * S, PAGE_H * S), pageCompression=1)
    c.setTitle('sheet')
    c.setLineWidth(0)

    def x(px):
        return px * S

    def y(px):
        return (PAGE_H - px) * S

    def frame(left, top, right, bottom):
        c.rect(x(left), y(bottom - 1), (right - left - 1) * S, (bottom - top - 1) * S, stroke=1, fill=0)

    def text(left, top, s, font='Sans', size=SIZE):
        c.setFont(font, size)
        c.drawString(x(left), y(top + ASCENT), s)

    def right_text(right, top, s):
        c.drawRightString(x(right), y(top + ASCENT), s)

    def centred(col, top, s):
        c.drawCentredString(x((LEFT[col] + RIGHT[col]) / 2), y(top + ASCENT), s)

    pages = (len(rows) + ROWS_PER_PAGE - 1) // ROWS_PER_PAGE
    for page in range(pages):
        text(PAGE_W // 2, H, '- %d -' % (page + 1))
        text(LEFT[0], 2 * H - H // 2, base_name, 'Sans-Bold')
        text(LEFT[0], 2 * H + H // 2, title, 'Sans-Bold', TITLE_SIZE)
        c.drawRightString(x(PAGE_W - H), y(2 * H + H // 2 + ASCENT), seller)

        top, bottom, middle = 4 * H, 7 * H, 7 * H - 3 * H // 2
        c.setFont('Sans', SIZE)
        frame(LEFT[0], top, RIGHT[0], bottom)
        text(LEFT[0] + H // 2, top + H // 2, '№')
        text(LEFT[0] + H // 2, bottom - H, 'п/п')
        c.setFont('Sans-Bold', SIZE)
        for col, label in ((1, 'Наименование'), (4, 'Цена')):
            frame(LEFT[col], top, RIGHT[col], bottom)
            centred(col, bottom - 2 * H, label)
        for q, label, offset in GROUPS:
            frame(LEFT[q], top, RIGHT[q + 1], middle)
            text(LEFT[q] + offset, middle - 7 * H // 6, label, 'Sans-Bold')
            c.setFont('Sans', SIZE)
            frame(LEFT[q], middle, RIGHT[q], bottom)
            centred(q, bottom - 7 * H // 6, 'кол.')
            frame(LEFT[q + 1], middle, RIGHT[q + 1], bottom)
            centred(q + 1, bottom - 7 * H // 6, 'сумма')

        c.setFont('Sans', SIZE)
        top = 7 * H
        for row in rows[page * ROWS_PER_PAGE:(page + 1) * ROWS_PER_PAGE]:
            for col in range(len(LEFT)):
                frame(LEFT[col], top, RIGHT[col], top + H)
            # A long row number is drawn smaller, as the program does, to stay in its column.
            room = (RIGHT[0] - LEFT[0] - 2 - INSET) * S
            width = pdfmetrics.stringWidth(row[0], 'Sans', SIZE)
            if width > room:
                c.setFont('Sans', SIZE * room / width)
            c.drawString(x(LEFT[0] + 2), y(top + 1 + ASCENT), row[0])
            if width > room:
                c.setFont('Sans', SIZE)
            c.drawString(x(LEFT[1] + 2), y(top + 1 + ASCENT), row[1])
            for col in range(2, len(LEFT)):
                right_text(RIGHT[col] - 1, top + 1, row[col])
            top += H

        if page == pages - 1 and totals:
            top += 3 * H // 2
            text(LEFT[1] + H, top - H, 'Итого:', 'Sans-Bold')
            for col in (3, 6, 8, 10, 12):
                right_text(RIGHT[col], top - H, totals[col])
        c.showPage()
    c.save()


if __name__ == '__main__':
    main()
