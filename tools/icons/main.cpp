// framewright-icons: renders the program's logo, as Artwork draws it for
// the window, into the PNG files a desktop's icon theme looks for:
// <folder>/<size>x<size>/apps/framewright.png. Run at build time without a
// display, so the installed icons always match the window's own.
#include "gui/artwork/Artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: framewright-icons <output folder>\n");
        return 2;
    }
    const QIcon icon = Artwork::AppIcon();
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments.at(1)).arg(size);
        const QString file = folder + QStringLiteral("/framewright.png");
        const QPixmap pixmap = icon.pixmap(QSize(size, size), 1.0);
        if (!QDir().mkpath(folder) || pixmap.size() != QSize(size, size) || !pixmap.save(file, "PNG")) {
            std::fprintf(stderr, "framewright-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
