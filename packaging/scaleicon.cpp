// Build-time tool: writes a square PNG icon scaled from a larger one, for the icon theme.
//
//   viravedad-scale-icon SOURCE.png TARGET.png SIZE

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: viravedad-scale-icon SOURCE.png TARGET.png SIZE\n");
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    const int size = std::atoi(argv[3]);
    if (source.isNull() || size <= 0) {
        std::fprintf(stderr, "viravedad-scale-icon: cannot read %s or bad size %s\n", argv[1],
                     argv[3]);
        return 1;
    }
    const QString target = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QImage scaled =
        source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!scaled.save(target, "PNG")) {
        std::fprintf(stderr, "viravedad-scale-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
