// Build-time converter: reads a picture (XPM text) and writes it as a
// Windows bitmap. xpm2bmp <source> <target.bmp>
#include <QImage>
#include <QImageReader>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: xpm2bmp <source> <target.bmp>\n");
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "xpm2bmp: %s: %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    if (!image.convertToFormat(QImage::Format_RGB888).save(QString::fromLocal8Bit(argv[2]), "BMP")) {
        std::fprintf(stderr, "xpm2bmp: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
