// Build-time converter: reads a picture (XPM text) and writes it as a
// Windows icon, the cursor picture of kavora's link labels.
// xpm2ico <source> <target.ico>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);  // the icon writer is a plug-in
    if (argc != 3) {
        std::fprintf(stderr, "usage: xpm2ico <source> <target.ico>\n");
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "xpm2ico: %s: %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    if (!image.convertToFormat(QImage::Format_ARGB32).save(QString::fromLocal8Bit(argv[2]), "ICO")) {
        std::fprintf(stderr, "xpm2ico: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
