// torgal-icon: draws the program's icon, a cream "T" on a green rounded square, as PNG files.
//   torgal-icon DIR SIZE...   writes DIR/SIZExSIZE/apps/torgal.png for each SIZE (a hicolor tree)
// Shapes only, no font, so the same pixels come out on every machine of the same Qt.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QImage drawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    // The square: a green gradient with a dark rim.
    const QRectF square(6, 6, 244, 244);
    QLinearGradient green(0, 6, 0, 250);
    green.setColorAt(0, QColor(0x3f, 0xa0, 0x6c));
    green.setColorAt(1, QColor(0x24, 0x72, 0x4a));
    p.setPen(QPen(QColor(0x14, 0x4a, 0x2e), 6));
    p.setBrush(green);
    p.drawRoundedRect(square, 36, 36);

    // The letter: a bar and a stem, first as a shadow, then in cream.
    QPainterPath letter;
    letter.addRect(QRectF(68, 54, 120, 30));
    letter.addRect(QRectF(112, 54, 32, 146));
    letter.setFillRule(Qt::WindingFill);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x10, 0x3a, 0x24));
    p.drawPath(letter.translated(7, 7));
    p.setBrush(QColor(0xfb, 0xf6, 0xe0));
    p.drawPath(letter);
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fputs("Использование: torgal-icon КАТАЛОГ РАЗМЕР...\n", stderr);
        return 2;
    }
    for (const QString& arg : args.mid(1)) {
        bool ok = false;
        const int size = arg.toInt(&ok);
        if (!ok || size < 8 || size > 1024) {
            std::fprintf(stderr, "torgal-icon: неверный размер «%s»\n", qPrintable(arg));
            return 2;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args[0]).arg(size);
        const QString file = dir + QStringLiteral("/torgal.png");
        if (!QDir().mkpath(dir) || !drawIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "torgal-icon: не удалось записать %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
