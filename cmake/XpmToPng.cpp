// Build step for the installed data: converts an image kept in the repository as XPM text
// into the PNG file the program reads. Usage: xpmtopng input.xpm output.png
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: xpmtopng input.xpm output.png\n");
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    QImage image;
    if (!image.load(input, "XPM") || image.isNull()) {
        std::fprintf(stderr, "xpmtopng: cannot read %s as an XPM image\n", argv[1]);
        return 1;
    }
    QDir().mkpath(QFileInfo(output).absolutePath());
    QImageWriter writer(output, "PNG");
    if (!writer.write(image)) {
        std::fprintf(stderr, "xpmtopng: cannot write %s: %s\n", argv[2],
                     writer.errorString().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
