// SPDX-License-Identifier: GPL-3.0-or-later
// tolvar-themeset SVG_FOLDER GRAPHICS_FOLDER: the theme's button pictures from their drawings.
// Each drawing NAME.svg gives NAME.png, NAME_down.png and NAME_disabled.png in the folder,
// and the same at the small buttons' size in its Small subfolder.
#include "pictures/theme_colours.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// The drawings' line colour; a pressed button shows its lines white on the highlight.
constexpr char kLineColour[] = "#1c2e40";
constexpr char kDownLineColour[] = "#ffffff";
constexpr int kLargeSide = 64;
constexpr int kSmallSide = 32;

QImage render(const QByteArray& drawing, int side) {
    QSvgRenderer renderer(drawing);
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    if (!renderer.isValid())
        return {};
    QPainter painter(&picture);
    renderer.render(&painter);
    return picture;
}

bool writeSet(const QByteArray& drawing, const QString& stem, const QDir& folder, int side) {
    QByteArray down = drawing;
    down.replace(kLineColour, kDownLineColour);
    const QImage normal = render(drawing, side);
    if (normal.isNull())
        return false;
    return normal.save(folder.filePath(stem + ".png")) &&
           render(down, side).save(folder.filePath(stem + "_down.png")) &&
           tolvar::Tinted(normal, tolvar::kThemeDisabled)
               .save(folder.filePath(stem + "_disabled.png"));
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tolvar-themeset SVG_FOLDER GRAPHICS_FOLDER\n");
        return 2;
    }
    const QDir sources(QString::fromLocal8Bit(argv[1]));
    const QDir large(QString::fromLocal8Bit(argv[2]));
    if (!large.mkpath("Small")) {
        std::fprintf(stderr, "cannot make %s/Small\n", argv[2]);
        return 1;
    }
    const QDir small(large.filePath("Small"));
    for (const QString& name : sources.entryList({"*.svg"}, QDir::Files, QDir::Name)) {
        QFile file(sources.filePath(name));
        const QString stem = name.chopped(4);
        const QByteArray drawing = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (!writeSet(drawing, stem, large, kLargeSide) ||
            !writeSet(drawing, stem, small, kSmallSide)) {
            std::fprintf(stderr, "cannot draw %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
