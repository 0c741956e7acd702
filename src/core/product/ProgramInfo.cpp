/*
 * Holds the product's identity texts in one function-local static that is built on the first call
 * and then shared by reference.
 */
#include "core/product/ProgramInfo.h"

const ProgramInfo& TheProgramInfo()
{
    // The texts fill ProgramInfo by aggregate initialization, so their order must follow the order
    // of its fields.
    static const ProgramInfo info{
        QStringLiteral("Framewright Batch Video Converter"),
        QStringLiteral("Framewright"),
        QStringLiteral("https://www.framewright.example/"),
        QStringLiteral("https://www.framewright.example/products/"),
        QStringLiteral("Framewright Video Joiner"),
        QStringLiteral("Framewright Video Splitter"),
        QStringLiteral("Framewright Audio Extractor"),
        QStringLiteral("https://www.framewright.example/products/video-joiner/"),
        QStringLiteral("https://www.framewright.example/products/video-splitter/"),
        QStringLiteral("https://www.framewright.example/products/audio-extractor/"),
        QStringLiteral("2026"),
        QStringLiteral("framewright-help.html"),
    };
    return info;
}

QString WithoutFirstWord(const QString& name)
{
    const qsizetype blank = name.indexOf(u' ');
    // Only the first blank counts: "A B C" gives "B C", and a name starting with a blank gives all
    // that follows it.
    return blank < 0 ? name : name.mid(blank + 1);
}
